// The compiler: the exact bytes of compiled expressions, forward jumps, the
// caller's strings on success and failure, and the work-area budget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/expr/instructions.h"
#include "tests/expr/expr_support.h"

namespace orvane::testing {
namespace {

using expr::Disassemble;

class CompilerTest : public ExprTest {};

TEST_F(CompilerTest, ListingExpressionCompilesToTheWorkedExample) {
  const int16_t people = CreatePeople();
  const Compiled out =
      Compile("STR$(recno())+' Name: ' + CAPS(fname+' '+lname) + phone", people);
  ASSERT_EQ(out.status, kOk);
  EXPECT_EQ(out.type, "C");
  // The first seven bytes fix the encoding: two two-byte CALLs, then PUSH_TEXT as an opcode, a
  // two-byte little-endian length (7 for ' Name: ') and the text itself. The next instruction
  // therefore starts at 4 + 3 + 7 = 14, as the listing shows.
  EXPECT_EQ(out.code.substr(0, 7), std::string("\x25\x01\x25\x1C\x04\x07\x00", 7));
  // Field operands follow the people table layout: PUSH_FIELD 1 10 is FNAME, 11 10 is LNAME and 21
  // 8 is PHONE.
  EXPECT_EQ(Disassemble(out.code),
            "0000 CALL 1\n"
            "0002 CALL 28\n"
            "0004 PUSH_TEXT ' Name: '\n"
            "0014 CONCAT\n"
            "0015 PUSH_FIELD 1 10\n"
            "0019 PUSH_TEXT ' '\n"
            "0023 CONCAT\n"
            "0024 PUSH_FIELD 11 10\n"
            "0028 CONCAT\n"
            "0029 CALL 18\n"
            "0031 CONCAT\n"
            "0032 PUSH_FIELD 21 8\n"
            "0036 CONCAT\n"
            "0037 END C\n");
}

TEST_F(CompilerTest, IifCompilesToPatchedForwardJumps) {
  const Compiled out = Compile("IIF(1 > 2, 'x', 'y')");
  ASSERT_EQ(out.status, kOk);
  // Each nine-byte string is a PUSH_NUMBER, one opcode byte and eight operand bytes, here for the
  // 1 and the 2 of the condition.
  const std::string one("\x05\x00\x00\x00\x00\x00\x00\xF0\x3F", 9);
  const std::string two("\x05\x00\x00\x00\x00\x00\x00\x00\x40", 9);
  // Traced: the numbers fill bytes 0-17 and the numeric ">" is byte 18. The conditional jump at 19
  // targets 29 (0x1D), where 'y' is pushed, and the jump at 26 targets 33 (0x21), the END. Targets
  // are absolute two-byte little-endian offsets, patched once the later code has been placed.
  EXPECT_EQ(out.code, one + two + "\x13" + std::string("\x26\x1D\x00", 3) +
                          std::string("\x04\x01\x00x", 4) + std::string("\x02\x21\x00", 3) +
                          std::string("\x04\x01\x00y", 4) + "\x01" "C");
}

struct CodeCase {
  const char* text;
  const char* listing;
};

TEST_F(CompilerTest, EachConstructCompilesToItsInstructions) {
  const int16_t people = CreatePeople();
  // Offsets advance by instruction size: PUSH_NUMBER takes 9 bytes, a field push 4, PUSH_TEXT 3
  // plus its text, CALL 2, or 3 with a type letter or argument count. AND_SKIP and OR_SKIP take 3,
  // with an absolute target just past the operand they may skip. Omitted optional arguments
  // compile to PUSH_NUMBER -1, and empty text compiles to END O alone.
  const std::vector<CodeCase> cases = {
      {"age", "0000 PUSH_NUMERIC_FIELD 29 3\n0004 END N\n"},
      {"note", "0000 PUSH_NUMERIC_FIELD 49 10\n0004 END N\n"},
      {"born", "0000 PUSH_FIELD 41 8\n0004 END C\n"},
      {"paid", "0000 PUSH_FIELD 40 1\n0004 END L\n"},
      {"1.5", "0000 PUSH_NUMBER 1.5\n0009 END N\n"},
      {"TIME$ + DATE$", "0000 CALL 11\n0002 CALL 12\n0004 CONCAT\n0005 END C\n"},
      {"-age", "0000 PUSH_NUMERIC_FIELD 29 3\n0004 NEGATE\n0005 END N\n"},
      {"+age", "0000 PUSH_NUMERIC_FIELD 29 3\n0004 END N\n"},
      {".NOT. paid", "0000 PUSH_FIELD 40 1\n0004 NOT\n0005 END L\n"},
      {"-2*3", "0000 PUSH_NUMBER 2\n0009 PUSH_NUMBER 3\n0018 MUL\n0019 NEGATE\n0020 END N\n"},
      {"1-2/3+4",
       "0000 PUSH_NUMBER 1\n0009 PUSH_NUMBER 2\n0018 PUSH_NUMBER 3\n0027 DIV\n0028 SUB\n"
       "0029 PUSH_NUMBER 4\n0038 ADD\n0039 END N\n"},
      {"'a' - 'b'", "0000 PUSH_TEXT 'a'\n0004 PUSH_TEXT 'b'\n0008 CONCAT_TRIM\n0009 END C\n"},
      {"paid .AND. paid .OR. paid",
       "0000 PUSH_FIELD 40 1\n0004 AND_SKIP 11\n0007 PUSH_FIELD 40 1\n0011 OR_SKIP 18\n"
       "0014 PUSH_FIELD 40 1\n0018 END L\n"},
      {"STR(age, 5)",
       "0000 PUSH_NUMERIC_FIELD 29 3\n0004 PUSH_NUMBER 5\n0013 PUSH_NUMBER -1\n0022 CALL 10\n"
       "0024 END C\n"},
      {"MID$(fname, 2)",
       "0000 PUSH_FIELD 1 10\n0004 PUSH_NUMBER 2\n0013 PUSH_NUMBER -1\n0022 CALL 24\n"
       "0024 END C\n"},
      {"SUBSTR(fname, 2, 3)",
       "0000 PUSH_FIELD 1 10\n0004 PUSH_NUMBER 2\n0013 PUSH_NUMBER 3\n0022 CALL 24\n0024 END C\n"},
      {"LPAD(fname, 3, 48)",
       "0000 PUSH_FIELD 1 10\n0004 PUSH_NUMBER 3\n0013 PUSH_NUMBER 48\n0022 CALL 26 N\n"
       "0025 END C\n"},
      {"RPAD(fname, 3, '.')",
       "0000 PUSH_FIELD 1 10\n0004 PUSH_NUMBER 3\n0013 PUSH_TEXT '.'\n0017 CALL 27 C\n"
       "0020 END C\n"},
      {"STRING$(2, 42)", "0000 PUSH_NUMBER 2\n0009 PUSH_NUMBER 42\n0018 CALL 29 N\n0021 END C\n"},
      {"INSTR(fname, 'a')", "0000 PUSH_FIELD 1 10\n0004 PUSH_TEXT 'a'\n0008 CALL 30 2\n0011 END N\n"},
      {"INSTR(2, fname, 'a')",
       "0000 PUSH_NUMBER 2\n0009 PUSH_FIELD 1 10\n0013 PUSH_TEXT 'a'\n0017 CALL 30 3\n"
       "0020 END N\n"},
      {"STUFF(fname, 1, 2, 'x')",
       "0000 PUSH_FIELD 1 10\n0004 PUSH_NUMBER 1\n0013 PUSH_NUMBER 2\n0022 PUSH_TEXT 'x'\n"
       "0026 CALL 25\n0028 END C\n"},
      {"DATE()", "0000 DATE_FORMAT 0\n0002 END C\n"},
      {"DATE('A1')", "0000 PUSH_TEXT 'A1'\n0005 DATE_FORMAT 1\n0007 END C\n"},
      {"DATE('A1', born)", "0000 PUSH_TEXT 'A1'\n0005 PUSH_FIELD 41 8\n0009 DATE_FORMAT 2\n0011 END C\n"},
      {"", "0000 END O\n"},
  };
  for (const CodeCase& c : cases) {
    const Compiled out = Compile(c.text, people);
    // Each case is labelled with its source text, so one failing construct does not hide the
    // others.
    EXPECT_EQ(out.status, kOk) << c.text;
    EXPECT_EQ(Disassemble(out.code), c.listing) << c.text;
  }
}

TEST_F(CompilerTest, OmittedCountIsMinusOneAsStoredBytes) {
  const Compiled out = Compile("STR(1, 5)");
  ASSERT_EQ(out.status, kOk);
  // STR(1, 5) places PUSH_NUMBER 1 at 0, PUSH_NUMBER 5 at 9 and the filler -1 at 18, so the
  // filler's eight operand bytes start at 19.
  EXPECT_EQ(out.code.substr(19, 8), std::string("\x00\x00\x00\x00\x00\x00\xF0\xBF", 8));
}

// Each relational spelling, on character and on numeric operands.
TEST_F(CompilerTest, ComparisonCodeFollowsOperatorAndOperandType) {
  // The dotted spellings get text codes of their own but share numeric codes with the symbol
  // forms, and "#" and "<>" share both codes.
  struct Pair {
    const char* spelling;
    uint8_t text_code;
    uint8_t number_code;
  } pairs[] = {{"<", 0x10, 0x11},    {"=", 0x0E, 0x0F},    {">", 0x12, 0x13},
               {"#", 0x14, 0x15},    {"<>", 0x14, 0x15},   {"<=", 0x16, 0x17},
               {">=", 0x18, 0x19},   {".LT.", 0x1B, 0x11}, {".EQ.", 0x1A, 0x0F},
               {".GT.", 0x1C, 0x13}, {".NE.", 0x1D, 0x15}, {".LE.", 0x1E, 0x17},
               {".GE.", 0x1F, 0x19}, {"==", 0x20, 0x0F}};
  // With 'a' and 'b', two four-byte PUSH_TEXT instructions put the comparison opcode at byte 8.
  // With 1 and 2, two nine-byte PUSH_NUMBERs put it at byte 18.
  for (const Pair& p : pairs) {
    const Compiled text = Compile(std::string("'a'") + p.spelling + "'b'");
    const Compiled number = Compile(std::string("1 ") + p.spelling + " 2");
    ASSERT_EQ(text.status, kOk) << p.spelling;
    ASSERT_EQ(number.status, kOk) << p.spelling;
    EXPECT_EQ(static_cast<uint8_t>(text.code[8]), p.text_code) << p.spelling;
    EXPECT_EQ(static_cast<uint8_t>(number.code[18]), p.number_code) << p.spelling;
    EXPECT_EQ(text.type, "L");
  }
}

TEST_F(CompilerTest, FailureLeavesPrefixAndBad) {
  const int16_t people = CreatePeople();
  // The 300-byte code and stale type show that failure replaces both strings instead of leaving
  // old bytes behind.
  Compiled out{-1, std::string(300, 'z'), "previous"};
  CompEXP(people, out.status, "age + 'x'", out.code, out.type);
  EXPECT_EQ(out.status, kTypeMismatch);
  EXPECT_EQ(out.type, "E");
  // On error the compiled string keeps the instructions emitted before the mismatch and ends with
  // BAD, and the type is E.
  EXPECT_EQ(Disassemble(out.code), "0000 PUSH_NUMERIC_FIELD 29 3\n0004 PUSH_TEXT 'x'\n0008 BAD\n");
  // Such a string is refused at evaluation whatever record is supplied.
  EXPECT_EQ(Eval(out.code, std::string(kPeopleRecordLength, ' ')).status, kBadCompiledExpression);
}

TEST_F(CompilerTest, CompiledStringIsOverwrittenAndCutToItsCode) {
  Compiled out{-1, std::string(300, 'z'), "previous"};
  CompEXP(0, out.status, "1", out.code, out.type);
  ASSERT_EQ(out.status, kOk);
  // "1" compiles to a nine-byte PUSH_NUMBER plus the two-byte END N, 11 bytes, so the 300 old
  // bytes are cut away.
  EXPECT_EQ(out.code.size(), 11u);
  EXPECT_EQ(out.type, "N");
  // A long literal makes the string grow past its first 256 bytes.
  const std::string long_text(1000, 'q');
  CompEXP(0, out.status, "'" + long_text + "'", out.code, out.type);
  ASSERT_EQ(out.status, kOk);
  // The 3-byte PUSH_TEXT header, 1000 text bytes and the 2-byte END C make 1005.
  EXPECT_EQ(out.code.size(), 1005u);
  EXPECT_EQ(Eval(out.code).result, long_text);
}

// The handles tried are a closed table, an index handle, two numbers that name nothing, and a
// table whose structure is still being defined, which fails with a different status.
TEST_F(CompilerTest, HandleFailuresWriteOnlyTheStatus) {
  const int16_t people = CreatePeople();
  int16_t defining = 0, status = -1, type = kLayoutDbase3, number = 0;
  OpenDBF(defining, status, "NEW", type, kModeCreateReplace);
  DefineSTR(defining, status, number, "A", "C", 1, 0);
  int16_t index = 0, format = kLayoutDbase3, unique = 0, key_length = 10, numeric = 0;
  std::string key = "FNAME";
  // The open index gives a live handle of another kind, which CompEXP still refuses as a table
  // handle.
  OpenNDX(index, status, "PEOPLE", format, unique, key, key_length, numeric, kModeCreateReplace);
  ASSERT_EQ(status, kOk);
  int16_t closed = people;
  CloseDBF(closed, status, kCloseNormal);
  ASSERT_EQ(status, kOk);
  struct {
    int16_t handle;
    int16_t status;
  } cases[] = {{people, kBadHandle}, {index, kBadHandle}, {-1, kBadHandle},
               {999, kBadHandle}, {defining, kStructureState}};
  for (const auto& c : cases) {
    // The sentinel code and type show that a handle failure writes only the status.
    Compiled out{-1, "keep", "K"};
    CompEXP(c.handle, out.status, "1", out.code, out.type);
    EXPECT_EQ(out.status, c.status) << c.handle;
    EXPECT_EQ(out.code, "keep");
    EXPECT_EQ(out.type, "K");
  }
}

TEST_F(CompilerTest, MissingWorkAreaWritesOnlyTheStatus) {
  // A largest free block of 1023 bytes is too small for the compiler's work area, so compiling
  // stops before writing code or type.
  host().figures().largest_block = 1023;
  Compiled out{-1, "keep", "K"};
  CompEXP(0, out.status, "1", out.code, out.type);
  EXPECT_EQ(out.status, kNoWorkArea);
  EXPECT_EQ(out.code, "keep");
  EXPECT_EQ(out.type, "K");
}

// Concatenates count copies of text; a count of zero gives an empty string.
std::string Repeat(const std::string& text, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += text;
  return out;
}

TEST_F(CompilerTest, NestingFailsWithNoRoomWhenTheWorkAreaIsSpent) {
  // 1+(1+(1+ ... 1 ... ))
  const auto nested_sums = [](size_t depth) {
    return Repeat("1+(", depth) + "1" + std::string(depth, ')');
  };
  // Each level holds 20 bytes: a type entry, an operand, a parenthesis and
  // the five binary levels inside it.
  const Compiled fits = Compile(nested_sums(50));
  ASSERT_EQ(fits.status, kOk);
  // Fifty nested "1+(" around a final 1 sum to 51, written with the leading blank of a positive
  // number.
  EXPECT_EQ(Eval(fits.code).result, " 51");
  // Each entry nests a different construct deep enough to spend the work area: sums, bare
  // parentheses, unary minus, .NOT., function calls and IIF. Each must stop with no room.
  const std::vector<std::string> too_deep = {
      nested_sums(51),
      std::string(100000, '(') + "1" + std::string(100000, ')'),
      std::string(100000, '-') + "1",
      Repeat(".NOT. ", 50000) + "1 = 1",
      Repeat("LEN(STR$(", 20000) + "1" + Repeat("))", 20000),
      Repeat("IIF(1=1,", 20000) + "1" + Repeat(",2)", 20000),
  };
  for (const std::string& text : too_deep) {
    const Compiled out = Compile(text);
    EXPECT_EQ(out.status, kNoRoom) << text.substr(0, 20);
    EXPECT_EQ(out.type, "E");
    // Even when nesting runs out, the partial code still ends with BAD.
    EXPECT_EQ(out.code.back(), '\0');  // BAD
  }
}

TEST_F(CompilerTest, LongFlatExpressionsCompile) {
  // Left-associative chains do not nest: 2,000 additions need no work area.
  const Compiled out = Compile("0" + Repeat("+1", 2000));
  ASSERT_EQ(out.status, kOk);
  // The chain of 2000 ones evaluates to 2000, so a long flat chain is both compiled and evaluated
  // in full.
  EXPECT_EQ(Eval(out.code).result, " 2000");
}

TEST_F(CompilerTest, CodeBeyondWhatAJumpCanAddressIsRefused) {
  // Each literal compiles to 40003 bytes, so two of them pass 65535, the largest target a two-byte
  // jump operand holds.
  const std::string literal = "'" + std::string(40000, 'x') + "'";
  const Compiled out = Compile(literal + "+" + literal);
  EXPECT_EQ(out.status, kNoRoom);
  EXPECT_EQ(out.type, "E");
}

TEST_F(CompilerTest, OneVariableForTextAndCompiledStringIsSafe) {
  std::string text = "2*3";
  std::string type;
  int16_t status = -1;
  // The same string is read as the source and written as the compiled code; the result evaluating
  // to 6 shows the source was read before being replaced.
  CompEXP(0, status, text, text, type);
  ASSERT_EQ(status, kOk);
  EXPECT_EQ(Eval(text).result, " 6");
}

}  // namespace
}  // namespace orvane::testing
