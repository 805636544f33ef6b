// The reader on hand-made files: every version byte it knows, every
// field type, the memo layouts, the language driver, and damaged headers,
// records and memo blocks, each refused with a sentence and never read past.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "orvane.h"
#include "orvane_reader.h"
#include "tests/reader/table_builder.h"

namespace orvane::testing {
namespace {

// Every helper writes into the fixture's dir(); writing the same name again replaces the file, so
// each loop iteration reuses one path.
class TableReaderTest : public EngineTest {
 protected:
  std::string Put(const std::string& name, const Bytes& bytes) {
    WriteFile(dir() / name, bytes);
    return (dir() / name).string();
  }
  // Opens `name`, failing the test unless it opens.
  TableReader OpenOk(const std::string& path) {
    // The reader is returned even when Open fails, so a test goes on after the recorded failure
    // rather than stopping.
    TableReader table;
    const Status status = table.Open(path);
    EXPECT_EQ(status, kOk) << table.error();
    return table;
  }
  // Field `field` (from 1) of record `record`, decoded.
  FieldValue ValueOf(TableReader& table, uint32_t record, int16_t field) {
    // Each call reads the record afresh, so the same record can be read many times in one
    // expression. A failed read or decode is recorded as a failure, but a value is still returned.
    Record bytes;
    FieldValue value;
    std::string error;
    EXPECT_EQ(table.ReadInto(record, bytes), kOk) << table.error();
    EXPECT_EQ(bytes.Value(field, value, &error), kOk) << error;
    return value;
  }
  // The message a damaged file is refused with ("" when it opens).
  std::string Refusal(const Bytes& bytes) {
    // Any refusal must be kNotATable. "(no message)" stands for a refusal with an empty error,
    // because "" is kept to mean the file opened, and that makes the caller's search for its
    // expected message fail.
    TableReader table;
    const Status status = table.Open(Put("BAD.DBF", bytes));
    if (status == kOk) return "";
    EXPECT_EQ(status, kNotATable);
    return table.error().empty() ? "(no message)" : table.error();
  }
};

// NAME fills record bytes 1–6, so AMOUNT starts at offset 7 and spans 7 bytes with 2 decimals.
const FieldSpecRaw kName{"NAME", 'C', 6};
const FieldSpecRaw kAmount{"AMOUNT", 'N', 7, 2};

TableSpec Simple(uint8_t version) {
  TableSpec shape;
  shape.version = version;
  shape.fields = {kName, kAmount, {"OK", 'L', 1}, {"BORN", 'D', 8}};
  // Each record is 1 + 6 + 7 + 1 + 8 = 23 bytes, equal to RecordLength. The second starts with
  // '*', so it is deleted, and its blank date decodes as null.
  shape.records = {" Anne    12.50T19620314", "*Bob     -7.25F        "};
  return shape;
}

struct KindCase {
  uint8_t version;
  TableKind kind;
  const char* name;
};

TEST_F(TableReaderTest, EveryVersionByteOpensAsItsKind) {
  const KindCase cases[] = {
      {0x03, TableKind::kDbase3, "dBASE III"},
      {0x83, TableKind::kDbase3Memo, "dBASE III with memo"},
      {0x43, TableKind::kDbase4, "dBASE IV"},
      {0x63, TableKind::kDbase4, "dBASE IV"},
      {0x8B, TableKind::kDbase4Memo, "dBASE IV with memo"},
      {0x84, TableKind::kDbase4Memo, "dBASE IV with memo"},
      {0xCB, TableKind::kDbase4Memo, "dBASE IV with memo"},
      {0xFB, TableKind::kFoxBase, "FoxBASE"},
      {0xF5, TableKind::kFoxPro2Memo, "FoxPro 2 with memo"},
      {0x30, TableKind::kVisualFoxPro, "Visual FoxPro"},
      {0x31, TableKind::kVisualFoxProAutoinc, "Visual FoxPro with autoincrement"},
      {0x32, TableKind::kVisualFoxProVarchar, "Visual FoxPro with varchar"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    TableSpec shape = Simple(c.version);
    // Version bytes 0x30–0x3F get the 263 bytes after the terminator; the other kinds get none.
    shape.back_link = (c.version & 0xF0) == 0x30 ? 263 : 0;
    TableReader table = OpenOk(Put("KIND.DBF", BuildTable(shape)));
    EXPECT_EQ(table.kind(), c.kind);
    EXPECT_EQ(table.version(), c.version);
    EXPECT_STREQ(TableKindName(table.kind()), c.name);
    EXPECT_EQ(table.record_count(), 2u);
    ASSERT_EQ(table.fields().size(), 4u);
    EXPECT_EQ(table.fields()[1].name, "AMOUNT");
    EXPECT_EQ(table.fields()[1].offset, 7u);
    EXPECT_EQ(table.fields()[1].decimals, 2);
    EXPECT_EQ(ValueOf(table, 1, 1).text, "Anne  ");
    // Decoded from "  -7.25", the second record's AMOUNT bytes.
    EXPECT_EQ(ValueOf(table, 2, 2).number, -7.25);
    Record record;
    ASSERT_EQ(table.ReadInto(2, record), kOk);
    EXPECT_TRUE(record.deleted());
    // The record's bytes include the deletion flag, so they are as long as the record length.
    EXPECT_EQ(record.bytes().size(), table.record_length());
    EXPECT_EQ(table.memo(), MemoState::kNone);
  }
}

// The calls go on refusing these kinds: the reader is beside them, not in them.
TEST_F(TableReaderTest, OpenDbfStillRefusesTableKinds) {
  // Each of these version bytes opens in the reader, as the test above shows, yet OpenDBF answers
  // kNotATable.
  for (int version : {0x30, 0x31, 0x32, 0x43, 0x8B, 0xCB, 0xF5, 0xFB}) {
    SCOPED_TRACE(version);
    Put("REFUSED.DBF", BuildTable(Simple(static_cast<uint8_t>(version))));
    int16_t handle = 0, status = -1, type = 0;
    OpenDBF(handle, status, "REFUSED.DBF", type, kModeOpen);
    EXPECT_EQ(status, kNotATable);
  }
  TableSpec gis = Simple(0x03);
  // Only the F type differs from a plain dBASE III table. That alone makes OpenDBF refuse it,
  // while the reader decodes "  12.50" as 12.5.
  gis.fields[1].type = 'F';
  Put("GIS.DBF", BuildTable(gis));
  int16_t handle = 0, status = -1, type = 0;
  OpenDBF(handle, status, "GIS.DBF", type, kModeOpen);
  EXPECT_EQ(status, kNotATable);
  TableReader table = OpenOk((dir() / "GIS.DBF").string());
  EXPECT_EQ(ValueOf(table, 1, 2).kind, ValueKind::kNumber);
  EXPECT_EQ(ValueOf(table, 1, 2).number, 12.5);
}

struct TypeCase {
  const char* what;
  FieldSpecRaw field;
  std::string bytes;
  ValueKind kind;
  std::string text;
  double number;
};

TEST_F(TableReaderTest, EachFieldTypeDecodes) {
  // One field per case in a one-record table with version 0x30. Worked values: currency is an
  // int64 of ten-thousandths, so 123456 gives 12.3456 and -70000 gives "-7". Date-time is a day
  // number then milliseconds: 11045000 = 3·3600000 + 4·60000 + 5000, i.e. 03:04:05. 86400000
  // milliseconds is a whole day and so is refused as null.
  const TypeCase cases[] = {
      {"text", {"C", 'C', 5}, "ab c ", ValueKind::kText, "ab c ", 0},
      {"number", {"N", 'N', 8, 3}, "  -1.250", ValueKind::kNumber, "-1.250", -1.25},
      {"number with a plus", {"N", 'N', 4}, "  +7", ValueKind::kNumber, "+7", 7},
      {"blank number", {"N", 'N', 4}, "    ", ValueKind::kNull, "", 0},
      {"overflowed number", {"N", 'N', 4}, "****", ValueKind::kNull, "", 0},
      {"number with a comma", {"N", 'N', 5}, " 2,50", ValueKind::kNumber, "2,50", 2.5},
      {"number that is not", {"N", 'N', 4}, " 1x2", ValueKind::kNull, "", 0},
      {"float", {"F", 'F', 10, 4}, "    3.1250", ValueKind::kNumber, "3.1250", 3.125},
      {"float exponent", {"F", 'F', 8}, "  1.5e10", ValueKind::kNumber, "1.5e10", 1.5e10},
      {"logical T", {"L", 'L', 1}, "T", ValueKind::kLogical, "", 0},
      {"logical y", {"L", 'L', 1}, "y", ValueKind::kLogical, "", 0},
      {"logical unknown", {"L", 'L', 1}, "?", ValueKind::kNull, "", 0},
      {"logical blank", {"L", 'L', 1}, " ", ValueKind::kNull, "", 0},
      {"logical other", {"L", 'L', 1}, "X", ValueKind::kNull, "", 0},
      {"date", {"D", 'D', 8}, "20240229", ValueKind::kDate, "20240229", 0},
      {"blank date", {"D", 'D', 8}, "        ", ValueKind::kNull, "", 0},
      {"zero date", {"D", 'D', 8}, "00000000", ValueKind::kNull, "", 0},
      {"date that is not", {"D", 'D', 8}, "2024-2-9", ValueKind::kNull, "", 0},
      {"integer", {"I", 'I', 4}, Le32(0xFFFFFFF9u), ValueKind::kInteger, "", -7},
      {"currency", {"Y", 'Y', 8}, Le64(123456), ValueKind::kCurrency, "12.3456", 12.3456},
      {"negative currency", {"Y", 'Y', 8}, Le64(static_cast<uint64_t>(-70000)),
       ValueKind::kCurrency, "-7", -7},
      {"small currency", {"Y", 'Y', 8}, Le64(1), ValueKind::kCurrency, "0.0001", 0.0001},
      {"double", {"B", 'B', 8, 2}, Le64(0x3FF8000000000000ull), ValueKind::kNumber, "", 1.5},
      {"date-time", {"T", 'T', 8}, Le32(2458851) + Le32(11045000), ValueKind::kDateTime,
       "2020-01-02T03:04:05", 0},
      {"date-time with milliseconds", {"T", 'T', 8}, Le32(2451545) + Le32(86399999),
       ValueKind::kDateTime, "2000-01-01T23:59:59.999", 0},
      {"empty date-time", {"T", 'T', 8}, std::string(8, '\0'), ValueKind::kNull, "", 0},
      {"blank date-time", {"T", 'T', 8}, std::string(8, ' '), ValueKind::kNull, "", 0},
      {"date-time past its range", {"T", 'T', 8}, Le32(99) + Le32(0), ValueKind::kNull, "", 0},
      {"date-time with too many milliseconds", {"T", 'T', 8}, Le32(2451545) + Le32(86400000),
       ValueKind::kNull, "", 0},
      {"varchar, full", {"V", 'V', 4}, "abcd", ValueKind::kText, "abcd", 0},
      {"varbinary, full", {"Q", 'Q', 3}, "\x01\x02\x03", ValueKind::kBinary, "\x01\x02\x03", 0},
      {"unknown letter", {"X", 'X', 3}, std::string("a\0b", 3), ValueKind::kText,
       std::string("a\0b", 3), 0},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.what);
    TableSpec shape;
    shape.version = 0x30;
    shape.back_link = 263;
    shape.fields = {c.field};
    shape.records = {" " + c.bytes};
    // A V or Q field whose length bit is clear is full length. The hidden field with flags 0x05
    // and a record byte of 0 sets no bit, so "abcd" and the three bytes are read whole.
    if (c.field.type == 'V' || c.field.type == 'Q') {  // their length bits need _NullFlags
      shape.fields.push_back({"_NullFlags", '0', 1, 0, 0x05});
      shape.records[0] += '\0';
    }
    // The case data must fill the field exactly, or the record and the header's record length
    // would disagree.
    ASSERT_EQ(c.bytes.size(), c.field.length);
    TableReader table = OpenOk(Put("TYPES.DBF", BuildTable(shape)));
    const FieldValue value = ValueOf(table, 1, 1);
    EXPECT_EQ(value.kind, c.kind);
    // Integer, logical and B-double cases have no expected text, so their text is not compared.
    if (c.kind != ValueKind::kInteger && c.kind != ValueKind::kLogical &&
        !(c.kind == ValueKind::kNumber && c.field.type == 'B')) {
      EXPECT_EQ(value.text, c.text);
    }
    // A number of 0 means "not checked", so cases whose true value is 0 skip this comparison.
    if (c.number != 0) {
      EXPECT_DOUBLE_EQ(value.number, c.number);
    }
  }
}

// The types Visual FoxPro brought are read as their types in the other
// versions too, where writers put them with their own lengths (a currency
// field in a table with version byte 0x03 is a currency, not eight bytes).
TEST_F(TableReaderTest, FieldTypesReadAsTheirTypesInEveryVersion) {
  struct VersionCase {
    uint8_t version;
    FieldSpecRaw field;
    std::string bytes;
    ValueKind kind;
    std::string text;
    double number;
  };
  const std::vector<VersionCase> cases = {
      {0x03, {"Y", 'Y', 8}, Le64(123456), ValueKind::kCurrency, "12.3456", 12.3456},
      {0x83, {"Y", 'Y', 8}, Le64(static_cast<uint64_t>(-5)), ValueKind::kCurrency, "-0.0005",
       -0.0005},
      {0xF5, {"Y", 'Y', 8}, Le64(70000), ValueKind::kCurrency, "7", 7},
      {0x03, {"I", 'I', 4}, Le32(0xFFFFFFF9u), ValueKind::kInteger, "", -7},
      {0x8B, {"I", 'I', 4}, Le32(2147483647u), ValueKind::kInteger, "", 2147483647},
      {0xFB, {"I", 'I', 4}, Le32(0x80000000u), ValueKind::kInteger, "", -2147483648.0},
      {0x03, {"T", 'T', 8}, Le32(2458851) + Le32(11045000), ValueKind::kDateTime,
       "2020-01-02T03:04:05", 0},
      {0xF5, {"T", 'T', 8}, Le32(2451545) + Le32(0), ValueKind::kDateTime,
       "2000-01-01T00:00:00", 0},
      {0x43, {"F", 'F', 6, 2}, "  1.25", ValueKind::kNumber, "1.25", 1.25},
      // Another writer's use of a letter, with a length its type cannot have: kept as text.
      {0x03, {"Y", 'Y', 5}, "12.50", ValueKind::kText, "12.50", 0},
      {0x03, {"I", 'I', 6}, "   -12", ValueKind::kText, "   -12", 0},
      {0x03, {"V", 'V', 3}, "abc", ValueKind::kText, "abc", 0},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(std::string(1, c.field.type) + " in version " + std::to_string(c.version));
    TableSpec shape;
    shape.version = c.version;
    shape.fields = {c.field};
    shape.records = {" " + c.bytes};
    ASSERT_EQ(c.bytes.size(), c.field.length);
    TableReader table = OpenOk(Put("TYPES.DBF", BuildTable(shape)));
    const FieldValue value = ValueOf(table, 1, 1);
    EXPECT_EQ(value.kind, c.kind);
    // Integers are checked against the case's number through the integer member; the others by
    // their text.
    if (c.kind == ValueKind::kInteger) {
      EXPECT_EQ(value.integer, static_cast<int64_t>(c.number));
    } else {
      EXPECT_EQ(value.text, c.text);
    }
    if (c.number != 0) {
      EXPECT_DOUBLE_EQ(value.number, c.number);
    }
  }
}

TEST_F(TableReaderTest, LogicalLettersReadAsTrueOrFalse) {
  // The records are written in this order, so record n is checked against cases[n - 1].
  const std::pair<char, bool> cases[] = {{'T', true}, {'t', true}, {'Y', true}, {'y', true},
                                         {'F', false}, {'f', false}, {'N', false}, {'n', false}};
  TableSpec shape;
  shape.version = 0xF5;
  shape.fields = {{"OK", 'L', 1}};
  for (const auto& [letter, truth] : cases) shape.records.push_back(std::string(" ") + letter);
  TableReader table = OpenOk(Put("LOGIC.DBF", BuildTable(shape)));
  for (uint32_t n = 1; n <= shape.records.size(); ++n) {
    const FieldValue value = ValueOf(table, n, 1);
    EXPECT_EQ(value.kind, ValueKind::kLogical);
    EXPECT_EQ(value.logical, cases[n - 1].second) << cases[n - 1].first;
  }
}

// In Visual FoxPro B is a double; in a dBASE table it is a binary memo.
TEST_F(TableReaderTest, BIsADoubleOnlyInVisualFoxPro) {
  std::vector<uint32_t> blocks;
  TableSpec shape;
  // Version 0x8B is a dBASE IV table with memo, so the 10-character B pointer names a DBT block.
  // The NUL bytes come back whole as kBinary.
  shape.version = 0x8B;
  shape.fields = {{"BLOB", 'B', 10}};
  Put("BIN.DBT", BuildDbt4({std::string("\x00\x01\x02", 3)}, 512, blocks));
  shape.records = {" " + Digits10(blocks[0])};
  TableReader table = OpenOk(Put("BIN.DBF", BuildTable(shape)));
  const FieldValue value = ValueOf(table, 1, 1);
  EXPECT_EQ(value.kind, ValueKind::kBinary);
  EXPECT_EQ(value.text, std::string("\x00\x01\x02", 3));
}

// _NullFlags is hidden; its bits say which nullable fields are null and
// which varchar fields are shorter than their length.
TEST_F(TableReaderTest, NullFlagsMarkNullsAndShortVarchars) {
  TableSpec shape;
  shape.version = 0x32;
  shape.back_link = 263;
  // Flag 0x02 marks a field nullable; 0x05 marks the hidden _NullFlags field. Record 1's flag byte
  // 0x02 sets only V's bit, so V is short and its last byte, 3, gives "abc". Record 2's 0x05 sets
  // bits 0 and 2, so A and B read as null while V reads all of "abcdef".
  shape.fields = {{"A", 'N', 4, 0, 0x02},
                 {"V", 'V', 6},
                 {"B", 'I', 4, 0, 0x02},
                 {"_NullFlags", '0', 1, 0, 0x05}};
  // Bits: A null = 0, V short = 1, B null = 2.
  shape.records = {"    7" + std::string("abc\0\0\x03", 6) + Le32(9) + "\x02",
                  "   12abcdef" + Le32(5) + "\x05"};
  TableReader table = OpenOk(Put("NULLS.DBF", BuildTable(shape)));
  ASSERT_EQ(table.fields().size(), 3u);  // _NullFlags is not listed
  EXPECT_TRUE(table.fields()[0].nullable);
  EXPECT_FALSE(table.fields()[1].nullable);
  EXPECT_EQ(ValueOf(table, 1, 1).number, 7);
  EXPECT_EQ(ValueOf(table, 1, 2).text, "abc");
  EXPECT_EQ(ValueOf(table, 1, 3).integer, 9);
  EXPECT_EQ(ValueOf(table, 2, 1).kind, ValueKind::kNull);
  EXPECT_EQ(ValueOf(table, 2, 2).text, "abcdef");
  EXPECT_EQ(ValueOf(table, 2, 3).kind, ValueKind::kNull);
  // Name lookups ignore case, and _NullFlags cannot be found by any case.
  EXPECT_EQ(table.FindField("_nullflags"), nullptr);
  ASSERT_NE(table.FindField("v"), nullptr);
  EXPECT_EQ(table.FindField("v")->number, 2);
}

struct MemoCase {
  const char* what;
  uint8_t version;
  const char* extension;
  uint8_t pointer_length;
};

TEST_F(TableReaderTest, MemoTextComesFromTheFileBeside) {
  // The second memo is 1505 bytes, longer than a 64, 512 or 1024-byte block, so it must be read
  // across several blocks in every layout.
  const std::vector<std::string> memos = {"short", std::string(1500, 'm') + "\r\nend", "third"};
  const MemoCase cases[] = {
      {"Visual FoxPro", 0x30, "fpt", 4},
      {"FoxPro 2", 0xF5, "FPT", 10},
      {"dBASE III", 0x83, "dbt", 10},
      {"dBASE IV", 0x8B, "DBT", 10},
  };
  for (const MemoCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir() / "memo");
    std::filesystem::create_directory(dir() / "memo");
    std::vector<uint32_t> blocks;
    const std::string ext = c.extension;
    // FPT with 64-byte blocks for the fpt extensions, DBT3 for version 0x83, and DBT4 with
    // 1024-byte blocks otherwise.
    const Bytes memo = ext == "fpt" || ext == "FPT" ? BuildFpt(memos, 64, blocks)
                       : c.version == 0x83          ? BuildDbt3(memos, blocks)
                                                    : BuildDbt4(memos, 1024, blocks);
    // The table is Notes.dbf while the memo extension is upper or lower case, and memo_path must
    // name the file as it was written.
    WriteFile(dir() / "memo" / ("Notes." + ext), memo);
    TableSpec shape;
    shape.version = c.version;
    shape.back_link = c.version == 0x30 ? 263 : 0;
    shape.fields = {kName, {"NOTES", 'M', c.pointer_length}};
    for (size_t i = 0; i < memos.size(); ++i) {
      // The flag, "memoN " filling the six NAME bytes, then the pointer in the width the field
      // declares.
      shape.records.push_back(" memo" + std::to_string(i) + " " +
                             (c.pointer_length == 4 ? Le32(blocks[i]) : Digits10(blocks[i])));
    }
    // A zero binary pointer or ten blanks gives null, not a memo.
    shape.records.push_back(" none  " + (c.pointer_length == 4 ? Le32(0) : std::string(10, ' ')));
    WriteFile(dir() / "memo" / "Notes.dbf", BuildTable(shape));
    TableReader table = OpenOk((dir() / "memo" / "Notes.dbf").string());
    EXPECT_EQ(table.memo(), MemoState::kPresent);
    EXPECT_EQ(table.memo_path(), (dir() / "memo" / ("Notes." + ext)).string());
    for (uint32_t n = 1; n <= memos.size(); ++n) {
      const FieldValue value = ValueOf(table, n, 2);
      EXPECT_EQ(value.kind, ValueKind::kMemo);
      EXPECT_EQ(value.text, memos[n - 1]);
    }
    EXPECT_EQ(ValueOf(table, 4, 2).kind, ValueKind::kNull);
  }
}

TEST_F(TableReaderTest, AMissingMemoFileGivesTheBlockNumber) {
  TableSpec shape;
  shape.version = 0xF5;
  shape.fields = {kName, {"NOTES", 'M', 10}};
  shape.records = {" Anne  " + Digits10(17)};
  TableReader table = OpenOk(Put("LONELY.DBF", BuildTable(shape)));
  // With no FPT beside the table the open still succeeds; each memo value then carries its block
  // number.
  EXPECT_EQ(table.memo(), MemoState::kMissing);
  const FieldValue value = ValueOf(table, 1, 2);
  EXPECT_EQ(value.kind, ValueKind::kMemoMissing);
  EXPECT_EQ(value.integer, 17);
}

// For every memo kind: no memo file beside the table, or a block past the
// memo file's end, gives kMemoMissing with the block number, never a failed read.
TEST_F(TableReaderTest, AMissingMemoIsMissingInEveryMemoKind) {
  const MemoCase cases[] = {
      {"Visual FoxPro", 0x30, "FPT", 4},
      {"FoxPro 2", 0xF5, "fpt", 10},
      {"FoxBASE", 0xFB, "fpt", 10},
      {"dBASE III", 0x83, "DBT", 10},
      {"dBASE IV", 0x8B, "dbt", 10},
      {"dBASE IV, its binary memo", 0xCB, "dbt", 10},
  };
  for (const MemoCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir() / "memo");
    std::filesystem::create_directory(dir() / "memo");
    // The extension alone decides whether the FPT layout is built.
    const bool fox = std::string(c.extension) == "FPT" || std::string(c.extension) == "fpt";
    std::vector<uint32_t> blocks;
    const Bytes memo = fox ? BuildFpt({"there"}, 64, blocks)
                       : c.version == 0x83 ? BuildDbt3({"there"}, blocks)
                                           : BuildDbt4({"there"}, 512, blocks);
    const auto pointer = [&](uint32_t block) {
      return c.pointer_length == 4 ? Le32(block) : Digits10(block);
    };
    TableSpec shape;
    shape.version = c.version;
    shape.back_link = c.version == 0x30 ? 263 : 0;
    shape.fields = {{"NOTES", c.version == 0xCB ? 'B' : 'M', c.pointer_length}};
    // Record 2 points at block 900, far past the end of the one-memo file.
    shape.records = {" " + pointer(blocks[0]), " " + pointer(900)};
    const std::string path = (dir() / "memo" / "Book.dbf").string();
    WriteFile(path, BuildTable(shape));
    // Opened before the memo file is written, so this reader must report kMissing.
    TableReader alone = OpenOk(path);  // no memo file yet
    EXPECT_EQ(alone.memo(), MemoState::kMissing);
    EXPECT_EQ(ValueOf(alone, 1, 1).kind, ValueKind::kMemoMissing);
    EXPECT_EQ(ValueOf(alone, 1, 1).integer, blocks[0]);

    WriteFile(dir() / "memo" / (std::string("Book.") + c.extension), memo);
    TableReader table = OpenOk(path);
    EXPECT_EQ(table.memo(), MemoState::kPresent);
    const FieldValue there = ValueOf(table, 1, 1);
    EXPECT_EQ(there.kind, c.version == 0xCB ? ValueKind::kBinary : ValueKind::kMemo);
    EXPECT_EQ(there.text, "there");
    Record record;
    ASSERT_EQ(table.ReadInto(2, record), kOk);
    FieldValue past;
    std::string error;
    // A block past the end is not a failed read: Value returns kOk with kMemoMissing and still
    // puts the reason into `error`.
    EXPECT_EQ(record.Value(1, past, &error), kOk);
    EXPECT_EQ(past.kind, ValueKind::kMemoMissing);
    EXPECT_EQ(past.integer, 900);
    EXPECT_NE(error.find("block 900 lies past the end"), std::string::npos) << error;
  }
}

