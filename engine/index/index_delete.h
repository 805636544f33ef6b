// Key deletion: DeleteKEY's removal of one entry, the refresh of the
// separator copies above it, the removal of emptied nodes and the collapse
// of a root left with a single child. Nodes are never merged.
#ifndef ORVANE_ENGINE_INDEX_INDEX_DELETE_H_
#define ORVANE_ENGINE_INDEX_INDEX_DELETE_H_

#include <string>

#include "engine/core/control_block.h"
#include "orvane.h"

namespace orvane::index {

[[nodiscard]] Status DeleteKey(core::ControlBlock& slot, const std::string& text, double record);

}  // namespace orvane::index

#endif  // ORVANE_ENGINE_INDEX_INDEX_DELETE_H_
