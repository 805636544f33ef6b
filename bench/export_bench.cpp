// Loading a table into databases: a 1,000,000-record dBASE III table of seven
// fields, loaded by `orvane export` into PostgreSQL and into SQLite, side by
// side with the peers people use for the same job in the same run —
// `pgdbf TABLE | psql` and `ogr2ogr -f PostgreSQL`, `ogr2ogr -f SQLite`.
// Prints one line per phase, each peer's on a line of its own:
//   phase N ns_per_record
// The figures are CPU time (user + system), so that other work on a shared
// machine does not count: the programs' own (a pipeline's every program),
// and for PostgreSQL the server's too, which does much of a load's work — its
// processes' time, and what its postmaster reaped of the connections' ended
// processes. The PostgreSQL server is started here for the run (initdb and pg_ctl in a temporary directory, as
// `nobody` when run as root, on a Unix socket only), each program loading
// into a database of its own. Without the server's programs or a peer its
// phases are skipped with a note.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

namespace bench = orvane::bench;
namespace fs = std::filesystem;

constexpr uint32_t kRecords = 1000000;

using bench::FieldDef;
constexpr FieldDef kFields[] = {{"NAME", 'C', 20, 0}, {"CITY", 'C', 15, 0}, {"AMOUNT", 'N', 12, 2},
                                {"COUNT", 'N', 6, 0}, {"BORN", 'D', 8, 0},  {"OK", 'L', 1, 0},
                                {"CODE", 'C', 5, 0}};

// Writes BENCH.DBF.
void WriteTable() {
  size_t record_length = 0;
  const std::string header = bench::TableHeader(0x03, kRecords, kFields, 0, 0x57, 0, record_length);
  std::ofstream table("BENCH.DBF", std::ios::binary);
  table << header;
  // Text in the table's code page, Windows ANSI.
  static const char* const kCities[] = {"Paris", "Z\xFCrich", "K\xF6ln", "Berlin", "S\xE3o Paulo"};
  char record[128];
  for (uint32_t n = 1; n <= kRecords; ++n) {
    char name[24], code[8];
    std::snprintf(name, sizeof name, "NAME%u", n % 9973);
    std::snprintf(code, sizeof code, "C%u", n % 997);
    std::snprintf(record, sizeof record, " %-20s%-15s%12.2f%6u%04u%02u%02u%c%-5s", name,
                  kCities[n % 5], (n % 1000003) / 7.0, n % 100000, 1900 + n % 120, 1 + n % 12,
                  1 + n % 28, "TF?"[n % 3], code);
    table.write(record, static_cast<std::streamsize>(record_length));
  }
  table << '\x1A';
}

// Clock ticks as nanoseconds.
double TickNanoseconds(long long ticks) {
  return static_cast<double>(ticks) * 1e9 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The CPU time of process `pid` (user + system), and with `reaped` also
// that of its children it has waited for; 0 when it is gone.
double ProcessCpuNanoseconds(const std::string& pid, bool reaped, long long* parent = nullptr) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t name_end = text.rfind(')');
  if (name_end == std::string::npos) return 0;
  std::istringstream fields(text.substr(name_end + 2));
  std::string field;
  long long ticks = 0;
  // Fields from the third: state, ppid, ..., utime (14th), stime, cutime, cstime.
  for (int n = 3; n <= 17 && fields >> field; ++n) {
    if (n == 4 && parent != nullptr) *parent = std::stoll(field);
    if (n == 14 || n == 15 || (reaped && (n == 16 || n == 17))) ticks += std::stoll(field);
  }
  return TickNanoseconds(ticks);
}

// The CPU time the server has used so far: the postmaster's with its reaped
// children's, and each of its live children's.
double ServerCpuNanoseconds(const std::string& postmaster) {
  double ns = ProcessCpuNanoseconds(postmaster, true);
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    long long parent = 0;
    const double own = ProcessCpuNanoseconds(pid, false, &parent);
    if (std::to_string(parent) == postmaster) ns += own;
  }
  return ns;
}

double ChildrenCpuNanoseconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  auto ns = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_usec) * 1e3;
  };
  return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// Runs `command` through the shell, output thrown away, and prints its CPU
