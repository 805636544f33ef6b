// The constant tables of the expression language, shared by the tokenizer
// and the compiler: character classes, the 24 operators with their
// precedences and instructions, the three name tables in lookup order, and
// the 33 function signatures. Data only; tokenizer.h and compiler.h hold the
// rules that read it.
#ifndef ORVANE_ENGINE_EXPR_LANGUAGE_H_
#define ORVANE_ENGINE_EXPR_LANGUAGE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/expr/instructions.h"

namespace orvane::expr {

// --- Character classes: one byte of class bits per code 0-127 ------------
constexpr uint8_t kClassName = 0x80;      // A-Z a-z 0-9 : _
constexpr uint8_t kClassDigit = 0x40;     // 0-9
constexpr uint8_t kClassLower = 0x20;     // a-z
constexpr uint8_t kClassOperator = 0x10;  // # ( ) * + , - . / < = >
constexpr uint8_t kClassPunct = 0x08;     // printable, neither letter nor digit
constexpr uint8_t kClassUpper = 0x04;     // A-Z
extern const uint8_t kCharClass[128];

// The classes of any byte; codes 128-255 belong to none.
inline uint8_t ClassOf(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code < 128 ? kCharClass[code] : 0;
}
inline bool IsLetter(char c) { return (ClassOf(c) & (kClassLower | kClassUpper)) != 0; }
inline bool IsDigit(char c) { return (ClassOf(c) & kClassDigit) != 0; }
inline char ToUpper(char c) { return (ClassOf(c) & kClassLower) ? static_cast<char>(c - 0x20) : c; }

// --- Value types ---------------------------------------------------------
constexpr char kTypeCharacter = 'C';
constexpr char kTypeNumeric = 'N';
constexpr char kTypeLogical = 'L';
constexpr char kTypeEmpty = 'O';   // an empty operand; no value type
constexpr char kTypeFailed = 'E';  // CompEXP's type after a failure

// --- Operators -------------------------------------------------------------
// Which operand types a binary operator takes.
enum class Operands : uint8_t {
  kNone,          // not a binary operator
  kNumbers,       // N, N
  kSameNotLogical,  // same type, not L; N picks the number code
  kLogicals,      // L, L
};

struct Operator {
  std::string_view spelling;  // padded with blanks to five characters
  uint8_t precedence;         // the grammar level that takes it; 0 = none
  Operands operands;
  char result;                // result type; '=' is the operands' type
  Op text_code;               // instruction on character operands
  Op number_code;             // instruction on numeric operands
};

constexpr size_t kOperatorCount = 24;
extern const Operator kOperators[kOperatorCount];

// Operator numbers the grammar names.
constexpr uint8_t kOpOpen = 0;
constexpr uint8_t kOpPlus = 3;
constexpr uint8_t kOpMinus = 4;
constexpr uint8_t kOpNot = 21;
constexpr uint8_t kOpClose = 22;
constexpr uint8_t kOpComma = 23;

// Precedences (grammar levels), tightest first; the end of the text has 6.
constexpr uint8_t kLevelTerm = 1;
constexpr uint8_t kLevelSum = 2;
constexpr uint8_t kLevelRelation = 3;
constexpr uint8_t kLevelAnd = 4;
constexpr uint8_t kLevelOr = 5;
constexpr uint8_t kLevelEndOfText = 6;

// --- Names ---------------------------------------------------------------
struct Name {
  std::string_view name;  // upper case
  Function function;      // the function it calls (a reserved word too)
};

extern const Name kDbaseNames[29];
extern const Name kBasicNames[13];
extern const Name kReservedWords[2];
constexpr size_t kMaxNameLength = 10;
constexpr size_t kMinAbbreviation = 4;  // dBASE names abbreviate from 4 characters

// --- Function signatures ---------------------------------------------------
// How the arguments of a call are parsed.
enum class CallForm : uint8_t {
  kNone,           // NAME()
  kOne,            // NAME(a), a of type `last`
  kTwo,            // NAME(a, b), of types `first` and `last`
  kPad,            // LPAD(s, n, p), RPAD(s, n, p): p a character code or a string
  kStr,            // STR(n, w [, d])
  kSubstr,         // SUBSTR(s, p [, k])
  kStuff,          // STUFF(s, p, k, r)
  kIif,            // IIF(c, a, b)
  kStringOf,       // STRING$(n, c): c a character code or a string
  kInstr,          // INSTR(s, t) or INSTR(p, s, t)
  kDate,           // DATE(), DATE(f), DATE(f, d)
};

// The letters are consulted as the form says; 0 marks an unused byte.
struct Signature {
  CallForm form;
  char result;
  char last;   // type of the last argument
  char first;  // type of the first argument of a two-argument form
};

extern const Signature kSignatures[kFunctionCount];
inline const Signature& SignatureOf(Function function) { return kSignatures[static_cast<size_t>(function)]; }

}  // namespace orvane::expr

#endif  // ORVANE_ENGINE_EXPR_LANGUAGE_H_
