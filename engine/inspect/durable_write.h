// How the inspection functions that mend a file in place (RepairTable,
// MarkIndexDamaged, ClearIndexMark) write it: through a descriptor of their
// own, opened for writing only, and flushed to the disk before it is closed.
#ifndef ORVANE_ENGINE_INSPECT_DURABLE_WRITE_H_
#define ORVANE_ENGINE_INSPECT_DURABLE_WRITE_H_

#include <functional>
#include <string>

#include "orvane.h"

namespace orvane::inspect {

// Opens `path` for writing, runs `write` on the descriptor (false: it failed,
// errno says why), flushes the file (fsync) and closes it. A DOS code on
// failure.
[[nodiscard]] Status WriteDurably(const std::string& path, const std::function<bool(int)>& write);

}  // namespace orvane::inspect

#endif  // ORVANE_ENGINE_INSPECT_DURABLE_WRITE_H_