struct MemoDamageCase {
  const char* what;
  Bytes memo;
  uint32_t block;
  const char* message;
};

TEST_F(TableReaderTest, DamagedMemoBlocksAreRefusedWithTheirNumber) {
  std::vector<uint32_t> blocks;
  // The sound file is the 512-byte header plus one 64-byte block, with "hello" at block 8, so
  // sound.size() - 64 is that block's start.
  const Bytes sound = BuildFpt({"hello"}, 64, blocks);
  Bytes long_length = sound;
  // Offset 4 of the block is the high byte of the big-endian length; 0x7F makes it about two
  // thousand million bytes.
  long_length[sound.size() - 64 + 4] = 0x7F;  // the memo's length, big-endian, far too big
  Bytes cut = sound;
  // Keeps 3 bytes of the block, fewer than its 8-byte header.
  cut.resize(sound.size() - 64 + 3);
  Bytes zero_block_size = sound;
  zero_block_size[6] = zero_block_size[7] = 0;
  const MemoDamageCase cases[] = {
      {"a length past the end", long_length, blocks[0], "runs past the end of the memo file"},
      {"a block cut short", cut, blocks[0], "is cut short"},
      {"a block inside the header", sound, 3, "lies inside the memo file's header"},
      {"block size 0", zero_block_size, blocks[0], "block size is 0"},
      {"a memo file too short for its header", Bytes(10, 0), 1, "too short for its header"},
  };
  for (const MemoDamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir() / "HURT.FPT", c.memo);
    TableSpec shape;
    shape.version = 0x30;
    shape.back_link = 263;
    shape.fields = {{"NOTES", 'M', 4}};
    shape.records = {" " + Le32(c.block)};
    TableReader table;
    Status status = table.Open(Put("HURT.DBF", BuildTable(shape)));
    // Some damage is caught by Open (block size 0, a file too short for its header) and the rest
    // only when the value is decoded; either way the status must be kNotATable with the message.
    if (status == kOk) {
      Record record;
      FieldValue value;
      ASSERT_EQ(table.ReadInto(1, record), kOk);
      std::string error;
      status = static_cast<Status>(record.Value(1, value, &error).code());
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
    } else {
      EXPECT_NE(table.error().find(c.message), std::string::npos) << table.error();
    }
    EXPECT_EQ(status, kNotATable);
  }
}

