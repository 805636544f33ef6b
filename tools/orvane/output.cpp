// The four row writers. CSV follows RFC 4180 (a field with a comma, quote,
// CR or LF is quoted, quotes doubled); TSV writes tab, newline, carriage
// return and backslash as \t, \n, \r and \\; in both an empty value that is
// a whole row is written "" so that readers do not take the row for a blank
// line; JSON escapes ASCII itself and anything else through nlohmann-json,
// which replaces bytes that are not UTF-8; the table pads each column to its
// width. Values are appended to one buffer, scanned a byte at a time
// against one table of what each byte needs.
#include "output.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <nlohmann/json.hpp>

namespace orvane::tool {
namespace {

// What each byte asks of a format: quoting in CSV, an escape in TSV, an
// escape (or the slow path of a non-ASCII byte) in JSON.
enum ByteNeed : uint8_t { kCsvQuote = 1, kTsvEscape = 2, kJsonEscape = 4 };

constexpr std::array<uint8_t, 256> MakeNeeds() {
  std::array<uint8_t, 256> needs{};
  for (const unsigned char c : {',', '"', '\r', '\n'}) needs[c] |= kCsvQuote;
  for (const unsigned char c : {'\t', '\n', '\r', '\\'}) needs[c] |= kTsvEscape;
  for (unsigned c = 0; c < 0x20; ++c) needs[c] |= kJsonEscape;
  for (unsigned c = 0x80; c < 0x100; ++c) needs[c] |= kJsonEscape;
  needs['"'] |= kJsonEscape;
  needs['\\'] |= kJsonEscape;
  return needs;
}
constexpr std::array<uint8_t, 256> kNeeds = MakeNeeds();

// The first byte of `text` that needs `need`, or text.size().
size_t FirstNeeding(std::string_view text, uint8_t need) {
  size_t at = 0;
  while (at < text.size() && (kNeeds[static_cast<unsigned char>(text[at])] & need) == 0) ++at;
  return at;
}

class CsvWriter : public RowWriter {
 public:
  using RowWriter::RowWriter;

 private:
  void Put(size_t column, std::string_view text) override {
    if (column > 0) buffer_ += ',';
    if (text.empty() && columns_.size() == 1) {
      buffer_ += "\"\"";  // an empty line would read as no record at all
      return;
    }
    if (FirstNeeding(text, kCsvQuote) == text.size()) {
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
    if (text.empty() && columns_.size() == 1) {
      buffer_ += "\"\"";  // an empty line would read as no record at all
      return;
    }
    for (size_t at = FirstNeeding(text, kTsvEscape); !text.empty();
         at = FirstNeeding(text, kTsvEscape)) {
      buffer_.append(text.substr(0, at));
      if (at == text.size()) break;
      static constexpr std::string_view kEscapes[] = {"\\t", "\\n", "\\r", "\\\\"};
      buffer_ += kEscapes[std::string_view("\t\n\r\\").find(text[at])];
      text.remove_prefix(at + 1);
    }
  }
};

class JsonWriter : public RowWriter {
 public:
  JsonWriter(std::vector<Column> columns, std::FILE* out) : RowWriter(std::move(columns), out) {
    for (size_t i = 0; i < columns_.size(); ++i) {
      PutString(columns_[i].name);
      keys_.push_back((i == 0 ? "{" : ",") + buffer_ + ":");
      buffer_.clear();
    }
  }
  void Header() override {}
  void Row(const std::vector<Cell>& values) override {
    if (values.empty()) buffer_ += '{';
    for (size_t i = 0; i < values.size(); ++i) {
      buffer_ += keys_[i];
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
  // ASCII text is escaped here; text with other bytes goes through the JSON
  // library, which checks its UTF-8 and replaces what is not.
  void PutString(std::string_view text) {
    size_t at = FirstNeeding(text, kJsonEscape);
    if (at == text.size()) {
      buffer_ += '"';
      buffer_ += text;
      buffer_ += '"';
      return;
    }
    if (std::any_of(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
      buffer_ += nlohmann::json(std::string(text))
                     .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      return;
    }
    buffer_ += '"';
    for (; !text.empty(); at = FirstNeeding(text, kJsonEscape)) {
      buffer_.append(text.substr(0, at));
      if (at == text.size()) break;
      PutEscape(static_cast<unsigned char>(text[at]));
      text.remove_prefix(at + 1);
    }
    buffer_ += '"';
  }
  void PutEscape(unsigned char c) {
    switch (c) {
      case '"': buffer_ += "\\\""; return;
      case '\\': buffer_ += "\\\\"; return;
      case '\n': buffer_ += "\\n"; return;
      case '\r': buffer_ += "\\r"; return;
      case '\t': buffer_ += "\\t"; return;
      default: break;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
    buffer_ += escaped;
  }

  std::vector<std::string> keys_;  // `{"NAME":` and `,"CITY":`, made once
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