// time per record, with the server's when `postmaster` names one.
void PrintPhase(const std::string& name, const std::string& command,
                const std::string& postmaster = {}) {
  const double server = postmaster.empty() ? 0 : ServerCpuNanoseconds(postmaster);
  const double client = ChildrenCpuNanoseconds();
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  double ns = ChildrenCpuNanoseconds() - client;
  if (!postmaster.empty()) ns += ServerCpuNanoseconds(postmaster) - server;
  if (status != 0) {
    std::printf("# %s failed: %s\n", name.c_str(), command.c_str());
  } else {
    std::printf("%s %u %.1f\n", name.c_str(), kRecords, ns / kRecords);
  }
  std::fflush(stdout);
}

bool Have(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A PostgreSQL server of this run's own, stopped when the object goes.
class Server {
 public:
  Server() : home_(fs::current_path() / "pg") {
    std::error_code none;
    for (const fs::directory_entry& version : fs::directory_iterator("/usr/lib/postgresql", none)) {
      if (fs::exists(version.path() / "bin/pg_ctl")) bin_ = version.path() / "bin";
    }
    if (bin_.empty()) return;
    fs::create_directories(home_);
    fs::permissions(fs::current_path(), fs::perms::all);
    const std::string as = ::geteuid() == 0 ? "runuser -u nobody -- " : "";
    if (::geteuid() == 0) Shell("chown nobody " + home_.string());
    const std::string data = (home_ / "data").string();
    running_ = Shell(as + (bin_ / "initdb").string() + " -D " + data +
                     " -U postgres -A trust -E UTF8 --locale=C") &&
               Shell(as + (bin_ / "pg_ctl").string() + " -D " + data + " -w -l " +
                     (home_ / "log").string() + " -o \"-c listen_addresses='' -k " +
                     home_.string() + "\" start");
    stop_ = as + (bin_ / "pg_ctl").string() + " -D " + data + " -m fast stop";
  }
  ~Server() {
    if (running_) Shell(stop_);
  }
  bool running() const { return running_; }
  std::string Uri(const std::string& database) const {
    return "postgresql:///" + database + "?host=" + home_.string() + "&user=postgres";
  }
  std::string Gdal(const std::string& database) const {
    return "PG:'dbname=" + database + " host=" + home_.string() + " user=postgres'";
  }
  // The postmaster's process number, from the file it keeps in its data directory.
  std::string Postmaster() const {
    std::ifstream file(home_ / "data/postmaster.pid");
    std::string pid;
    std::getline(file, pid);
    return pid;
  }
  bool MakeDatabase(const std::string& database) const {
    return Shell("psql -X -q -d '" + Uri("postgres") + "' -c 'CREATE DATABASE " + database + "'");
  }

 private:
  static bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
  }
  fs::path home_;
  fs::path bin_;
  std::string stop_;
  bool running_ = false;
};

void PostgresPhases() {
  const Server server;
  if (!server.running()) {
    std::printf("# no PostgreSQL server could be started: export-postgres skipped\n");
    return;
  }
  if (server.MakeDatabase("orvane")) {
    PrintPhase("export-postgres",
               std::string(ORVANE_TOOL_PATH) + " export '" + server.Uri("orvane") + "' BENCH.DBF",
               server.Postmaster());
  }
  if (Have("pgdbf") && server.MakeDatabase("pgdbf")) {
    PrintPhase("pgdbf-psql", "pgdbf -s cp1252 BENCH.DBF | psql -X -q -v ON_ERROR_STOP=1 -d '" +
                                 server.Uri("pgdbf") + "'",
               server.Postmaster());
  }
  if (Have("ogr2ogr") && server.MakeDatabase("ogr")) {
    PrintPhase("ogr2ogr-postgres", "ogr2ogr -f PostgreSQL " + server.Gdal("ogr") + " BENCH.DBF",
               server.Postmaster());
  }
}

void SqlitePhases() {
  PrintPhase("export-sqlite", std::string(ORVANE_TOOL_PATH) + " export orvane.sqlite BENCH.DBF");
  if (Have("ogr2ogr")) PrintPhase("ogr2ogr-sqlite", "ogr2ogr -f SQLite ogr.sqlite BENCH.DBF");
}

}  // namespace

int main(int argc, char** argv) {
  bench::ReadPhaseFilter(argc, argv);
  bench::WorkDirectory dir("export-bench");
  WriteTable();
  if (bench::PhaseSelected("export-postgres")) PostgresPhases();
  if (bench::PhaseSelected("export-sqlite")) SqlitePhases();
  return 0;
}