TEST_F(TableReaderTest, DbaseFourMemoWithAShortLengthIsRefused) {
  std::vector<uint32_t> blocks;
  Bytes memo = BuildDbt4({"text"}, 512, blocks);
  // The little-endian length becomes 3, below the 8 bytes the block header itself takes.
  memo[512 + 4] = 3;  // less than the block's own 8-byte header
  memo[512 + 5] = memo[512 + 6] = memo[512 + 7] = 0;
  WriteFile(dir() / "FOUR.DBT", memo);
  TableSpec shape;
  shape.version = 0x8B;
  shape.fields = {{"NOTES", 'M', 10}};
  shape.records = {" " + Digits10(blocks[0])};
  TableReader table = OpenOk(Put("FOUR.DBF", BuildTable(shape)));
  Record record;
  FieldValue value;
  std::string error;
  ASSERT_EQ(table.ReadInto(1, record), kOk);
  EXPECT_EQ(record.Value(1, value, &error), kNotATable);
  EXPECT_NE(error.find("less than its own header"), std::string::npos) << error;
}

// A dBASE III memo with no end byte runs to the end of the file, no further.
TEST_F(TableReaderTest, DbaseThreeMemoWithoutEndByteStopsAtTheFileEnd) {
  // Block 1 (byte 512) holds 700 'q' bytes with no 0x1A after them, and the file ends there.
  Bytes memo(512, 0);
  for (char c : std::string(700, 'q')) memo.push_back(static_cast<uint8_t>(c));
  WriteFile(dir() / "OPEN.DBT", memo);
  TableSpec shape;
  shape.version = 0x83;
  shape.fields = {{"NOTES", 'M', 10}};
  shape.records = {" " + Digits10(1)};
  TableReader table = OpenOk(Put("OPEN.DBF", BuildTable(shape)));
  EXPECT_EQ(ValueOf(table, 1, 1).text, std::string(700, 'q'));
}

