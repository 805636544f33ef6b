// Record and field byte copies (see table_copy.h for why out of line).
#include "engine/table/table_copy.h"

#include <cstring>

namespace orvane::table {

void CopyBytes(void* to, const void* from, size_t count) { std::memcpy(to, from, count); }

}  // namespace orvane::table
