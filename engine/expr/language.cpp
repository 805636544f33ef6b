// The expression language's constant tables, laid out as data.
#include "engine/expr/language.h"

#include <iterator>

namespace orvane::expr {
namespace {

// Class bytes as stored.
constexpr uint8_t _ = 0x00;  // control characters: no class
constexpr uint8_t P = 0x08;  // punctuation
constexpr uint8_t O = 0x18;  // operator character (also punctuation)
constexpr uint8_t N = 0x88;  // colon and underscore: name characters
constexpr uint8_t D = 0xC0;  // digit
constexpr uint8_t U = 0x84;  // upper-case letter
constexpr uint8_t L = 0xA0;  // lower-case letter

}  // namespace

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

const Name kDbaseNames[29] = {
    {"LEN", 0},     {"RECNO", 1},   {"ABS", 2},        {"IIF", 3},     {"MAX", 4},
    {"MIN", 5},     {"VAL", 6},     {"ASC", 7},        {"AT", 8},      {"DELETED", 9},
    {"STR", 10},    {"TIME", 11},   {"DATE", 12},      {"CHR", 13},    {"RIGHT", 14},
    {"LEFT", 15},   {"UPPER", 16},  {"LOWER", 17},     {"CAPS", 18},   {"TRIM", 19},
    {"RTRIM", 20},  {"LTRIM", 21},  {"REPLICATE", 22}, {"SPACE", 23},  {"SUBSTR", 24},
    {"STUFF", 25},  {"LPAD", 26},   {"RPAD", 27},      {"RECORD", 32},
};

const Name kBasicNames[13] = {
    {"STR$", 28},   {"CHR$", 13},   {"RIGHT$", 14},  {"LEFT$", 15},  {"UCASE$", 16},
    {"LCASE$", 17}, {"RTRIM$", 20}, {"LTRIM$", 21},  {"STRING$", 29}, {"SPACE$", 23},
    {"MID$", 24},   {"INSTR", 30},  {"INT", 31},
};

const Name kReservedWords[2] = {{"TIME$", kReservedTime}, {"DATE$", kReservedDate}};

const Signature kSignatures[kFunctionCount] = {
    // form result last first       no. names
    {1, 'N', 'C', 0},    //  0 LEN
    {0, 'N', 0, 0},      //  1 RECNO
    {1, 'N', 'N', 0},    //  2 ABS
    {7, 'C', 0, 0},      //  3 IIF
    {2, 'N', 'N', 'N'},  //  4 MAX
    {2, 'N', 'N', 'N'},  //  5 MIN
    {1, 'N', 'C', 0},    //  6 VAL
    {1, 'N', 'C', 0},    //  7 ASC
    {2, 'N', 'C', 'C'},  //  8 AT
    {0, 'L', 0, 0},      //  9 DELETED
    {4, 'C', 'N', 0},    // 10 STR
    {0, 'C', 0, 0},      // 11 TIME, TIME$
    {10, 'C', 0, 0},     // 12 DATE, DATE$
    {1, 'C', 'N', 0},    // 13 CHR, CHR$
    {2, 'C', 'N', 'C'},  // 14 RIGHT, RIGHT$
    {2, 'C', 'N', 'C'},  // 15 LEFT, LEFT$
    {1, 'C', 'C', 0},    // 16 UPPER, UCASE$
    {1, 'C', 'C', 0},    // 17 LOWER, LCASE$
    {1, 'C', 'C', 0},    // 18 CAPS
    {1, 'C', 'C', 0},    // 19 TRIM
    {1, 'C', 'C', 0},    // 20 RTRIM, RTRIM$
    {1, 'C', 'C', 0},    // 21 LTRIM, LTRIM$
    {2, 'C', 'N', 'C'},  // 22 REPLICATE
    {1, 'C', 'N', 0},    // 23 SPACE, SPACE$
    {5, 'C', 'N', 0},    // 24 SUBSTR, MID$
    {6, 'C', 'C', 0},    // 25 STUFF
    {3, 'C', 'C', 'N'},  // 26 LPAD
    {3, 'C', 'C', 'N'},  // 27 RPAD
    {1, 'C', 'N', 0},    // 28 STR$
    {8, 'C', 'C', 'N'},  // 29 STRING$
    {9, 'C', 'C', 'C'},  // 30 INSTR
    {1, 'N', 'N', 0},    // 31 INT
    {0, 'C', 0, 0},      // 32 RECORD
};

}  // namespace orvane::expr
