/* Orvane: the C interface to the seventeen calls, for C programs and for
 * every language that calls a library through a C header (BASIC dialects'
 * DECLARE LIBRARY, Python's ctypes, ...).
 *
 * An addition beside the seventeen calls of orvane.h: each function here runs
 * the call of the same name and does nothing else; tables, indexes and
 * compiled expressions are shared with programs that use the C++ calls.
 *
 * Conventions:
 *  - Each function returns the call's status: ORVANE_OK (0), 1..99 a
 *    file-system error passed through, 100 and up the library's own codes,
 *    the same numbers as orvane::Status. Two codes belong to this interface
 *    alone and no C++ call reports them: ORVANE_BUFFER_TOO_SMALL (200) and
 *    ORVANE_BAD_ARGUMENT (201).
 *  - Integers are int16_t, record numbers and counts double. Arguments the
 *    call writes are pointers; arguments it only reads are values.
 *  - A pointer the call needs that is NULL, or an in-out length greater than
 *    its buffer's capacity, gives ORVANE_BAD_ARGUMENT before anything is done.
 *  - A text input is a pointer and a length; it is not NUL-terminated and may
 *    hold any byte. The pointer may be NULL when the length is 0.
 *  - A text output is a caller's buffer, its capacity, and a size_t that
 *    receives the length written. No NUL is counted in the length; one is
 *    written after the text when the buffer has room for it. If the text does
 *    not fit, the call returns ORVANE_BUFFER_TOO_SMALL, writes the length
 *    needed, and changes nothing else: no other output and no buffer is
 *    written and, for the calls that move or open something, nothing moves.
 *    A NULL buffer of capacity 0 asks for the length this way.
 *  - An in-out text (a field name looked up when the field number is 0, the
 *    search text of ORVANE_KEY_FIND and ORVANE_KEY_GREATER, the record PutFLD
 *    changes, a key expression given on create) is read from the buffer for
 *    its *length bytes when the call reads it, and written back in the same
 *    buffer.
 *  - Outputs other than the status are written only on success, as the C++
 *    calls do (the exceptions are said at each function); the two statuses
 *    of this interface's own leave every output but the lengths untouched.
 *  - Nothing is thrown, nothing is allocated for the caller to free, and no
 *    pointer into the library is handed out except the constant texts of
 *    orvane_status_text and orvane_version.
 */
#ifndef ORVANE_ORVANE_C_H_
#define ORVANE_ORVANE_C_H_

#include <stddef.h>
#include <stdint.h>

#include "orvane_version.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes: the values of orvane::Status, then this interface's own. */
enum {
  ORVANE_OK = 0,
  ORVANE_DOS_FILE_NOT_FOUND = 2,
  ORVANE_DOS_PATH_NOT_FOUND = 3,
  ORVANE_TOO_MANY_OPEN_FILES = 4,
  ORVANE_DOS_ACCESS_DENIED = 5,
  ORVANE_DOS_INVALID_HANDLE = 6,
  ORVANE_DOS_DISK_FULL = 39,
  ORVANE_FILE_EXISTS = 80,
  ORVANE_POOL_REQUEST_TOO_LARGE = 100,
  ORVANE_POOL_FULL = 101,
  ORVANE_BAD_FILE_NAME = 102,
  ORVANE_BAD_TYPE = 103,
  ORVANE_BAD_HANDLE = 104,
  ORVANE_STRUCTURE_STATE = 105,
  ORVANE_BAD_FIELD_NAME = 106,
  ORVANE_NO_FIELDS = 107,
  ORVANE_DUPLICATE_FIELD_NAME = 109,
  ORVANE_BAD_FIELD_LENGTH = 110,
  ORVANE_BAD_DECIMALS = 111,
  ORVANE_RECORD_TOO_LONG = 112,
  ORVANE_RECORD_OUT_OF_RANGE = 113,
  ORVANE_BAD_RECORD_LENGTH = 114,
  ORVANE_NOT_A_TABLE = 115,
  ORVANE_BAD_FIELD_NUMBER = 116,
  ORVANE_BAD_MODE = 117,
  ORVANE_INTERNAL_BUFFER = 118,
  ORVANE_NO_SUCH_FIELD = 119,
  ORVANE_NOT_AN_INDEX = 120,
  ORVANE_KEY_EXPRESSION_TOO_LONG = 121,
  ORVANE_KEY_NOT_FOUND = 122,
  ORVANE_END_OF_INDEX = 123,
  ORVANE_DUPLICATE_KEY = 124,
  ORVANE_BAD_KEY_LENGTH = 125,
  ORVANE_NO_WORK_AREA = 126,
  ORVANE_POOL_DAMAGED = 127,
  ORVANE_NO_ROOM = 129,
  ORVANE_STACK_EMPTY = 130,
  ORVANE_UNCLOSED_STRING = 132,
  ORVANE_NAME_TOO_LONG = 133,
  ORVANE_SYNTAX_ERROR = 134,
  ORVANE_MISSING_PARENTHESIS = 136,
  ORVANE_TYPE_MISMATCH = 137,
  ORVANE_MISSING_COMMA = 138,
  ORVANE_BAD_COMPILED_EXPRESSION = 139,
  ORVANE_BAD_STR_WIDTH = 140,
  ORVANE_DIVISION_BY_ZERO = 141,
  ORVANE_ASC_OF_EMPTY = 142,
  ORVANE_REPLICATE_TOO_LONG = 143,
  ORVANE_SPACE_TOO_LONG = 144,
  ORVANE_LPAD_TOO_LONG = 145,
  ORVANE_RPAD_TOO_LONG = 146,
  ORVANE_STRING_TOO_LONG = 147,
  ORVANE_BAD_DATE = 148,
  ORVANE_BAD_DATE_FORMAT = 149,
  ORVANE_INDEX_FULL = 150,

