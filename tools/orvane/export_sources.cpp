// Finding the tables of an `export`: directory walks and table names.
#include "export_sources.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "export_columns.h"
#include "report.h"

namespace orvane::tool {
namespace {

namespace fs = std::filesystem;

// Compares the extension after lowering its letters, so "A.DBF", "a.Dbf" and "a.dbf" all count,
// while a file named just ".dbf" has no extension and does not.
bool HasTableEnding(const fs::path& path) {
  std::string ending = path.extension().string();
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == ".dbf";
}

// Every table file below `directory`, sorted by path.
bool WalkDirectory(const std::string& directory, std::vector<std::string>& paths) {
  std::error_code error;
  // Directories it may not enter are passed over instead of ending the walk; any other failure
  // lands in `error` and stops the loop below.
  fs::recursive_directory_iterator walk(directory, fs::directory_options::skip_permission_denied,
                                        error);
  // Only the paths this walk adds are checked and sorted; those of earlier inputs keep their
  // place.
  const size_t before = paths.size();
  for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    // A failed status check sets `error` too, which ends the loop and fails the walk.
    if (walk->is_regular_file(error) && HasTableEnding(walk->path())) {
      paths.push_back(walk->path().string());
    }
  }
  // A directory with no tables fails just as an unreadable one does, so an export never silently
  // loads nothing from it.
  if (error || paths.size() == before) {
    ReportError(directory, error ? error.message() : "no .dbf tables in it");
    return false;
  }
  std::sort(paths.begin() + static_cast<std::ptrdiff_t>(before), paths.end());
  return true;
}

}  // namespace

bool FindSources(const std::vector<std::string>& inputs, const std::string& table_name,
                 std::vector<Source>& sources) {
  std::vector<std::string> paths;
  for (const std::string& input : inputs) {
    std::error_code error;
    // Whatever is not a directory, including a path that does not exist, is kept as given and
    // fails later when it is opened.
    if (!fs::is_directory(input, error)) {
      paths.push_back(input);
    } else if (!WalkDirectory(input, paths)) {
      return false;
    }
  }
  // One table name for several files would give them all the same name, so --table takes exactly
  // one path.
  if (!table_name.empty() && paths.size() != 1) {
    ReportUsage("--table names one table; " + std::to_string(paths.size()) + " were given");
    return false;
  }
  std::map<std::string, std::string> taken;
  for (const std::string& path : paths) {
    Source source{path, table_name.empty() ? TableNameFor(path) : table_name};
    // The map records the first path to claim each name; a second claim finds that path in `at`,
    // to name both in the error.
    const auto [at, fresh] = taken.emplace(source.name, path);
    if (!fresh) {
      ReportError(path, "would be table " + source.name + ", as " + at->second +
                            " is; load one of them with --table");
      return false;
    }
    sources.push_back(std::move(source));
  }
  return true;
}

}  // namespace orvane::tool
