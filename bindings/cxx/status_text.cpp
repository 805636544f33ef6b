// The one table of status meanings (StatusText): the library's own codes and
// the file-system codes passed through from the DOS layer.
#include "orvane_status.h"

#include <algorithm>
#include <iterator>

#include "orvane.h"

namespace orvane {
namespace {

// One status and its meaning; the view refers to a string literal, so it never dangles.
struct StatusMeaning {
  int16_t status;
  std::string_view text;
};

// Sorted by status, so a lookup is a binary search.
constexpr StatusMeaning kMeanings[] = {
    {kOk, "success"},
    {kDosFileNotFound, "no such file"},
    {kDosPathNotFound, "a directory of the path does not exist"},
    {kTooManyOpenFiles, "too many open files"},
    {kDosAccessDenied, "access denied"},
    {kDosInvalidHandle, "invalid file handle"},
    {8, "not enough memory"},
    {9, "invalid memory block"},
    {18, "no more files"},
    {31, "general failure of the file system"},
    {kDosDiskFull, "disk full"},
    {kFileExists, "the file already exists"},
    {kPoolRequestTooLarge, "request larger than the memory pool allows"},
    {kPoolFull, "memory pool full"},
    {kBadFileName, "bad file name"},
    {kBadType, "table type, field type or index layout not allowed"},
    {kBadHandle, "handle names no open file of the required kind"},
    {kStructureState, "table structure not in the required state"},
    {kBadFieldName, "bad field name"},
    {kNoFields, "table has no fields"},
    {kDuplicateFieldName, "field name already defined"},
    {kBadFieldLength, "field length not allowed, or field data of the wrong length"},
    {kBadDecimals, "too many decimals for the field length"},
    {kRecordTooLong, "record longer than the table layout allows"},
    {kRecordOutOfRange, "record number out of range"},
    {kBadRecordLength, "record of the wrong length"},
    {kNotATable, "not a table or header inconsistent"},
    {kBadFieldNumber, "field number beyond the layout's limit"},
    {kBadMode, "open or search mode out of range"},
    {kInternalBuffer, "internal buffer fault"},
    {kNoSuchField, "no such field"},
    {kNotAnIndex, "not an index or its tree is damaged"},
    {kKeyExpressionTooLong, "key expression longer than 100 characters"},
    {kKeyNotFound, "key not found"},
    {kEndOfIndex, "end of the index"},
    {kDuplicateKey, "duplicate key in a unique index"},
    {kBadKeyLength, "key of the wrong length"},
    {kNoWorkArea, "no work area for the expression compiler"},
    {kPoolDamaged, "memory pool missing or damaged"},
    {kNoRoom, "expression nested too deeply or value stack full"},
    {kStackEmpty, "value stack empty"},
    {kUnclosedString, "string not closed"},
    {kNameTooLong, "name longer than 10 characters"},
    {kSyntaxError, "syntax error"},
    {kMissingParenthesis, "missing parenthesis"},
    {kTypeMismatch, "type mismatch"},
    {kMissingComma, "missing comma"},
    {kBadCompiledExpression, "compiled expression damaged"},
    {kBadStrWidth, "STR width too small"},
    {kDivisionByZero, "division by zero"},
    {kAscOfEmpty, "ASC of an empty string"},
    {kReplicateTooLong, "REPLICATE result too long"},
    {kSpaceTooLong, "SPACE count out of range"},
    {kLpadTooLong, "LPAD length out of range"},
    {kRpadTooLong, "RPAD length out of range"},
    {kStringTooLong, "STRING$ count out of range or character empty"},
    {kBadDate, "not a valid date"},
    {kBadDateFormat, "date format not valid"},
    {kIndexFull, "index full"},
};

// Demands strictly rising statuses, so a duplicate status fails this check just as an out-of-order
// one does.
constexpr bool SortedByStatus() {
  for (size_t i = 1; i < std::size(kMeanings); ++i) {
    if (kMeanings[i - 1].status >= kMeanings[i].status) return false;
  }
  return true;
}
// Enforced at compile time, because StatusText's binary search would silently miss entries once
// the order broke, giving "unknown status" for codes that are listed.
static_assert(SortedByStatus(), "kMeanings must stay sorted by status");

}  // namespace

// Finds with lower_bound the first entry whose status is not below the one asked for. This is the
// exact entry when present.
std::string_view StatusText(int16_t status) {
  const auto* found =
      std::lower_bound(std::begin(kMeanings), std::end(kMeanings), status,
                       [](const StatusMeaning& m, int16_t s) { return m.status < s; });
  // When the exact status is absent, lower_bound lands on the next higher entry, or past the end
  // when the status exceeds every entry; both read as "unknown status".
  if (found == std::end(kMeanings) || found->status != status) return "unknown status";
  return found->text;
}

}  // namespace orvane
