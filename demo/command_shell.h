// The tour's stand-in for the host's command shell. It understands one
// command, DEL with a file name, and carries it out itself: no system shell
// ever sees a name.
//
// The library creates its files in the current directory under their DOS
// names (blanks dropped, letters in upper case, as in ADDRDBF@.DMO), and finds
// them again on a case-sensitive file system by comparing DOS forms. DEL asks
// the library which file a name stands for (orvane::FindFile), so it removes
// the file the library would open.
#ifndef ORVANE_DEMO_COMMAND_SHELL_H_
#define ORVANE_DEMO_COMMAND_SHELL_H_

#include <cstdint>
#include <string>

namespace orvane::demo {

// What a command came to, in the DOS error numbers.
enum class ShellResult : uint8_t {
  kDone = 0,
  kFileNotFound = 2,     // no file of that name in the current directory
  kPathNotFound = 3,     // the name has a directory part: only the current directory is served
  kAccessDenied = 5,     // the name is not a plain file, or it could not be removed
  kBadCommand = 1,       // not a DEL command with exactly one name
};

class CommandShell {
 public:
  // Runs "DEL name" (the verb in any case, blanks around the name ignored).
  ShellResult Run(const std::string& command);
};

}  // namespace orvane::demo

#endif  // ORVANE_DEMO_COMMAND_SHELL_H_