TEST_F(TableReaderTest, AMemoPointerThatIsNoNumberIsKeptAsText) {
  TableSpec shape;
  shape.version = 0xF5;
  shape.fields = {{"NOTES", 'M', 10}};
  shape.records = {"    12ab    "};
  // Cut to the flag plus ten characters, "   12ab   ", a pointer that is not a number and so comes
  // back raw.
  shape.records[0].resize(11);
  std::vector<uint32_t> blocks;
  Put("ODD.FPT", BuildFpt({"x"}, 64, blocks));
  TableReader table = OpenOk(Put("ODD.DBF", BuildTable(shape)));
  const FieldValue value = ValueOf(table, 1, 1);
  EXPECT_EQ(value.kind, ValueKind::kText);
  EXPECT_EQ(value.text, shape.records[0].substr(1));
}

TEST_F(TableReaderTest, LanguageDriverNamesTheCodePage) {
  const std::pair<uint8_t, const char*> cases[] = {
      {0x01, "CP437"}, {0x02, "CP850"}, {0x03, "CP1252"}, {0x57, "CP1252"},
      {0x64, "CP852"}, {0xC9, "CP1251"}, {0x00, "UTF-8"}, {0xEE, "UTF-8"}};
  for (const auto& [driver, page] : cases) {
    TableSpec shape = Simple(0x30);
    shape.language_driver = driver;
    TableReader table = OpenOk(Put("PAGE.DBF", BuildTable(shape)));
    EXPECT_EQ(table.language_driver(), driver);
    EXPECT_EQ(table.code_page(), page) << static_cast<int>(driver);
  }
}

