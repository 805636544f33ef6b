// The public file names: the stand-in's DOS form and name resolution, so that
// a program outside the engine finds a file exactly as the engine does.
#include "orvane_files.h"

#include "engine/platform/dos.h"
#include "engine/platform/dos_names.h"

namespace orvane {

std::string DosName(const std::string& name) { return dos::DosForm(name); }

Status FindFile(const std::string& name, std::string& path) {
  if (name.empty() || name.find('\0') != std::string::npos) return kBadFileName;
  std::string found;
  const uint16_t code = dos::ResolveName(DosName(name).c_str(), true, found);
  if (code != dos::kSuccess) return static_cast<Status>(code);
  path = found;
  return kOk;
}

}  // namespace orvane
