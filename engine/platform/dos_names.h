// How the DOS stand-in turns a DOS-style name into a path of this system.
//
// The engine hands over names the DOS way: upper case, blanks dropped, `\` or
// `/` between components. This system's file names are case-sensitive, so
// each component is matched against what exists: an exact match first, else
// the first entry (in byte order) whose name, normalised the same way (blanks
// dropped, bit 5 cleared on bytes 0x61 and above), equals the component. So
// DATA\CUSTOMERS.DBF finds data/customers.dbf. A file that does not exist yet
// is created under the name as given.
#ifndef ORVANE_ENGINE_PLATFORM_DOS_NAMES_H_
#define ORVANE_ENGINE_PLATFORM_DOS_NAMES_H_

#include <cstdint>
#include <string>

namespace orvane::dos {

// The DOS form of a name or of one of its components: blanks dropped, bit 5
// cleared on every byte of 0x61 and above (so a-z become A-Z). The file layer
// normalises the caller's names with it, and public DosName gives it out.
std::string DosForm(const std::string& name);

// Resolves `name` to a path. `must_exist`: the last component must exist
// (else 2); otherwise a missing last component is kept as given. A directory
// on the way that cannot be found gives 3.
uint16_t ResolveName(const char* name, bool must_exist, std::string& path);

}  // namespace orvane::dos

#endif  // ORVANE_ENGINE_PLATFORM_DOS_NAMES_H_
