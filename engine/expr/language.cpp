// The expression language's constant tables, laid out as data.
#include "engine/expr/language.h"

#include <iterator>

namespace orvane::expr {
namespace {

// Class bytes as stored.
constexpr uint8_t _ = 0x00;  // control characters: no class
// Each class is a set of bits. The operator class O also holds P's 0x08 bit. The name-character
// classes N, D, U and L all hold 0x80, which P and O lack.
constexpr uint8_t P = 0x08;  // punctuation
constexpr uint8_t O = 0x18;  // operator character (also punctuation)
constexpr uint8_t N = 0x88;  // colon and underscore: name characters
constexpr uint8_t D = 0xC0;  // digit
constexpr uint8_t U = 0x84;  // upper-case letter
constexpr uint8_t L = 0xA0;  // lower-case letter

using F = Function;
using C = CallForm;

}  // namespace

// The class of each 7-bit character code. The table has only 128 entries, so bytes from 0x80 up
// must be kept out of a lookup. The dot is an operator character because the dotted operators
// begin with it, and # is one because it is the not-equal operator.
const uint8_t kCharClass[128] = {
    //  0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F
    _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _,  // 0x00
    _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _,  // 0x10
    P, P, P, O, P, P, P, P, O, O, O, O, O, O, O, O,  // 0x20  !"#$%&'()*+,-./
    D, D, D, D, D, D, D, D, D, D, N, P, O, O, O, P,  // 0x30 0-9 :;<=>?
    P, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U,  // 0x40 @A-O
    U, U, U, U, U, U, U, U, U, U, U, P, P, P, P, N,  // 0x50 P-Z[\]^_
    P, L, L, L, L, L, L, L, L, L, L, L, L, L, L, L,  // 0x60 `a-o
    L, L, L, L, L, L, L, L, L, L, L, P, P, P, P, _,  // 0x70 p-z{|}~ DEL
};
static_assert(std::size(kCharClass) == 128);

// One row per operator, with the spelling padded with blanks to five bytes. Precedence runs from 1
// for * and / to 5 for .OR.; the brackets, the comma and .NOT. carry 0. The text code serves text
// operands and the number code serves numbers. So - on two strings becomes CONCAT_TRIM, and .LT.
// on strings becomes the loose compare. # and <> give the same codes, and * and / have BAD as
// their text code because they take numbers only.
const Operator kOperators[kOperatorCount] = {
    // spelling  prec operands                   result text code     number code
    {"(    ", 0, Operands::kNone,           0,   Op::kBad,        Op::kBad},
    {"*    ", 1, Operands::kNumbers,        'N', Op::kBad,        Op::kMul},
    {"/    ", 1, Operands::kNumbers,        'N', Op::kBad,        Op::kDiv},
    {"+    ", 2, Operands::kSameNotLogical, '=', Op::kConcat,     Op::kAdd},
    {"-    ", 2, Operands::kSameNotLogical, '=', Op::kConcatTrim, Op::kSub},
    {"<    ", 3, Operands::kSameNotLogical, 'L', Op::kLtText,     Op::kLtNumber},
    {"=    ", 3, Operands::kSameNotLogical, 'L', Op::kEqText,     Op::kEqNumber},
    {">    ", 3, Operands::kSameNotLogical, 'L', Op::kGtText,     Op::kGtNumber},
    {"#    ", 3, Operands::kSameNotLogical, 'L', Op::kNeText,     Op::kNeNumber},
    {"<>   ", 3, Operands::kSameNotLogical, 'L', Op::kNeText,     Op::kNeNumber},
    {"<=   ", 3, Operands::kSameNotLogical, 'L', Op::kLeText,     Op::kLeNumber},
    {">=   ", 3, Operands::kSameNotLogical, 'L', Op::kGeText,     Op::kGeNumber},
    {".LT. ", 3, Operands::kSameNotLogical, 'L', Op::kLtLoose,    Op::kLtNumber},
    {".EQ. ", 3, Operands::kSameNotLogical, 'L', Op::kEqLoose,    Op::kEqNumber},
    {".GT. ", 3, Operands::kSameNotLogical, 'L', Op::kGtLoose,    Op::kGtNumber},
    {".NE. ", 3, Operands::kSameNotLogical, 'L', Op::kNeLoose,    Op::kNeNumber},
    {".LE. ", 3, Operands::kSameNotLogical, 'L', Op::kLeLoose,    Op::kLeNumber},
    {".GE. ", 3, Operands::kSameNotLogical, 'L', Op::kGeLoose,    Op::kGeNumber},
    {"==   ", 3, Operands::kSameNotLogical, 'L', Op::kEqExact,    Op::kEqNumber},
    {".AND.", 4, Operands::kLogicals,       'L', Op::kAndSkip,    Op::kAndSkip},
    {".OR. ", 5, Operands::kLogicals,       'L', Op::kOrSkip,     Op::kOrSkip},
    {".NOT.", 0, Operands::kNone,           'L', Op::kNot,        Op::kNot},
    {")    ", 0, Operands::kNone,           0,   Op::kBad,        Op::kBad},
    {",    ", 0, Operands::kNone,           0,   Op::kBad,        Op::kBad},
};

// These are the names a function is called by, and several names may lead to one Function: DATE
// here and DATE$ below both give kDateText. STR$, STRING$, INSTR and INT appear only in
// kBasicNames.
const Name kDbaseNames[29] = {
    {"LEN", F::kLen},             {"RECNO", F::kRecno},         {"ABS", F::kAbs},
    {"IIF", F::kIif},             {"MAX", F::kMax},             {"MIN", F::kMin},
    {"VAL", F::kVal},             {"ASC", F::kAsc},             {"AT", F::kAt},
    {"DELETED", F::kDeleted},     {"STR", F::kStr},             {"TIME", F::kTime},
    {"DATE", F::kDateText},       {"CHR", F::kChr},             {"RIGHT", F::kRight},
    {"LEFT", F::kLeft},           {"UPPER", F::kUpper},         {"LOWER", F::kLower},
    {"CAPS", F::kCaps},           {"TRIM", F::kTrim},           {"RTRIM", F::kRtrim},
    {"LTRIM", F::kLtrim},         {"REPLICATE", F::kReplicate}, {"SPACE", F::kSpace},
    {"SUBSTR", F::kSubstr},       {"STUFF", F::kStuff},         {"LPAD", F::kLpad},
    {"RPAD", F::kRpad},           {"RECORD", F::kRecord},
};

// Most $ names share the Function of a plain name: MID$ is SUBSTR, UCASE$ is UPPER and CHR$ is
// CHR.
const Name kBasicNames[13] = {
    {"STR$", F::kStrDollar},       {"CHR$", F::kChr},             {"RIGHT$", F::kRight},
    {"LEFT$", F::kLeft},           {"UCASE$", F::kUpper},         {"LCASE$", F::kLower},
    {"RTRIM$", F::kRtrim},         {"LTRIM$", F::kLtrim},         {"STRING$", F::kStringDollar},
    {"SPACE$", F::kSpace},         {"MID$", F::kSubstr},          {"INSTR", F::kInstr},
    {"INT", F::kInt},
};

// TIME$ and DATE$ reach the same functions as TIME and DATE.
const Name kReservedWords[2] = {{"TIME$", F::kTime}, {"DATE$", F::kDateText}};

// One row per Function, in its number order from 0 LEN to 32 RECORD, because every function table
// is indexed by that number. The columns give the call form, the result type, and the types of the
// last and first arguments, with 0 where there is none. For example, RIGHT in row 14 returns C
// from a C string first and an N count last.
const Signature kSignatures[kFunctionCount] = {
    // form         result last first     function names
    {C::kOne,      'N', 'C', 0  },  //  0 LEN
    {C::kNone,     'N', 0,   0  },  //  1 RECNO
    {C::kOne,      'N', 'N', 0  },  //  2 ABS
    {C::kIif,      'C', 0,   0  },  //  3 IIF
    {C::kTwo,      'N', 'N', 'N'},  //  4 MAX
    {C::kTwo,      'N', 'N', 'N'},  //  5 MIN
    {C::kOne,      'N', 'C', 0  },  //  6 VAL
    {C::kOne,      'N', 'C', 0  },  //  7 ASC
    {C::kTwo,      'N', 'C', 'C'},  //  8 AT
    {C::kNone,     'L', 0,   0  },  //  9 DELETED
    {C::kStr,      'C', 'N', 0  },  // 10 STR
    {C::kNone,     'C', 0,   0  },  // 11 TIME, TIME$
    {C::kDate,     'C', 0,   0  },  // 12 DATE, DATE$
    {C::kOne,      'C', 'N', 0  },  // 13 CHR, CHR$
    {C::kTwo,      'C', 'N', 'C'},  // 14 RIGHT, RIGHT$
    {C::kTwo,      'C', 'N', 'C'},  // 15 LEFT, LEFT$
    {C::kOne,      'C', 'C', 0  },  // 16 UPPER, UCASE$
    {C::kOne,      'C', 'C', 0  },  // 17 LOWER, LCASE$
    {C::kOne,      'C', 'C', 0  },  // 18 CAPS
    {C::kOne,      'C', 'C', 0  },  // 19 TRIM
    {C::kOne,      'C', 'C', 0  },  // 20 RTRIM, RTRIM$
    {C::kOne,      'C', 'C', 0  },  // 21 LTRIM, LTRIM$
    {C::kTwo,      'C', 'N', 'C'},  // 22 REPLICATE
    {C::kOne,      'C', 'N', 0  },  // 23 SPACE, SPACE$
    {C::kSubstr,   'C', 'N', 0  },  // 24 SUBSTR, MID$
    {C::kStuff,    'C', 'C', 0  },  // 25 STUFF
    {C::kPad,      'C', 'C', 'N'},  // 26 LPAD
    {C::kPad,      'C', 'C', 'N'},  // 27 RPAD
    {C::kOne,      'C', 'N', 0  },  // 28 STR$
    {C::kStringOf, 'C', 'C', 'N'},  // 29 STRING$
    {C::kInstr,    'C', 'C', 'C'},  // 30 INSTR
    {C::kOne,      'N', 'N', 0  },  // 31 INT
    {C::kNone,     'C', 0,   0  },  // 32 RECORD
};
static_assert(std::size(kSignatures) == kFunctionCount);

}  // namespace orvane::expr
