// Temporary names, renames and backups for the subcommands that rewrite files.
#include "file_swap.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "report.h"

namespace orvane::tool {

std::optional<std::string> ResolveOrReport(const std::string& name, FileKind kind,
                                           bool must_exist) {
  std::string path;
  if (const Status s = ResolvePath(name, kind, must_exist, path); s != kOk) {
    ReportStatus(name, "name", s);
    return std::nullopt;
  }
  return path;
}

std::string TemporaryBeside(const std::string& path, const char* suffix) {
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  // Upper case and no blanks: the calls keep such a name as it is.
  const std::string base = "ORV" + std::to_string(::getpid() % 100000) + suffix;
  return dir.empty() ? base : (dir / base).string();
}

bool MoveInPlace(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (!error) return true;
  ReportError(to, "cannot rename " + from + " over it: " + error.message());
  return false;
}

std::optional<std::string> BackUp(const std::string& path) {
  const std::string backup = path + ".bak";
  std::error_code error;
  std::filesystem::copy_file(path, backup, std::filesystem::copy_options::overwrite_existing,
                             error);
  if (!error) return backup;
  ReportError(path, "cannot copy it to " + backup + ": " + error.message());
  return std::nullopt;
}

void Discard(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace orvane::tool
