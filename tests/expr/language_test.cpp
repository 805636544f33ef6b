// The expression language: tokens, name resolution, the grammar and every
// language error at the place where it arises.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/expr/expr_support.h"

namespace orvane::testing {
namespace {

class LanguageTest : public ExprTest {};

// type is the one-letter result type: C, N, L, or O for an expression with nothing in it.
struct LanguageCase {
  const char* text;
  int16_t status;
  const char* type;  // on success
};

TEST_F(LanguageTest, ExpressionsOverATableCompileOrFailWithTheirCode) {
  // The table's fields (fname, lname, age, paid, born, note, len) are what the names below resolve
  // against.
  const int16_t people = CreatePeople();
  // A four-letter prefix such as REPL or DELE picks the full dBASE name, while three letters, MID
  // or STRI$ are read as field names and fail. The $ counts toward the 10-character limit. A tab
  // is not a blank. ".T." fails because logical literals are not accepted. A comparison chain
  // fails on types because the first comparison already gives L. A missing right operand after an
  // infix operator reports a type mismatch, while one after a prefix operator reports a missing
  // parenthesis.
  const std::vector<LanguageCase> cases = {
      // Names are case-insensitive; a function needs its "(".
      {"recno()", kOk, "N"}, {"RECNO()", kOk, "N"}, {"Recno ()", kOk, "N"},
      {"lname", kOk, "C"}, {"LNAME", kOk, "C"}, {"len", kOk, "C"}, {"LEN(len)", kOk, "N"},
      // dBASE names abbreviate from four characters; BASIC names never.
      {"REPL('a', 2)", kOk, "C"}, {"RECO()", kOk, "C"}, {"DELE()", kOk, "L"},
      {"SUBS('abc', 2)", kOk, "C"}, {"REP('a')", kBadFieldName, ""},
      {"MID('abc', 2)", kBadFieldName, ""}, {"STRI$(2, 'a')", kBadFieldName, ""},
      // Reserved words take no parentheses.
      {"TIME$", kOk, "C"}, {"DATE$", kOk, "C"}, {"DATE$()", kSyntaxError, ""},
      {"TIME()", kOk, "C"},
      // Names of 10 characters are read whole; the 11th fails.
      {"ABCDEFGHIJ", kBadFieldName, ""}, {"ABCDEFGHIJK", kNameTooLong, ""},
      {"ABCDEFGHIJ$", kNameTooLong, ""}, {"ABCDEFGHI$", kBadFieldName, ""},
      // Literals.
      {"''", kOk, "C"}, {"[it's]", kOk, "C"}, {"\"a'b\"", kOk, "C"}, {"'abc", kUnclosedString, ""},
      {"[abc", kUnclosedString, ""}, {".5", kOk, "N"}, {"5.", kOk, "N"},
      {"1.2.3", kSyntaxError, ""}, {"age=3.AND.paid", kOk, "L"}, {".T.", kSyntaxError, ""},
      // Operators and blanks.
      {"paid .and. paid", kOk, "L"}, {"paid .Or. paid", kOk, "L"}, {"1\t+ 2", kSyntaxError, ""},
      {"1 .XY. 2", kSyntaxError, ""}, {"1 ! 2", kSyntaxError, ""}, {"@", kSyntaxError, ""},
      {"1 <> 2", kOk, "L"}, {"1 # 2", kOk, "L"}, {"'a' == 'a'", kOk, "L"},
      {"fname 'x'", kSyntaxError, ""}, {"age)", kSyntaxError, ""}, {"age (", kSyntaxError, ""},
      // Types and prefixes.
      {"age < age < age", kTypeMismatch, ""}, {"-age*age", kOk, "N"},
      {".NOT. age = age", kOk, "L"}, {".NOT. paid .AND. paid", kOk, "L"},
      {"paid + paid", kTypeMismatch, ""}, {"fname * fname", kTypeMismatch, ""},
      {"paid .AND. age", kTypeMismatch, ""}, {"age .OR. paid", kTypeMismatch, ""},
      {"fname = age", kTypeMismatch, ""}, {"-fname", kMissingParenthesis, ""},
      {"+fname", kMissingParenthesis, ""}, {".NOT. age", kMissingParenthesis, ""},
      {"born + 'x'", kOk, "C"}, {"note + 1", kOk, "N"},
      // The text ending early.
      {"fname +", kTypeMismatch, ""}, {"age *", kTypeMismatch, ""}, {"age <", kTypeMismatch, ""},
      {"paid .AND.", kTypeMismatch, ""}, {"-", kMissingParenthesis, ""},
      {".NOT.", kMissingParenthesis, ""}, {"(age", kMissingParenthesis, ""},
      {"", kOk, "O"}, {"    ", kOk, "O"}, {"()", kOk, "O"},
      // Argument forms.
      {"STR(age)", kMissingComma, ""}, {"STR(age, 10)", kOk, "C"}, {"STR(age, 10, 2)", kOk, "C"},
      {"STR(age, 10", kMissingParenthesis, ""}, {"SUBSTR(fname)", kMissingComma, ""},
      {"LEN()", kTypeMismatch, ""}, {"RECNO(1)", kMissingParenthesis, ""},
      {"MAX(1)", kMissingComma, ""}, {"MAX(1, 2", kMissingParenthesis, ""},
      {"MAX('a', 2)", kTypeMismatch, ""}, {"LEFT('a', 'b')", kTypeMismatch, ""},
      {"IIF(age > 1, 'x', 1)", kTypeMismatch, ""}, {"IIF(age > 1, 'x', 'y')", kOk, "C"},
      {"IIF(paid, 1, 2)", kOk, "N"}, {"IIF(paid, paid, paid)", kOk, "L"},
      {"IIF(age, 1, 2)", kTypeMismatch, ""}, {"IIF(paid, 1)", kMissingComma, ""},
      {"IIF(paid, 1, 2", kMissingParenthesis, ""}, {"IIF(paid, 1, )", kTypeMismatch, ""},
      {"LPAD(fname)", kTypeMismatch, ""}, {"LPAD(fname, 3, 48)", kOk, "C"},
      {"RPAD(fname, 3, paid)", kTypeMismatch, ""}, {"STRING$(3, 'x')", kOk, "C"},
      {"STRING$(3)", kMissingComma, ""}, {"STRING$('3', 'x')", kTypeMismatch, ""},
      {"STUFF('a', 1, 1)", kMissingComma, ""}, {"STUFF('a', 1, 1, 2)", kTypeMismatch, ""},
      {"INSTR('a')", kMissingComma, ""}, {"INSTR('a', 'b')", kOk, "N"},
      {"INSTR(1, 'a', 'b')", kOk, "N"}, {"INSTR(1, 'a', 2)", kTypeMismatch, ""},
      {"INSTR('a', 'b'", kMissingParenthesis, ""}, {"DATE()", kOk, "C"}, {"DATE('A1')", kOk, "C"},
      {"DATE('A1', born)", kOk, "C"}, {"DATE(1)", kTypeMismatch, ""},
      {"DATE('A1', 2)", kTypeMismatch, ""}, {"DATE('A1'", kMissingParenthesis, ""},
      {"DATE(,'x')", kSyntaxError, ""}, {"LEN(", kTypeMismatch, ""},
  };
  for (const LanguageCase& c : cases) {
    const Compiled out = Compile(c.text, people);
    EXPECT_EQ(out.status, c.status) << c.text;
    // Whatever the case lists as its type, a failed compile must report "E".
    EXPECT_EQ(out.type, c.status == kOk ? c.type : "E") << c.text;
  }
}

TEST_F(LanguageTest, WithoutATableEveryOtherNameIsUnknown) {
  // Without a table handle, every bare name and every field reference fails as an unknown field.
  // An expression made only of functions and literals, such as STR$(2*3), still compiles.
  for (const char* text : {"fname", "STR$(2*3) + lname", "LEN", "REP('a')"}) {
    const Compiled out = Compile(text);
    EXPECT_EQ(out.status, kBadFieldName) << text;
    EXPECT_EQ(out.type, "E") << text;
  }
  EXPECT_EQ(Compile("STR$(2*3)").status, kOk);
}

TEST_F(LanguageTest, FieldNamedLikeAFunctionIsReachedWithoutParenthesis) {
  const int16_t people = CreatePeople();
  const std::string record = PeopleRecord("Ann", "Lee", "555", "7", "1", 'Y', "19880901", "", "abc");
  // Without "(", len reaches the field holding "abc"; with it, LEN counts that field's 3
  // characters.
  EXPECT_EQ(Run("len", record, 1, people).result, "abc");
  EXPECT_EQ(Run("LEN(len)", record, 1, people).result, " 3");
}

// Names of ten characters and the colon of the older layout resolve.
TEST_F(LanguageTest, FieldsOfTheDbase2LayoutResolve) {
  // OpenDBF takes type as a variable, so the dBASE II layout code is put in one rather than passed
  // directly.
  int16_t handle = 0, status = -1, type = kLayoutDbase2, number = 0;
  OpenDBF(handle, status, "OLD", type, kModeCreateReplace);
  ASSERT_EQ(status, kOk);
  DefineSTR(handle, status, number, "A:B", "C", 4, 0);
  // number is set back to 0 before each definition, so every call starts from the same value
  // whatever the last call left in it.
  number = 0;
  DefineSTR(handle, status, number, "QTY", "N", 5, 1);
  number = 0;
  DefineSTR(handle, status, number, "ABCDEFGHIJ", "C", 2, 0);
  CommitSTR(handle, status);
  ASSERT_EQ(status, kOk);
  // In " abcd 12.5xy" the leading blank is the deletion flag. Then A:B takes "abcd", QTY takes "
  // 12.5" and ABCDEFGHIJ takes "xy". qty*2 is 25, which STR(…, 6, 1) writes as "  25.0".
  EXPECT_EQ(Run("a:b + STR(qty * 2, 6, 1) + abcdefghij", " abcd 12.5xy", 1, handle).result,
            "abcd  25.0xy");
}

}  // namespace
}  // namespace orvane::testing
