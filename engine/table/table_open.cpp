// OpenDBF, CloseDBF and StatusDBF: the life of a table's slot, file and
// header copy.
#include "engine/table/table_open.h"

#include <cstring>

#include "engine/core/block_cache.h"
#include "engine/core/file_layer.h"
#include "engine/core/open_mode.h"
#include "engine/core/pool.h"
#include "engine/platform/dos.h"
#include "engine/table/table_header.h"

namespace orvane::table {
namespace {


// The last byte position a 32-bit file offset reaches; the end mark of a
// table must stand before it so that the file can be cut after the mark.
constexpr uint64_t kLastFileOffset = 0xFFFFFFFF;

// What an opening call has taken so far, given back in reverse on failure.
struct Taken {
  bool slot = false;
  bool file = false;
  bool run = false;
  uint16_t run_unit = 0;
};

void GiveBack(const Taken& taken, TableControlBlock& table, int16_t& handle) {
  if (taken.file) (void)core::DosCall([&] { return dos::Close(table.file_handle()); });
  if (taken.slot) {
    (void)core::ReleaseSlot(table);
    handle = 0;
  }
  if (taken.run) (void)core::UnlockRun(taken.run_unit);
}

// Reads `count` header bytes at `offset` into the copy; a header cut short
// by the end of the file is not a table.
Status ReadHeaderBytes(TableControlBlock& table, uint32_t offset, uint16_t count) {
  uint16_t done = 0;
  if (Status s = core::ReadAt(table.file_handle(), offset,
                              table.header() + offset, count, done);
      s != kOk) {
    return s;
  }
  return done == count ? kOk : kNotATable;
}

// Reads and accepts the header of the open file into a new header-copy run.
Status ReadHeader(TableControlBlock& table, Taken& taken, uint8_t& kind) {
  uint8_t* version = core::ThePool().find_buffer();
  version[0] = 0;  // an empty file leaves no version byte: not a table
  uint16_t done = 0;
  if (Status s = core::ReadAt(table.file_handle(), 0, version, 1, done);
      s != kOk) {
    return s;
  }
  if (Status s = KindOfVersion(version[0], kind); s != kOk) return s;
  const Layout& layout = LayoutOf(kind);
  if (Status s = core::LockRun(layout.header_copy_units, taken.run_unit); s != kOk) return s;
  taken.run = true;
  table.set_header_copy(taken.run_unit);
  table.set_flags(kind);
  uint8_t* header = table.header();
  std::memset(header, 0, table.header_capacity());
  uint16_t length = kDb2HeaderLength;
  if (kind == kKindDbase3) {
    if (Status s = ReadHeaderBytes(table, 0, kDb3FirstField); s != kOk) return s;
    length = StatedHeaderLength(header);
    if (length <= kDb3FirstField || length > kDb3MaxHeaderLength) return kNotATable;
    if (Status s = ReadHeaderBytes(table, kDb3FirstField, length - kDb3FirstField); s != kOk) {
      return s;
    }
  } else if (Status s = ReadHeaderBytes(table, 0, length); s != kOk) {
    return s;
  }
  if (Status s = AcceptHeader(header, length, layout); s != kOk) return s;
  table.set_header_length(length);
  table.set_record_length(HeaderRecordLength(header, layout));
  table.set_record_count(HeaderRecordCount(header, layout));
  return kOk;
}

Status OpenExisting(const core::NormalName& name, int16_t& handle, int16_t& table_type,
                    bool buffered) {
  Taken taken;
  core::ControlBlock slot;
  if (Status s = core::ClaimSlot(handle, slot); s != kOk) return s;
  taken.slot = true;
  TableControlBlock table(slot);
  uint8_t file = 0;
  uint8_t kind = 0;
  Status s = core::DosCall([&] { return dos::Open(name.c_str(), file); });
  if (s == kOk) {
    taken.file = true;
    table.set_file_handle(file);
    s = ReadHeader(table, taken, kind);
  }
  if (s != kOk) {
    GiveBack(taken, table, handle);
    return s;
  }
  table.set_flag(core::kFlagBuffered, buffered);
  ComputeFieldPositions(table);
  table_type = kind;
  return kOk;
}

// The empty header of a new table, dated today, in a zeroed run.
void BuildEmptyHeader(TableControlBlock& table, const Layout& layout) {
  uint8_t* header = table.header();
  std::memset(header, 0, table.header_capacity());
  header[kVersionOffset] = layout.kind;
  StampDate(header, layout, dos::GetDate());
  header[layout.first_field] = kFieldTerminator;
  if (layout.kind == kKindDbase3) core::StoreU16(header + kDb3HeaderLength, kDb3FirstField);
  table.set_block_offset(layout.first_field);
  table.set_header_length(layout.first_field);
}

Status CreateTable(const core::NormalName& name, int16_t& handle, int16_t table_type,
                   int16_t action, bool buffered) {
  if (table_type != kLayoutDbase2 && table_type != kLayoutDbase3) return kBadType;
  const Layout& layout = LayoutOf(static_cast<uint8_t>(table_type));
  Taken taken;
  if (Status s = core::LockRun(layout.header_copy_units, taken.run_unit); s != kOk) return s;
  taken.run = true;
  TableControlBlock table;
  bool exists = false;
  Status s = core::NameExists(name, exists);
  if (s == kOk && exists && action == kModeCreateNew) s = kFileExists;
  core::ControlBlock slot;
  if (s == kOk) s = core::ClaimSlot(handle, slot);
  if (s == kOk) {
    taken.slot = true;
    table = TableControlBlock(slot);
    uint8_t file = 0;
    const bool keep = exists && action == kModeCreateKeep;
    s = core::DosCall([&] {
      return keep ? dos::Open(name.c_str(), file) : dos::Create(name.c_str(), file);
    });
    if (s == kOk) table.set_file_handle(file);
  }
  if (s != kOk) {
    GiveBack(taken, table, handle);
    return s;
  }
  table.set_flags(static_cast<uint8_t>(layout.kind | kFlagDefining));
  table.set_flag(core::kFlagBuffered, buffered);
  table.set_flag(kFlagHeaderDeferred, action == kModeCreateKeep);
  table.set_header_copy(taken.run_unit);
  table.set_current_buffer(taken.run_unit);
  BuildEmptyHeader(table, layout);
  return kOk;
}

// Brings the header copy's count and date up to date and writes the header.
// The header copy keeps its old count and date when the write fails.
Status RewriteHeader(TableControlBlock& table) {
  const Layout& layout = table.layout();
  uint8_t* header = table.header();
  uint8_t saved[kDb3FirstField];
  std::memcpy(saved, header, sizeof saved);
  SetHeaderRecordCount(header, layout, table.record_count());
  StampDate(header, layout, dos::GetDate());
  const Status s = WriteHeader(table, table.header_length());
  if (s != kOk) std::memcpy(header, saved, sizeof saved);
  return s;
}

// Writes the end mark after the last counted record and cuts the file there.
Status WriteEndMark(TableControlBlock& table) {
  const uint64_t end = table.header_length() +
                       static_cast<uint64_t>(table.record_count()) * table.record_length();
  // A damaged count that puts the end past what a file offset reaches must
  // not wrap round and cut the file short: the mark is left out instead.
  if (end >= kLastFileOffset) return kOk;
  const uint8_t mark = kEndOfFile;
  if (Status s = core::WriteAt(table.file_handle(), static_cast<uint32_t>(end),
                               &mark, 1);
      s != kOk) {
    return s;
  }
  return core::CutAt(table.file_handle(), static_cast<uint32_t>(end + 1));
}

void DateDigits(uint8_t value, char* out) {
  out[0] = static_cast<char>('0' + (value % 100) / 10);
  out[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

Status OpenTable(const core::NormalName& name, int16_t& handle, int16_t& table_type,
                 int16_t open_mode) {
  if (!core::OpenModeInRange(open_mode)) return kBadMode;
  const int16_t action = core::ModeAction(open_mode);
  const bool buffered = core::ModeIsBuffered(open_mode);
  if (action == kModeOpen) return OpenExisting(name, handle, table_type, buffered);
  return CreateTable(name, handle, table_type, action, buffered);
}

Status CloseTable(TableControlBlock& table, int16_t close_mode, int16_t& handle) {
  // Cached blocks are written back whatever the mode; one that cannot be
  // written is reported once the table is closed, not passed over.
  Status failure = core::FlushOwner(table);
  // Every mode but kCloseNormal and kCloseNoHeader closes as kCloseForce does.
  if (close_mode != kCloseNoHeader && table.modified()) {
    Status s = RewriteHeader(table);
    if (s != kOk && close_mode == kCloseNormal) return s;
    const Status mark = WriteEndMark(table);
    if (s == kOk) s = mark;
    if (failure == kOk) failure = s;
  }
  (void)core::DosCall([&] { return dos::Close(table.file_handle()); });
  const uint16_t run = table.header_copy();
  (void)core::ReleaseSlot(table);
  (void)core::UnlockRun(run);
  handle = 0;
  return failure;
}

TableReport ReportTable(const TableControlBlock& table) {
  const Layout& layout = table.layout();
  const uint8_t* header = table.header();
  TableReport report;
  report.table_type = layout.kind;
  report.memo_flag = layout.kind == kKindDbase3 && (header[kVersionOffset] & kVersionMemoBit) != 0;
  report.record_count = HeaderRecordCount(header, layout);
  FieldInfo field;
  for (FieldWalk walk(table); walk.Next(field);) ++report.field_count;
  report.record_length = static_cast<int16_t>(HeaderRecordLength(header, layout));
  DateDigits(header[layout.month], report.last_update);
  report.last_update[2] = '/';
  DateDigits(header[layout.day], report.last_update + 3);
  report.last_update[5] = '/';
  DateDigits(header[layout.year], report.last_update + 6);
  return report;
}

}  // namespace orvane::table
