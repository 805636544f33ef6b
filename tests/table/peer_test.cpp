// Our tables against independent dBASE software, used as black boxes:
// tables this library writes are read by Python's dbfread (dbf_dump.py), and
// a table Perl's XBase writes (xbase_write.pl) is read by this library.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "tests/table/table_support.h"

namespace orvane::testing {
namespace {

// Adds nothing to TableTest; it only groups the peer tests.
class PeerTest : public TableTest {};

// ORVANE_TABLE_SCRIPTS is supplied by the build as the directory that holds the peer scripts.
std::string Script(const char* name) { return std::string(ORVANE_TABLE_SCRIPTS "/") + name; }

// Writes each byte as two lower-case digits, high nibble first: "A" (0x41) gives "41". Records are
// compared in this form because the dump prints them as text lines.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// Gives records of 1 + 12 + 9 + 1 + 8 + 10 = 41 bytes and a header of 32 + 5 * 32 + 1 = 193 bytes,
// as checked below.
const std::vector<FieldSpec> kPeerFields = {{"NAME", "C", 12},   {"SALARY", "N", 9, 2},
                                            {"MARRIED", "L", 1}, {"BORN", "D", 8},
                                            {"NOTES", "M", 10}};

struct PeerRow {
  bool deleted;
  std::vector<std::string> fields;
};
// BOB is deleted. The logical field holds T, F, Y and '?', and every field is given at its full
// width.
const std::vector<PeerRow> kRows = {
    {false, {"ANNE        ", "  1234.50", "T", "19620314", "         1"}},
    {true, {"BOB         ", "    99.00", "F", "19991231", "          "}},
    {false, {"CARL        ", "    -7.25", "Y", "20000229", "        17"}},
    {false, {"DORA        ", "     0.00", "?", "20260305", "          "}},
};

TEST_F(PeerTest, DbfreadReadsTablesWeWriteInBothModes) {
  // The engine restarts before each mode, so the second pass does not inherit state from the
  // first.
  for (int16_t mode : {kModeCreateReplace, int16_t{kModeCreateReplace | kModeBuffered}}) {
    RestartEngine();
    int16_t handle = Create("PEER", kLayoutDbase3, mode, kPeerFields);
    for (const PeerRow& row : kRows) {
      // Byte 0 is the deletion flag; the rest is filled field by field through PutFLD.
      std::string record(1 + 12 + 9 + 1 + 8 + 10, ' ');
      if (row.deleted) record[0] = '*';
      for (size_t i = 0; i < row.fields.size(); ++i) {
        int16_t status = -1, number = static_cast<int16_t>(i + 1);
        std::string name;
        PutFLD(handle, status, number, name, row.fields[i], record);
        ASSERT_EQ(status, kOk);
      }
      Append(handle, record);
    }
    Close(handle);

    // Each dump line is a key, a space and a value. Values are gathered per key in line order, so
    // repeated keys such as field and record become ordered lists.
    std::istringstream dump(RunCommand("/usr/bin/python3 " + Script("dbf_dump.py") + " " +
                                (dir() / "PEER.DBF").string()));
    std::map<std::string, std::vector<std::string>> facts;
    for (std::string line; std::getline(dump, line);) {
      const size_t space = line.find(' ');
      facts[line.substr(0, space)].push_back(line.substr(space + 1));
    }
    const std::string what = "mode " + std::to_string(mode);
    // Version 131 is 0x83, set because the table has an M field.
    EXPECT_EQ(facts["version"], std::vector<std::string>{"131"}) << what << ": 0x83, memo field";
    // The year is printed as years since 1900, so 126 is 2026, the date the tests fix.
    EXPECT_EQ(facts["date"], std::vector<std::string>{"126 3 5"}) << what;
    EXPECT_EQ(facts["count"], std::vector<std::string>{"4"}) << what;
    EXPECT_EQ(facts["header_length"], std::vector<std::string>{"193"}) << what;
    EXPECT_EQ(facts["record_length"], std::vector<std::string>{"41"}) << what;
    EXPECT_EQ(facts["field"], (std::vector<std::string>{"NAME C 12 0", "SALARY N 9 2",
                                                        "MARRIED L 1 0", "BORN D 8 0",
                                                        "NOTES M 10 0"}))
        << what;
    // The expected hex leaves out the flag byte and splits the rows into active and deleted lists,
    // in table order.
    std::vector<std::string> active, deleted;
    for (const PeerRow& row : kRows) {
      std::string bytes;
      for (const std::string& f : row.fields) bytes += f;
      (row.deleted ? deleted : active).push_back(Hex(bytes));
    }
    EXPECT_EQ(facts["record"], active) << what;
    EXPECT_EQ(facts["deleted"], deleted) << what;
  }
}

TEST_F(PeerTest, WeReadTablesXBaseWrites) {
  // The Perl script writes the table under a lower-case name, and the test opens it as "xb".
  RunCommand("/usr/bin/perl " + Script("xbase_write.pl") + " " + (dir() / "xb.dbf").string());
  const Bytes file = ReadFile(dir() / "xb.dbf");
  ASSERT_GT(file.size(), 32u);
  int16_t handle = Open("xb");

  int16_t status = -1, type = 0, memo = 0, fields = 0, length = 0;
  double count = 0;
  std::string date;
  StatusDBF(handle, status, type, memo, count, fields, length, date);
  EXPECT_EQ(status, kOk);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(memo, 0);
  EXPECT_EQ(count, 4.0);
  EXPECT_EQ(fields, 5);
  EXPECT_EQ(length, 51);
  // The expected date is built from header bytes 2, 3 and 1 (month, day, year) in MM/DD/YY form,
  // each taken modulo 100.
  char expected_date[9];
  std::snprintf(expected_date, sizeof expected_date, "%02d/%02d/%02d", file[2] % 100,
                file[3] % 100, file[1] % 100);
  EXPECT_EQ(date, expected_date);

  // The record is 1 + 12 + 20 + 9 + 1 + 8 = 51 bytes, matching the length checked above.
  const std::vector<std::string> definitions = {"NAME C 12 0", "CITY C 20 0", "SALARY N 9 2",
                                                "MARRIED L 1 0", "BORN D 8 0"};
  for (int16_t n = 1; n <= 5; ++n) {
    int16_t number = n, field_length = 0, decimals = 0;
    std::string name, field_type;
    ReturnSTR(handle, status, number, name, field_type, field_length, decimals);
    EXPECT_EQ(status, kOk);
    EXPECT_EQ(name + " " + field_type + " " + std::to_string(field_length) + " " +
                  std::to_string(decimals),
              definitions[n - 1]);
  }

  // Element 0 of each row is the flag byte, and elements 1 to 5 are the fields in order; BOB's row
  // is deleted.
  const std::vector<std::vector<std::string>> rows = {
      {" ", "ANNE        ", "LONDON              ", "  1234.50", "T", "19620314"},
      {"*", "BOB         ", "PARIS               ", "    99.00", "F", "19991231"},
      {" ", "CARL        ", "NEW YORK            ", "    -7.25", "T", "20000229"},
      {" ", "DORA        ", "                    ", "     0.00", "F", "20260305"}};
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::string record = Read(handle, static_cast<double>(r + 1));
    ASSERT_EQ(record.size(), 51u);
    EXPECT_EQ(record.substr(0, 1), rows[r][0]) << "record " << r + 1;
    for (int16_t n = 1; n <= 5; ++n) {
      int16_t number = n;
      std::string name, data;
      GetFLD(handle, status, number, name, data, record);
      EXPECT_EQ(status, kOk);
      EXPECT_EQ(data, rows[r][n]) << "record " << r + 1 << " field " << n;
    }
  }
  Close(handle);
  // Opened and closed only to read, the peer's file must stay byte for byte.
  EXPECT_EQ(ReadFile(dir() / "xb.dbf"), file) << "read only: left as it was";
}

}  // namespace
}  // namespace orvane::testing
