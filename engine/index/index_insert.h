// Key insertion: AddKEY's search for the insertion place and the node
// splits that may travel up to a new root.
#ifndef ORVANE_ENGINE_INDEX_INDEX_INSERT_H_
#define ORVANE_ENGINE_INDEX_INDEX_INSERT_H_

#include <string>

#include "engine/core/control_block.h"
#include "orvane.h"

namespace orvane::index {

[[nodiscard]] Status AddKey(core::ControlBlock& slot, const std::string& text, double record);

}  // namespace orvane::index

#endif  // ORVANE_ENGINE_INDEX_INDEX_INSERT_H_
