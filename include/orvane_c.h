/* Orvane: the C interface to the seventeen calls and to the reader of every
 * table kind, for C programs and for every language that calls a library
 * through a C header (BASIC dialects' DECLARE LIBRARY, Python's ctypes, ...).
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
 *  - Nothing is thrown, nothing is allocated for the caller to free but the
 *    reader of orvane_reader_open, and no pointer into the library is handed
 *    out except that reader and the constant texts of orvane_status_text and
 *    orvane_version.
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

/* --- Reading every kind of table ------------------------------------------ */

/* A table of any kind the dBASE family wrote (dBASE II, III with or without
 * memo, IV, FoxBASE, FoxPro 2, Visual FoxPro), opened for reading only
 * through the one read path (orvane_reader.h): its memo file's text, every
 * field type decoded, text in UTF-8 from its code page. The one object this
 * interface hands out; free it with orvane_reader_close. The seventeen calls
 * never see it, and no file is opened for writing.
 *
 * orvane_reader_error gives the sentence saying why the last call of
 * orvane_reader_open, _field, _records, _where or _columns in the same thread
 * failed ("" when it succeeded or its status says all). */
typedef struct orvane_reader orvane_reader;

/* Which records a run of orvane_reader_columns takes by their deletion mark. */
enum {
  ORVANE_DELETED_SKIP = 0,     /* records without the mark (as `orvane cat`) */
  ORVANE_DELETED_INCLUDE = 1,  /* every record */
  ORVANE_DELETED_ONLY = 2      /* records with the mark */
};

/* What a field decodes to when it is not null (orvane::ValueKind). */
enum {
  ORVANE_VALUE_NULL = 0,      /* (no such field) */
  ORVANE_VALUE_TEXT = 1,      /* C, V, and a memo field holding no pointer */
  ORVANE_VALUE_NUMBER = 2,    /* N, F (digits), B of Visual FoxPro (a double) */
  ORVANE_VALUE_INTEGER = 3,   /* I */
  ORVANE_VALUE_CURRENCY = 4,  /* Y: ten-thousandths */
  ORVANE_VALUE_LOGICAL = 5,   /* L */
  ORVANE_VALUE_DATE = 6,      /* D */
  ORVANE_VALUE_DATETIME = 7,  /* T */
  ORVANE_VALUE_MEMO = 8,      /* M: text from the memo file */
  ORVANE_VALUE_BINARY = 9     /* G, P, W, Q, dBASE's B: bytes as stored */
};

/* The texts orvane_reader_text gives. */
enum {
  ORVANE_READER_KIND_NAME = 0,         /* "Visual FoxPro", "dBASE III with memo", ... */
  ORVANE_READER_PATH = 1,              /* the file opened */
  ORVANE_READER_CODE_PAGE = 2,         /* an iconv name: "CP1252", "UTF-8", ... */
  ORVANE_READER_CODE_PAGE_SOURCE = 3,  /* "option", "cpg file", "language driver", "content",
                                          "default" */
  ORVANE_READER_CODE_PAGE_NOTE = 4,    /* why the bytes were believed over a label, or "" */
  ORVANE_READER_MEMO_PATH = 5,         /* the memo file read, or "" */
  ORVANE_READER_LAST_UPDATE = 6        /* YYYYMMDD */
};

/* The forms a column of orvane_reader_columns is filled in, and the C type
 * of each value. A null value sets its flag and leaves the value shown. */
enum {
  ORVANE_COLUMN_NUMBER = 0,    /* double; null: NaN. Fields of NUMBER, INTEGER, CURRENCY */
  ORVANE_COLUMN_INTEGER = 1,   /* int64_t; null: 0. Fields of INTEGER, and NUMBER from digits:
                                  digits that are no whole int64 give 0 and count as inexact */
  ORVANE_COLUMN_DATE = 2,      /* int32_t days since 1970-01-01; null: 0. DATE, DATETIME (its
                                  day) */
  ORVANE_COLUMN_DATETIME = 3,  /* int64_t milliseconds since 1970-01-01T00:00:00; null: INT64_MIN.
                                  DATETIME, DATE (its midnight) */
  ORVANE_COLUMN_LOGICAL = 4,   /* int8_t 1 or 0; null: 0. LOGICAL */
  ORVANE_COLUMN_TEXT = 5,      /* bytes in `text`, value i from offsets[i] to offsets[i + 1];
                                  null: no bytes. Any field: text and memo text in UTF-8 (text
                                  trimmed of trailing blanks and NULs), N and F their digits as
                                  stored, CURRENCY its exact decimal, DATE YYYYMMDD, DATETIME
                                  YYYY-MM-DDTHH:MM:SS[.mmm], BINARY its bytes; others no bytes */
  ORVANE_COLUMN_TEXT_NUL = 6   /* as TEXT, each value followed by a NUL byte, which the offsets
                                  count (value i ends at offsets[i + 1] - 1): a language can cut
                                  the whole text at NULs at once when no value holds one */
};

/* One column for orvane_reader_columns: which field, in which form, and the
 * caller's arrays it is written to, each with room for the run's `count`
 * rows (`offsets` for count + 1). */
