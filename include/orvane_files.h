// Orvane: the names the library gives files, for programs that work on the
// library's files beside it (list them, delete them) and must find the same
// file the library would.
//
// An addition beside the seventeen calls: it keeps no state and changes
// nothing the calls do.
#ifndef ORVANE_ORVANE_FILES_H_
#define ORVANE_ORVANE_FILES_H_

#include <cstddef>
#include <string>

#include "orvane.h"

namespace orvane {

// The longest name, in bytes, that the calls take for a file: the path as
// given, with the .DBF or .NDX they add to a name without a dot.
inline constexpr size_t kMaxFileNameLength = 127;

// `name` as the library hands it to the file system: blanks dropped and bit 5
// cleared on every byte of 0x61 and above, so "addr dbf.dmo" becomes
// "ADDRDBF.DMO". No default extension is added.
std::string DosName(const std::string& name);

// The path of the existing file (or directory) that the library opens for
// `name`. Each component of DosName(name) is matched against this system's
// case-sensitive names: an entry of exactly that name first, else the first
// entry in byte order whose DosName equals it. On success `path` receives the
// path and the result is kOk; otherwise `path` is unchanged and the result is
// kDosFileNotFound, kDosPathNotFound (a directory on the way is missing) or
// kBadFileName (`name` empty or holding a NUL byte).
Status FindFile(const std::string& name, std::string& path);

}  // namespace orvane

#endif  // ORVANE_ORVANE_FILES_H_
