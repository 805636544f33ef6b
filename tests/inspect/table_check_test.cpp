// The table check and the table repair: a table of damaged table files, each
// reported with the right kind of problem at the right record; clean files
// from this library, from the byte builders and from independent writers
// with no problem; and repairs that leave a table the check passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "orvane_inspect.h"
#include "tests/table/table_support.h"

namespace orvane::testing {
namespace {

// With the deletion flag, these field lengths make a record of 1 + 10 + 8 + 1 + 8 = 28 bytes.
const std::vector<RawField> kFields = {
    {"NAME", 'C', 10}, {"AMOUNT", 'N', 8, 2}, {"PAID", 'L', 1}, {"DUE", 'D', 8}};
// A record of kFields: flag, NAME (10), AMOUNT (8, right-aligned), PAID, DUE.
std::string Row(char flag, std::string name, const std::string& amount, char paid,
                const std::string& due) {
  // The name is padded to 10 characters. The amount is right-aligned in 8 characters, so it must
  // not be longer than 8.
  name.resize(10, ' ');
  return flag + name + std::string(8 - amount.size(), ' ') + amount + paid + due;
}
// The second record is marked deleted. The third has '?' in PAID and a blank date, and the check
// still counts the file as clean.
const std::vector<std::string> kRecords = {
    Row(' ', "ANNE", "12.50", 'T', "20260105"),
    Row('*', "BOB", "-99.00", 'F', "20251231"),
    Row(' ', "CARL", ".5", '?', "        "),
};
// A 32-byte header, one 32-byte descriptor for each of the 4 fields and a terminator byte: 32 +
// 128 + 1 = 161.
constexpr size_t kHeader = 32 + 32 * 4 + 1;
constexpr size_t kRecordLength = 28;

class TableCheckTest : public TableTest {
 protected:
  // Runs the check, fails the test on any status other than kOk, and returns the report.
  TableReport Check(const std::string& name) {
    TableReport report;
    EXPECT_EQ(CheckTable(name, report), kOk) << name;
    return report;
  }
  // Formats one line per problem (kind name, record and message) for failure output.
  static std::string Describe(const TableReport& r) {
    std::string text;
    for (const Problem& p : r.problems) {
      text += std::string(ProblemKindName(p.kind)) + " @" + std::to_string(p.record) + ": " +
              p.message + "\n";
    }
    return text;
  }
};

TEST_F(TableCheckTest, CleanTableHasNoProblemAndItsFacts) {
  WriteFile("C.DBF", Dbase3File(kFields, kRecords));
  const TableReport r = Check("C.DBF");
  EXPECT_TRUE(r.problems.empty()) << Describe(r);
  const TableFacts& f = r.facts;
  EXPECT_EQ(f.layout, kLayoutDbase3);
  EXPECT_EQ(f.last_update, "19880305");
  EXPECT_EQ(f.header_length, kHeader);
  EXPECT_EQ(f.record_length, kRecordLength);
  EXPECT_EQ(f.record_count, 3u);
  EXPECT_EQ(f.whole_records, 3u);
  EXPECT_EQ(f.partial_bytes, 0u);
  EXPECT_TRUE(f.end_mark);
  // Only BOB's record carries the '*' flag.
  EXPECT_EQ(f.deleted, 1u);
  ASSERT_EQ(f.fields.size(), 4u);
  EXPECT_EQ(f.fields[1].name, "AMOUNT");
  EXPECT_EQ(f.fields[1].type, 'N');
  EXPECT_EQ(f.fields[1].decimals, 2);
  // DUE follows the flag (1), NAME (10), AMOUNT (8) and PAID (1), so it starts at offset 20.
  EXPECT_EQ(f.fields[3].offset, 20);

  const std::vector<RawField> fields2 = {
      {"NAME", 'C', 10}, {"AMOUNT", 'N', 8, 2}, {"PAID", 'L', 1}};
  // The first 20 bytes of a row are the flag, NAME, AMOUNT and PAID, which is all that the three
  // dBASE II fields hold.
  WriteFile("C2.DBF", Dbase2File(fields2, {Row(' ', "ANNE", "12.50", 'T', "").substr(0, 20)}));
  const TableReport r2 = Check("C2.DBF");
  EXPECT_TRUE(r2.problems.empty()) << Describe(r2);
  EXPECT_EQ(r2.facts.layout, kLayoutDbase2);
}

TEST_F(TableCheckTest, EachDamageIsReportedAtItsRecord) {
  struct Case {
    const char* what;
    ProblemKind kind;
    int64_t record;
    std::function<void(Bytes&)> damage;
  };
  // File offset of byte `offset` in record `record`, counting records from 1. For record 2, offset
  // 14, that is 161 + 28 + 14 = 203.
  auto at = [](size_t record, size_t offset) {
    return kHeader + (record - 1) * kRecordLength + offset;
  };
  // Each case names the record its problem must carry, or -1 for header and end-of-file problems.
  // Record offsets follow Row: flag 0, NAME 1, AMOUNT 11, PAID 19, DUE 20. So offsets 24 and 25
  // are DUE's month, and "13" makes month 13. Byte 4 holds the 32-bit record count: 2 leaves
  // record 3 past the count, and 5 points at a missing record 4. Cutting 11 bytes takes the end
  // mark and 10 bytes of record 3.
  const Case cases[] = {
      {"a stale record count", ProblemKind::kRecordsPastCount, 3,
       [](Bytes& b) { PutU32(b, 4, 2); }},
      {"a count past the file's end", ProblemKind::kCountPastEnd, 4,
       [](Bytes& b) { PutU32(b, 4, 5); }},
      {"a cut-short last record", ProblemKind::kCutShortRecord, 3,
       [](Bytes& b) { b.resize(b.size() - 11), b.push_back(0x1A); }},
      {"a cut-short record without end mark", ProblemKind::kCutShortRecord, 3,
       [](Bytes& b) { b.resize(b.size() - 11); }},
      {"a missing end mark", ProblemKind::kEndMark, -1, [](Bytes& b) { b.pop_back(); }},
      {"padding after the end mark", ProblemKind::kEndMark, -1,
       [](Bytes& b) { b.resize(b.size() + 80, 0); }},
      {"letters in an N field", ProblemKind::kFieldBytes, 2, [&](Bytes& b) { b[at(2, 14)] = 'x'; }},
      {"two points in an N field", ProblemKind::kFieldBytes, 1,
       [&](Bytes& b) { b[at(1, 12)] = '.'; }},
      {"an invalid date", ProblemKind::kFieldBytes, 1,
       [&](Bytes& b) { b[at(1, 24)] = '1', b[at(1, 25)] = '3'; }},
      {"half a date", ProblemKind::kFieldBytes, 2,
       [&](Bytes& b) { std::memset(b.data() + at(2, 24), ' ', 4); }},
      {"a logical that is none", ProblemKind::kFieldBytes, 3,
       [&](Bytes& b) { b[at(3, 19)] = 'X'; }},
      {"a deletion flag that is none", ProblemKind::kDeletionFlag, 2,
       [&](Bytes& b) { b[at(2, 0)] = '#'; }},
      {"a field name in lower case", ProblemKind::kTableHeader, -1, [](Bytes& b) { b[32] = 'n'; }},
      {"two fields of one name", ProblemKind::kTableHeader, -1,
       [](Bytes& b) { std::memcpy(b.data() + 64, "NAME\0\0", 6); }},
      {"decimals in a character field", ProblemKind::kTableHeader, -1,
       [](Bytes& b) { b[32 + 17] = 2; }},
      {"a date field of length 9 (record length kept)", ProblemKind::kTableHeader, -1,
       [](Bytes& b) { b[32 + 3 * 32 + 16] = 9, b[32 + 16] = 9; }},
      {"the memo mark without a memo field", ProblemKind::kTableHeader, -1,
       [](Bytes& b) { b[0] = 0x83; }},
      {"a last-update month 13", ProblemKind::kTableHeader, -1, [](Bytes& b) { b[2] = 13; }},
      {"a record length the fields do not make", ProblemKind::kTableHeader, -1,
       [](Bytes& b) { PutU16(b, 10, 29); }},
      {"no terminator", ProblemKind::kTableHeader, -1, [](Bytes& b) { b[kHeader - 1] = ' '; }},
      {"a header length past the file", ProblemKind::kTableHeader, -1,
       [](Bytes& b) { PutU16(b, 8, 4000); }},
  };
  // Field descriptors are 32 bytes each from byte 32. Byte 16 of a descriptor is its length and
  // byte 17 its decimals, so the length-9 case also shortens NAME to keep the record length at 28.
  const Bytes good = Dbase3File(kFields, kRecords);
  for (const Case& c : cases) {
    Bytes bad = good;
    c.damage(bad);
    WriteFile("D.DBF", bad);
    const TableReport r = Check("D.DBF");
    // Several problems may be reported. The first one of the expected kind is the one compared.
    const auto found = std::find_if(r.problems.begin(), r.problems.end(),
                                    [&](const Problem& p) { return p.kind == c.kind; });
    ASSERT_NE(found, r.problems.end()) << c.what << "\n" << Describe(r);
    EXPECT_EQ(found->record, c.record) << c.what;
    EXPECT_FALSE(found->message.empty()) << c.what;
  }
}

TEST_F(TableCheckTest, RefusedHeaderStopsBeforeTheRecords) {
  Bytes file = Dbase3File(kFields, kRecords);
  // A record length of 4097 at byte 10 refuses the header. The bad AMOUNT byte in record 1 must
  // then go unreported, because the records are not read.
  PutU16(file, 10, 4097);
  file[kHeader + 14] = 'x';
  WriteFile("R.DBF", file);
  const TableReport r = Check("R.DBF");
  ASSERT_FALSE(r.problems.empty());
  for (const Problem& p : r.problems) EXPECT_EQ(p.kind, ProblemKind::kTableHeader) << p.message;
  EXPECT_EQ(r.facts.whole_records, 0u);
}

TEST_F(TableCheckTest, FilesThatAreNoTableAreRefused) {
  // These files are refused as tables: an empty file, two files of three bytes and five bytes of
  // text.
  for (const Bytes& bytes : {Bytes{}, Bytes{0x30, 0, 0}, Bytes{0x03, 88, 3}, ToBytes("hello")}) {
    WriteFile("N.DBF", bytes);
    TableReport r;
    EXPECT_EQ(CheckTable("N.DBF", r), kNotATable) << bytes.size();
  }
  TableReport r;
  EXPECT_EQ(CheckTable("MISSING.DBF", r), kDosFileNotFound);
}

TEST_F(TableCheckTest, ProblemsBeyondTheListAreCounted) {
  // Every record has letters in AMOUNT, one problem per record, so there are 10 more problems than
  // the list can hold.
  std::vector<std::string> records(kMaxListedProblems + 10,
                                   Row(' ', "ANNE", "xx.50", 'T', "20260105"));
  WriteFile("M.DBF", Dbase3File(kFields, records));
  const TableReport r = Check("M.DBF");
  EXPECT_EQ(r.problems.size(), kMaxListedProblems);
  EXPECT_EQ(r.problems_not_listed, 10u);
}

TEST_F(TableCheckTest, TablesThisLibraryWritesAreClean) {
  for (int16_t type : {kLayoutDbase3, kLayoutDbase2}) {
    // The dBASE III table adds a date field and a memo field.
    std::vector<FieldSpec> fields = {{"NAME", "C", 12}, {"SALARY", "N", 9, 2}, {"OK", "L", 1}};
    if (type == kLayoutDbase3)
      fields.push_back({"BORN", "D", 8}), fields.push_back({"NOTE", "M", 10});
    int16_t handle = Create("W", type, kModeCreateReplace, fields);
    // The record lengths are 1 + 12 + 9 + 1 = 23, and 23 + 8 + 10 = 41 with BORN and NOTE added.
    std::string record = RecordOf(type == kLayoutDbase3 ? 41 : 23, " ");
    Append(handle, record);
    Close(handle);
    const TableReport r = Check("W.DBF");
    EXPECT_TRUE(r.problems.empty()) << type << "\n" << Describe(r);
    EXPECT_EQ(r.facts.whole_records, 1u);
  }
}

TEST_F(TableCheckTest, TablesIndependentWritersWriteAreClean) {
  // A Perl script from ORVANE_TABLE_SCRIPTS and the Python dbf package write x.dbf and P.DBF, and
  // both commands must exit with 0.
  const std::string xbase =
      "/usr/bin/perl " + std::string(ORVANE_TABLE_SCRIPTS) + "/xbase_write.pl x.dbf";
  ASSERT_EQ(std::system(xbase.c_str()), 0);
  const char* python =
      "/usr/bin/python3 -c \"import dbf\n"
      "t = dbf.Table('P.DBF', 'NAME C(12); SALARY N(9,2); OK L; BORN D', dbf_type='db3')\n"
      "t.open(dbf.READ_WRITE)\n"
      "t.append(('ANNE', 1234.5, True, dbf.Date(1962, 3, 14)))\n"
      "t.append(('BOB', -7.25, False, None))\n"
      "t.close()\"";
  ASSERT_EQ(std::system(python), 0);
  for (const char* name : {"x.dbf", "P.DBF"}) {
    const TableReport r = Check(name);
    EXPECT_TRUE(r.problems.empty()) << name << "\n" << Describe(r);
    // Each file written outside the library must hold at least two whole records.
    EXPECT_GE(r.facts.whole_records, 2u) << name;
  }
}

TEST_F(TableCheckTest, RepairSetsTheCountAndTheEnd) {
  // Each case gives the record count that the repair must settle on. Cutting 5 bytes takes the end
  // mark and 4 bytes of record 3, which leaves 2 records. Bytes after the end mark, including
  // spaces, are not counted as records, and neither are the 'X'-flagged bytes where the end mark
  // was. Those cases therefore keep 3.
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    uint64_t records;
  } cases[] = {
      {"a stale count", [](Bytes& b) { PutU32(b, 4, 1); }, 3},
      {"a count past the end", [](Bytes& b) { PutU32(b, 4, 9); }, 3},
      {"a cut-short record", [](Bytes& b) { b.resize(b.size() - 5); }, 2},
      {"no end mark", [](Bytes& b) { b.pop_back(); }, 3},
      {"bytes after the end mark", [](Bytes& b) { b.push_back('z'); }, 3},
      {"padding after the end mark", [](Bytes& b) { b.resize(b.size() + 80, 0); }, 3},
      {"a stale count, padding after the end mark",
       [](Bytes& b) { PutU32(b, 4, 1), b.resize(b.size() + 2 * kRecordLength, ' '); }, 3},
      {"a stale count, a record of no flag past it",
       [](Bytes& b) {
         PutU32(b, 4, 2);
         b.back() = 'X';  // where the end mark was: a record that is none
         b.resize(b.size() + kRecordLength, ' ');
       },
       3},
  };
  const Bytes good = Dbase3File(kFields, kRecords);
  for (const Case& c : cases) {
    Bytes bad = good;
    c.damage(bad);
    WriteFile("F.DBF", bad);
    TableFacts before;
    // before receives the facts of the file as it stood before the repair, so its size is the
    // damaged size.
    ASSERT_EQ(RepairTable("F.DBF", before), kOk) << c.what;
    EXPECT_EQ(before.file_size, bad.size()) << c.what;
    const TableReport r = Check("F.DBF");
    EXPECT_TRUE(r.problems.empty()) << c.what << "\n" << Describe(r);
    EXPECT_EQ(r.facts.record_count, c.records) << c.what;
    const Bytes after = ReadFile("F.DBF");
    // The repaired file must hold just the header, the counted records and one end mark, with the
    // record bytes unchanged from the good file. For 3 records that is 161 + 84 + 1 = 246 bytes.
    ASSERT_EQ(after.size(), kHeader + c.records * kRecordLength + 1) << c.what;
    EXPECT_TRUE(std::equal(after.begin() + kHeader, after.end() - 1, good.begin() + kHeader))
        << c.what;
  }
  // The dBASE II layout's 16-bit count.
  const std::vector<RawField> fields2 = {{"NAME", 'C', 4}};
  // Each record is a flag byte followed by the 4-character NAME.
  Bytes file2 = Dbase2File(fields2, {" ANNE", " BOBB"});
  // The dBASE II record count is 16 bits at byte 1. Setting it to 1 undercounts the two records.
  PutU16(file2, 1, 1);
  WriteFile("F2.DBF", file2);
  TableFacts before;
  ASSERT_EQ(RepairTable("F2.DBF", before), kOk);
  // before.record_count is the count as it stood before the repair.
  EXPECT_EQ(before.record_count, 1u);
  EXPECT_EQ(U16At(ReadFile("F2.DBF"), 1), 2);
}

TEST_F(TableCheckTest, FactsWithoutTheRecordsAreTheCheckFacts) {
  Bytes file = Dbase3File(kFields, kRecords);
  file[kHeader + 14] = 'x';  // a record problem the facts do not look for
  // Dropping the last byte removes the end mark.
  file.pop_back();
  WriteFile("T.DBF", file);
  TableFacts facts;
  // "t" resolves to T.DBF, the same way the calls resolve names.
  ASSERT_EQ(ReadTableFacts("t", facts), kOk);
  const TableReport r = Check("T.DBF");
  // The facts must agree with the check's facts even though ReadTableFacts never examines the
  // record bytes.
  EXPECT_EQ(facts.whole_records, r.facts.whole_records);
  EXPECT_EQ(facts.header_length, r.facts.header_length);
  EXPECT_EQ(facts.record_count, 3u);
  EXPECT_FALSE(facts.end_mark);
  EXPECT_EQ(facts.fields.size(), 4u);
  // A record length of 4097 makes ReadTableFacts refuse the file outright, whereas the check
  // reports header problems and still returns kOk.
  PutU16(file, 10, 4097);
  WriteFile("T.DBF", file);
  TableFacts refused;
  EXPECT_EQ(ReadTableFacts("T.DBF", refused), kNotATable);
  EXPECT_EQ(ReadTableFacts("NONE.DBF", refused), kDosFileNotFound);
}

TEST_F(TableCheckTest, RepairLeavesACleanTableAsItIs) {
  const Bytes good = Dbase3File(kFields, kRecords);
  WriteFile("G.DBF", good);
  TableFacts before;
  // Repairing a table that has no problems must leave its bytes unchanged.
  ASSERT_EQ(RepairTable("G.DBF", before), kOk);
  EXPECT_EQ(ReadFile("G.DBF"), good);
  Bytes refused = good;
  PutU16(refused, 10, 4097);
  WriteFile("G.DBF", refused);
  // A header the check refuses stops the repair with kNotATable and leaves the file untouched.
  EXPECT_EQ(RepairTable("G.DBF", before), kNotATable);
  EXPECT_EQ(ReadFile("G.DBF"), refused);
}

}  // namespace
}  // namespace orvane::testing
