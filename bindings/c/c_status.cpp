// The status side of the C interface: the check that its status constants
// are the library's own numbers, and orvane_status_text.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "orvane.h"
#include "orvane_c.h"
#include "orvane_status.h"

namespace {

// Each C constant beside the C++ code it stands for.
constexpr std::pair<int, orvane::Status> kSameCodes[] = {
    {ORVANE_OK, orvane::kOk},
    {ORVANE_DOS_FILE_NOT_FOUND, orvane::kDosFileNotFound},
    {ORVANE_DOS_PATH_NOT_FOUND, orvane::kDosPathNotFound},
    {ORVANE_TOO_MANY_OPEN_FILES, orvane::kTooManyOpenFiles},
    {ORVANE_DOS_ACCESS_DENIED, orvane::kDosAccessDenied},
    {ORVANE_DOS_INVALID_HANDLE, orvane::kDosInvalidHandle},
    {ORVANE_DOS_DISK_FULL, orvane::kDosDiskFull},
    {ORVANE_FILE_EXISTS, orvane::kFileExists},
    {ORVANE_POOL_REQUEST_TOO_LARGE, orvane::kPoolRequestTooLarge},
    {ORVANE_POOL_FULL, orvane::kPoolFull},
    {ORVANE_BAD_FILE_NAME, orvane::kBadFileName},
    {ORVANE_BAD_TYPE, orvane::kBadType},
    {ORVANE_BAD_HANDLE, orvane::kBadHandle},
    {ORVANE_STRUCTURE_STATE, orvane::kStructureState},
    {ORVANE_BAD_FIELD_NAME, orvane::kBadFieldName},
    {ORVANE_NO_FIELDS, orvane::kNoFields},
    {ORVANE_DUPLICATE_FIELD_NAME, orvane::kDuplicateFieldName},
    {ORVANE_BAD_FIELD_LENGTH, orvane::kBadFieldLength},
    {ORVANE_BAD_DECIMALS, orvane::kBadDecimals},
    {ORVANE_RECORD_TOO_LONG, orvane::kRecordTooLong},
    {ORVANE_RECORD_OUT_OF_RANGE, orvane::kRecordOutOfRange},
    {ORVANE_BAD_RECORD_LENGTH, orvane::kBadRecordLength},
    {ORVANE_NOT_A_TABLE, orvane::kNotATable},
    {ORVANE_BAD_FIELD_NUMBER, orvane::kBadFieldNumber},
    {ORVANE_BAD_MODE, orvane::kBadMode},
    {ORVANE_INTERNAL_BUFFER, orvane::kInternalBuffer},
    {ORVANE_NO_SUCH_FIELD, orvane::kNoSuchField},
    {ORVANE_NOT_AN_INDEX, orvane::kNotAnIndex},
    {ORVANE_KEY_EXPRESSION_TOO_LONG, orvane::kKeyExpressionTooLong},
    {ORVANE_KEY_NOT_FOUND, orvane::kKeyNotFound},
    {ORVANE_END_OF_INDEX, orvane::kEndOfIndex},
    {ORVANE_DUPLICATE_KEY, orvane::kDuplicateKey},
    {ORVANE_BAD_KEY_LENGTH, orvane::kBadKeyLength},
    {ORVANE_NO_WORK_AREA, orvane::kNoWorkArea},
    {ORVANE_POOL_DAMAGED, orvane::kPoolDamaged},
    {ORVANE_NO_ROOM, orvane::kNoRoom},
    {ORVANE_STACK_EMPTY, orvane::kStackEmpty},
    {ORVANE_UNCLOSED_STRING, orvane::kUnclosedString},
    {ORVANE_NAME_TOO_LONG, orvane::kNameTooLong},
    {ORVANE_SYNTAX_ERROR, orvane::kSyntaxError},
    {ORVANE_MISSING_PARENTHESIS, orvane::kMissingParenthesis},
    {ORVANE_TYPE_MISMATCH, orvane::kTypeMismatch},
    {ORVANE_MISSING_COMMA, orvane::kMissingComma},
    {ORVANE_BAD_COMPILED_EXPRESSION, orvane::kBadCompiledExpression},
    {ORVANE_BAD_STR_WIDTH, orvane::kBadStrWidth},
    {ORVANE_DIVISION_BY_ZERO, orvane::kDivisionByZero},
    {ORVANE_ASC_OF_EMPTY, orvane::kAscOfEmpty},
    {ORVANE_REPLICATE_TOO_LONG, orvane::kReplicateTooLong},
    {ORVANE_SPACE_TOO_LONG, orvane::kSpaceTooLong},
    {ORVANE_LPAD_TOO_LONG, orvane::kLpadTooLong},
    {ORVANE_RPAD_TOO_LONG, orvane::kRpadTooLong},
    {ORVANE_STRING_TOO_LONG, orvane::kStringTooLong},
    {ORVANE_BAD_DATE, orvane::kBadDate},
    {ORVANE_BAD_DATE_FORMAT, orvane::kBadDateFormat},
    {ORVANE_INDEX_FULL, orvane::kIndexFull},
};
// Checked at compile time, pair by pair. If a C constant and the library code beside it ever hold
// different numbers, the build stops here, so a C caller never receives a number the library means
// as a different failure.
static_assert(std::all_of(std::begin(kSameCodes), std::end(kSameCodes),
                          [](const auto& p) { return p.first == int{p.second}; }),
              "a C status constant differs from the library's code");

// The meanings of this interface's own codes; every other status's meaning
// comes from the library's one table, StatusText.
struct Meaning {
  // One of the codes the C interface raises itself rather than receiving from the library.
  int status;
  // A string literal, so the pointer orvane_status_text hands out stays valid for the whole run.
  const char* text;
};
// Searched before the library's table. These two codes therefore always get this text, whatever
// StatusText might hold for the same numbers.
constexpr Meaning kOwnMeanings[] = {
    {ORVANE_BUFFER_TOO_SMALL, "output buffer too small for the text"},
    {ORVANE_BAD_ARGUMENT, "a pointer the call needs is NULL, or a length beyond its buffer"},
};

}  // namespace

// Gives the meaning of any int status and never returns NULL. It checks the interface's own codes
// first, then the library's table, where a status it lacks reads "unknown status".
extern "C" const char* orvane_status_text(int status) {
  // A linear walk over the two entries of kOwnMeanings.
  for (const Meaning& m : kOwnMeanings) {
    if (m.status == status) return m.text;
  }
  // A status outside the int16_t range is replaced by -1 before the narrowing cast. Cast directly,
  // 70000 would wrap to 4464 and could land on an unrelated meaning; here it gets whatever
  // StatusText says of -1.
  const bool fits = status >= INT16_MIN && status <= INT16_MAX;
  // StatusText's texts are string literals: NUL-terminated, and lasting.
  return orvane::StatusText(static_cast<int16_t>(fits ? status : -1)).data();
}
