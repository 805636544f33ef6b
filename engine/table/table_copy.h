// Copies of record and field bytes. They go through one out-of-line call to
// the C library's memcpy on purpose: for copies whose size the compiler can
// bound (a field is at most 255 bytes, a block piece at most 512) it would
// otherwise inline a string instruction whose start-up cost exceeds the whole
// copy of a typical field or record.
#ifndef ORVANE_ENGINE_TABLE_TABLE_COPY_H_
#define ORVANE_ENGINE_TABLE_TABLE_COPY_H_

#include <cstddef>

namespace orvane::table {

void CopyBytes(void* to, const void* from, size_t count);

}  // namespace orvane::table

#endif  // ORVANE_ENGINE_TABLE_TABLE_COPY_H_
