// GetFLD and PutFLD: selecting fields by number and by name, moving their
// bytes unconverted, and the variables each outcome leaves.
#include <gtest/gtest.h>

#include "tests/table/table_support.h"

namespace orvane::testing {
namespace {

// Every test here starts from a fresh dBASE III table "T" with three character fields of widths 8,
// 12 and 21. Its records are therefore 1 + 8 + 12 + 21 = 42 bytes long.
class FieldsTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    handle_ = Create("T", kLayoutDbase3, kModeCreateReplace,
                     {{"FNAME", "C", 8}, {"LNAME", "C", 12}, {"ADDRESS", "C", 21}});
  }
  // The handle from the fixture's Create. Tests that reopen "T" store the new handle here.
  int16_t handle_ = 0;
  // Field bytes side by side, as a record holds them.
  const std::string record_ = " ANNE    SMITH       1 HIGH STREET        ";
};

// One row of the selection table. Number and name are the inputs, and the remaining members are
// what both GetFLD and PutFLD must leave behind.
struct SelectCase {
  int16_t number;
  std::string name;
  int16_t status;
  int16_t selected;       // the field-number variable afterwards
  std::string name_after; // the field-name variable afterwards
  // Left empty for failing rows, because a failing GetFLD must not touch its data output at all.
  std::string data = "";  // GetFLD's field data
};

TEST_F(FieldsTest, SelectsByNumberOrNormalisedName) {
  // A nonzero number wins over any name: number 2 with "ADDRESS" selects LNAME and rewrites the
  // name. With number 0 the name is matched without its spaces and regardless of case, so " lname"
  // and "L NAME" both reach field 2. The eleven-character "FNAME      " is a bad name even though
  // it trims to FNAME, an empty name is a bad name, and a name of spaces only is merely not found.
  // On failure the number stays as given, 4 or -1 included, and the name stays unchanged.
  const std::vector<SelectCase> cases = {
      {1, "", kOk, 1, "FNAME", "ANNE    "},
      {2, "ADDRESS", kOk, 2, "LNAME", "SMITH       "},
      {3, "", kOk, 3, "ADDRESS", "1 HIGH STREET        "},
      {0, " lname", kOk, 2, "LNAME", "SMITH       "},
      {0, "L NAME", kOk, 2, "LNAME", "SMITH       "},
      {0, "Address", kOk, 3, "ADDRESS", "1 HIGH STREET        "},
      {0, "FNAME      ", kBadFieldName, 0, "FNAME      "},
      {0, "", kBadFieldName, 0, ""},
      {0, "   ", kNoSuchField, 0, "   "},
      {0, "NAME", kNoSuchField, 0, "NAME"},
      {0, "FNAMEX", kNoSuchField, 0, "FNAMEX"},
      {4, "", kNoSuchField, 4, ""},
      {-1, "", kNoSuchField, -1, ""},
  };
  // Each case runs through GetFLD and then PutFLD. Number and name are reset between the two calls
  // because GetFLD overwrites both.
  for (const SelectCase& c : cases) {
    // Starting the status at -1 means a call that never sets it fails the check.
    int16_t status = -1, number = c.number;
    std::string name = c.name, data = "old";
    GetFLD(handle_, status, number, name, data, record_);
    EXPECT_EQ(status, c.status) << "GetFLD " << c.number << " '" << c.name << "'";
    EXPECT_EQ(number, c.selected) << c.name;
    EXPECT_EQ(name, c.name_after) << c.name;
    EXPECT_EQ(data, c.status == kOk ? c.data : "old") << c.name;

    std::string record = record_;
    // On success the value is exactly the field's width in '#'. Failing rows still expect a
    // selection status rather than a length error for "x", which shows that selection is judged
    // before the value's length.
    const std::string value = c.status == kOk ? std::string(c.data.size(), '#') : "x";
    number = c.number;
    name = c.name;
    PutFLD(handle_, status, number, name, value, record);
    EXPECT_EQ(status, c.status) << "PutFLD " << c.number << " '" << c.name << "'";
    EXPECT_EQ(number, c.selected);
    EXPECT_EQ(name, c.name_after);
    if (c.status == kOk) {
      // The '#' run appears and the size stays 42, so the value replaced field bytes rather than
      // being inserted.
      EXPECT_NE(record.find(value), std::string::npos);
      EXPECT_EQ(record.size(), record_.size());
    } else {
      // A failed selection leaves every byte of the record as it was.
      EXPECT_EQ(record, record_);
    }
  }
}

TEST_F(FieldsTest, WrongLengthsAreRefused) {
  int16_t status = -1, number = 2;
  std::string name, data = "keep";
  // A 43-byte record is refused before any output is written: the number stays 2 and the data
  // stays "keep".
  GetFLD(handle_, status, number, name, data, record_ + " ");
  EXPECT_EQ(status, kBadRecordLength);
  EXPECT_EQ(number, 2);
  EXPECT_EQ(data, "keep");

  std::string record = record_;
  PutFLD(handle_, status, number, name, "SHORT", record);
  EXPECT_EQ(status, kBadFieldLength);
  EXPECT_EQ(name, "LNAME") << "number and name are set before the length check";
  EXPECT_EQ(record, record_);
  std::string long_record = record_ + "x";
  // The 8 bytes fit FNAME exactly, so only the 43-byte record can cause the refusal. The record is
  // left unchanged.
  PutFLD(handle_, status, number = 1, name, "12345678", long_record);
  EXPECT_EQ(status, kBadRecordLength);
  EXPECT_EQ(long_record, record_ + "x");
}

