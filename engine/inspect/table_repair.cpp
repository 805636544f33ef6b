// RepairTable: the header's record count set from the whole records the
// file holds, and the end mark put right after them, in a table of any kind
// the reader reads.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "engine/inspect/record_check.h"
#include "engine/platform/dos.h"
#include "engine/table/table_header.h"

namespace orvane {
namespace {

// The first bytes of the header, which hold the record count in both layouts.
constexpr size_t kCountBytes = table::kDb3RecordCount + 4;
static_assert(table::kDb2RecordCount + 2 <= kCountBytes);

Status FromErrno() { return static_cast<Status>(dos::FromErrno(errno)); }

// Writes the count, the end mark and the new end of the file through a
// descriptor of its own, and makes them durable.
Status WriteRepair(const std::string& path, const TableFacts& facts) {
  const table::Layout& layout =
      table::LayoutOf(facts.layout == kLayoutDbase2 ? table::kKindDbase2 : table::kKindDbase3);
  const uint64_t end = facts.header_length + facts.whole_records * facts.record_length;
  const uint8_t mark = table::kEndOfFile;
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return FromErrno();
  uint8_t count[kCountBytes];
  Status s = kOk;
  if (::pread(fd, count, kCountBytes, 0) != static_cast<ssize_t>(kCountBytes)) {
    s = FromErrno();
  } else {
    table::SetHeaderRecordCount(count, layout, static_cast<uint32_t>(facts.whole_records));
    if (::pwrite(fd, count, kCountBytes, 0) != static_cast<ssize_t>(kCountBytes) ||
        ::pwrite(fd, &mark, 1, static_cast<off_t>(end)) != 1 ||
        ::ftruncate(fd, static_cast<off_t>(end + 1)) != 0 || ::fsync(fd) != 0) {
      s = FromErrno();
    }
  }
  if (::close(fd) != 0 && s == kOk) s = FromErrno();
  return s;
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
  const uint64_t end = f.header_length + f.whole_records * f.record_length;
  if (f.record_count == f.whole_records && f.end_mark && f.partial_bytes == 0 &&
      f.file_size == end + 1) {
    return kOk;
  }
  return WriteRepair(reader.path(), f);
}

}  // namespace orvane
