// The index calls: OpenNDX, CloseNDX, AddKEY, DeleteKEY, GetKEY. Each runs
// the call frame; the index work itself is not part of this build yet.
#include "engine/core/file_layer.h"
#include "engine/core/frame.h"
#include "orvane.h"

namespace orvane {

using core::ControlBlock;
using core::SlotKind;

void OpenNDX(int16_t& /*handle*/, int16_t& status, const std::string& fileName, int16_t&,
             int16_t&, std::string&, int16_t&, int16_t&, const int16_t& openMode) {
  core::RunCall(status, [&]() -> Status {
    if (Status s = core::NormaliseName(fileName, core::Extension::kIndex); s != kOk) return s;
    if (static_cast<uint16_t>(openMode) > 7) return kBadMode;
    return kNotBuilt;
  });
}

void CloseNDX(int16_t& handle, int16_t& status) {
  core::RunWithSlot(handle, SlotKind::kIndex, status, [](ControlBlock&) { return kNotBuilt; });
}

void AddKEY(const int16_t& handle, int16_t& status, const std::string&, const double&) {
  core::RunWithSlot(handle, SlotKind::kIndex, status, [](ControlBlock&) { return kNotBuilt; });
}

void DeleteKEY(const int16_t& handle, int16_t& status, const std::string&, const double&) {
  core::RunWithSlot(handle, SlotKind::kIndex, status, [](ControlBlock&) { return kNotBuilt; });
}

void GetKEY(const int16_t& handle, int16_t& status, std::string&, double&, const int16_t&) {
  core::RunWithSlot(handle, SlotKind::kIndex, status, [](ControlBlock&) { return kNotBuilt; });
}

}  // namespace orvane
