// Shared by the expression and date tests: a fixture that compiles and
// evaluates through the public calls, and a real table whose fields the
// expressions name.
#ifndef ORVANE_TESTS_EXPR_EXPR_SUPPORT_H_
#define ORVANE_TESTS_EXPR_EXPR_SUPPORT_H_

#include <cstdint>
#include <string>

#include "orvane.h"
#include "tests/support/engine_fixture.h"

namespace orvane::testing {

struct Compiled {
  int16_t status;
  std::string code;
  std::string type;
};

struct Evaluated {
  int16_t status;
  std::string result;
};

// The people table, dBASE III layout, record length 62:
//   field  type length position
//   FNAME  C    10     1
//   LNAME  C    10     11
//   PHONE  C    8      21
//   AGE    N    3      29
//   BAL    N    8.2    32
//   PAID   L    1      40
//   BORN   D    8      41
//   NOTE   M    10     49
//   LEN    C    3      59
constexpr size_t kPeopleRecordLength = 62;

// A people record; fields are padded with blanks (numbers on the left).
std::string PeopleRecord(const std::string& fname, const std::string& lname,
                         const std::string& phone, const std::string& age, const std::string& bal,
                         char paid, const std::string& born, const std::string& note = "",
                         const std::string& len = "");

class ExprTest : public EngineTest {
 protected:
  // Creates PEOPLE.DBF (committed, open) and gives its handle.
  int16_t CreatePeople();

  Compiled Compile(const std::string& text, int16_t handle = 0);
  Evaluated Eval(const std::string& code, const std::string& record = "", double recno = 0);
  // Compile (which must succeed) and evaluate.
  Evaluated Run(const std::string& text, const std::string& record = "", double recno = 0,
                int16_t handle = 0);
};

}  // namespace orvane::testing

#endif  // ORVANE_TESTS_EXPR_EXPR_SUPPORT_H_
