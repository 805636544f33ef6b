// Key search: descending the tree to a key, stepping to the neighbouring key
// through the path stack, locating a key with a given record number, and the
// GetKEY call built on them. Descend, Step and Locate are also the search
// half of insertion (index_insert.cpp) and deletion (index_delete.cpp).
//
// Positions: (current block, current entry) in the control block; entry
// number count is a node's trailing pointer. The special entries
// kBeforeFirst and kAfterLast stand at the root with an empty path stack.
// Every failure other than 122 and 123 clears the path stack, leaving the
// position before the first key.
#ifndef ORVANE_ENGINE_INDEX_INDEX_SEARCH_H_
#define ORVANE_ENGINE_INDEX_INDEX_SEARCH_H_

#include <cstdint>
#include <string>

#include "engine/core/control_block.h"
#include "engine/index/index_control_block.h"
#include "orvane.h"

namespace orvane::index {

enum class Direction { kNext, kPrevious };
enum class EqualMode { kFirst, kLast };

// From the root, with an empty path stack, down to the leaf entry of the
// work area's key: kOk when an equal key was found (the first of them, or in
// kLast mode the last below the last equal branch entry), kKeyNotFound when
// the position is where the key would go.
[[nodiscard]] Status Descend(IndexControlBlock& icb, EqualMode mode);
// To the next or previous leaf entry; kEndOfIndex past either end.
[[nodiscard]] Status Step(IndexControlBlock& icb, Direction direction);
// The first entry equal to `text` (over `compare_length`, or the text's own
// when negative) whose record number is `record` (0 = any).
[[nodiscard]] Status Locate(IndexControlBlock& icb, const std::string& text, int compare_length,
                            uint32_t record);
// Whether the entry at the current position equals the work area's key;
// the current block must be fetched.
bool CurrentEqualsWorkKey(const IndexControlBlock& icb);
// Most steps any walk over the whole index can take; more means a cycle.
uint32_t StepLimit(const IndexControlBlock& icb);

// The GetKEY call's work on an open index.
[[nodiscard]] Status GetKey(core::ControlBlock& slot, std::string& key, double& record,
                            int16_t mode);

}  // namespace orvane::index

#endif  // ORVANE_ENGINE_INDEX_INDEX_SEARCH_H_