TEST_F(TableReaderTest, LastUpdateReadsBothCenturies) {
  // The year byte is years past 1900 when 100 or more (126 → 2026, 105 → 2005); smaller bytes are
  // expected as two-digit years, 26 → 2026 and 99 → 1999.
  const std::tuple<uint8_t, const char*> cases[] = {{126, "20261212"}, {26, "20261212"},
                                                    {99, "19991212"}, {105, "20051212"}};
  for (const auto& [year, text] : cases) {
    TableSpec shape = Simple(0xF5);
    shape.year = year;
    TableReader table = OpenOk(Put("DATE.DBF", BuildTable(shape)));
    EXPECT_EQ(table.last_update(), text);
  }
}

// A field list ended by 0x0A, as after a line-end conversion, is read.
TEST_F(TableReaderTest, LineFeedEndsTheFieldList) {
  TableSpec shape = Simple(0x03);
  shape.fields[1].type = 'F';
  shape.terminator = 0x0A;
  TableReader table = OpenOk(Put("LF.DBF", BuildTable(shape)));
  EXPECT_EQ(table.fields().size(), 4u);
  EXPECT_EQ(ValueOf(table, 1, 4).text, "19620314");
}

// Headers as other writers leave them: the field list ended by its
// terminator, by a line feed, or by the header's length with no terminator at
// all (some large public data releases); the same fields and values in each.
TEST_F(TableReaderTest, TheFieldListEndsAsWritersEndIt) {
  struct EndCase {
    const char* what;
    uint8_t version;
    uint8_t terminator;
    bool kept;  // the terminator's byte is in the header
    size_t back_link;
  } cases[] = {
      {"0x0D", 0x03, 0x0D, true, 0},
      {"0x0A", 0x03, 0x0A, true, 0},
      {"the header's length, dBASE III", 0x03, 0, false, 0},
      {"the header's length, dBASE IV", 0x8B, 0, false, 0},
      {"0x0A, Visual FoxPro", 0x30, 0x0A, true, 263},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    TableSpec shape = Simple(c.version);
    shape.fields[1].type = 'F';
    shape.terminator = c.terminator;
    shape.back_link = c.back_link;
    Bytes bytes = BuildTable(shape);
    // `at` is the terminator's offset. Erasing that byte and setting the header length to `at`
    // leaves the descriptors running straight into the records.
    if (!c.kept) {  // the terminator's byte taken out, the header one byte shorter
      const size_t at = 32 + 32 * shape.fields.size();
      bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
      PutU16(bytes, 8, static_cast<uint16_t>(at));
    }
    TableReader table = OpenOk(Put("ENDS.DBF", bytes));
    // 161 bytes with the terminator, 160 without, plus the back link for Visual FoxPro.
    EXPECT_EQ(table.header_length(), 32 + 32 * 4 + (c.kept ? 1 : 0) + c.back_link);
    ASSERT_EQ(table.fields().size(), 4u);
    EXPECT_EQ(table.fields()[3].name, "BORN");
    EXPECT_EQ(table.record_count(), 2u);
    EXPECT_EQ(ValueOf(table, 1, 1).text, "Anne  ");
    EXPECT_EQ(ValueOf(table, 2, 2).number, -7.25);
    EXPECT_EQ(ValueOf(table, 1, 4).text, "19620314");
  }
}

