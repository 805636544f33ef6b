// Resolving a command's file names through ResolvePath, and the check that
// no second file answers to a name: the entries of the file's directory
// compared by their DOS form (DosName), as the calls compare them.
#include "name_resolution.h"

#include <dirent.h>

#include <algorithm>
#include <vector>

#include "orvane_files.h"
#include "report.h"

namespace orvane::tool {
namespace {

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The entries of the directory of `path` whose DOS form is that of its last
// component, as paths beside it, in byte order.
std::vector<std::string> Namesakes(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  const std::string wanted = DosName(path.substr(directory.size()));
  std::vector<std::string> found;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return found;
  while (const dirent* entry = ::readdir(dir)) {
    if (DosName(entry->d_name) == wanted) found.push_back(directory + entry->d_name);
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end());
  return found;
}

// What to say of a name that the files `namesakes` (two or more) answer to.
std::string NamesakesMessage(const std::vector<std::string>& namesakes) {
  std::string listed;
  for (size_t i = 0; i < namesakes.size(); ++i) {
    listed += (i == 0 ? "" : i + 1 == namesakes.size() ? " and " : ", ") + namesakes[i];
  }
  return "the files " + listed + " all answer to this name; rename all but one, or name it "
         "another way";
}

// Reports why the calls take no file for `name`.
void ReportRefused(const std::string& name, Status status) {
  if (status != kBadFileName) {
    ReportStatus(name, "name", status);
  } else if (name.empty() || name.find('\0') != std::string::npos) {
    ReportError(name, "not a name the calls take (102)");
  } else {
    ReportError(Quoted(name), "a name of " + std::to_string(name.size()) +
                                  " characters: the calls take at most " +
                                  std::to_string(kMaxFileNameLength) +
                                  ", the .DBF or .NDX they add to a name without a dot "
                                  "included (102)");
  }
}

// The path `name` resolves to as `kind`; nullopt, and `status`, when none.
std::optional<std::string> Resolve(const std::string& name, FileKind kind, Existence existence,
                                   Status& status) {
  std::string path;
  status = ResolvePath(name, kind, existence == Existence::kMustExist, path);
  if (status != kOk) return std::nullopt;
  return path;
}

}  // namespace

std::optional<std::string> ResolveName(const std::string& name, FileKind kind,
                                       Existence existence) {
  Status status = kOk;
  std::optional<std::string> path = Resolve(name, kind, existence, status);
  if (!path) return ReportRefused(name, status), std::nullopt;
  const std::vector<std::string> namesakes = Namesakes(*path);
  if (namesakes.size() < 2) return path;
  ReportError(name, NamesakesMessage(namesakes));
  return std::nullopt;
}

CLI::Validator ResolvedName(std::optional<FileKind> kind) {
  return CLI::Validator(
      [kind](std::string& name) -> std::string {
        Status status = kOk;
        std::optional<std::string> path =
            Resolve(name, kind.value_or(FileKind::kTable), Existence::kMustExist, status);
        if (!path && !kind) path = Resolve(name, FileKind::kIndex, Existence::kMustExist, status);
        if (!path) return std::string();
        const std::vector<std::string> namesakes = Namesakes(*path);
        if (namesakes.size() > 1) return name + ": " + NamesakesMessage(namesakes);
        name = *path;
        return std::string();
      },
      "", "file name");
}

}  // namespace orvane::tool
