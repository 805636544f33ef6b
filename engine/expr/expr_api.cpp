// The expression calls: CompEXP and EvalEXP. Each runs the call frame; the
// compiler and the evaluator are not part of this build yet.
#include "engine/core/frame.h"
#include "orvane.h"

namespace orvane {

using core::ControlBlock;
using core::SlotKind;

void CompEXP(const int16_t& handle, int16_t& status, const std::string&, std::string&,
             std::string&) {
  if (handle == 0) {
    core::RunCall(status, core::PoolUse::kNotNeeded, [] { return kNotBuilt; });
    return;
  }
  core::RunWithSlot(handle, SlotKind::kTable, status, [](ControlBlock&) { return kNotBuilt; });
}

void EvalEXP(int16_t& status, const std::string&, const double&, const std::string&,
             std::string&) {
  core::RunCall(status, core::PoolUse::kNotNeeded, [] { return kNotBuilt; });
}

}  // namespace orvane
