// The instruction set of compiled expressions, defined once: the codes with
// their operands and stack effects, the parallel tables of names and operand
// sizes, the bounds-checked decoding of one instruction, and a disassembler
// for tests and debugging. The compiler (compiler.h) writes these bytes and
// the evaluator (evaluator.h) runs them; neither defines codes of its own.
//
// A compiled expression is a byte string without header: instructions one
// after another from offset 0, each a code byte followed by its operands.
// Numbers inside instructions are little-endian; jump targets are absolute
// offsets from the start of the string.
#ifndef ORVANE_ENGINE_EXPR_INSTRUCTIONS_H_
#define ORVANE_ENGINE_EXPR_INSTRUCTIONS_H_

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace orvane::expr {

// Operands after the code byte; "pop b, pop a" means b is the top value.
enum class Op : uint8_t {
  kBad,               //                      fail (end of a failed compilation)
  kEnd,               // t:1                  result := top as type t ("N": a number); stop
  kJump,              // target:2             pc := target
  kNop,               //                      nothing
  kPushText,          // n:2 bytes:n          push the n bytes
  kPushNumber,        // double:8             push the double
  kPushField,         // pos:2 len:1          push record[pos, pos+len)
  kPushNumericField,  // pos:2 len:1          push the number read from record[pos, pos+len)
  kMul,               //                      pop b, pop a; push a * b
  kDiv,               //                      pop b, pop a; push a / b (b = 0 fails)
  kAdd,               //                      pop b, pop a; push a + b
  kSub,               //                      pop b, pop a; push a - b
  kConcat,            //                      pop b, pop a; push a b
  kConcatTrim,        //                      pop b, pop a; push a's trailing blanks after b
  kEqText,            //                      pop b, pop a; push a = b (exact)
  kEqNumber,          //                      pop b, pop a; push a = b
  kLtText,            //                      exact <
  kLtNumber,          //                      numeric <
  kGtText,            //                      exact >
  kGtNumber,          //                      numeric >
  kNeText,            //                      exact not equal
  kNeNumber,          //                      numeric not equal
  kLeText,            //                      exact <=
  kLeNumber,          //                      numeric <=
  kGeText,            //                      exact >=
  kGeNumber,          //                      numeric >=
  kEqLoose,           //                      loose =
  kLtLoose,           //                      loose <
  kGtLoose,           //                      loose >
  kNeLoose,           //                      loose not equal
  kLeLoose,           //                      loose <=
  kGeLoose,           //                      loose >=
  kEqExact,           //                      exact = (as kEqText)
  kAndSkip,           // target:2             pop a; false: push "F", pc := target
  kOrSkip,            // target:2             pop a; true: push "T", pc := target
  kNot,               //                      pop a; push not a
  kNegate,            //                      pop a; push -a
  kCall,              // f:1 [extra:1]        Function f pops its arguments, pushes one
                      //                      value; LPAD, RPAD, STRING$: extra = "N" or
                      //                      "C"; INSTR: extra = "2" or "3" arguments
  kJumpIfFalse,       // target:2             pop a; false: pc := target
  kDateFormat,        // k:1                  DATE with k = "0", "1", "2" arguments
};

constexpr size_t kOpCount = static_cast<size_t>(Op::kDateFormat) + 1;

// Mnemonics, in code order.
inline constexpr std::string_view kOpNames[] = {
    "BAD",       "END",       "JUMP",      "NOP",       "PUSH_TEXT",     "PUSH_NUMBER",
    "PUSH_FIELD", "PUSH_NUMERIC_FIELD", "MUL", "DIV",   "ADD",           "SUB",
    "CONCAT",    "CONCAT_TRIM", "EQ_TEXT", "EQ_NUMBER", "LT_TEXT",       "LT_NUMBER",
    "GT_TEXT",   "GT_NUMBER", "NE_TEXT",   "NE_NUMBER", "LE_TEXT",       "LE_NUMBER",
    "GE_TEXT",   "GE_NUMBER", "EQ_LOOSE",  "LT_LOOSE",  "GT_LOOSE",      "NE_LOOSE",
    "LE_LOOSE",  "GE_LOOSE",  "EQ_EXACT",  "AND_SKIP",  "OR_SKIP",       "NOT",
    "NEGATE",    "CALL",      "JUMP_IF_FALSE", "DATE_FORMAT",
};
static_assert(std::size(kOpNames) == kOpCount);

// Fixed operand bytes after the code byte. PUSH_TEXT adds its n text bytes;
// CALL adds one extra byte for the functions that take one.
inline constexpr uint8_t kOperandSize[] = {
    0, 1, 2, 0, 2, 8, 3, 3, 0, 0,  // BAD .. DIV
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // ADD .. GT_NUMBER
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // NE_TEXT .. NE_LOOSE
    0, 0, 0, 2, 2, 0, 0, 1, 2, 1,  // LE_LOOSE .. DATE_FORMAT
};
static_assert(std::size(kOperandSize) == kOpCount);

// The built-in functions, by the number CALL carries. Every table about
// functions (names, signatures, handlers) is indexed by it.
enum class Function : uint8_t {
  kLen, kRecno, kAbs, kIif, kMax, kMin, kVal, kAsc, kAt, kDeleted,                    //  0-9
  kStr, kTime, kDateText, kChr, kRight, kLeft, kUpper, kLower, kCaps, kTrim,          // 10-19
  kRtrim, kLtrim, kReplicate, kSpace, kSubstr, kStuff, kLpad, kRpad, kStrDollar,      // 20-28
  kStringDollar, kInstr, kInt, kRecord,                                               // 29-32
};
constexpr size_t kFunctionCount = static_cast<size_t>(Function::kRecord) + 1;

// Whether a CALL of `function` carries one extra operand byte: LPAD, RPAD,
// STRING$ (the pad's type) and INSTR (the argument count).
constexpr bool CallHasExtraByte(Function function) {
  return function == Function::kLpad || function == Function::kRpad ||
         function == Function::kStringDollar || function == Function::kInstr;
}
// The same for a CALL's function byte as read from a compiled string.
constexpr bool CallHasExtraByte(uint8_t byte) {
  return byte < kFunctionCount && CallHasExtraByte(static_cast<Function>(byte));
}

// The whole size of the instruction at `pc`, operands included, or 0 when
// its code is unknown or it does not fit inside `code`.
size_t InstructionSize(std::string_view code, size_t pc);

// One line per instruction ("0019 JUMP_IF_FALSE 29"); a damaged tail is
// shown as "nnnn ?? xx" and ends the listing.
std::string Disassemble(std::string_view code);

}  // namespace orvane::expr

#endif  // ORVANE_ENGINE_EXPR_INSTRUCTIONS_H_
