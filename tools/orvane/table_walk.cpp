// The tables under a directory, and the tally of a command run on each.
#include "table_walk.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "report.h"

namespace orvane::tool {
namespace {

namespace fs = std::filesystem;

bool IsTableName(const fs::path& path) {
  // Lowercasing first lets "A.DBF" and "a.Dbf" both match.
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".dbf";
}

// The tables under the directory `directory`; nullopt, with the reason on
// stderr, when it cannot be read.
std::optional<std::vector<std::string>> TablesUnder(const std::string& directory) {
  std::vector<std::string> tables;
  std::error_code error;
  // Directories that deny permission are skipped; any other error stops the loop through `error`.
  fs::recursive_directory_iterator it(directory, fs::directory_options::skip_permission_denied,
                                      error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // Kept apart from `error` so that an entry whose kind cannot be read is only left out, and the
    // walk goes on.
    std::error_code kind_error;
    if (it->is_regular_file(kind_error) && IsTableName(it->path())) {
      tables.push_back(it->path().string());
    }
  }
  // An error partway through discards what was found, so no partial walk is run.
  if (error) {
    ReportError(directory, "cannot read the directory: " + error.message());
    return std::nullopt;
  }
  // Sorting the full paths makes the run order the same each time.
  std::sort(tables.begin(), tables.end());
  return tables;
}

// The tally of a walk, by the exit status of each table.
struct WalkTotal {
  uint64_t ok = 0;       // exit status 0
  uint64_t flagged = 0;  // exit status 1
  uint64_t failed = 0;   // exit status 2
  void Add(int exit_status) {
    // Any status other than ok or problems counts as failed.
    ++(exit_status == kExitOk ? ok : exit_status == kExitProblems ? flagged : failed);
  }
  int ExitStatus() const {
    // One failure outweighs any number of flagged tables.
    return failed > 0 ? kExitFailure : flagged > 0 ? kExitProblems : kExitOk;
  }
};

void PrintTotal(const WalkTotal& total, const char* flagged, const char* failed) {
  // For example, 3 ok and 1 flagged print "4 tables: 3 ok, 1 <flagged>, 0 <failed>"; exactly one
  // table drops the s.
  const uint64_t tables = total.ok + total.flagged + total.failed;
  std::printf("%llu table%s: %llu ok, %llu %s, %llu %s\n",
              static_cast<unsigned long long>(tables), tables == 1 ? "" : "s",
              static_cast<unsigned long long>(total.ok),
              static_cast<unsigned long long>(total.flagged), flagged,
              static_cast<unsigned long long>(total.failed), failed);
}

}  // namespace

bool IsDirectory(const std::string& target) {
  std::error_code error;
  // The error_code overload makes a missing or unreadable path answer false instead of throwing.
  return fs::is_directory(target, error);
}

int ForEachTable(const std::string& directory, const std::function<int(const std::string&)>& run,
                 bool total, const char* flagged, const char* failed) {
  const std::optional<std::vector<std::string>> tables = TablesUnder(directory);
  // No table is run and no total is printed when the directory cannot be listed.
  if (!tables) return kExitFailure;
  WalkTotal tally;
  // Every table runs even after one fails; each status only adds to the tally.
  for (const std::string& table : *tables) tally.Add(run(table));
  if (total) PrintTotal(tally, flagged, failed);
  return tally.ExitStatus();
}

}  // namespace orvane::tool