// This test uses a second table whose five fields cover the types C, N, L, D and M. Its record is
// 1 + 4 + 6 + 1 + 8 + 10 = 30 bytes.
TEST_F(FieldsTest, FieldBytesAreNeitherConvertedNorTrimmed) {
  // Fields of every type carry their bytes as they are, whatever they are.
  int16_t h = Create("ALL", kLayoutDbase3, kModeCreateReplace,
                     {{"C", "C", 4}, {"N", "N", 6, 2}, {"L", "L", 1}, {"D", "D", 8}, {"M", "M", 10}});
  std::string record(1 + 4 + 6 + 1 + 8 + 10, ' ');
  // The values hold a control byte, 0xff, a '?' in the logical field, a date not in digit form and
  // ten NUL bytes. Each one must be stored and read back unchanged.
  const std::vector<std::string> values = {"ab  ", "xyz\x01\xff ", "?", "2026-3-5",
                                           std::string(10, '\0')};
  int16_t status = -1;
  for (int16_t n = 1; n <= 5; ++n) {
    int16_t number = n;
    std::string name;
    PutFLD(h, status, number, name, values[n - 1], record);
    ASSERT_EQ(status, kOk) << n;
  }
  // The expected record is the untouched leading space followed by the five values in field order.
  // The NUL bytes are appended as a separate string so that they are not cut off as the end of a
  // literal.
  EXPECT_EQ(record, std::string(" ab  xyz\x01\xff ?2026-3-5") + std::string(10, '\0'));
  for (int16_t n = 1; n <= 5; ++n) {
    int16_t number = n;
    std::string name, data;
    GetFLD(h, status, number, name, data, record);
    EXPECT_EQ(data, values[n - 1]) << n;
  }
  Close(h);
}

TEST_F(FieldsTest, AFieldReachesTheFileOnlyThroughPutRec) {
  std::string record = RecordOf(42, " ");
  int16_t status = -1, number = 0;
  std::string name = "lname";
  // Selected by the lower-case name; the call writes back number 2 and "LNAME".
  PutFLD(handle_, status, number, name, "JONES       ", record);
  ASSERT_EQ(status, kOk);
  // A snapshot taken after one PutFLD. A second PutFLD must leave the file identical, because
  // PutFLD changes only the string.
  const Bytes before = ReadFile(dir() / "T.DBF");
  PutFLD(handle_, status, number = 1, name, "PAT     ", record);
  EXPECT_EQ(ReadFile(dir() / "T.DBF"), before);
  // Only this append carries the record, with JONES and PAT, into the file.
  Append(handle_, record);
  Close(handle_);
  handle_ = Open("T");
  std::string data;
  // Reopening and selecting LNAME by name shows that the appended record holds the value put
  // before the snapshot.
  GetFLD(handle_, status, number = 0, name = "LNAME", data, Read(handle_, 1));
  EXPECT_EQ(data, "JONES       ");
}

TEST_F(FieldsTest, OutputsMayShareTheRecordsVariable) {
  // A caller may pass one string variable in two places; the bytes are
  // taken before any output is written.
  std::string record = record_;
  int16_t status = -1, number = 2;
  std::string name;
  // The same variable is both the data output and the record input. It ends holding only LNAME's
  // 12 bytes, so the field was taken from the record before the output was written.
  GetFLD(handle_, status, number, name, record, record);
  EXPECT_EQ(status, kOk);
  EXPECT_EQ(record, "SMITH       ");

  record = record_;
  // The same variable is both the name output and the record being changed. It ends as "FNAME", so
  // the name output is written after the put.
  PutFLD(handle_, status, number = 1, record, "BOB     ", record);
  EXPECT_EQ(status, kOk);
  EXPECT_EQ(record, "FNAME");
}

// This dBASE II table has a field name containing a colon. Its records are 1 + 3 + 5 + 1 = 10
// bytes.
TEST_F(FieldsTest, DbaseTwoFieldsWorkAlike) {
  int16_t h = Create("T2", kLayoutDbase2, kModeCreateReplace,
                     {{"A:1", "C", 3}, {"B", "N", 5, 1}, {"C", "L", 1}});
  std::string record = " abc 12.5T";
  int16_t status = -1, number = 0;
  // Lower-case "a:1" matches "A:1", which shows that case folding leaves the colon alone.
  std::string name = "a:1", data;
  GetFLD(h, status, number, name, data, record);
  EXPECT_EQ(data, "abc");
  // The previous call wrote "A:1" into name. The nonzero number still wins and selects field B.
  GetFLD(h, status, number = 2, name, data, record);
  EXPECT_EQ(data, " 12.5");
  GetFLD(h, status, number = 3, name, data, record);
  EXPECT_EQ(data, "T");
  EXPECT_EQ(name, "C");
  Close(h);
}

}  // namespace
}  // namespace orvane::testing