// Character fields past 255 bytes as Clipper and FoxPro write them: the
// decimals byte holds the length's high byte.
TEST_F(TableReaderTest, LongCharacterFieldsKeepTheirLengthsHighByteInDecimals) {
  TableSpec shape;
  shape.version = 0x03;
  // The low byte 0x2C and the high byte 1 in decimals give 1·256 + 44 = 300; the record is 1 + 300
  // + 5 bytes.
  shape.fields = {{"LONG", 'C', 0x2C, 1}, {"N", 'N', 5, 1}};  // 0x12C: 300 bytes
  shape.records = {" " + std::string(297, 'x') + "END" + "  1.5"};
  Bytes bytes = BuildTable(shape);
  // 306 bytes, since RecordLength would count 0x2C alone and give 50.
  PutU16(bytes, 10, 1 + 300 + 5);  // the builder counts the length's low byte alone
  TableReader table = OpenOk(Put("LONG.DBF", bytes));
  ASSERT_EQ(table.fields().size(), 2u);
  EXPECT_EQ(table.fields()[0].length, 300);
  EXPECT_EQ(table.fields()[0].decimals, 0);
  EXPECT_EQ(table.fields()[1].offset, 301);
  EXPECT_EQ(ValueOf(table, 1, 1).text, std::string(297, 'x') + "END");
  EXPECT_EQ(ValueOf(table, 1, 2).number, 1.5);
  // A high byte the record has no room for is damage, said as such.
  bytes[32 + 17] = 2;
  EXPECT_NE(Refusal(bytes).find("more than the record length"), std::string::npos);
}

// A header longer than its fields need (room a writer kept for more): the
// records start where the header's length says, not after the terminator.
TEST_F(TableReaderTest, ALongerHeaderThanTheFieldsNeed) {
  TableSpec shape = Simple(0x03);
  // Makes the header 9057 bytes, the same size 282 fields fill below; the bytes after the
  // terminator are then set to spaces.
  shape.back_link = 9057 - (32 + 32 * 4 + 1);
  Bytes bytes = BuildTable(shape);
  std::fill(bytes.begin() + 32 + 32 * 4 + 1, bytes.begin() + 9057, 0x20);
  TableReader table = OpenOk(Put("ROOMY.DBF", bytes));
  EXPECT_EQ(table.header_length(), 9057);
  ASSERT_EQ(table.fields().size(), 4u);
  EXPECT_EQ(table.record_count(), 2u);
  EXPECT_EQ(ValueOf(table, 1, 1).text, "Anne  ");
  // Record 2's date is blank and decodes as null, which shows the records were found at offset
  // 9057.
  EXPECT_EQ(ValueOf(table, 2, 4).kind, ValueKind::kNull);
}

// A table with no fields at all: records of the deletion flag alone.
TEST_F(TableReaderTest, ATableWithNoFields) {
  for (const bool terminated : {true, false}) {
    SCOPED_TRACE(terminated ? "terminated" : "no terminator");
    TableSpec shape;
    shape.version = 0x03;
    shape.records = {" ", "*", " "};
    Bytes bytes = BuildTable(shape);
    if (!terminated) {
      // With no descriptors the terminator sits at byte 32; erasing it and setting the header
      // length to 32 leaves a header of the fixed part alone.
      bytes.erase(bytes.begin() + 32);
      PutU16(bytes, 8, 32);
    }
    TableReader table = OpenOk(Put("EMPTY.DBF", bytes));
    EXPECT_TRUE(table.fields().empty());
    EXPECT_EQ(table.record_length(), 1);
    EXPECT_EQ(table.record_count(), 3u);
    Record record;
    ASSERT_EQ(table.ReadInto(2, record), kOk);
    EXPECT_TRUE(record.deleted());
    FieldValue value;
    // A table with no fields has no field 1, so the read gives kNoSuchField even though the record
    // itself was read.
    EXPECT_EQ(record.Value(1, value), kNoSuchField);
  }
}

