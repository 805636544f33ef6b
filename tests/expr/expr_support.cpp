// The expression tests' fixture.
#include "tests/expr/expr_support.h"

#include <gtest/gtest.h>

namespace orvane::testing {
namespace {

// Pads with blanks on the right, or cuts, to exactly width bytes; Left("JOHN", 10) gives JOHN and
// six blanks.
std::string Left(const std::string& text, size_t width) {
  return (text + std::string(width, ' ')).substr(0, width);
}

// Right-aligns with leading blanks, but longer text keeps its first width bytes, so Right("1234",
// 3) gives "123".
std::string Right(const std::string& text, size_t width) {
  return text.size() >= width ? text.substr(0, width) : std::string(width - text.size(), ' ') + text;
}

}  // namespace

std::string PeopleRecord(const std::string& fname, const std::string& lname,
                         const std::string& phone, const std::string& age, const std::string& bal,
                         char paid, const std::string& born, const std::string& note,
                         const std::string& len) {
  // A single blank comes before the fields, and the widths 10+10+8+3+8+1+8+10+3 = 61 complete the
  // 62-byte record.
  return " " + Left(fname, 10) + Left(lname, 10) + Left(phone, 8) + Right(age, 3) + Right(bal, 8) +
         std::string(1, paid) + Left(born, 8) + Right(note, 10) + Left(len, 3);
}

int16_t ExprTest::CreatePeople() {
  int16_t handle = 0, status = -1, type = kLayoutDbase3;
  // The table is created, its nine fields are defined in layout order and the structure is
  // committed; the field numbers DefineSTR writes back are not checked.
  OpenDBF(handle, status, "PEOPLE", type, kModeCreateReplace);
  EXPECT_EQ(status, kOk);
  struct Field {
    const char* name;
    const char* type;
    int16_t length;
    int16_t decimals;
  } fields[] = {{"FNAME", "C", 10, 0}, {"LNAME", "C", 10, 0}, {"PHONE", "C", 8, 0},
                {"AGE", "N", 3, 0},    {"BAL", "N", 8, 2},    {"PAID", "L", 1, 0},
                {"BORN", "D", 8, 0},   {"NOTE", "M", 10, 0},  {"LEN", "C", 3, 0}};
  for (const Field& f : fields) {
    int16_t number = 0;
    DefineSTR(handle, status, number, f.name, f.type, f.length, f.decimals);
    EXPECT_EQ(status, kOk) << f.name;
  }
  CommitSTR(handle, status);
  EXPECT_EQ(status, kOk);
  return handle;
}

Compiled ExprTest::Compile(const std::string& text, int16_t handle) {
  // Status starts at -1 so that a call which never writes it stays visible.
  Compiled out{-1, "", ""};
  CompEXP(handle, out.status, text, out.code, out.type);
  return out;
}

Evaluated ExprTest::Eval(const std::string& code, const std::string& record, double recno) {
  // The "previous" result exposes any call that leaves the result unwritten.
  Evaluated out{-1, "previous"};
  EvalEXP(out.status, code, recno, record, out.result);
  return out;
}

Evaluated ExprTest::Run(const std::string& text, const std::string& record, double recno,
                        int16_t handle) {
  // A failed compile is recorded as a test failure, but evaluation still runs on whatever code
  // came back.
  const Compiled compiled = Compile(text, handle);
  EXPECT_EQ(compiled.status, kOk) << text;
  return Eval(compiled.code, record, recno);
}

}  // namespace orvane::testing
