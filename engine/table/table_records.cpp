// GetREC and PutREC: record positions, and moving records in either mode.
#include "engine/table/table_records.h"

#include <algorithm>
#include <cstring>

#include "engine/core/block_cache.h"
#include "engine/core/file_layer.h"
#include "engine/core/pool.h"
#include "engine/host/host_services.h"
#include "engine/table/table_copy.h"

namespace orvane::table {
namespace {

using core::kUnitSize;

// The end mark after the last record must stand at a 32-bit file offset
// with room to cut the file after it.
constexpr uint64_t kLastRecordEnd = 0xFFFFFFFE;
// Buffered mode reaches the first 16 MB of a file: blocks 0..32767.
constexpr uint32_t kBufferedBlocks = 32768;

// The file position of record `n` (>= 1); kRecordOutOfRange when the record
// lies beyond what the table's mode can reach.
Status RecordPosition(const TableControlBlock& table, uint32_t n, uint32_t& position) {
  const uint64_t start =
      table.header_length() + static_cast<uint64_t>(n - 1) * table.record_length();
  const uint64_t end = start + table.record_length();
  if (end > kLastRecordEnd) return kRecordOutOfRange;
  if (table.buffered() && (end - 1) / kUnitSize >= kBufferedBlocks) return kRecordOutOfRange;
  position = static_cast<uint32_t>(start);
  return kOk;
}

// Walks the cached blocks that hold `length` bytes at `position`: makes each
// the current buffer in turn and hands `copy` its piece (the block, the
// offset in it, the bytes done so far, the piece's length). The block offset
// is left after the last piece copied.
template <typename Copy>
Status ThroughCache(TableControlBlock& table, uint32_t position, uint16_t length, Copy&& copy) {
  uint16_t done = 0;
  while (done < length) {
    const auto block = static_cast<uint16_t>(position / kUnitSize);
    const auto offset = static_cast<uint16_t>(position % kUnitSize);
    if (Status s = core::Fetch(table, block); s != kOk) return s;
    const auto piece = static_cast<uint16_t>(std::min<uint32_t>(length - done, kUnitSize - offset));
    if (Status s = copy(block, offset, done, piece); s != kOk) return s;
    done = static_cast<uint16_t>(done + piece);
    position += piece;
    table.set_block_offset(static_cast<uint16_t>(offset + piece));
  }
  return kOk;
}

// Copies the record at `position` out of the cached blocks that hold it.
Status ReadThroughCache(TableControlBlock& table, uint32_t position, uint8_t* out,
                        uint16_t length) {
  return ThroughCache(table, position, length,
                      [&](uint16_t, uint16_t offset, uint16_t done, uint16_t piece) {
                        CopyBytes(out + done, core::CurrentBytes(table) + offset, piece);
                        return kOk;
                      });
}

// Whether the owner's current buffer is already dirty: then an earlier
// store has dropped every other copy of its block, and none can have come
// back since (a fetch finds the held buffer first), so it need not be
// stored again.
bool CurrentIsDirty(const TableControlBlock& table) {
  return (core::ThePool().state(table.current_buffer()) & core::kStateDirty) != 0;
}

// Copies the record into the cached blocks that hold it and stores them.
Status WriteThroughCache(TableControlBlock& table, uint32_t position, const uint8_t* in,
                         uint16_t length) {
  return ThroughCache(table, position, length,
                      [&](uint16_t block, uint16_t offset, uint16_t done, uint16_t piece) {
                        CopyBytes(core::CurrentBytes(table) + offset, in + done, piece);
                        return CurrentIsDirty(table) ? kOk : core::Store(table, block);
                      });
}

}  // namespace

Status ReadRecord(TableControlBlock& table, double number, std::string& record) {
  const uint32_t n = host::RealToLong(number);
  if (n == 0 || n > table.record_count()) return kRecordOutOfRange;
  uint32_t position = 0;
  if (Status s = RecordPosition(table, n, position); s != kOk) return s;
  const uint16_t length = table.record_length();
  if (record.size() != length) host::Host().SizeString(record, length);
  auto* bytes = reinterpret_cast<uint8_t*>(record.data());
  if (table.buffered()) return ReadThroughCache(table, position, bytes, length);
  uint16_t done = 0;
  if (Status s = core::ReadAt(table.file_handle(), position, bytes, length, done);
      s != kOk) {
    return s;
  }
  // A record the file ends inside of reads as zeros past the end, as a
  // cached block does, never as what the string held before.
  std::memset(bytes + done, 0, length - done);
  return kOk;
}

Status WriteRecord(TableControlBlock& table, double& number, const std::string& record) {
  const uint32_t count = table.record_count();
  uint32_t n = host::RealToLong(number);
  if (n == 0) {
    if (count == UINT32_MAX) return kRecordOutOfRange;
    n = count + 1;
    number = host::LongToReal(n);
  }
  const bool append = n == static_cast<uint64_t>(count) + 1;
  if (!append && n > count) return kRecordOutOfRange;
  if (append && table.kind() == kKindDbase2 && n > kDb2MaxRecordCount) return kRecordOutOfRange;
  const uint16_t length = table.record_length();
  if (record.size() != length) return kBadRecordLength;
  uint32_t position = 0;
  if (Status s = RecordPosition(table, n, position); s != kOk) return s;
  table.set_flag(kFlagModified, true);
  const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
  const Status s = table.buffered()
                       ? WriteThroughCache(table, position, bytes, length)
                       : core::WriteAt(table.file_handle(), position, bytes,
                                       length);
  // Only a record that was written in full is counted: a failed append
  // leaves no half-written record inside the table.
  if (s == kOk && append) table.set_record_count(n);
  return s;
}

}  // namespace orvane::table
