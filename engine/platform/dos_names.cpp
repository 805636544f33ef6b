// Resolution of DOS-style names against a case-sensitive file system.
#include "engine/platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>
#include <vector>

#include "engine/platform/dos.h"

namespace orvane::dos {
namespace {

// Turns a DOS-style name into a host path one component at a time. Each component is tried as
// written. When absent, the directory is scanned for an entry whose DOS form (spaces dropped,
// letters uppercased) matches. Either slash separates, and repeated slashes collapse. A missing
// directory component gives kPathNotFound. A missing last component gives kFileNotFound only when
// it must exist; otherwise it is kept as written, so it can be created.
std::vector<std::string> SplitComponents(const std::string& name, bool& absolute) {
  std::vector<std::string> parts;
  std::string current;
  absolute = !name.empty() && (name[0] == '/' || name[0] == '\\');
  for (char c : name) {
    if (c == '/' || c == '\\') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

bool Exists(const std::string& path, bool& is_directory) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  is_directory = S_ISDIR(info.st_mode);
  return true;
}

// The entry of `directory` whose DOS form equals `component`; the first in
// byte order when several do.
std::optional<std::string> FindByDosForm(const std::string& directory, const std::string& component) {
  // An empty directory means a relative name still at its first component, searched in the working
  // directory.
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  const std::string wanted = DosForm(component);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string entry_name = entry->d_name;
    if (entry_name == "." || entry_name == "..") continue;
    if (DosForm(entry_name) == wanted && (!best || entry_name < *best)) best = entry_name;
  }
  ::closedir(dir);
  return best;
}

std::string Join(const std::string& directory, const std::string& component) {
  if (directory.empty()) return component;
  // Keeps the root from producing a doubled slash.
  if (directory == "/") return "/" + component;
  return directory + "/" + component;
}

}  // namespace

std::string DosForm(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == ' ') continue;
    // Every byte from 0x61 up loses bit 0x20: 'a' becomes 'A', but '{' also becomes '[' and bytes
    // above 0x7F shift too.
    if (byte >= 0x61) byte = static_cast<unsigned char>(byte & ~0x20);
    out += static_cast<char>(byte);
  }
  return out;
}

uint16_t ResolveName(const char* name, bool must_exist, std::string& path) {
  bool absolute = false;
  const std::vector<std::string> parts = SplitComponents(name, absolute);
  // An empty name, or one made only of slashes, has no component to resolve.
  if (parts.empty()) return kFileNotFound;
  std::string resolved = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const std::string& part = parts[i];
    bool is_directory = false;
    std::string candidate = Join(resolved, part);
    // Dot components are joined as written, never matched by DOS form.
    if (part != "." && part != ".." && !Exists(candidate, is_directory)) {
      if (const auto found = FindByDosForm(resolved, part)) {
        candidate = Join(resolved, *found);
        Exists(candidate, is_directory);
      } else if (!last) {
        return kPathNotFound;
      } else if (must_exist) {
        return kFileNotFound;
      }
    }
    // A last component found neither way stays as written here when must_exist is false.
    resolved = candidate;
  }
  path = resolved;
  return kSuccess;
}

}  // namespace orvane::dos
