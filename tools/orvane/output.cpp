// The four row writers. CSV follows RFC 4180 (a field with a comma, quote,
// CR or LF is quoted, quotes doubled); TSV writes tab, newline, carriage
// return and backslash as \t, \n, \r and \\; JSON escapes through
// nlohmann-json; the table pads each column to its width.
#include "output.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

namespace orvane::tool {
namespace {

inline bool NeedsQuotes(char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; }

class CsvWriter : public RowWriter {
 public:
  using RowWriter::RowWriter;

 private:
  void Put(size_t column, std::string_view text) override {
    if (column > 0) buffer_ += ',';
    if (std::none_of(text.begin(), text.end(), NeedsQuotes)) {
      buffer_ += text;
      return;
    }
    buffer_ += '"';
    for (char c : text) {
      if (c == '"') buffer_ += '"';
      buffer_ += c;
    }
    buffer_ += '"';
  }
};

class TsvWriter : public RowWriter {
 public:
  using RowWriter::RowWriter;

 private:
  void Put(size_t column, std::string_view text) override {
    if (column > 0) buffer_ += '\t';
    for (char c : text) {
      switch (c) {
        case '\t':
          buffer_ += "\\t";
          break;
        case '\n':
          buffer_ += "\\n";
          break;
        case '\r':
          buffer_ += "\\r";
          break;
        case '\\':
          buffer_ += "\\\\";
          break;
        default:
          buffer_ += c;
          break;
      }
    }
  }
};

class JsonWriter : public RowWriter {
 public:
  using RowWriter::RowWriter;
  void Header() override {}
  void Row(const std::vector<Cell>& values) override {
    buffer_ += '{';
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0) buffer_ += ',';
      PutString(columns_[i].name);
      buffer_ += ':';
      switch (values[i].kind) {
        case CellKind::kTrue:
          buffer_ += "true";
          break;
        case CellKind::kFalse:
          buffer_ += "false";
          break;
        case CellKind::kEmpty:
          buffer_ += "null";
          break;
        case CellKind::kNumber:
          buffer_ += values[i].text;
          break;
        case CellKind::kText:
          PutString(values[i].text);
          break;
      }
    }
    buffer_ += '}';
    EndRow();
  }

 private:
  void Put(size_t, std::string_view) override {}
  void PutString(std::string_view text) {
    buffer_ += nlohmann::json(std::string(text))
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
};

// Widths count UTF-8 characters, not bytes.
size_t DisplayWidth(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

class TableWriter : public RowWriter {
 public:
  TableWriter(std::vector<Column> columns, std::FILE* out) : RowWriter(std::move(columns), out) {
    for (Column& column : columns_)
      column.width = std::max(column.width, DisplayWidth(column.name));
  }
  void Header() override {
    RowWriter::Header();
    for (size_t i = 0; i < columns_.size(); ++i) Put(i, std::string(columns_[i].width, '-'));
    EndRow();
  }

 private:
  void Put(size_t column, std::string_view text) override {
    if (column > 0) buffer_ += "  ";
    const Column& c = columns_[column];
    const size_t width = DisplayWidth(text);
    const size_t pad = width < c.width ? c.width - width : 0;
    if (c.right_aligned) buffer_.append(pad, ' ');
    for (char ch : text) buffer_ += (ch == '\n' || ch == '\r' || ch == '\t') ? ' ' : ch;
    if (!c.right_aligned && column + 1 < columns_.size()) buffer_.append(pad, ' ');
  }
};

}  // namespace

std::optional<Format> FormatByName(std::string_view name) {
  const auto* found = std::find(std::begin(kFormatNames), std::end(kFormatNames), name);
  if (found == std::end(kFormatNames)) return std::nullopt;
  return static_cast<Format>(found - std::begin(kFormatNames));
}

std::unique_ptr<RowWriter> RowWriter::Make(Format format, std::vector<Column> columns,
                                           std::FILE* out) {
  switch (format) {
    case Format::kTsv:
      return std::make_unique<TsvWriter>(std::move(columns), out);
    case Format::kJson:
      return std::make_unique<JsonWriter>(std::move(columns), out);
    case Format::kTable:
      return std::make_unique<TableWriter>(std::move(columns), out);
    case Format::kCsv:
      break;
  }
  return std::make_unique<CsvWriter>(std::move(columns), out);
}

RowWriter::~RowWriter() = default;

void RowWriter::Header() {
  for (size_t i = 0; i < columns_.size(); ++i) Put(i, columns_[i].name);
  EndRow();
}

void RowWriter::Row(const std::vector<Cell>& values) {
  static constexpr std::string_view kWords[] = {"", "", "true", "false", ""};
  for (size_t i = 0; i < values.size(); ++i) {
    const Cell& value = values[i];
    Put(i, value.kind == CellKind::kText || value.kind == CellKind::kNumber
               ? value.text
               : kWords[static_cast<size_t>(value.kind)]);
  }
  EndRow();
}

bool RowWriter::Flush() {
  if (!buffer_.empty() && !failed_) {
    failed_ = std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size();
  }
  buffer_.clear();
  return !failed_ && std::fflush(out_) == 0;
}

}  // namespace orvane::tool
