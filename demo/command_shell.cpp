// DEL in the current directory, without a system shell.
#include "demo/command_shell.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace orvane::demo {
namespace {

namespace fs = std::filesystem;

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The directory entry that the DOS name `wanted` stands for.
std::optional<std::string> FindEntry(const std::string& wanted) {
  std::error_code error;
  if (fs::symlink_status(wanted, error).type() != fs::file_type::not_found && !error) {
    return wanted;
  }
  std::optional<std::string> best;
  for (fs::directory_iterator it(".", error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (DosName(name) == wanted && (!best || name < *best)) best = name;
  }
  return best;
}

}  // namespace

std::string DosName(const std::string& name) {
  std::string out;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == ' ') continue;
    if (byte >= 0x61) byte = static_cast<unsigned char>(byte & ~0x20);
    out += static_cast<char>(byte);
  }
  return out;
}

ShellResult CommandShell::Run(const std::string& command) {
  const std::string line = Trim(command);
  const size_t blank = line.find(' ');
  if (blank == std::string::npos || DosName(line.substr(0, blank)) != "DEL") {
    return ShellResult::kBadCommand;
  }
  const std::string argument = Trim(line.substr(blank));
  if (argument.empty() || argument.find(' ') != std::string::npos) return ShellResult::kBadCommand;
  if (argument.find('\0') != std::string::npos) return ShellResult::kBadCommand;
  const std::string name = DosName(argument);
  if (name.find_first_of("/\\:") != std::string::npos || name == "." || name == "..") {
    return ShellResult::kPathNotFound;
  }
  const std::optional<std::string> entry = FindEntry(name);
  if (!entry) return ShellResult::kFileNotFound;
  std::error_code error;
  if (fs::symlink_status(*entry, error).type() != fs::file_type::regular || error) {
    return ShellResult::kAccessDenied;
  }
  return fs::remove(*entry, error) && !error ? ShellResult::kDone : ShellResult::kAccessDenied;
}

}  // namespace orvane::demo
