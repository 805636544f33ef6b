// RepairTable: the header's record count set from the whole records the
// file holds, and the end mark put right after them.
#include <unistd.h>

#include <algorithm>

#include "engine/inspect/durable_write.h"
#include "engine/inspect/table_inspect.h"
#include "engine/table/table_header.h"

namespace orvane {
namespace {

// The first bytes of the header, which hold the record count in both layouts.
constexpr size_t kCountBytes = table::kDb3RecordCount + 4;
static_assert(table::kDb2RecordCount + 2 <= kCountBytes);

// Writes the count, the end mark and the new end of the file, durably.
Status WriteRepair(const std::string& path, const inspect::TableHeader& header,
                   const TableFacts& facts) {
  uint8_t count[kCountBytes];
  std::copy_n(header.bytes.begin(), kCountBytes, count);
  table::SetHeaderRecordCount(count, *header.layout, static_cast<uint32_t>(facts.whole_records));
  const uint64_t end = facts.header_length + facts.whole_records * facts.record_length;
  const uint8_t mark = table::kEndOfFile;
  return inspect::WriteDurably(path, [&](int fd) {
    return ::pwrite(fd, count, kCountBytes, 0) == static_cast<ssize_t>(kCountBytes) &&
           ::pwrite(fd, &mark, 1, static_cast<off_t>(end)) == 1 &&
           ::ftruncate(fd, static_cast<off_t>(end + 1)) == 0;
  });
}

}  // namespace

Status RepairTable(const std::string& name, TableFacts& before) {
  inspect::TableHeader header;
  TableFacts f;
  std::string path;
  if (Status s = inspect::LoadAcceptedTable(name, header, f, path); s != kOk) return s;
  before = f;
  const uint64_t limit = f.layout == kLayoutDbase2 ? table::kDb2MaxRecordCount : UINT32_MAX;
  if (f.whole_records > limit) return kRecordOutOfRange;
  if (!TableNeedsRepair(f)) return kOk;
  return WriteRepair(path, header, f);
}

bool TableNeedsRepair(const TableFacts& f) {
  return f.record_count != f.whole_records || !f.end_mark || f.partial_bytes != 0 ||
         f.trailing_bytes != 0;
}

}  // namespace orvane
