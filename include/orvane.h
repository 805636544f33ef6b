// Orvane: file access for dBASE-style tables (.DBF) and B-tree indexes (.NDX),
// with an expression compiler and evaluator for keys and listings.
//
// This header is the library's whole public interface: the seventeen calls,
// the status codes they report and the mode constants they take. It includes
// nothing from the engine.
//
// Conventions shared by every call:
//  - Every argument is a reference to one of the caller's variables. Integers
//    are 16-bit, record numbers and counts are doubles, texts are std::string.
//    Arguments a call only reads are const references.
//  - The status variable is written on every path, as the call's last step:
//    0 on success, 1..99 a file-system (DOS-style) error code passed through,
//    100 and up the library's own codes (see Status below).
//  - Other output variables are written only on success, except where a call
//    says otherwise (the handle of OpenDBF/OpenNDX, the record number of PutREC).
//  - No call throws.
//  - The calls are not thread-safe: they share one engine state per process,
//    so only one call may run at a time.
#ifndef ORVANE_ORVANE_H_
#define ORVANE_ORVANE_H_

#include <cstdint>
#include <string>

namespace orvane {

// Every outcome a call can report. The numbers are the interface.
enum Status : int16_t {
  kOk = 0,                        // success

  // Codes below 100 are file-system errors passed through unchanged.
  kDosFileNotFound = 2,           // no such file
  kDosPathNotFound = 3,           // a directory of the path does not exist
  kTooManyOpenFiles = 4,          // no free process file handle, or no free handle slot
  kDosAccessDenied = 5,           // the file system refused access
  kDosInvalidHandle = 6,          // a file handle that names no open file
  kDosDiskFull = 39,              // a write could not be completed: the disk is full
  kFileExists = 80,               // create-new mode, and a file of that name exists

