// The `orvane` tool side by side with the programs a user would otherwise
// reach for, on one table of N records (one million unless
// ORVANE_TOOL_BENCH_RECORDS says otherwise) of 77 bytes: the demonstration's
// address layout, with ZIP a number field. Each program runs as a process of
// its own with stdout to /dev/null; its figure is that process's CPU time
// (user + system, from wait4), so other work on a shared machine does not
// count. Lines, each peer's on a line of its own:
//   tool-import N ns_per_record           orvane import of the CSV
//   tool-import-sqlite3 N ns_per_record   sqlite3 .import of the same CSV
//   tool-cat-csv N ns_per_record          orvane cat --format csv
//   tool-cat-csv-in2csv N ns_per_record   csvkit's in2csv (dbfread)
//   tool-cat-csv-dbview N ns_per_record   dbview -b -t -d ,
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

namespace bench = orvane::bench;

uint32_t RecordCount() {
  const char* text = std::getenv("ORVANE_TOOL_BENCH_RECORDS");
  const long count = text == nullptr ? 1000000 : std::atol(text);
  return count > 0 ? static_cast<uint32_t>(count) : 1000000;
}

// PEOPLE.CSV: a header and `count` rows of the seven address fields.
void WriteCsv(uint32_t count) {
  static const char* const kFirst[] = {"ANNE", "BOB", "CARL", "DORA", "EVA", "FRED", "GINA"};
  static const char* const kLast[] = {"SMITH", "JONES", "BROWN", "TAYLOR", "WILSON", "DAVIES"};
  static const char* const kCity[] = {"SPRINGFIELD", "RIVERTON", "LAKESIDE", "HILLVIEW"};
  std::FILE* out = std::fopen("PEOPLE.CSV", "wb");
  if (out == nullptr) std::exit(1);
  std::fputs("FNAME,LNAME,ADDRESS,CITY,STATE,ZIP,PHONE\n", out);
  std::mt19937 random(1988);
  for (uint32_t i = 0; i < count; ++i) {
    std::fprintf(out, "%s,%s,%u MAIN STREET,%s,CA,%u,(555)%03u-%04u\n", kFirst[random() % 7],
                 kLast[random() % 6], static_cast<unsigned>(random() % 9999), kCity[random() % 4],
                 static_cast<unsigned>(10000 + random() % 89999),
                 static_cast<unsigned>(random() % 1000), static_cast<unsigned>(random() % 10000));
  }
  std::fclose(out);
}

void Phase(const std::string& name, uint32_t count, const std::vector<std::string>& argv) {
  if (!bench::PhaseSelected(name)) return;
  const double ns = bench::ChildCpuNanoseconds(argv);
  if (ns < 0) {
    std::fprintf(stderr, "%s: %s did not run\n", name.c_str(), argv[0].c_str());
    return;
  }
  std::printf("%s %u %.1f\n", name.c_str(), count, ns / count);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  bench::ReadPhaseFilter(argc, argv);
  const std::string tool = ORVANE_TOOL_PATH;
  const uint32_t count = RecordCount();
  bench::WorkDirectory directory("tool-bench");
  WriteCsv(count);
  Phase("tool-import", count, {tool, "import", "PEOPLE.CSV", "PEOPLE.DBF"});
  if (!bench::PhaseSelected("tool-import")) {
    bench::ChildCpuNanoseconds({tool, "import", "PEOPLE.CSV", "PEOPLE.DBF"});
  }
  Phase("tool-import-sqlite3", count,
        {"sqlite3", "PEOPLE.DB", ".mode csv", ".import PEOPLE.CSV people"});
  Phase("tool-cat-csv", count, {tool, "cat", "PEOPLE.DBF", "--format", "csv"});
  Phase("tool-cat-csv-in2csv", count, {"in2csv", "PEOPLE.DBF"});
  Phase("tool-cat-csv-dbview", count, {"dbview", "-b", "-t", "-d", ",", "PEOPLE.DBF"});
  return 0;
}
