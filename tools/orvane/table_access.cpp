// Opening tables and indexes for the subcommands, and the two facts about a
// table file read from the file itself (read-only) rather than through a call.
#include "table_access.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "report.h"

namespace orvane::tool {
namespace {

// Where a dBASE III layout header keeps its own length (16 bits, little-endian),
// and the fixed length of a dBASE II layout header.
constexpr std::streamoff kHeaderLengthOffset = 8;
constexpr uint32_t kDbase2HeaderLength = 521;

// Both an empty file and a size that cannot be read give 0, so callers treat 0 as unknown.
uint64_t FileSize(const std::string& path) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<uint64_t>(size);
}

}  // namespace

Result<Table> TryOpenTable(const std::string& path) {
  // An unknown size opens immediate; the whole file's size, header included, is compared, so for
  // example 10,000,000 bytes is within 32767 × 512 = 16,776,704 and opens buffered.
  const uint64_t size = FileSize(path);
  return Table::Open(path, size != 0 && size <= kBufferedReach ? Table::Access::kBuffered
                                                               : Table::Access::kImmediate);
}

std::optional<CallsReader> CallsReader::Open(const std::string& path) {
  Result<Table> near = Table::Open(path, Table::Access::kBuffered);
  if (!near) {
    ReportStatus(path, "OpenDBF", near.status().code());
    return std::nullopt;
  }
  const TableFileFacts facts = ReadTableFileFacts(path, near->info().layout);
  // Clamped to 1 so that a record length of 0 or less in the header cannot divide by zero below.
  const auto record_length =
      static_cast<uint64_t>(std::max<int16_t>(near->info().record_length, 1));
  const uint64_t reach =
      kBufferedReach > facts.header_length ? kBufferedReach - facts.header_length : 0;
  // For example, a 1,000-byte header and 100-byte records leave 16,775,704 bytes, so near_last is
  // record 167,757.
  const auto near_last = static_cast<double>(reach / record_length);
  const auto whole = static_cast<double>(facts.WholeRecords(near->info().record_length));
  // Trusting the header only up to the whole records present keeps reads from running past the end
  // of the file.
  const double readable = std::min(near->record_count(), whole);
  if (readable < near->record_count()) {
    ReportError(path,
                "the header counts " + std::to_string(static_cast<uint64_t>(near->record_count())) +
                    " records, the file holds " + std::to_string(static_cast<uint64_t>(whole)) +
                    " whole records; reading those");
  }
  std::optional<Table> far;
  // The immediate handle is opened only when some readable record lies beyond the buffered reach;
  // otherwise every read goes through near.
  if (readable > near_last) {
    Result<Table> opened = Table::Open(path, Table::Access::kImmediate);
    if (!opened) {
      ReportStatus(path, "OpenDBF", opened.status().code());
      return std::nullopt;
    }
    far = std::move(opened).value();
  }
  return CallsReader(std::move(near).value(), std::move(far), near_last, readable);
}

StatusValue CallsReader::Read(double number, Record& record) const {
  // Numbers past readable_ are refused without touching either handle.
  if (number > readable_) return kRecordOutOfRange;
  return far_ && number > near_last_ ? far_->ReadInto(number, record)
                                     : near_.ReadInto(number, record);
}

std::optional<Index> OpenIndex(const std::string& path) {
  Result<Index> index = Index::Open(path);
  if (!index) {
    ReportStatus(path, "OpenNDX", index.status().code());
    return std::nullopt;
  }
  return std::move(index).value();
}

uint64_t TableFileFacts::WholeRecords(int16_t record_length) const {
  // This guard also keeps the unsigned subtraction from wrapping; for example 10,050 bytes, a
  // header of 50 and a length of 100 give 100 records.
  if (record_length <= 0 || file_size <= header_length) return 0;
  return (file_size - header_length) / static_cast<uint64_t>(record_length);
}

TableFileFacts ReadTableFileFacts(const std::string& path, int16_t layout) {
  TableFileFacts facts;
  facts.file_size = FileSize(path);
  // The dBASE II header has a fixed length, so the file is not read for it.
  if (layout == kLayoutDbase2) {
    facts.header_length = kDbase2HeaderLength;
    return facts;
  }
  std::ifstream file(path, std::ios::binary);
  unsigned char bytes[2] = {0, 0};
  // If the seek or the read fails, the length stays 0; bytes 0x41, 0x01 give 0x0141, that is 321.
  if (file.seekg(kHeaderLengthOffset) && file.read(reinterpret_cast<char*>(bytes), 2)) {
    facts.header_length = static_cast<uint32_t>(bytes[0] | bytes[1] << 8);
  }
  return facts;
}

}  // namespace orvane::tool