  // The library's own codes.
  kPoolRequestTooLarge = 100,     // a pool request larger than the pool allows
  kPoolFull = 101,                // no room in the pool for a buffer or a locked run
  kBadFileName = 102,             // file name empty, too long, or containing a NUL byte
  kBadType = 103,                 // table type, field type or index format not allowed
  kBadHandle = 104,               // handle names no open file of the required kind
  kStructureState = 105,          // definition call on a defined table, or the reverse
  kBadFieldName = 106,            // field name empty, too long, badly formed, or unknown
  kNoFields = 107,                // CommitSTR with no field defined
  kDuplicateFieldName = 109,      // field name already defined
  kBadFieldLength = 110,          // field length not allowed, or field data of the wrong length
  kBadDecimals = 111,             // decimals larger than the field length - 1
  kRecordTooLong = 112,           // record longer than the table layout allows
  kRecordOutOfRange = 113,        // record number out of range
  kBadRecordLength = 114,         // record string of the wrong length, or too short for a field
  kNotATable = 115,               // file is not a table, or its header is inconsistent
  kBadFieldNumber = 116,          // field number beyond the next free one or the layout's limit
  kBadMode = 117,                 // open or search mode out of range
  kInternalBuffer = 118,          // internal: release of a buffer that is not in the pool
  kNoSuchField = 119,             // field number beyond the last field, or no field of that name
  kNotAnIndex = 120,              // file is not an index, or its tree is damaged
  kKeyExpressionTooLong = 121,    // key expression longer than 100 characters
  kKeyNotFound = 122,             // key not found
  kEndOfIndex = 123,              // stepped past either end of the index
  kDuplicateKey = 124,            // equal key already in a unique index
  kBadKeyLength = 125,            // key text of the wrong length, or key length 0 or above 100
  kNoWorkArea = 126,              // the expression compiler's work area cannot be had
  kPoolDamaged = 127,             // the memory pool is missing, damaged or cannot be created
  kNoRoom = 129,                  // compiler nesting too deep, or a value stack that cannot grow
  kStackEmpty = 130,              // a value was needed and the value stack was empty
  kUnclosedString = 132,          // string literal not closed
  kNameTooLong = 133,             // identifier longer than 10 characters
  kSyntaxError = 134,             // operand or operator out of place, unknown character, leftovers
  kMissingParenthesis = 136,      // ")" missing, or a unary operand of the wrong type
  kTypeMismatch = 137,            // operands or an argument of the wrong type
  kMissingComma = 138,            // "," missing between function arguments
  kBadCompiledExpression = 139,   // compiled expression empty, damaged or with an unknown operation
  kBadStrWidth = 140,             // STR: width negative or smaller than decimals + 1
  kDivisionByZero = 141,          // division by zero
  kAscOfEmpty = 142,              // ASC of an empty string
  kReplicateTooLong = 143,        // REPLICATE: result longer than 32765 bytes
  kSpaceTooLong = 144,            // SPACE, SPACE$: count above 32765 or negative
  kLpadTooLong = 145,             // LPAD: length above 32765 or negative
  kRpadTooLong = 146,             // RPAD: length above 32765 or negative
  kStringTooLong = 147,           // STRING$: count above 32765, or an empty character argument
  kBadDate = 148,                 // date argument is not a valid YYYYMMDD date
  kBadDateFormat = 149,           // format argument of the date function not valid
  kIndexFull = 150,               // the index has no block number left for a new node
};

// Open modes of OpenDBF and OpenNDX: one action in the two low bits, plus
// kModeBuffered to keep written blocks in the cache until they are reused or
// the file is closed.
constexpr int16_t kModeOpen = 0;            // open an existing file
constexpr int16_t kModeCreateNew = 1;       // create; fail with kFileExists if the file exists
constexpr int16_t kModeCreateReplace = 2;   // create, replacing any existing file
constexpr int16_t kModeCreateKeep = 3;      // OpenDBF: create, existing bytes kept until close
constexpr int16_t kModeOpenEmpty = 3;       // OpenNDX: open an existing index and empty it
constexpr int16_t kModeBuffered = 4;        // add to any action: buffered mode

// Close modes of CloseDBF.
constexpr int16_t kCloseNormal = 0;     // rewrite the header; stay open if that fails
constexpr int16_t kCloseForce = 1;      // rewrite the header; close even if that fails
constexpr int16_t kCloseNoHeader = 2;   // close without rewriting the header or end mark

// Table layouts (OpenDBF table type) and index layouts (OpenNDX format).
constexpr int16_t kLayoutDbase2 = 2;
constexpr int16_t kLayoutDbase3 = 3;

// Search modes of GetKEY.
constexpr int16_t kKeyFirst = -2;     // the lowest key
constexpr int16_t kKeyPrevious = -1;  // the key before the current position
constexpr int16_t kKeyFind = 0;       // the first key that begins with (or equals) the text
constexpr int16_t kKeyNext = 1;       // the key after the current position
constexpr int16_t kKeyLast = 2;       // the highest key
constexpr int16_t kKeyGreater = 3;    // the first key greater than the text

// --- Tables -------------------------------------------------------------

// Opens (mode action 0) or creates (1..3) a table. `tableType` is read on
// create (2 or 3) and written on a successful open. `handle` receives the new
// handle, or 0 after a failure that came once a handle slot was claimed.
void OpenDBF(int16_t& handle, int16_t& status, const std::string& fileName, int16_t& tableType,
             const int16_t& openMode);
// Closes a table; `handle` is set to 0 once it is closed.
void CloseDBF(int16_t& handle, int16_t& status, const int16_t& closeMode);
// Reports the header's facts as they were when the table was opened.
void StatusDBF(const int16_t& handle, int16_t& status, int16_t& tableType, int16_t& memoFlag,
               double& recordCount, int16_t& fieldCount, int16_t& recordLength,
               std::string& lastUpdate);
// Defines field `fieldNumber` (0 = the next one; receives the number used).
void DefineSTR(const int16_t& handle, int16_t& status, int16_t& fieldNumber,
               const std::string& fieldName, const std::string& fieldType,
               const int16_t& fieldLength, const int16_t& decimals);
// Writes the defined structure and makes the table ready for records.
void CommitSTR(const int16_t& handle, int16_t& status);
// Reports a field by number, or by name when `fieldNumber` is 0.
void ReturnSTR(const int16_t& handle, int16_t& status, int16_t& fieldNumber,
               std::string& fieldName, std::string& fieldType, int16_t& fieldLength,
               int16_t& decimals);
// Reads record `recordNumber` into `record`.
void GetREC(const int16_t& handle, int16_t& status, const double& recordNumber,
            std::string& record);
// Writes `record` as record `recordNumber`; 0 appends and receives the new number.
void PutREC(const int16_t& handle, int16_t& status, double& recordNumber, const std::string& record);
// Copies one field (by number, or by name when `fieldNumber` is 0) out of `record`.
void GetFLD(const int16_t& handle, int16_t& status, int16_t& fieldNumber, std::string& fieldName,
            std::string& fieldData, const std::string& record);
// Copies `fieldData` into one field of `record`.
void PutFLD(const int16_t& handle, int16_t& status, int16_t& fieldNumber, std::string& fieldName,
            const std::string& fieldData, std::string& record);

// --- Indexes ------------------------------------------------------------

// Creates (mode action 1, 2), opens (0) or opens and empties (3) an index.
void OpenNDX(int16_t& handle, int16_t& status, const std::string& fileName, int16_t& format,
             int16_t& uniqueFlag, std::string& keyExpression, int16_t& keyLength,
             int16_t& numericFlag, const int16_t& openMode);
// Writes back what changed and closes the index; `handle` is set to 0.
void CloseNDX(int16_t& handle, int16_t& status);
// Adds a key with its record number.
void AddKEY(const int16_t& handle, int16_t& status, const std::string& key,
            const double& recordNumber);
// Deletes the entry with this key and record number (0 = the first with the key).
void DeleteKEY(const int16_t& handle, int16_t& status, const std::string& key,
               const double& recordNumber);
// Finds a key by `mode` (kKeyFirst .. kKeyGreater).
void GetKEY(const int16_t& handle, int16_t& status, std::string& key, double& recordNumber,
            const int16_t& mode);

// --- Expressions --------------------------------------------------------

// Compiles `expression` over the fields of table `handle` (0 = no table).
// `resultType` receives "C", "N", "L", "O" (empty expression) or "E" (failure).
void CompEXP(const int16_t& handle, int16_t& status, const std::string& expression,
             std::string& compiled, std::string& resultType);
// Evaluates a compiled expression against `record`.
void EvalEXP(int16_t& status, const std::string& compiled, const double& recordNumber,
             const std::string& record, std::string& result);

}  // namespace orvane

#endif  // ORVANE_ORVANE_H_
