// Opening tables and indexes for the subcommands, and the two facts about a
// table file read from the file itself (read-only) rather than through a call.
#include "table_access.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "report.h"

namespace orvane::tool {
namespace {

// The engine's cache numbers a table's 512-byte blocks with 15 bits.
constexpr uint64_t kBufferedReach = uint64_t{32767} * 512;

// Where a dBASE III layout header keeps its own length (16 bits, little-endian),
// and the fixed length of a dBASE II layout header.
constexpr std::streamoff kHeaderLengthOffset = 8;
constexpr uint32_t kDbase2HeaderLength = 521;

uint64_t FileSize(const std::string& path) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<uint64_t>(size);
}

}  // namespace

Result<Table> TryOpenTable(const std::string& path) {
  const uint64_t size = FileSize(path);
  return Table::Open(path, size != 0 && size <= kBufferedReach ? Table::Access::kBuffered
                                                               : Table::Access::kImmediate);
}

std::optional<Table> OpenTable(const std::string& path) {
  Result<Table> table = TryOpenTable(path);
  if (!table) {
    ReportStatus(path, "OpenDBF", table.status().code());
    return std::nullopt;
  }
  return std::move(table).value();
}

std::optional<Index> OpenIndex(const std::string& path) {
  Result<Index> index = Index::Open(path);
  if (!index) {
    ReportStatus(path, "OpenNDX", index.status().code());
    return std::nullopt;
  }
  return std::move(index).value();
}

TableFileFacts ReadTableFileFacts(const std::string& path, int16_t layout) {
  TableFileFacts facts;
  facts.file_size = FileSize(path);
  if (layout == kLayoutDbase2) {
    facts.header_length = kDbase2HeaderLength;
    return facts;
  }
  std::ifstream file(path, std::ios::binary);
  unsigned char bytes[2] = {0, 0};
  if (file.seekg(kHeaderLengthOffset) && file.read(reinterpret_cast<char*>(bytes), 2)) {
    facts.header_length = static_cast<uint32_t>(bytes[0] | bytes[1] << 8);
  }
  return facts;
}

}  // namespace orvane::tool
