// A workload to be killed part-way: creates T.DBF (NAME C12, SEQ N8) and,
// when asked, T.NDX on NAME, then appends records for ever, adding each
// record's key to the index, and prints each record's number on stdout once
// its append (and its key) has returned.
//   append_workload buffered|immediate [index]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "orvane.h"

namespace {

int16_t Check(int16_t status, const char* what) {
  if (status != orvane::kOk) {
    std::fprintf(stderr, "append_workload: %s: %d\n", what, status);
    std::exit(2);
  }
  return status;
}

// The name of record n: letters that do not follow file order, so that the
// keys land all over the index.
std::string NameOf(long n) {
  std::string name;
  unsigned long v = static_cast<unsigned long>(n) * 2654435761u % 1000003u;
  for (int i = 0; i < 12; ++i, v /= 7) name.push_back(static_cast<char>('A' + v % 26));
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const bool buffered = std::strcmp(argv[1], "buffered") == 0;
  const bool with_index = argc > 2 && std::strcmp(argv[2], "index") == 0;
  const int16_t mode =
      static_cast<int16_t>(orvane::kModeCreateReplace | (buffered ? orvane::kModeBuffered : 0));
  int16_t table = 0, status = 0, type = orvane::kLayoutDbase3;
  orvane::OpenDBF(table, status, "T.DBF", type, mode);
  Check(status, "OpenDBF");
  const char* fields[][3] = {{"NAME", "C", "12"}, {"SEQ", "N", "8"}};
  for (const auto& f : fields) {
    int16_t number = 0, length = static_cast<int16_t>(std::stoi(f[2])), decimals = 0;
    orvane::DefineSTR(table, status, number, f[0], f[1], length, decimals);
    Check(status, "DefineSTR");
  }
  orvane::CommitSTR(table, status);
  Check(status, "CommitSTR");
  int16_t index = 0;
  if (with_index) {
    int16_t format = orvane::kLayoutDbase3, unique = 0, length = 12, numeric = 0;
    std::string expression = "NAME";
    orvane::OpenNDX(index, status, "T.NDX", format, unique, expression, length, numeric, mode);
    Check(status, "OpenNDX");
  }
  for (long n = 1;; ++n) {
    char seq[24];
    std::snprintf(seq, sizeof seq, "%8ld", n % 100000000);
    const std::string name = NameOf(n);
    double number = 0;
    orvane::PutREC(table, status, number, " " + name + seq);
    Check(status, "PutREC");
    if (with_index) {
      orvane::AddKEY(index, status, name, number);
      Check(status, "AddKEY");
    }
    std::printf("%.0f\n", number);
    std::fflush(stdout);
  }
}