// dBASE II tables as the calls write them, read back through the one read path.
TEST_F(TableReaderTest, DbaseTwoTablesTheCallsWrite) {
  const std::vector<FieldSpec> fields = {
      {"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 8, 2}, {"OK", 'L', 1, 0}};
  {
    // Written through the calls' own Table API in its dBASE II layout; Set takes each value as
    // text.
    Result<Table> made = Table::Create("TWO.DBF", kLayoutDbase2, fields);
    ASSERT_TRUE(made.ok()) << made.status().code();
    Table& table = made.value();
    const std::tuple<const char*, const char*, const char*> rows[] = {
        {"Anne", "   12.50", "T"}, {"Bob", "   -7.25", "F"}, {"", "", " "}};
    for (const auto& [name, amount, ok] : rows) {
      Record record = table.Blank();
      ASSERT_EQ(record.Set("NAME", name), kOk);
      ASSERT_EQ(record.Set("AMOUNT", amount), kOk);
      ASSERT_EQ(record.Set("OK", ok), kOk);
      ASSERT_TRUE(table.Append(record).ok());
    }
    ASSERT_EQ(table.Close(), kOk);
  }
  TableReader table = OpenOk((dir() / "TWO.DBF").string());
  EXPECT_EQ(table.kind(), TableKind::kDbase2);
  EXPECT_EQ(table.layout(), kLayoutDbase2);
  // The header length this dBASE II file is expected to have.
  EXPECT_EQ(table.header_length(), 521);
  EXPECT_EQ(table.record_count(), 3u);
  ASSERT_EQ(table.fields().size(), 3u);
  EXPECT_EQ(table.fields()[1].name, "AMOUNT");
  EXPECT_EQ(table.fields()[1].decimals, 2);
  EXPECT_EQ(ValueOf(table, 1, 1).text, "Anne      ");
  EXPECT_EQ(ValueOf(table, 2, 2).number, -7.25);
  EXPECT_TRUE(ValueOf(table, 1, 3).logical);
  // The third row was set blank, so AMOUNT and OK decode as null.
  EXPECT_EQ(ValueOf(table, 3, 2).kind, ValueKind::kNull);
  EXPECT_EQ(ValueOf(table, 3, 3).kind, ValueKind::kNull);
}

// More than 128 fields: a header past the calls' limit, as GIS software writes.
TEST_F(TableReaderTest, ManyFieldsInALongHeader) {
  TableSpec shape;
  shape.version = 0x03;
  std::string record = " ";
  for (int i = 0; i < 282; ++i) {
    shape.fields.push_back({"F" + std::to_string(i), 'F', 3});
    // Three digits per field, 100 + i for i below 900, so field 282 (i = 281) holds 381.
    record += std::to_string(100 + i % 900).substr(0, 3);
  }
  shape.records = {record};
  const Bytes bytes = BuildTable(shape);
  TableReader table = OpenOk(Put("WIDE.DBF", bytes));
  EXPECT_EQ(table.header_length(), 32 + 32 * 282 + 1);
  EXPECT_EQ(table.header_length(), 9057);
  ASSERT_EQ(table.fields().size(), 282u);
  EXPECT_EQ(ValueOf(table, 1, 282).number, 381);
}

TEST_F(TableReaderTest, RecordsPastTheFileEndAreNotCounted) {
  TableSpec shape = Simple(0xF5);
  Bytes bytes = BuildTable(shape);
  // The declared count is kept as read, while record_count counts only whole records present in
  // the file.
  PutU32(bytes, 4, 1000000);  // claims far more records than the file holds
  TableReader table = OpenOk(Put("CLAIM.DBF", bytes));
  EXPECT_EQ(table.declared_record_count(), 1000000u);
  EXPECT_EQ(table.record_count(), 2u);
  Record record;
  EXPECT_EQ(table.ReadInto(3, record), kRecordOutOfRange);
  EXPECT_EQ(table.ReadInto(0, record), kRecordOutOfRange);
  // Dropping 5 bytes removes the end byte and 4 bytes of the second record, so only one record is
  // whole.
  bytes.resize(bytes.size() - 5);  // the second record cut short
  TableReader cut = OpenOk(Put("CUT.DBF", bytes));
  EXPECT_EQ(cut.record_count(), 1u);
}

TEST_F(TableReaderTest, ManyRecordsReadAcrossRuns) {
  TableSpec shape;
  shape.version = 0x30;
  shape.back_link = 263;
  shape.fields = {{"N", 'I', 4}, {"PAD", 'C', 200}};
  for (uint32_t n = 1; n <= 2000; ++n) shape.records.push_back(" " + Le32(n) + std::string(200, 'p'));
  TableReader table = OpenOk(Put("MANY.DBF", BuildTable(shape)));
  Record record;
  FieldValue value;
  // Out-of-order reads, back and forth between neighbours and the two ends, must each give the
  // record asked for; N holds the record's own number.
  for (uint32_t n : {1u, 2000u, 327u, 328u, 1u, 1999u}) {
    ASSERT_EQ(table.ReadInto(n, record), kOk);
    ASSERT_EQ(record.Value(1, value), kOk);
    EXPECT_EQ(value.integer, n);
  }
  for (uint32_t n = 1; n <= 2000; ++n) {
    ASSERT_EQ(table.ReadInto(n, record), kOk);
    ASSERT_EQ(record.Value(1, value), kOk);
    ASSERT_EQ(value.integer, n);
  }
  uint32_t walked = 0;
  // Records() walks from record 1 in order; the range's status after the loop must still be kOk.
  auto range = table.Records();
  for (const Record& each : range) {
    ASSERT_EQ(each.number(), ++walked);
    ASSERT_EQ(each.Value("n", value), kOk);
    ASSERT_EQ(value.integer, walked);
  }
  EXPECT_EQ(walked, 2000u);
  EXPECT_EQ(range.status(), kOk);
}

TEST_F(TableReaderTest, BadFieldsAreStatuses) {
  TableReader table = OpenOk(Put("S.DBF", BuildTable(Simple(0xF5))));
  Record record;
  FieldValue value;
  std::string error;
  ASSERT_EQ(table.ReadInto(1, record), kOk);
  // The table has 4 fields, so 0, -1 and 5 all lie outside 1..4.
  for (int16_t number : {int16_t{0}, int16_t{-1}, int16_t{5}}) {
    EXPECT_EQ(record.Value(number, value, &error), kNoSuchField);
    EXPECT_EQ(record.Raw(number).status(), kNoSuchField);
  }
  EXPECT_EQ(record.Value("NOPE", value, &error), kNoSuchField);
  EXPECT_EQ(error, "no field named NOPE");
  // Raw gives the field's bytes unchanged, leading spaces included, and finds the name in any
  // case.
  EXPECT_EQ(record.Raw("amount").value(), "  12.50");
  // A default-constructed Record has no fields at all.
  EXPECT_EQ(Record().Value(1, value), kNoSuchField);  // a record read from no table
}

// A record keeps its bytes and its memo file after the table is gone.
TEST_F(TableReaderTest, RecordsOutliveTheirTable) {
  std::vector<uint32_t> blocks;
  Put("KEEP.FPT", BuildFpt({"kept"}, 64, blocks));
  TableSpec shape;
  shape.version = 0x30;
  shape.back_link = 263;
  shape.fields = {{"NOTES", 'M', 4}};
  shape.records = {" " + Le32(blocks[0])};
  Record record;
  {
    // The reader is destroyed at the end of this block, before the memo is decoded below.
    TableReader table = OpenOk(Put("KEEP.DBF", BuildTable(shape)));
    ASSERT_EQ(table.ReadInto(1, record), kOk);
  }
  FieldValue value;
  ASSERT_EQ(record.Value("NOTES", value), kOk);
  EXPECT_EQ(value.text, "kept");
}

TEST_F(TableReaderTest, MissingFileAndDirectoryAreStatuses) {
  TableReader table;
  // A missing file gives kDosFileNotFound with an error text; a directory gives kNotATable.
  EXPECT_EQ(table.Open((dir() / "NONE.DBF").string()), kDosFileNotFound);
  EXPECT_FALSE(table.error().empty());
  EXPECT_EQ(table.Open(dir().string()), kNotATable);
}

struct DamageCase {
  const char* what;
  Bytes bytes;
  const char* message;
};

// Overwrites consecutive bytes from `at`; bytes.at throws if the patch runs past the table.
Bytes Patched(const TableSpec& shape, size_t at, std::initializer_list<uint8_t> values) {
  Bytes bytes = BuildTable(shape);
  for (uint8_t v : values) bytes.at(at++) = v;
  return bytes;
}

TEST_F(TableReaderTest, DamagedHeadersAreRefusedWithASentence) {
  const TableSpec fox = Simple(0xF5);
  const Bytes sound = BuildTable(fox);
  // 32 + 4·32 + 1 = 161 for the four fields of Simple.
  const uint16_t header = U16At(sound, 8);
  Bytes short_header = sound;
  // 121 bytes cannot hold the four 32-byte descriptors, which need 160.
  PutU16(short_header, 8, static_cast<uint16_t>(header - 40));  // disagrees with the field count
  Bytes field_past = sound;
  // 84 bytes: the second descriptor, at 64–95, runs past it.
  PutU16(field_past, 8, static_cast<uint16_t>(32 + 32 + 20));
  Bytes long_header = sound;
  PutU16(long_header, 8, 60000);
  Bytes short_record = sound;
  // 20 is less than the 23 bytes the fields need.
  PutU16(short_record, 10, 20);
  Bytes zero_record = sound;
  PutU16(zero_record, 10, 0);
  TableSpec bad_integer = Simple(0x30);
  bad_integer.fields = {{"I", 'I', 3}};
  bad_integer.records = {" abc"};
  TableSpec bad_memo = Simple(0x30);
  bad_memo.fields = {{"M", 'M', 7}};
  bad_memo.records = {" 1234567"};
  TableSpec no_null_flags = Simple(0x30);
  no_null_flags.fields = {{"N", 'N', 3, 0, 0x02}};
  no_null_flags.records = {"   1"};
  const DamageCase cases[] = {
      {"a file shorter than the fixed header", Bytes(31, 0x30), "too short for a table header"},
      {"a header length that disagrees with the field count", short_header, "runs past the header"},
      {"a field that runs past the header", field_past, "field 2 runs past the header"},
      {"a header length past the file", long_header, "runs past the end of the file"},
      {"a header length of 2", Patched(fox, 8, {2, 0}), "shorter than the header's fixed part"},
      {"fields longer than the record", short_record, "more than the record length 20"},
      {"record length 0", zero_record, "record length is 0"},
      {"an integer of 3 bytes", BuildTable(bad_integer), "length 3, which its type does not allow"},
      {"a memo pointer of 7 bytes", BuildTable(bad_memo), "not 4 or 10"},
      {"a nullable field without _NullFlags", BuildTable(no_null_flags), "need null flags"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message = Refusal(c.bytes);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST_F(TableReaderTest, AnUnknownVersionByteIsABadType) {
  // Each of these first bytes is not a version the reader knows, so Open gives kBadType and names
  // the byte in hex.
  for (uint8_t version : {uint8_t{0x00}, uint8_t{0x04}, uint8_t{0x8C}, uint8_t{0xFF}}) {
    TableReader table;
    EXPECT_EQ(table.Open(Put("ODD.DBF", Patched(Simple(0xF5), 0, {version}))), kBadType);
    char expected[32];
    std::snprintf(expected, sizeof expected, "version byte 0x%02X", version);
    EXPECT_NE(table.error().find(expected), std::string::npos) << table.error();
  }
  // However short the file: the version byte decides first.
  TableReader table;
  // The first byte of "not a table" is not a known version, so kBadType comes before any length
  // check; an empty file has its own message.
  EXPECT_EQ(table.Open(Put("SHORT.DBF", ToBytes("not a table"))), kBadType);
  EXPECT_EQ(table.Open(Put("EMPTY.DBF", Bytes{})), kBadType);
  EXPECT_EQ(table.error(), "the file is empty");
}

// The typed reads the C++ layer's Record offers, over every type.
TEST_F(TableReaderTest, TypedReadsAsTheCxxLayerGivesThem) {
  std::vector<uint32_t> blocks;
  // The memo keeps its trailing spaces through Text, while NAME's "Anne  " is trimmed to "Anne".
  Put("TYPED.FPT", BuildFpt({"memo text  "}, 64, blocks));
  TableSpec shape;
  shape.version = 0x30;
  shape.back_link = 263;
  shape.fields = {{"NAME", 'C', 6},  {"AMOUNT", 'N', 6, 2}, {"COUNT", 'I', 4}, {"PRICE", 'Y', 8},
                 {"RATIO", 'B', 8}, {"BORN", 'D', 8},      {"STAMP", 'T', 8}, {"OK", 'L', 1},
                 {"NOTES", 'M', 4}, {"GONE", 'M', 4}};
  // Record 1 fills every field. Record 2 has blanks and zeros throughout, a '?' logical and zero
  // memo pointers, so each field is empty or null.
  shape.records = {" Anne    1.50" + Le32(42) + Le64(123456) + Le64(0x3FF8000000000000ull) +
                      "19620314" + Le32(2458851) + Le32(11045000) + "T" + Le32(blocks[0]) +
                      Le32(900),
                  " " + std::string(6 + 6, ' ') + Le32(0) + Le64(0) + Le64(0) + "        " +
                      std::string(8, '\0') + "?" + Le32(0) + Le32(0)};
  TableReader table = OpenOk(Put("TYPED.DBF", BuildTable(shape)));
  Record record;
  ASSERT_EQ(table.ReadInto(1, record), kOk);
  using std::chrono::year_month_day;
  EXPECT_EQ(record.Text("name").value(), "Anne");
  EXPECT_EQ(record.Text("NOTES").value(), "memo text  ");
  EXPECT_EQ(record.Number("amount").value(), 1.5);
  EXPECT_EQ(record.Number(3).value(), 42);
  EXPECT_DOUBLE_EQ(*record.Number("PRICE").value(), 12.3456);
  EXPECT_EQ(record.Number("RATIO").value(), 1.5);
  // Number on a character field gives an empty optional with an ok status, not an error.
  EXPECT_EQ(record.Number("NAME").value(), std::nullopt);
  EXPECT_EQ(record.Date("BORN").value(),
            year_month_day(std::chrono::year(1962), std::chrono::month(3), std::chrono::day(14)));
  // Date on a date-time field gives its date part: 2458851 is expected as 2020-01-02.
  EXPECT_EQ(record.Date("STAMP").value(),
            year_month_day(std::chrono::year(2020), std::chrono::month(1), std::chrono::day(2)));
  EXPECT_EQ(record.Logical("OK").value(), true);
  EXPECT_EQ(record.Text("nope").status().code(), kNoSuchField);
  EXPECT_EQ(record.Number(int16_t{11}).status().code(), kNoSuchField);
  // Block 900 lies past the memo file, and Text gives "" for it rather than an error.
  EXPECT_EQ(record.Text("GONE").value(), "");  // block 900 lies past the memo file
  ASSERT_EQ(table.ReadInto(2, record), kOk);
  EXPECT_EQ(record.Text("NAME").value(), "");
  EXPECT_EQ(record.Number("AMOUNT").value(), std::nullopt);
  EXPECT_EQ(record.Date("BORN").value(), std::nullopt);
  EXPECT_EQ(record.Date("STAMP").value(), std::nullopt);
  EXPECT_EQ(record.Logical("OK").value(), std::nullopt);
  EXPECT_EQ(record.Text("NOTES").value(), "");
}

// Every prefix of a sound table with a memo opens or is refused; none is read past.
TEST_F(TableReaderTest, EveryCutOfATableIsSafe) {
  std::vector<uint32_t> blocks;
  const Bytes memo = BuildFpt({"one", "two"}, 64, blocks);
  TableSpec shape;
  shape.version = 0x30;
  shape.back_link = 263;
  shape.fields = {kName, {"NOTES", 'M', 4}, {"T", 'T', 8}};
  shape.records = {" Anne  " + Le32(blocks[0]) + Le32(2451545) + Le32(5),
                  " Bob   " + Le32(blocks[1]) + Le32(0) + Le32(0)};
  const Bytes table_bytes = BuildTable(shape);
  // Every seventh prefix of the table is tried, with the memo file cut to the same length or kept
  // whole. A prefix that opens must read all its counted records, and field values may fail but
  // are only decoded.
  for (size_t cut = 0; cut <= table_bytes.size(); cut += 7) {
    WriteFile(dir() / "CUT.FPT", Bytes(memo.begin(), memo.begin() + static_cast<long>(std::min(cut, memo.size()))));
    TableReader table;
    if (table.Open(Put("CUT.DBF", Bytes(table_bytes.begin(), table_bytes.begin() + static_cast<long>(cut)))) != kOk) continue;
    Record record;
    FieldValue value;
    for (uint32_t n = 1; n <= table.record_count(); ++n) {
      ASSERT_EQ(table.ReadInto(n, record), kOk);
      for (const Field& field : table.fields()) (void)record.Value(field.number, value);
    }
  }
}

}  // namespace
}  // namespace orvane::testing