  /* This interface's own codes, numbered apart from the library's. */
  ORVANE_BUFFER_TOO_SMALL = 200, /* an output buffer cannot hold the text */
  ORVANE_BAD_ARGUMENT = 201      /* a pointer the call needs is NULL, or an in-out
                                     length beyond its buffer's capacity */
};

/* Open modes (OpenDBF, OpenNDX), close modes (CloseDBF), layouts and search
 * modes (GetKEY): the constants of orvane.h. */
enum {
  ORVANE_MODE_OPEN = 0,
  ORVANE_MODE_CREATE_NEW = 1,
  ORVANE_MODE_CREATE_REPLACE = 2,
  ORVANE_MODE_CREATE_KEEP = 3,
  ORVANE_MODE_OPEN_EMPTY = 3,
  ORVANE_MODE_BUFFERED = 4,
  ORVANE_CLOSE_NORMAL = 0,
  ORVANE_CLOSE_FORCE = 1,
  ORVANE_CLOSE_NO_HEADER = 2,
  ORVANE_LAYOUT_DBASE2 = 2,
  ORVANE_LAYOUT_DBASE3 = 3,
  ORVANE_KEY_FIRST = -2,
  ORVANE_KEY_PREVIOUS = -1,
  ORVANE_KEY_FIND = 0,
  ORVANE_KEY_NEXT = 1,
  ORVANE_KEY_LAST = 2,
  ORVANE_KEY_GREATER = 3
};

/* Room orvane_open_ndx needs for the key expression when it opens an
 * existing index: the longest key expression an index holds. */
#define ORVANE_KEY_EXPRESSION_MAX 100

/* The meaning of a status as a constant English sentence ("key not found");
 * a number no call reports gives "unknown status". */
const char* orvane_status_text(int status);

/* --- Tables --------------------------------------------------------------- */

/* OpenDBF. `*handle` is written as OpenDBF writes it (0 after a failure that
 * came once a handle slot was claimed). */
int orvane_open_dbf(int16_t* handle, const char* file_name, size_t file_name_length,
                    int16_t* table_type, int16_t open_mode);
/* CloseDBF. `*handle` becomes 0 once the table is closed. */
int orvane_close_dbf(int16_t* handle, int16_t close_mode);
/* StatusDBF. `last_update` receives the date of the last update (8 bytes). */
int orvane_status_dbf(int16_t handle, int16_t* table_type, int16_t* memo_flag,
                      double* record_count, int16_t* field_count, int16_t* record_length,
                      char* last_update, size_t last_update_capacity,
                      size_t* last_update_length);
/* DefineSTR. `*field_number` is read (0 = the next one) and receives the
 * number used. */
int orvane_define_str(int16_t handle, int16_t* field_number, const char* field_name,
                      size_t field_name_length, const char* field_type,
                      size_t field_type_length, int16_t field_length, int16_t decimals);