typedef struct orvane_column {
  int16_t field;         /* in: the field's number, from 1 */
  int16_t form;          /* in: ORVANE_COLUMN_* */
  void* values;          /* in: the values, of the form's C type; NULL for TEXT */
  int8_t* nulls;         /* in: 1 where the value is null, else 0; may be NULL */
  char* text;            /* in: TEXT, TEXT_NUL: the values' bytes, back to back */
  size_t text_capacity;  /* in: TEXT, TEXT_NUL: room in `text` */
  int64_t* offsets;      /* in: TEXT, TEXT_NUL: where each value starts, and where the last ends */
  size_t text_length;    /* out: TEXT, TEXT_NUL: bytes written; the room needed after
                            ORVANE_BUFFER_TOO_SMALL */
  size_t unreadable;     /* out: values null because their bytes hold no value of their
                            type, or their memo is missing or lies past the memo file's end */
  size_t replaced;       /* out: texts some of whose bytes did not decode (now U+FFFD) */
  size_t inexact;        /* out: INTEGER: values that are no whole int64 */
} orvane_column;

/* Opens the table `path` names for reading — the file of that name, or else
 * the one OpenDBF would open for it — with the memo file beside it, and
 * resolves its code page: `encoding` when given (any name iconv knows, or a
 * bare number such as "1250"), else the .cpg file beside it, the language
 * driver byte, or the text itself. `*reader` receives the reader, or NULL on
 * failure: ORVANE_DOS_FILE_NOT_FOUND, ORVANE_DOS_ACCESS_DENIED,
 * ORVANE_BAD_TYPE (no kind the reader knows), ORVANE_NOT_A_TABLE (a damaged
 * header or memo file), ORVANE_BAD_MODE (an encoding that names no code page). */
int orvane_reader_open(const char* path, size_t path_length, const char* encoding,
                       size_t encoding_length, orvane_reader** reader);
/* Frees `*reader` and sets it to NULL; a NULL reader is left alone. */
int orvane_reader_close(orvane_reader** reader);
/* Why the last of orvane_reader_open, _field, _records, _where and _columns
 * in this thread failed ("" when it succeeded or its status says all). */
int orvane_reader_error(char* text, size_t text_capacity, size_t* text_length);
/* The table's facts: its layout (2 for dBASE II, else 3), version byte,
 * records the file holds, fields, record length (deletion flag included) and
 * memo state (0 no memo field, 1 memo file present, 2 memo file missing). */
int orvane_reader_table(const orvane_reader* reader, int16_t* layout, int16_t* version,
                        double* record_count, int16_t* field_count, int16_t* record_length,
                        int16_t* memo_state);
/* One of the table's texts, ORVANE_READER_*; ORVANE_BAD_ARGUMENT for another number. */
int orvane_reader_text(const orvane_reader* reader, int16_t what, char* text,
                       size_t text_capacity, size_t* text_length);
/* Field `field_number` (1 .. field count): its name as stored, type letter,
 * length, decimals, whether Visual FoxPro may mark it null (0 or 1) and what
 * it decodes to (ORVANE_VALUE_*). ORVANE_BAD_FIELD_NUMBER outside that range. */
int orvane_reader_field(const orvane_reader* reader, int16_t field_number, char* name,
                        size_t name_capacity, size_t* name_length, char* type,
                        int16_t* length, int16_t* decimals, int16_t* nullable,
                        int16_t* value_kind);
/* Reads `count` records from `first_record` on, back to back, each the
 * record length, as orvane_get_records reads them through a handle; stops before
 * the first record past the table's end. `*records_read` receives how many
 * were read, on every path. */
int orvane_reader_records(orvane_reader* reader, double first_record, size_t count,
                          char* records, size_t records_capacity, size_t* records_read);
/* Sets the condition records must meet to be taken by orvane_reader_columns:
 * a logical expression of the library's language over the table's fields,
 * evaluated on each record; an empty text takes every record. The expression
 * may name the fields the language reads from their bytes (C, D, N, F, M, L;
 * see orvane_compile.h); naming any other gives ORVANE_BAD_FIELD_NAME. A
 * failure to compile gives the compiler's status (ORVANE_TYPE_MISMATCH for a
 * result that is not logical) and leaves the condition as it was. */
int orvane_reader_where(orvane_reader* reader, const char* where, size_t where_length);
/* Fills the columns with the values of a run of records: from
 * `first_record` on, records that the deletion mode `deleted`
 * (ORVANE_DELETED_*) and the condition of orvane_reader_where take fill rows
 * 0, 1, ... until `count` rows are filled, the records end, or a TEXT column
 * has no room for the next record's text. The records are read from the
 * file, or, when `records` is not NULL, are the `records_length` bytes there
 * (whole records, as orvane_get_records gives them, the first numbered
 * `first_record`). `record_numbers` and `deleted_flags` (each may be NULL)
 * receive each row's record number (int64_t, unlike the double of a single
 * record number: an array a language can take as it is) and deletion mark; `*rows` the rows
 * filled and `*next_record` the record to go on from (past the last: the
 * end was reached) — both on every path. The counts of each column's `out`
 * members cover the rows filled. A record whose text fits no TEXT column
 * even as the first row gives ORVANE_BUFFER_TOO_SMALL with that column's
 * `text_length` the room it needs. A column whose form cannot hold its
 * field's values gives ORVANE_BAD_ARGUMENT before any record is read. */
int orvane_reader_columns(orvane_reader* reader, double first_record, size_t count,
                          int16_t deleted, const char* records, size_t records_length,
                          orvane_column* columns, size_t column_count, int64_t* record_numbers,
                          int8_t* deleted_flags, size_t* rows, double* next_record);

#ifdef __cplusplus
}
#endif

#endif /* ORVANE_ORVANE_C_H_ */
