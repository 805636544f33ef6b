// Opening and closing indexes: OpenNDX's create, open and open-and-empty,
// with the header built or checked, and CloseNDX's header rewrite and flush.
// The entry points' frames are in index_api.cpp.
#ifndef ORVANE_ENGINE_INDEX_INDEX_OPEN_H_
#define ORVANE_ENGINE_INDEX_INDEX_OPEN_H_

#include <cstdint>
#include <string>

#include "engine/core/control_block.h"
#include "engine/core/file_layer.h"
#include "orvane.h"

namespace orvane::index {

// The caller's variables of OpenNDX (after the name has been normalised).
struct OpenArguments {
  const core::NormalName& name;
  int16_t& handle;
  int16_t& format;
  int16_t& unique;
  std::string& expression;
  int16_t& key_length;
  int16_t& numeric;
  int16_t mode;
};

[[nodiscard]] Status OpenIndex(OpenArguments& args);
// Always completes once `slot` is an open index, then reports the first
// failure to write the header or a cached block. When the tree may be
// inconsistent on disk (such a failure, or an earlier call that failed
// part-way through changing it), the file is marked so that opening it again
// gives kNotAnIndex rather than wrong answers, and the status is at least that.
[[nodiscard]] Status CloseIndex(core::ControlBlock& slot);

}  // namespace orvane::index

#endif  // ORVANE_ENGINE_INDEX_INDEX_OPEN_H_
