// The record formats of `cat` and `find`: CSV (with a header row), TSV,
// JSON (one object per line, keys in field order) and an aligned table.
// Rows arrive as typed values and leave through one buffer on stdout.
#ifndef ORVANE_TOOLS_ORVANE_OUTPUT_H_
#define ORVANE_TOOLS_ORVANE_OUTPUT_H_

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::tool {

enum class Format { kCsv, kTsv, kJson, kTable };

// The names --format takes, in Format order.
inline constexpr std::string_view kFormatNames[] = {"csv", "tsv", "json", "table"};
std::optional<Format> FormatByName(std::string_view name);

// One value of a row. Text is written as a string; a number's text is a
// plain decimal number; an empty value is empty in CSV/TSV and null in JSON.
enum class CellKind { kText, kNumber, kTrue, kFalse, kEmpty };
struct Cell {
  CellKind kind = CellKind::kEmpty;
  std::string_view text;  // kText and kNumber
};

// A column: its heading and the width the table format gives it.
struct Column {
  std::string name;
  size_t width = 0;
  bool right_aligned = false;
};

class RowWriter {
 public:
  static std::unique_ptr<RowWriter> Make(Format format, std::vector<Column> columns,
                                         std::FILE* out);
  RowWriter(std::vector<Column> columns, std::FILE* out)
      : columns_(std::move(columns)), out_(out) {}
  virtual ~RowWriter();
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  // The header row (none in JSON), then one row per record.
  virtual void Header();
  virtual void Row(const std::vector<Cell>& values);
  // Writes what is buffered; false when the stream refused it.
  bool Flush();

 protected:
  // Writes one value of a row, separator included, into buffer_.
  virtual void Put(size_t column, std::string_view text) = 0;
  void EndRow() {
    buffer_ += '\n';
    if (buffer_.size() >= kFlushSize) Flush();
  }

  static constexpr size_t kFlushSize = 1 << 16;
  std::vector<Column> columns_;
  std::string buffer_;

 private:
  std::FILE* out_;
  bool failed_ = false;
};

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_OUTPUT_H_
