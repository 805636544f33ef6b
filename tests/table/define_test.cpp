// DefineSTR, CommitSTR and ReturnSTR: the definition rules of both layouts,
// the committed header's bytes, and reading definitions back.
#include <gtest/gtest.h>

#include "engine/platform/dos_faults.h"
#include "tests/table/table_support.h"

namespace orvane::testing {
namespace {

class DefineTest : public TableTest {
 protected:
  // A table being defined, with fields A, B and C (C 5) already there.
  int16_t Defining(int16_t layout) {
    // status starts at -1, so a call that never sets it is not taken for kOk.
    int16_t handle = 0, status = -1, kind = layout;
    OpenDBF(handle, status, "T", kind, kModeCreateReplace);
    EXPECT_EQ(status, kOk);
    // Three fields of known shape give each case positions 1 to 3 and a free position 4. This lets
    // a refused case check that field 2 and position 4 are untouched.
    for (const char* name : {"A", "B", "C"}) {
      int16_t number = 0;
      DefineSTR(handle, status, number, name, "C", 5, 0);
      EXPECT_EQ(status, kOk);
    }
    return handle;
  }

  struct Definition {
    int16_t status;
    int16_t number;
    std::string name, type;
    int16_t length, decimals;
  };
  // When number is 0, ReturnSTR looks the field up by name and writes back its number. d.status
  // starts at -1 for the same reason as in Defining.
  static Definition Returned(int16_t handle, int16_t number, const std::string& name = "") {
    Definition d{-1, number, name, "", 0, 0};
    ReturnSTR(handle, d.status, d.number, d.name, d.type, d.length, d.decimals);
    return d;
  }
};

// The stored_* members are read only for cases that expect kOk. They hold the folded name, the
// forced length and the dropped decimals that ReturnSTR reports.
struct DefineCase {
  int16_t layout;
  int16_t number;
  std::string name, type;
  int16_t length, decimals;
  int16_t status;
  // On success: what ReturnSTR then reports for the field.
  int16_t stored_number = 0;
  std::string stored_name = "";
  std::string stored_type = "";
  int16_t stored_length = 0;
  int16_t stored_decimals = 0;
};

// Cases cover number 0 or 4 appending as field 4, number 2 replacing B, and a gap or out-of-limit
// number being refused. Names are upper-cased with spaces dropped but measured before dropping:
// "first name" (10) passes, "ABCDE FGHIJ" (11) fails. Layout 2 allows ':' but not '_'. Replacing B
// with B counts as a duplicate. Lengths: C is 1 to 254; N is up to 19 in layout 3 but 254 in
// layout 2; L is 1; D is 8; M becomes 10. Decimals must stay below an N field's length and are
// dropped for C and D.
TEST_F(DefineTest, DefinitionRulesOfBothLayouts) {
  const int16_t k2 = kLayoutDbase2, k3 = kLayoutDbase3;
  const std::vector<DefineCase> cases = {
      // Positions.
      {k3, 0, "D", "C", 4, 0, kOk, 4, "D", "C", 4, 0},
      {k3, 4, "D", "C", 4, 0, kOk, 4, "D", "C", 4, 0},
      {k3, 2, "D", "N", 4, 2, kOk, 2, "D", "N", 4, 2},
      {k3, 5, "D", "C", 4, 0, kBadFieldNumber},
      {k3, 129, "D", "C", 4, 0, kBadFieldNumber},
      {k2, 33, "D", "C", 4, 0, kBadFieldNumber},
      {k3, -1, "D", "C", 4, 0, kBadFieldNumber},
      // Names.
      {k3, 0, "first name", "C", 4, 0, kOk, 4, "FIRSTNAME", "C", 4, 0},
      {k3, 0, "1ST", "C", 4, 0, kBadFieldName},
      {k3, 0, "_X", "C", 4, 0, kOk, 4, "_X", "C", 4, 0},
      {k2, 0, "_X", "C", 4, 0, kBadFieldName},
      {k2, 0, "A:B", "C", 4, 0, kOk, 4, "A:B", "C", 4, 0},
      {k2, 0, "A_B", "C", 4, 0, kBadFieldName},
      {k3, 0, "A-B", "C", 4, 0, kBadFieldName},
      {k3, 0, "", "C", 4, 0, kBadFieldName},
      {k3, 0, "   ", "C", 4, 0, kBadFieldName},
      {k3, 0, "ABCDEFGHIJK", "C", 4, 0, kBadFieldName},
      {k3, 0, "ABCDE FGHIJ", "C", 4, 0, kBadFieldName},
      {k3, 0, "ABCDEFGHIJ", "C", 4, 0, kOk, 4, "ABCDEFGHIJ", "C", 4, 0},
      {k3, 0, "b", "C", 4, 0, kDuplicateFieldName},
      {k3, 2, "B", "C", 4, 0, kDuplicateFieldName},
      // Types.
      {k3, 0, "D", "c", 4, 0, kOk, 4, "D", "C", 4, 0},
      {k3, 0, "D", "DATE", 8, 0, kBadType},
      {k3, 0, "D", "", 8, 0, kBadType},
      {k2, 0, "D", "D", 8, 0, kBadType},
      {k2, 0, "D", "M", 10, 0, kBadType},
      // Lengths.
      {k3, 0, "D", "C", 0, 0, kBadFieldLength},
      {k3, 0, "D", "C", 254, 0, kOk, 4, "D", "C", 254, 0},
      {k3, 0, "D", "C", 255, 0, kBadFieldLength},
      {k3, 0, "D", "C", -1, 0, kBadFieldLength},
      {k3, 0, "D", "N", 19, 0, kOk, 4, "D", "N", 19, 0},
      {k3, 0, "D", "N", 20, 0, kBadFieldLength},
      {k2, 0, "D", "N", 254, 0, kOk, 4, "D", "N", 254, 0},
      {k3, 0, "D", "L", 2, 0, kBadFieldLength},
      {k3, 0, "D", "d", 7, 0, kBadFieldLength},
      {k3, 0, "D", "d", 8, 3, kOk, 4, "D", "D", 8, 0},
      {k3, 0, "D", "M", 1, 0, kOk, 4, "D", "M", 10, 0},
      // Decimals.
      {k3, 0, "D", "N", 5, 4, kOk, 4, "D", "N", 5, 4},
      {k3, 0, "D", "N", 5, 5, kBadDecimals},
      {k3, 0, "D", "N", 5, -1, kBadDecimals},
      {k3, 0, "D", "C", 5, 7, kOk, 4, "D", "C", 5, 0},
  };
  for (const DefineCase& c : cases) {
    // Each case starts from a fresh engine and a re-created table, so no case sees another's
    // fields.
    RestartEngine();
    const int16_t handle = Defining(c.layout);
    int16_t status = -1, number = c.number;
    DefineSTR(handle, status, number, c.name, c.type, c.length, c.decimals);
    const std::string what = "layout " + std::to_string(c.layout) + " #" +
                             std::to_string(c.number) + " '" + c.name + "' " + c.type + " " +
                             std::to_string(c.length) + "," + std::to_string(c.decimals);
    EXPECT_EQ(status, c.status) << what;
    // A refused definition must leave the number as passed, field 2 as "BC5" and position 4 empty.
    if (c.status != kOk) {
      // A refused definition changes nothing.
      EXPECT_EQ(number, c.number) << what;
      const Definition b = Returned(handle, 2);
      EXPECT_EQ(b.name + b.type + std::to_string(b.length), "BC5") << what;
      EXPECT_EQ(Returned(handle, 4).status, kNoSuchField) << what;
      continue;
    }
    EXPECT_EQ(number, c.stored_number) << what;
    const Definition d = Returned(handle, number);
    EXPECT_EQ(d.status, kOk) << what;
    EXPECT_EQ(d.name, c.stored_name) << what;
    EXPECT_EQ(d.type, c.stored_type) << what;
    EXPECT_EQ(d.length, c.stored_length) << what;
    EXPECT_EQ(d.decimals, c.stored_decimals) << what;
  }
}

// Numbers count up from 1 to the layout's limit of 32 or 128. One more field is refused, yet the
// full table still commits.
TEST_F(DefineTest, FieldNumbersCountUpAndTheLimitsHold) {
  for (int16_t layout : {kLayoutDbase2, kLayoutDbase3}) {
    RestartEngine();
    int16_t handle = 0, status = -1, kind = layout;
    OpenDBF(handle, status, "T", kind, kModeCreateReplace);
    const int16_t limit = layout == kLayoutDbase2 ? 32 : 128;
    for (int16_t i = 1; i <= limit; ++i) {
      int16_t number = 0;
      DefineSTR(handle, status, number, "F" + std::to_string(i), "C", 1, 0);
      ASSERT_EQ(status, kOk);
      ASSERT_EQ(number, i);
    }
    int16_t number = 0;
    DefineSTR(handle, status, number, "EXTRA", "C", 1, 0);
    EXPECT_EQ(status, kBadFieldNumber) << "layout " << layout;
    CommitSTR(handle, status);
    EXPECT_EQ(status, kOk);
    Close(handle);
    EXPECT_EQ(Open("T"), 1);
  }
}

// Commit refuses a table with no fields. In layout 3, sixteen 254-byte fields plus 32 give 4096
// field bytes, which with the flag byte make a 4097-byte record and are refused. Replacing field
// 17 with 31 bytes gives 4096 and is accepted. A refused commit leaves the table in definition,
// while a second commit and any later DefineSTR get kStructureState. Layout 2 shows the same edge
// at 1024: 1016 + 8 + 1 fails, 1016 + 7 + 1 passes.
TEST_F(DefineTest, CommitRules) {
  int16_t handle = 0, status = -1, kind = kLayoutDbase3;
  OpenDBF(handle, status, "T", kind, kModeCreateReplace);
  CommitSTR(handle, status);
  EXPECT_EQ(status, kNoFields);

  // Fields adding up to 4096 bytes: record length 4097.
  for (int i = 0; i < 16; ++i) {
    int16_t number = 0;
    DefineSTR(handle, status, number, "F" + std::to_string(i), "C", 254, 0);
  }
  int16_t number = 0;
  DefineSTR(handle, status, number, "LAST", "C", 32, 0);
  CommitSTR(handle, status);
  EXPECT_EQ(status, kRecordTooLong);
  number = 17;
  DefineSTR(handle, status, number, "LAST2", "C", 31, 0);
  CommitSTR(handle, status);
  EXPECT_EQ(status, kOk) << "4095 bytes of fields fit";
  CommitSTR(handle, status);
  EXPECT_EQ(status, kStructureState);
  number = 0;
  DefineSTR(handle, status, number, "MORE", "C", 1, 0);
  EXPECT_EQ(status, kStructureState);

  kind = kLayoutDbase2;
  OpenDBF(handle, status, "T2", kind, kModeCreateReplace);
  for (int i = 0; i < 4; ++i) {
    number = 0;
    DefineSTR(handle, status, number, "F" + std::to_string(i), "C", 254, 0);
  }
  number = 0;
  DefineSTR(handle, status, number, "LAST", "C", 8, 0);
  CommitSTR(handle, status);
  EXPECT_EQ(status, kRecordTooLong) << "1025 bytes";
  number = 5;
  DefineSTR(handle, status, number, "LAST2", "C", 7, 0);
  CommitSTR(handle, status);
  EXPECT_EQ(status, kOk);
}

// The header is written at commit and matches the layout's bytes exactly. Field names come out
// upper-cased. The fixed date makes the date byte predictable; it sits at a different offset in
// each layout.
TEST_F(DefineTest, CommittedHeadersAreTheLayoutsBytes) {
  const std::vector<FieldSpec> fields = {
      {"name", "C", 20}, {"salary", "N", 9, 2}, {"married", "L", 1}, {"born", "D", 8},
      {"notes", "M", 10}};
  int16_t handle = Create("T3", kLayoutDbase3, kModeCreateReplace, fields);
  Bytes expected = Dbase3File({{"NAME", 'C', 20}, {"SALARY", 'N', 9, 2}, {"MARRIED", 'L', 1},
                               {"BORN", 'D', 8}, {"NOTES", 'M', 10}},
                              {}, 0x83);
  expected[1] = 126;  // created 2026-03-05
  EXPECT_EQ(ReadFile(dir() / "T3.DBF"), expected) << "written at commit";
  Close(handle);

  handle = Create("T2", kLayoutDbase2, kModeCreateReplace,
                  {{"name", "C", 20}, {"salary", "N", 9, 2}, {"married", "L", 1}});
  expected = Dbase2File({{"NAME", 'C', 20}, {"SALARY", 'N', 9, 2}, {"MARRIED", 'L', 1}}, {});
  expected[5] = 126;
  EXPECT_EQ(ReadFile(dir() / "T2.DBF"), expected);
  Close(handle);
}

// Lookup by name folds case and spaces as DefineSTR does. A name empty or too long after folding
// is kBadFieldName, an unknown one is kNoSuchField, and numbers outside 1 to the field count are
// kNoSuchField too.
TEST_F(DefineTest, ReturnStrFindsFieldsByNumberAndName) {
  int16_t handle = 0, status = -1, kind = kLayoutDbase3;
  OpenDBF(handle, status, "T", kind, kModeCreateReplace);
  EXPECT_EQ(Returned(handle, 1).status, kNoSuchField) << "no field defined yet";
  int16_t number = 0;
  DefineSTR(handle, status, number, "first name", "C", 8, 0);
  // number is reset inline because DefineSTR writes the assigned number back into it.
  DefineSTR(handle, status, number = 0, "AGE", "N", 3, 0);

  Definition d = Returned(handle, 0, "first name");
  EXPECT_EQ(d.status, kOk);
  EXPECT_EQ(d.number, 1);
  EXPECT_EQ(d.name, "FIRSTNAME");
  EXPECT_EQ(Returned(handle, 0, "age").number, 2);
  EXPECT_EQ(Returned(handle, 0, "FIRSTNAMEXX").status, kBadFieldName);
  EXPECT_EQ(Returned(handle, 0, "").status, kBadFieldName);
  EXPECT_EQ(Returned(handle, 0, "AG").status, kNoSuchField);
  EXPECT_EQ(Returned(handle, 3).status, kNoSuchField);
  EXPECT_EQ(Returned(handle, -1).status, kNoSuchField);

  // Defining goes on after a ReturnSTR has marked the end.
  DefineSTR(handle, status, number = 0, "CITY", "C", 12, 0);
  EXPECT_EQ(number, 3);
  CommitSTR(handle, status);
  d = Returned(handle, 3);
  EXPECT_EQ(d.name + d.type + std::to_string(d.length), "CITYC12");
  Close(handle);
}

// A 10-byte disk budget makes the commit's header write fail with kDosDiskFull. The table stays in
// definition, so field B is added as number 2 and a later commit writes a file holding exactly the
// two-field header.
TEST_F(DefineTest, FailedCommitWriteLeavesTheTableInDefinition) {
  int16_t handle = 0, status = -1, kind = kLayoutDbase3;
  OpenDBF(handle, status, "T", kind, kModeCreateReplace);
  int16_t number = 0;
  DefineSTR(handle, status, number, "A", "C", 3, 0);
  dos::SetDiskBudget(10);
  CommitSTR(handle, status);
  EXPECT_EQ(status, kDosDiskFull);
  dos::ClearFaults();
  DefineSTR(handle, status, number = 0, "B", "C", 4, 0);
  EXPECT_EQ(status, kOk);
  EXPECT_EQ(number, 2);
  CommitSTR(handle, status);
  EXPECT_EQ(status, kOk);
  Close(handle);
  Bytes expected = Dbase3File({{"A", 'C', 3}, {"B", 'C', 4}}, {});
  expected[1] = 126;
  EXPECT_EQ(ReadFile(dir() / "T.DBF"), expected);
}

// Before commit, every record and field call returns kStructureState, and PutREC leaves its record
// number at 0.
TEST_F(DefineTest, RecordAndFieldCallsWaitForTheCommit) {
  int16_t handle = 0, status = -1, kind = kLayoutDbase3;
  OpenDBF(handle, status, "T", kind, kModeCreateReplace);
  int16_t number = 0;
  DefineSTR(handle, status, number, "A", "C", 3, 0);
  std::string record = "    ", name, data;
  double recno = 0;
  GetREC(handle, status, 1, record);
  EXPECT_EQ(status, kStructureState);
  PutREC(handle, status, recno, record);
  EXPECT_EQ(status, kStructureState);
  GetFLD(handle, status, number = 1, name, data, record);
  EXPECT_EQ(status, kStructureState);
  PutFLD(handle, status, number = 1, name, "abc", record);
  EXPECT_EQ(status, kStructureState);
  EXPECT_EQ(recno, 0.0);
}

}  // namespace
}  // namespace orvane::testing
