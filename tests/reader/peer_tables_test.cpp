// The reader against independent software used as a black box:
// python3-dbf writes FoxPro 2, Visual FoxPro and dBASE III (F field, memo) tables
// with their memo files, and every value the reader gives must be the value
// dbfread gives on the same file (peer_tables.py).
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "orvane_reader.h"
#include "tests/support/engine_fixture.h"

namespace orvane::testing {
namespace {

std::string Script() { return std::string(ORVANE_READER_SCRIPTS "/peer_tables.py"); }

std::string Escaped(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::string Shortest(double number) {
  char text[64];
  if (number == static_cast<double>(static_cast<int64_t>(number)) && number < 1e16 && number > -1e16) {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(number));
    return text;
  }
  const auto result = std::to_chars(text, text + sizeof text, number);
  return std::string(text, result.ptr);
}

// A value written as peer_tables.py writes dbfread's.
std::string Canonical(const FieldValue& value) {
  static const char kHex[] = "0123456789abcdef";
  switch (value.kind) {
    case ValueKind::kNull: return "null";
    case ValueKind::kText:
    case ValueKind::kMemo: return Escaped(value.text);
    case ValueKind::kNumber: return Shortest(value.number);
    case ValueKind::kInteger: return std::to_string(value.integer);
    case ValueKind::kCurrency:
    case ValueKind::kDateTime: return value.text;
    case ValueKind::kLogical: return value.logical ? "true" : "false";
    case ValueKind::kDate:
      return value.text.substr(0, 4) + "-" + value.text.substr(4, 2) + "-" + value.text.substr(6, 2);
    case ValueKind::kBinary: {
      std::string hex;
      for (unsigned char c : value.text) hex += std::string{kHex[c >> 4], kHex[c & 15]};
      return hex;
    }
    case ValueKind::kMemoMissing: return "missing " + std::to_string(value.integer);
  }
  return "?";
}

// The reader's lines for `path`, in the order the script prints dbfread's:
// active records, then deleted ones.
std::string OurDump(const std::string& path) {
  TableReader table;
  const Status status = table.Open(path);
  EXPECT_EQ(status, kOk) << table.error();
  if (status != kOk) return "";
  std::string lines[2];
  Record record;
  FieldValue value;
  for (uint32_t n = 1; n <= table.record_count(); ++n) {
    EXPECT_EQ(table.ReadInto(n, record), kOk) << table.error();
    std::string line = record.deleted() ? "deleted" : "record";
    for (const Field& field : table.fields()) {
      std::string error;
      EXPECT_EQ(record.Value(field.number, value, &error), kOk) << error;
      line += "\t" + field.name + "=" + Canonical(value);
    }
    lines[record.deleted() ? 1 : 0] += line + "\n";
  }
  return lines[0] + lines[1];
}

class PeerTablesTest : public EngineTest {};

TEST_F(PeerTablesTest, ValuesMatchDbfreadOnTablesPythonDbfWrites) {
  RunCommand("/usr/bin/python3 " + Script() + " write " + dir().string());
  const std::pair<const char*, TableKind> tables[] = {
      {"fox.dbf", TableKind::kFoxPro2Memo},
      {"vfp.dbf", TableKind::kVisualFoxPro},
      {"gis.dbf", TableKind::kDbase3},
      {"memo3.dbf", TableKind::kDbase3Memo},  // the calls open it too; the reader reads its memos
  };
  for (const auto& [name, kind] : tables) {
    SCOPED_TRACE(name);
    const std::string path = (dir() / name).string();
    TableReader table;
    ASSERT_EQ(table.Open(path), kOk) << table.error();
    EXPECT_EQ(table.kind(), kind);
    EXPECT_EQ(table.record_count(), 5u);
    EXPECT_EQ(table.memo(), kind == TableKind::kDbase3 ? MemoState::kNone : MemoState::kPresent);
    const std::string theirs = RunCommand("/usr/bin/python3 " + Script() + " dump " + path);
    EXPECT_EQ(OurDump(path), theirs);
  }
}

// Every table of the corpus (corpus.py: tables Debian packages ship and
// tables GDAL, shapelib and python3-dbf write) opens in its code page, from
// the clue it should come from, and reads as dbfread reads it in that page.
TEST_F(PeerTablesTest, EveryCorpusTableReadsAsDbfreadReadsIt) {
  const std::string corpus = std::string(ORVANE_READER_SCRIPTS "/corpus.py");
  std::istringstream list(RunCommand("/usr/bin/python3 " + corpus + " list " + dir().string()));
  std::string line;
  int tables = 0;
  while (std::getline(list, line)) {
    std::istringstream columns(line);
    std::string path, page, codec, source;
    std::getline(columns, path, '\t');
    std::getline(columns, page, '\t');
    std::getline(columns, codec, '\t');
    std::getline(columns, source, '\t');
    SCOPED_TRACE(path);
    TableReader table;
    ASSERT_EQ(table.Open(path), kOk) << table.error();
    EXPECT_EQ(table.code_page(), page);
    EXPECT_STREQ(CodePageSourceName(table.code_page_source()), source.c_str());
    const std::string theirs =
        RunCommand("/usr/bin/python3 " + Script() + " dump '" + path + "' " + codec);
    EXPECT_EQ(OurDump(path), theirs);
    ++tables;
  }
  EXPECT_GT(tables, 0) << "the corpus wrote no table";
}

// Perl's XBase writes dBASE IV tables with memo under version byte 0x84,
// their memos in dBASE IV blocks (a signature and a length). dbfread, which
// does not know the byte, reads those blocks to their end, NULs and all; the
// reader gives each memo's counted text.
TEST_F(PeerTablesTest, DbaseFourMemosPerlXBaseWrites) {
  const std::string corpus = std::string(ORVANE_READER_SCRIPTS "/corpus.py");
  std::string path =
      RunCommand("/usr/bin/python3 " + corpus + " xbase " + dir().string() + " 4");
  while (!path.empty() && path.back() == '\n') path.pop_back();
  if (path.empty()) GTEST_SKIP() << "Perl's XBase is not installed";
  TableReader table;
  ASSERT_EQ(table.Open(path), kOk) << table.error();
  EXPECT_EQ(table.version(), 0x84);
  EXPECT_EQ(table.kind(), TableKind::kDbase4Memo);
  EXPECT_EQ(table.memo(), MemoState::kPresent);
  const std::pair<uint32_t, std::string> memos[] = {{1, "first memo\r\nline two"},
                                                    {2, std::string(700, 'x')}};
  for (const auto& [number, text] : memos) {
    Record record;
    ASSERT_EQ(table.ReadInto(number, record), kOk);
    FieldValue value;
    ASSERT_EQ(record.Value("NOTES", value), kOk);
    EXPECT_EQ(value.kind, ValueKind::kMemo);
    EXPECT_EQ(value.text, text);
  }
  Record last;
  ASSERT_EQ(table.ReadInto(3, last), kOk);
  EXPECT_EQ(last.Text("NOTES").value(), "");
}

}  // namespace
}  // namespace orvane::testing
