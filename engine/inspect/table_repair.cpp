// RepairTable: the header's record count set from the whole records the
// file holds, and the end mark put right after them, in a table of any kind
// the reader reads.
#include <unistd.h>

#include "engine/inspect/durable_write.h"
#include "engine/inspect/record_check.h"
#include "engine/table/table_header.h"

namespace orvane {
namespace {

// The first bytes of the header, which hold the record count in both layouts.
constexpr size_t kCountBytes = table::kDb3RecordCount + 4;
static_assert(table::kDb2RecordCount + 2 <= kCountBytes);

// Writes the count, the end mark and the new end of the file, durably.
Status WriteRepair(const std::string& path, const TableFacts& facts) {
  const table::Layout& layout =
      table::LayoutOf(facts.layout == kLayoutDbase2 ? table::kKindDbase2 : table::kKindDbase3);
  const uint64_t end = facts.header_length + facts.whole_records * facts.record_length;
  const uint8_t mark = table::kEndOfFile;
  uint8_t count[kCountBytes];
  {
    inspect::ReadOnlyFile file;
    size_t got = 0;
    if (Status s = file.OpenPath(path); s != kOk) return s;
    if (Status s = file.ReadAt(0, count, kCountBytes, got); s != kOk) return s;
    if (got != kCountBytes) return kNotATable;
  }
  table::SetHeaderRecordCount(count, layout, static_cast<uint32_t>(facts.whole_records));
  return inspect::WriteDurably(path, [&](int fd) {
    return ::pwrite(fd, count, kCountBytes, 0) == static_cast<ssize_t>(kCountBytes) &&
           ::pwrite(fd, &mark, 1, static_cast<off_t>(end)) == 1 &&
           ::ftruncate(fd, static_cast<off_t>(end + 1)) == 0;
  });
}

}  // namespace

Status RepairTable(const std::string& name, TableFacts& before) {
  TableReader reader;
  TableFacts f;
  std::string refusal;
  if (Status s = inspect::OpenForCheck(name, reader, f, refusal); s != kOk) return s;
  // Whole records are measured in record lengths: a length the fields do
  // not make could cut real records off.
  if (!refusal.empty() || reader.record_length() != reader.field_bytes()) return kNotATable;
  before = f;
  const uint64_t limit = f.layout == kLayoutDbase2 ? table::kDb2MaxRecordCount : UINT32_MAX;
  if (f.whole_records > limit) return kRecordOutOfRange;
  if (!TableNeedsRepair(f)) return kOk;
  return WriteRepair(reader.path(), f);
}

bool TableNeedsRepair(const TableFacts& f) {
  return f.record_count != f.whole_records || !f.end_mark || f.partial_bytes != 0 ||
         f.trailing_bytes != 0;
}

}  // namespace orvane