/* CommitSTR. */
int orvane_commit_str(int16_t handle);
/* ReturnSTR. With `*field_number` 0 the field is looked up by the name in
 * `field_name` (in-out); `*field_type` receives one character. */
int orvane_return_str(int16_t handle, int16_t* field_number, char* field_name,
                      size_t field_name_capacity, size_t* field_name_length,
                      char* field_type, int16_t* field_length, int16_t* decimals);
/* GetREC. */
int orvane_get_rec(int16_t handle, double record_number, char* record, size_t record_capacity,
                   size_t* record_length);
/* Reads `count` records from `first_record` on into `records`, back to back,
 * each the table's record length, as `count` orvane_get_rec calls would, and
 * stops at the first read that fails, whose status it returns.
 * `*records_read` receives how many were read, on every path. A buffer with
 * less room than `count` records gives ORVANE_BUFFER_TOO_SMALL before any is
 * read. An addition beside the seventeen calls, for languages whose every
 * call into a library is costly. */
int orvane_get_records(int16_t handle, double first_record, size_t count, char* records,
                       size_t records_capacity, size_t* records_read);
/* PutREC. `*record_number` 0 appends and receives the new number (written
 * whenever the C++ call writes it). */
int orvane_put_rec(int16_t handle, double* record_number, const char* record,
                   size_t record_length);
/* GetFLD. With `*field_number` 0 the field is looked up by the name in
 * `field_name` (in-out). */
int orvane_get_fld(int16_t handle, int16_t* field_number, char* field_name,
                   size_t field_name_capacity, size_t* field_name_length, char* field_data,
                   size_t field_data_capacity, size_t* field_data_length, const char* record,
                   size_t record_length);
/* PutFLD. `record` (in-out) is changed in place. */
int orvane_put_fld(int16_t handle, int16_t* field_number, char* field_name,
                   size_t field_name_capacity, size_t* field_name_length,
                   const char* field_data, size_t field_data_length, char* record,
                   size_t record_capacity, size_t* record_length);

/* --- Indexes -------------------------------------------------------------- */

/* OpenNDX. On create `key_expression` holds the expression for
 * `*key_expression_length` bytes and `*key_length`, `*numeric_flag`,
 * `*format` and `*unique_flag` are read; on open they receive the index's
 * facts, and the
 * buffer must then hold ORVANE_KEY_EXPRESSION_MAX bytes (otherwise
 * ORVANE_BUFFER_TOO_SMALL before anything is opened). `*handle` is written as
 * OpenNDX writes it (0 after a failure that came once a handle slot was
 * claimed). */
int orvane_open_ndx(int16_t* handle, const char* file_name, size_t file_name_length,
                    int16_t* format, int16_t* unique_flag, char* key_expression,
                    size_t key_expression_capacity, size_t* key_expression_length,
                    int16_t* key_length, int16_t* numeric_flag, int16_t open_mode);
/* CloseNDX. `*handle` becomes 0 once the index is closed. */
int orvane_close_ndx(int16_t* handle);
/* AddKEY. */
int orvane_add_key(int16_t handle, const char* key, size_t key_length, double record_number);
/* DeleteKEY. */
int orvane_delete_key(int16_t handle, const char* key, size_t key_length,
                      double record_number);
/* GetKEY. `key` (in-out) holds the search text for ORVANE_KEY_FIND and
 * ORVANE_KEY_GREATER and receives the key found. For an index opened through
 * orvane_open_ndx a buffer shorter than its key length is refused before the
 * index moves. */
int orvane_get_key(int16_t handle, char* key, size_t key_capacity, size_t* key_length,
                   double* record_number, int16_t mode);

/* --- Expressions ---------------------------------------------------------- */

/* CompEXP. `*result_type` receives 'C', 'N', 'L', 'O' (empty expression) or
 * 'E' (written on failure too, as the C++ call does). */
int orvane_comp_exp(int16_t handle, const char* expression, size_t expression_length,
                    char* compiled, size_t compiled_capacity, size_t* compiled_length,
                    char* result_type);
/* EvalEXP. */
int orvane_eval_exp(const char* compiled, size_t compiled_length, double record_number,
                    const char* record, size_t record_length, char* result,
                    size_t result_capacity, size_t* result_length);

#ifdef __cplusplus
}
#endif

#endif /* ORVANE_ORVANE_C_H_ */
