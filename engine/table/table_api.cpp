// The table calls: OpenDBF, CloseDBF, StatusDBF, DefineSTR, CommitSTR,
// ReturnSTR, GetREC, PutREC, GetFLD, PutFLD. Each runs the call frame; the
// table work itself is not part of this build yet.
#include "engine/core/file_layer.h"
#include "engine/core/frame.h"
#include "orvane.h"

namespace orvane {

using core::ControlBlock;
using core::SlotKind;

void OpenDBF(int16_t& /*handle*/, int16_t& status, const std::string& fileName,
             int16_t& /*tableType*/, const int16_t& openMode) {
  core::RunCall(status, [&]() -> Status {
    if (Status s = core::NormaliseName(fileName, core::Extension::kTable); s != kOk) return s;
    if (static_cast<uint16_t>(openMode) > 7) return kBadMode;
    return kNotBuilt;
  });
}

void CloseDBF(int16_t& handle, int16_t& status, const int16_t& /*closeMode*/) {
  core::RunWithSlot(handle, SlotKind::kTable, status, [](ControlBlock&) { return kNotBuilt; });
}

void StatusDBF(const int16_t& handle, int16_t& status, int16_t&, int16_t&, double&, int16_t&,
               int16_t&, std::string&) {
  core::RunWithSlot(handle, SlotKind::kTable, status, [](ControlBlock&) { return kNotBuilt; });
}

// Definition calls need a table being defined: a free slot gives 105.
static void RunDefinitionCall(int16_t handle, int16_t& status) {
  core::RunCall(status, [&]() -> Status {
    ControlBlock slot;
    if (Status s = core::LookupSlot(handle, slot); s != kOk) return s;
    return slot.in_use() ? kNotBuilt : kStructureState;
  });
}

void DefineSTR(const int16_t& handle, int16_t& status, int16_t&, const std::string&,
               const std::string&, const int16_t&, const int16_t&) {
  RunDefinitionCall(handle, status);
}

void CommitSTR(const int16_t& handle, int16_t& status) { RunDefinitionCall(handle, status); }

void ReturnSTR(const int16_t& handle, int16_t& status, int16_t&, std::string&, std::string&,
               int16_t&, int16_t&) {
  core::RunWithSlot(handle, SlotKind::kTable, status, [](ControlBlock&) { return kNotBuilt; });
}

void GetREC(const int16_t& handle, int16_t& status, const double&, std::string&) {
  core::RunWithSlot(handle, SlotKind::kTable, status, [](ControlBlock&) { return kNotBuilt; });
}

void PutREC(const int16_t& handle, int16_t& status, double&, const std::string&) {
  core::RunWithSlot(handle, SlotKind::kTable, status, [](ControlBlock&) { return kNotBuilt; });
}

void GetFLD(const int16_t& handle, int16_t& status, int16_t&, std::string&, std::string&,
            const std::string&) {
  core::RunWithSlot(handle, SlotKind::kTable, status, [](ControlBlock&) { return kNotBuilt; });
}

void PutFLD(const int16_t& handle, int16_t& status, int16_t&, std::string&, const std::string&,
            std::string&) {
  core::RunWithSlot(handle, SlotKind::kTable, status, [](ControlBlock&) { return kNotBuilt; });
}

}  // namespace orvane
