// New tables under a temporary name, renamed into place when complete, and
// the field definitions of the command line.
#include "new_table.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "report.h"

namespace orvane::tool {
namespace {

std::optional<int16_t> ParseSmall(const std::string& text) {
  int16_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// The engine writes names in upper case; this one has nothing to raise, so
// the file appears under exactly this name.
std::string TemporaryPathBeside(const std::string& target) {
  const std::filesystem::path directory = std::filesystem::path(target).parent_path();
  const std::string name = "ORVNEW" + std::to_string(::getpid()) + ".DBF";
  return directory.empty() ? name : (directory / name).string();
}

}  // namespace

std::optional<FieldSpec> ParseFieldSpec(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream stream(text);
  for (std::string part; std::getline(stream, part, ':');) parts.push_back(part);
  if (parts.size() < 3 || parts.size() > 4 || parts[0].empty() || parts[1].size() != 1) {
    return std::nullopt;
  }
  const std::optional<int16_t> length = ParseSmall(parts[2]);
  const std::optional<int16_t> decimals = parts.size() == 4 ? ParseSmall(parts[3]) : int16_t{0};
  if (!length || !decimals) return std::nullopt;
  const char type = static_cast<char>(parts[1][0] & ~0x20);
  return FieldSpec{parts[0], type, *length, *decimals};
}

std::string TablePathFor(const std::string& path) {
  return path.find('.') == std::string::npos ? path + ".dbf" : path;
}

std::optional<NewTable> NewTable::Create(const std::string& path, int16_t layout,
                                         const std::vector<FieldSpec>& fields, bool replace,
                                         Table::Access access) {
  const std::string target = TablePathFor(path);
  std::error_code error;
  if (!replace && std::filesystem::exists(target, error)) {
    ReportError(target, "exists; give --replace to write over it");
    return std::nullopt;
  }
  const std::string temporary = TemporaryPathBeside(target);
  Result<Table> table = Table::Create(temporary, layout, fields, access);
  if (!table) {
    std::filesystem::remove(temporary, error);
    ReportStatus(target, "creating the table", table.status().code());
    return std::nullopt;
  }
  return NewTable(target, temporary, std::move(table).value());
}

NewTable::NewTable(NewTable&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      table_(std::move(other.table_)),
      finished_(std::exchange(other.finished_, true)) {}

NewTable::~NewTable() {
  if (finished_) return;
  table_.reset();
  std::error_code error;
  std::filesystem::remove(temporary_, error);
}

bool NewTable::Finish() {
  const StatusValue closed = table_->Close();
  if (!closed.ok()) {
    ReportStatus(target_, "CloseDBF", closed.code());
    return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary_, target_, error);
  if (error) {
    ReportError(target_, "cannot rename the new table into place: " + error.message());
    return false;
  }
  finished_ = true;
  return true;
}

}  // namespace orvane::tool
