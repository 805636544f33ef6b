// The status side of the C interface: the check that its status constants
// are the library's own numbers, and orvane_status_text.
#include <algorithm>
#include <iterator>
#include <utility>

#include "orvane.h"
#include "orvane_c.h"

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
static_assert(std::all_of(std::begin(kSameCodes), std::end(kSameCodes),
                          [](const auto& p) { return p.first == int{p.second}; }),
              "a C status constant differs from the library's code");

// TODO(lead): the one table of status meanings is orvane::StatusText in the
// C++ layer (include/orvane.hpp); once it is on main, orvane_status_text
// returns its text for the library's codes and this table goes.
struct Meaning {
  int status;
  const char* text;
};
constexpr Meaning kMeanings[] = {
    {orvane::kOk, "success"},
    {orvane::kDosFileNotFound, "no such file"},
    {orvane::kDosPathNotFound, "a directory of the path does not exist"},
    {orvane::kTooManyOpenFiles, "no free process file handle, or no free handle slot"},
    {orvane::kDosAccessDenied, "the file system refused access"},
    {orvane::kDosInvalidHandle, "a file handle that names no open file"},
    {orvane::kDosDiskFull, "a write could not be completed: the disk is full"},
    {orvane::kFileExists, "create-new mode, and a file of that name exists"},
    {orvane::kPoolRequestTooLarge, "a pool request larger than the pool allows"},
    {orvane::kPoolFull, "no room in the pool for a buffer or a locked run"},
    {orvane::kBadFileName, "file name empty, too long, or containing a NUL byte"},
    {orvane::kBadType, "table type, field type or index format not allowed"},
    {orvane::kBadHandle, "handle names no open file of the required kind"},
    {orvane::kStructureState, "definition call on a defined table, or the reverse"},
    {orvane::kBadFieldName, "field name empty, too long, badly formed, or unknown"},
    {orvane::kNoFields, "CommitSTR with no field defined"},
    {orvane::kDuplicateFieldName, "field name already defined"},
    {orvane::kBadFieldLength, "field length not allowed, or field data of the wrong length"},
    {orvane::kBadDecimals, "decimals larger than the field length - 1"},
    {orvane::kRecordTooLong, "record longer than the table layout allows"},
    {orvane::kRecordOutOfRange, "record number out of range"},
    {orvane::kBadRecordLength, "record string of the wrong length, or too short for a field"},
    {orvane::kNotATable, "file is not a table, or its header is inconsistent"},
    {orvane::kBadFieldNumber, "field number beyond the next free one or the layout's limit"},
    {orvane::kBadMode, "open or search mode out of range"},
    {orvane::kInternalBuffer, "internal: release of a buffer that is not in the pool"},
    {orvane::kNoSuchField, "field number beyond the last field, or no field of that name"},
    {orvane::kNotAnIndex, "file is not an index, or its tree is damaged"},
    {orvane::kKeyExpressionTooLong, "key expression longer than 100 characters"},
    {orvane::kKeyNotFound, "key not found"},
    {orvane::kEndOfIndex, "stepped past either end of the index"},
    {orvane::kDuplicateKey, "equal key already in a unique index"},
    {orvane::kBadKeyLength, "key text of the wrong length, or key length 0 or above 100"},
    {orvane::kNoWorkArea, "the expression compiler's work area cannot be had"},
    {orvane::kPoolDamaged, "the memory pool is missing, damaged or cannot be created"},
    {orvane::kNoRoom, "compiler nesting too deep, or a value stack that cannot grow"},
    {orvane::kStackEmpty, "a value was needed and the value stack was empty"},
    {orvane::kUnclosedString, "string literal not closed"},
    {orvane::kNameTooLong, "identifier longer than 10 characters"},
    {orvane::kSyntaxError, "operand or operator out of place, unknown character, leftovers"},
    {orvane::kMissingParenthesis, "\")\" missing, or a unary operand of the wrong type"},
    {orvane::kTypeMismatch, "operands or an argument of the wrong type"},
    {orvane::kMissingComma, "\",\" missing between function arguments"},
    {orvane::kBadCompiledExpression, "compiled expression empty, damaged or with an unknown operation"},
    {orvane::kBadStrWidth, "STR: width negative or smaller than decimals + 1"},
    {orvane::kDivisionByZero, "division by zero"},
    {orvane::kAscOfEmpty, "ASC of an empty string"},
    {orvane::kReplicateTooLong, "REPLICATE: result longer than 32765 bytes"},
    {orvane::kSpaceTooLong, "SPACE, SPACE$: count above 32765 or negative"},
    {orvane::kLpadTooLong, "LPAD: length above 32765 or negative"},
    {orvane::kRpadTooLong, "RPAD: length above 32765 or negative"},
    {orvane::kStringTooLong, "STRING$: count above 32765, or an empty character argument"},
    {orvane::kBadDate, "date argument is not a valid YYYYMMDD date"},
    {orvane::kBadDateFormat, "format argument of the date function not valid"},
    {orvane::kIndexFull, "the index has no block number left for a new node"},
    {ORVANE_BUFFER_TOO_SMALL, "output buffer too small for the text"},
    {ORVANE_BAD_ARGUMENT, "a pointer the call needs is NULL, or a length beyond its buffer"},
};

}  // namespace

extern "C" const char* orvane_status_text(int status) {
  for (const Meaning& m : kMeanings) {
    if (m.status == status) return m.text;
  }
  return "unknown status";
}
