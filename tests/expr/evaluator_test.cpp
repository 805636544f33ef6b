// The evaluator: results of every kind of instruction, the value stack's
// limits, record strings from a real table, and compiled strings that are
// damaged or made by hand.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/expr/instructions.h"
#include "tests/expr/expr_support.h"

namespace orvane::testing {
namespace {

class EvaluatorTest : public ExprTest {};

struct ResultCase {
  const char* text;
  const char* result;
};

TEST_F(EvaluatorTest, ExpressionsOfLiteralsGiveTheirText) {
  // For example, 'JOHN   ' - 'SMITH' moves the left operand's three trailing blanks to the end,
  // and '' .EQ. 'x' is true because the shorter length is zero. The 1/0 in an unchosen IIF branch
  // or a skipped operand never runs.
  const std::vector<ResultCase> cases = {
      // Numbers come back as the host writes them.
      {"2*3", " 6"}, {"-2*3+1", "-5"}, {"7/2", " 3.5"}, {"0/5", " 0"}, {".5 + 5.", " 5.5"},
      {"1-2-3", "-4"}, {"LEN('abc') + 1", " 4"}, {"", ""},
      // Exact comparisons: byte order, trailing blanks and case count.
      {"'ab' = 'ab '", "F"}, {"'ab' < 'ab '", "T"}, {"'abc' > 'ab'", "T"}, {"'B' > 'a'", "F"},
      {"'ab' == 'ab'", "T"}, {"'ab' == 'ac'", "F"}, {"'ab' <> 'ab'", "F"}, {"'a' # 'b'", "T"},
      {"'ab' <= 'ab'", "T"}, {"'b' >= 'a'", "T"}, {"'\xE9' > 'z'", "T"},
      // Loose comparisons: case-insensitive over the shorter length.
      {"'abc' .EQ. 'ABD'", "F"}, {"'abc' .EQ. 'ABCD'", "T"}, {"'' .EQ. 'x'", "T"},
      {"'b' .GT. 'A'", "T"}, {"'b' .LT. 'A'", "F"}, {"'Smith' .EQ. 'SMI'", "T"},
      {"'SMI' .EQ. 'smith'", "T"}, {"'Smith' .LT. 'SMI'", "F"}, {"'Smith' .GT. 'SMI'", "F"},
      {"'a' .NE. 'B'", "T"}, {"'a' .LE. 'A'", "T"}, {"'a' .GE. 'B'", "F"},
      // Numeric comparisons.
      {"1 < 2", "T"}, {"2 .LT. 1", "F"}, {"2 = 2", "T"}, {"2 == 2.0", "T"}, {"1 .NE. 1", "F"},
      {"3 >= 3", "T"}, {"3 <= 2", "F"}, {"1 # 2", "T"},
      // Concatenation.
      {"'JOHN   ' - 'SMITH'", "JOHNSMITH   "}, {"'JOHN   ' + 'SMITH'", "JOHN   SMITH"},
      {"'' - 'abc'", "abc"}, {"'abc' - ''", "abc"}, {"'   ' - 'x'", "x   "},
      // Logic, short circuit and IIF evaluate only what they need.
      {"IIF(1 < 2, 1, 1/0)", " 1"}, {"IIF(1 > 2, 1/0, 2)", " 2"},
      {"1 > 2 .AND. 1/0 = 1", "F"}, {"1 < 2 .OR. 1/0 = 1", "T"}, {".NOT. 1 = 2", "T"},
      {"1 < 2 .AND. 2 < 3 .AND. 'a' = 'b'", "F"}, {"1 > 2 .OR. 'a' = 'a'", "T"},
  };
  for (const ResultCase& c : cases) {
    // Run also expects the compile to succeed, so a bad case reports both steps under its text.
    const Evaluated out = Run(c.text);
    EXPECT_EQ(out.status, kOk) << c.text;
    EXPECT_EQ(out.result, c.result) << c.text;
  }
}

TEST_F(EvaluatorTest, DivisionByZeroFailsWithAnEmptyResult) {
  // The cases cover a negative-zero divisor, a divisor computed at run time and a division reached
  // through .AND. after a true left side. Each fails with an empty result, not a partial one.
  for (const char* text : {"5/0", "5/-0", "5/(1-1)", "1 < 2 .AND. 1/0 = 1"}) {
    const Evaluated out = Run(text);
    EXPECT_EQ(out.status, kDivisionByZero) << text;
    EXPECT_EQ(out.result, "") << text;
  }
}

TEST_F(EvaluatorTest, RecordsReadFromARealTableEvaluate) {
  const int16_t people = CreatePeople();
  int16_t status = -1;
  // The second row leaves NOTE blank through PeopleRecord's default argument.
  const std::vector<std::string> rows = {
      PeopleRecord("JOHN", "SMITH", "555-1234", "42", "123.45", 'Y', "19880901", "7"),
      PeopleRecord("mary-ann", "o'neil", "555-9876", "7", "-0.5", 'N', "20000101"),
  };
  for (const std::string& row : rows) {
    double number = 0;
    PutREC(people, status, number, row);
    ASSERT_EQ(status, kOk);
  }
  // CAPS raises the letter after a blank or a hyphen but, as the second row shows, not after an
  // apostrophe. When .AND. has a true left side, it yields the right operand's stored byte, so
  // record 1 gives Y rather than T.
  struct {
    double recno;
    const char* text;
    const char* result;
  } cases[] = {
      {1, "STR$(recno())+' Name: ' + CAPS(fname+' '+lname) + phone",
       " 1 Name: John       Smith     555-1234"},
      {2, "STR$(recno())+' Name: ' + CAPS(fname+' '+lname) + phone",
       " 2 Name: Mary-Ann   O'neil    555-9876"},
      {1, "LNAME+FNAME", "SMITH     JOHN      "},
      {2, "fname - lname", "mary-anno'neil      "},
      {1, "age * 2 + bal", " 207.45"},
      {2, "bal", "-.5"},
      {1, "note + 1", " 8"},
      {1, "paid", "Y"},
      {2, "paid", "N"},
      {1, "age > 40 .AND. paid", "Y"},
      {2, "age > 40 .AND. paid", "F"},
      {2, "age < 40 .OR. paid", "T"},
      {1, "born", "19880901"},
      {1, "LEN(fname)", " 10"},
      {1, "DATE('A2', born)", "Thursday September 1, 1988"},
      {1, "DELETED()", "F"},
  };
  for (const auto& c : cases) {
    std::string record;
    // GetREC reads the stored record back, so the expressions run on the table's own bytes and not
    // on the strings built above.
    GetREC(people, status, c.recno, record);
    ASSERT_EQ(status, kOk);
    const Evaluated out = Run(c.text, record, c.recno, people);
    EXPECT_EQ(out.status, kOk) << c.text;
    EXPECT_EQ(out.result, c.result) << c.text;
  }
}

TEST_F(EvaluatorTest, RecordTooShortForAFieldFails) {
  const int16_t people = CreatePeople();
  const std::string full = PeopleRecord("A", "B", "C", "1", "2", 'T', "19880101");
  // LNAME occupies bytes 11 to 20, so a 20-byte record is one byte short and 21 bytes is just
  // enough.
  EXPECT_EQ(Run("lname", full.substr(0, 20), 0, people).status, kBadRecordLength);
  EXPECT_EQ(Run("lname", full.substr(0, 21), 0, people).result, "B         ");
  EXPECT_EQ(Run("age", "", 0, people).status, kBadRecordLength);
  // The failing field empties the result, even though 'x' was already pushed before it.
  EXPECT_EQ(Run("'x' + fname", "", 0, people).result, "");
  EXPECT_EQ(Run("'x' + fname", "", 0, people).status, kBadRecordLength);
}

TEST_F(EvaluatorTest, ValueStackGrowsToItsLimitAndNoFurther) {
  // A 32765-byte value fits the value stack, while one more byte on either side fails with no
  // room. With string_space lowered to 1000, 700 bytes still fit but 800 do not.
  const Evaluated big = Run("SPACE(32765)");
  EXPECT_EQ(big.status, kOk);
  EXPECT_EQ(big.result, std::string(32765, ' '));
  EXPECT_EQ(Run("REPLICATE('ab', 10000) + 'c'").result.size(), 20001u);
  EXPECT_EQ(Run("SPACE(32765) + 'x'").status, kNoRoom);
  EXPECT_EQ(Run("'x' + SPACE(32765)").status, kNoRoom);
  host().figures().string_space = 1000;
  EXPECT_EQ(Run("SPACE(700)").status, kOk);
  EXPECT_EQ(Run("SPACE(800)").status, kNoRoom);
}

// Empty operands pass the type checks of "+" and the relations between
// themselves, but leave no value to work on.
TEST_F(EvaluatorTest, EmptyOperandsCompileButLeaveNoValue) {
  for (const char* text : {"() + ()", "() = ()"}) {
    const Compiled out = Compile(text);
    EXPECT_EQ(out.status, kOk) << text;
    // The compile succeeds, but the evaluator finds no value to pop.
    EXPECT_EQ(Eval(out.code).status, kStackEmpty) << text;
  }
}

// Byte strings that CompEXP never makes.
TEST_F(EvaluatorTest, DamagedCompiledStringsNeverReadOutsideThemselves) {
  struct {
    std::string code;
    int16_t status;
    const char* result;
  } cases[] = {
      {"", kBadCompiledExpression, ""},
      {std::string(1, '\0'), kBadCompiledExpression, ""},
      {"\x28", kBadCompiledExpression, ""},
      {"\xFF", kBadCompiledExpression, ""},
      {std::string("\x04\x05\x00" "ab", 5), kBadCompiledExpression, ""},  // text past the end
      {std::string("\x05\x00\x00", 3), kBadCompiledExpression, ""},       // number cut short
      {std::string("\x06\x01", 2), kBadCompiledExpression, ""},           // field operands cut
      {std::string("\x02\x10\x00", 3), kBadCompiledExpression, ""},       // jump past the end
      {std::string("\x02\x00\x00", 3), kBadCompiledExpression, ""},       // jump to itself
      {std::string("\x03\x02\x01\x00", 4), kBadCompiledExpression, ""},   // jump backwards
      {"\x03\x03", kBadCompiledExpression, ""},                           // no END
      {"\x01", kBadCompiledExpression, ""},                               // END without type
      {"\x25\x03\x01" "C", kBadCompiledExpression, ""},                   // CALL IIF
      {"\x25\x21\x01" "C", kBadCompiledExpression, ""},                   // CALL 33
      {"\x25", kBadCompiledExpression, ""},
      {"\x25\x1A", kBadCompiledExpression, ""},                           // LPAD without its letter
      {std::string("\x05\0\0\0\0\0\0\0\0\x05\0\0\0\0\0\0\0\0\x04\0\0\x25\x1AX\x01" "C", 26),
       kBadCompiledExpression, ""},                                       // LPAD letter X
      {"\x27\x35\x01" "C", kBadCompiledExpression, ""},                  // DATE with 5 arguments
      {"\x0A\x01N", kStackEmpty, ""},
      {"\x01N", kStackEmpty, ""},
      {"\x23\x01L", kStackEmpty, ""},
      {"\x01" "C", kOk, ""},
      {"\x03\x01" "C", kOk, ""},
      {std::string("\x06\xFF\xFF\xFF\x01" "C", 6), kBadRecordLength, ""},
      {std::string("\x04\x02\x00" "ab\x02\x0C\x00\x04\x01\x00z\x01" "C", 14), kOk, "ab"},
  };
  // Every case runs against a two-blank record, so a field reaching far past it fails on record
  // length. In the last case, the jump at byte 5 skips the 'z' push and lands on END at 12,
  // leaving only 'ab'.
  for (const auto& c : cases) {
    const Evaluated out = Eval(c.code, "  ");
    // Failures are labelled with the disassembly of the damaged bytes.
    EXPECT_EQ(out.status, c.status) << expr::Disassemble(c.code);
    EXPECT_EQ(out.result, c.result);
  }
}

// Every single-bit change of a real program runs to some status.
TEST_F(EvaluatorTest, FlippedBitsInACompiledStringEndSafely) {
  const int16_t people = CreatePeople();
  const std::string record = PeopleRecord("JOHN", "SMITH", "555", "42", "1.5", 'Y', "19880901");
  const std::string good =
      Compile("IIF(paid .AND. age > 3, STR(age, 5, 1) + CAPS(fname), LPAD(lname, 12, '*'))",
              people).code;
  const std::set<int16_t> allowed = {kOk, kBadRecordLength, kNoRoom, kStackEmpty,
                                     kBadCompiledExpression, kBadStrWidth, kDivisionByZero,
                                     kLpadTooLong, kBadDate, kBadDateFormat, kAscOfEmpty,
                                     kSpaceTooLong, kRpadTooLong, kStringTooLong,
                                     kReplicateTooLong};
  for (size_t at = 0; at < good.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string code = good;
      // Flipping one bit at a time over every byte damages each opcode, operand, jump target and
      // type letter once. Whatever status comes back, a failure must leave the result empty.
      code[at] = static_cast<char>(code[at] ^ (1 << bit));
      const Evaluated out = Eval(code, record, 1);
      EXPECT_TRUE(allowed.count(out.status)) << at << " " << bit << " " << out.status;
      if (out.status != kOk) {
        EXPECT_EQ(out.result, "");
      }
    }
  }
  // Every proper prefix lacks at least its END and type letter, so none of them may succeed.
  for (size_t length = 0; length < good.size(); ++length) {
    EXPECT_NE(Eval(good.substr(0, length), record, 1).status, kOk) << length;
  }
}

TEST_F(EvaluatorTest, ResultVariableMayAlsoHoldTheInputs) {
  std::string code = Compile("'a' + RECORD()").code;
  int16_t status = -1;
  // code is both the compiled input and the result, and "arec" shows the input was read before
  // being replaced. The second call does the same with the record.
  EvalEXP(status, code, 0, "rec", code);
  EXPECT_EQ(status, kOk);
  EXPECT_EQ(code, "arec");
  std::string record = "xyz";
  EvalEXP(status, Compile("RECORD() + RECORD()").code, 0, record, record);
  EXPECT_EQ(status, kOk);
  EXPECT_EQ(record, "xyzxyz");
}

}  // namespace
}  // namespace orvane::testing
