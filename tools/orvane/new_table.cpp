// New tables in a FileSwap, put in place when complete, and the field
// definitions of the command line.
#include "new_table.h"

#include <charconv>
#include <sstream>

#include "report.h"

namespace orvane::tool {
namespace {

// Reads a whole non-negative decimal that fits int16_t: "12" gives 12, while "", "12x", "-1", "+1"
// and "40000" (out of range) give nullopt.
std::optional<int16_t> ParseSmall(const std::string& text) {
  int16_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<FieldSpec> ParseFieldSpec(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream stream(text);
  // Splits on ':', so "NAME:N:8:2" gives four parts; an empty part in the middle is kept, and is
  // refused below if it is the name or the type.
  for (std::string part; std::getline(stream, part, ':');) parts.push_back(part);
  if (parts.size() < 3 || parts.size() > 4 || parts[0].empty() || parts[1].size() != 1) {
    return std::nullopt;
  }
  const std::optional<int16_t> length = ParseSmall(parts[2]);
  // Three parts mean no decimals, taken as 0.
  const std::optional<int16_t> decimals = parts.size() == 4 ? ParseSmall(parts[3]) : int16_t{0};
  if (!length || !decimals) return std::nullopt;
  // Clearing bit 0x20 upper-cases an ASCII letter: 'n' (0x6E) becomes 'N' (0x4E).
  const char type = static_cast<char>(parts[1][0] & ~0x20);
  return FieldSpec{parts[0], type, *length, *decimals};
}

std::optional<FileSwap> BeginNewTable(const std::string& shown, const std::string& path,
                                      bool replace) {
  std::optional<FileSwap> swap = FileSwap::Begin(path, shown);
  // The swap is begun first, so target_exists() tells whether a file already stands at path.
  if (swap && !replace && swap->target_exists()) {
    ReportError(shown, "exists; give --replace to write over it");
    return std::nullopt;
  }
  return swap;
}

std::optional<NewTable> NewTable::Create(FileSwap swap, int16_t layout,
                                         const std::vector<FieldSpec>& fields,
                                         Table::Access access) {
  Result<Table> table = Table::Create(swap.new_file(), layout, fields, access);
  if (!table) {
    ReportStatus(swap.shown(), "creating the table", table.status().code());
    return std::nullopt;
  }
  return NewTable(std::move(swap), std::move(table).value());
}

bool NewTable::Finish() {
  // The table is closed before Seal and Commit, and Commit runs only when Seal succeeded.
  const StatusValue closed = table_->Close();
  if (!closed.ok()) {
    ReportStatus(swap_.shown(), "CloseDBF", closed.code());
    return false;
  }
  return swap_.Seal() && swap_.Commit();
}

}  // namespace orvane::tool
