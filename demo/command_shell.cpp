// DEL in the current directory, without a system shell.
#include "command_shell.h"

#include <filesystem>
#include <system_error>

#include "orvane_files.h"

namespace orvane::demo {
namespace {

namespace fs = std::filesystem;

// Strips only spaces; a line of nothing but spaces yields an empty string.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// The verb must be followed by a blank, so a bare "DEL" is a bad command. The verb is compared in
// DOS form, so "del" is accepted too.
ShellResult CommandShell::Run(const std::string& command) {
  const std::string line = Trim(command);
  const size_t blank = line.find(' ');
  if (blank == std::string::npos || DosName(line.substr(0, blank)) != "DEL") {
    return ShellResult::kBadCommand;
  }
  const std::string argument = Trim(line.substr(blank));
  if (argument.empty() || argument.find(' ') != std::string::npos) return ShellResult::kBadCommand;
  // A NUL inside the name is refused, since the file system would see only the part before it.
  if (argument.find('\0') != std::string::npos) return ShellResult::kBadCommand;
  const std::string name = DosName(argument);
  // Any separator or a dot name points outside the current directory, which is the only one
  // served.
  if (name.find_first_of("/\\:") != std::string::npos || name == "." || name == "..") {
    return ShellResult::kPathNotFound;
  }
  std::string entry;
  if (FindFile(name, entry) != kOk) return ShellResult::kFileNotFound;
  std::error_code error;
  // symlink_status does not follow links, so only a regular file itself is removed, never a link
  // or the file it points to.
  if (fs::symlink_status(entry, error).type() != fs::file_type::regular || error) {
    return ShellResult::kAccessDenied;
  }
  return fs::remove(entry, error) && !error ? ShellResult::kDone : ShellResult::kAccessDenied;
}

}  // namespace orvane::demo
