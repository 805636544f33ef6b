/* Tests of the C interface, compiled as C: a table and an index driven
 * through orvane_c.h alone, the buffer rules (a text that does not fit
 * changes nothing but its length), NULL pointers, and the status texts.
 *
 * Each TEST is one CTest case: `capi_test NAME` runs it in a fresh temporary
 * directory and exits 0 when every check held. */
#define _POSIX_C_SOURCE 200809L  /* mkdtemp, chdir */

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "orvane_c.h"

/* Counted by CHECK and CHECK_STATUS; main turns any nonzero count into exit status 1. */
static int failures;

/* Reports a failed condition and keeps going, so one run lists every failing check of a test
   instead of stopping at the first. */
#define CHECK(cond)                                                       \
  do {                                                                    \
    if (!(cond)) {                                                        \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      failures++;                                                         \
    }                                                                     \
  } while (0)

/* Evaluates the call once into got_, so its side effects happen once. It prints both statuses,
   with the library's text for the one received. */
#define CHECK_STATUS(call, want)                                                   \
  do {                                                                             \
    int got_ = (call);                                                             \
    if (got_ != (want)) {                                                          \
      fprintf(stderr, "%s:%d: %s gave %d (%s), wanted %d\n", __FILE__, __LINE__, #call, \
              got_, orvane_status_text(got_), (int)(want));                        \
      failures++;                                                                  \
    }                                                                              \
  } while (0)

/* Each test is a static function taking nothing; kTests maps its name to it for main. */
#define TEST(name) static void name(void)

/* Length of a C string literal argument without its NUL. */
#define LIT(s) (s), (sizeof(s) - 1)

/* Test data: three people with a name, an age, a birth date and a flag. */
enum { kRecordLength = 1 + 10 + 3 + 8 + 1 };
/* Names are space-padded to NAME's width of 10, ages right-aligned in AGE's 3, births written as
   YYYYMMDD. kRecordLength, 23, is the deletion byte plus these widths plus OK's 1. */
static const char* const kNames[] = {"MILLER    ", "ABBOTT    ", "KOWALSKI  "};
static const char* const kAges[] = {" 41", "  7", "103"};
static const char* const kBorn[] = {"19850412", "20190101", "19230930"};

/* Makes PEOPLE.DBF (dBASE III) with NAME C10, AGE N3, BORN D8, OK L1, and
 * the three records; leaves it open in *handle. */
static void MakePeople(int16_t* handle) {
  int16_t type = ORVANE_LAYOUT_DBASE3, number = 0;
  CHECK_STATUS(orvane_open_dbf(handle, LIT("PEOPLE.DBF"), &type, ORVANE_MODE_CREATE_REPLACE),
               ORVANE_OK);
  /* number goes in as 0 and comes back as the new field's number. It is reset before each
     definition; the first comes back as 1 and the last as 4. */
  CHECK_STATUS(orvane_define_str(*handle, &number, LIT("NAME"), LIT("C"), 10, 0), ORVANE_OK);
  CHECK(number == 1);
  number = 0;
  CHECK_STATUS(orvane_define_str(*handle, &number, LIT("AGE"), LIT("N"), 3, 0), ORVANE_OK);
  number = 0;
  CHECK_STATUS(orvane_define_str(*handle, &number, LIT("BORN"), LIT("D"), 8, 0), ORVANE_OK);
  number = 0;
  CHECK_STATUS(orvane_define_str(*handle, &number, LIT("OK"), LIT("L"), 1, 0), ORVANE_OK);
  CHECK(number == 4);
  /* The structure is committed before any record is put. */
  CHECK_STATUS(orvane_commit_str(*handle), ORVANE_OK);
  for (int i = 0; i < 3; i++) {
    /* One byte more than the record, for snprintf's NUL; put_rec is given only the 23 record
       bytes. */
    char record[kRecordLength + 1];
    /* The leading space marks the record as not deleted, and T fills OK. */
    snprintf(record, sizeof record, " %s%s%sT", kNames[i], kAges[i], kBorn[i]);
    /* A record number of 0 appends, and the call writes back the number used, 1 to 3 here. */
    double recno = 0;
    CHECK_STATUS(orvane_put_rec(*handle, &recno, record, kRecordLength), ORVANE_OK);
    CHECK(recno == i + 1);
  }
}

/* Makes PEOPLE.NDX on NAME with the three people's keys; leaves it open in
 * *index. */
static void MakeNameIndex(int16_t* index) {
  /* The call writes back key_length and numeric, which are then checked as 10 and 0 for the
     character field NAME. */
  int16_t format = ORVANE_LAYOUT_DBASE3, unique = 0, key_length = 10, numeric = 0;
  char expression[] = "NAME";
  size_t expression_length = 4;
  /* expression is in-out: "NAME" goes in with length 4 and capacity sizeof expression. */
  CHECK_STATUS(orvane_open_ndx(index, LIT("PEOPLE.NDX"), &format, &unique, expression,
                               sizeof expression, &expression_length, &key_length, &numeric,
                               ORVANE_MODE_CREATE_REPLACE),
               ORVANE_OK);
  CHECK(*index > 0 && key_length == 10 && numeric == 0);
  for (int i = 0; i < 3; i++) {
    /* Keys are added in record order, not key order; index_in_key_order reads them back sorted,
       ABBOTT first. */
    CHECK_STATUS(orvane_add_key(*index, kNames[i], 10, i + 1), ORVANE_OK);
  }
}

/* Writes the table, closes and reopens it, then reads its status, a record and its fields, and
   rewrites a record through put_fld and put_rec. */
TEST(table_round_trip) {
  int16_t handle = 0, type = 0;
  MakePeople(&handle);
  /* Closing writes 0 back into the handle. */
  CHECK_STATUS(orvane_close_dbf(&handle, ORVANE_CLOSE_NORMAL), ORVANE_OK);
  CHECK(handle == 0);

  /* type is filled in by the open and must come back as the dBASE III layout. */
  CHECK_STATUS(orvane_open_dbf(&handle, LIT("PEOPLE.DBF"), &type, ORVANE_MODE_OPEN), ORVANE_OK);
  CHECK(handle > 0 && type == ORVANE_LAYOUT_DBASE3);
  int16_t memo = -1, fields = 0, length = 0;
  double count = 0;
  char date[9];
  size_t date_length = 0;
  /* The last-update date takes 8 characters; with the 9-byte buffer a NUL follows them. */
  CHECK_STATUS(orvane_status_dbf(handle, &type, &memo, &count, &fields, &length, date,
                                 sizeof date, &date_length),
               ORVANE_OK);
  CHECK(count == 3 && fields == 4 && length == kRecordLength && memo == 0);
  CHECK(date_length == 8 && date[8] == '\0');

  char record[64];
  size_t record_length = 0;
  CHECK_STATUS(orvane_get_rec(handle, 2, record, sizeof record, &record_length), ORVANE_OK);
  /* Record 2 byte for byte: the not-deleted space, ABBOTT padded to 10, "  7", 20190101 and T. */
  CHECK(record_length == kRecordLength && memcmp(record, " ABBOTT      720190101T", 23) == 0);

  /* A field by number gives its name; by name (number 0) gives its number. */
  int16_t number = 2;
  char name[11];
  size_t name_length = 0;
  char data[16];
  size_t data_length = 0;
  /* number 2 picks AGE; the name comes back with its length, unpadded, and the data as stored. */
  CHECK_STATUS(orvane_get_fld(handle, &number, name, sizeof name, &name_length, data,
                              sizeof data, &data_length, record, record_length),
               ORVANE_OK);
  CHECK(name_length == 3 && memcmp(name, "AGE", 3) == 0);
  CHECK(data_length == 3 && memcmp(data, "  7", 3) == 0);
  /* With number 0 the field is looked up by the name already in the buffer, and its number, 3, is
     written back. */
  number = 0;
  memcpy(name, "BORN", 4);
  name_length = 4;
  CHECK_STATUS(orvane_get_fld(handle, &number, name, sizeof name, &name_length, data,
                              sizeof data, &data_length, record, record_length),
               ORVANE_OK);
  CHECK(number == 3 && data_length == 8 && memcmp(data, "20190101", 8) == 0);

  /* PutFLD changes the record in place; PutREC writes it back. */
  number = 1;
  /* number 1 replaces NAME in the caller's record buffer, with record_length in and out. Nothing
     reaches the file until put_rec. */
  CHECK_STATUS(orvane_put_fld(handle, &number, name, sizeof name, &name_length, LIT("BAKER     "),
                              record, sizeof record, &record_length),
               ORVANE_OK);
  CHECK(record_length == kRecordLength && memcmp(record + 1, "BAKER     ", 10) == 0);
  double recno = 2;
  /* recno 2 overwrites that record instead of appending. */
  CHECK_STATUS(orvane_put_rec(handle, &recno, record, record_length), ORVANE_OK);
  char again[64];
  size_t again_length = 0;
  CHECK_STATUS(orvane_get_rec(handle, 2, again, sizeof again, &again_length), ORVANE_OK);
  CHECK(again_length == record_length && memcmp(again, record, record_length) == 0);

  int16_t field_length = 0, decimals = -1;
  char field_type = 0;
  /* Field 4 is OK, the logical field. decimals is preset to -1 so that a written 0 shows. */
  number = 4;
  CHECK_STATUS(orvane_return_str(handle, &number, name, sizeof name, &name_length, &field_type,
                                 &field_length, &decimals),
               ORVANE_OK);
  CHECK(name_length == 2 && memcmp(name, "OK", 2) == 0 && field_type == 'L' &&
        field_length == 1 && decimals == 0);
  /* Only three records exist. */
  CHECK_STATUS(orvane_get_rec(handle, 4, record, sizeof record, &record_length),
               ORVANE_RECORD_OUT_OF_RANGE);
  CHECK_STATUS(orvane_close_dbf(&handle, ORVANE_CLOSE_NORMAL), ORVANE_OK);
}

/* Records hold any byte: a NUL inside a field goes in and comes out. */
TEST(record_bytes_pass_unchanged) {
  int16_t handle = 0;
  MakePeople(&handle);
  /* The array is exactly 23 bytes, so C drops the literal's closing NUL. The embedded NULs sit in
     NAME and in AGE, whose three bytes are '0', NUL and '1'. */
  const char record[kRecordLength] = " A\0B\xff      " "0\0" "1" "20000101" "F";
  double recno = 0;
  /* recno 0 appends; the number written back, 4, is then used to read the record. */
  CHECK_STATUS(orvane_put_rec(handle, &recno, record, sizeof record), ORVANE_OK);
  char back[kRecordLength];
  size_t length = 0;
  CHECK_STATUS(orvane_get_rec(handle, recno, back, sizeof back, &length), ORVANE_OK);
  CHECK(length == sizeof record && memcmp(back, record, sizeof record) == 0);
  CHECK_STATUS(orvane_close_dbf(&handle, ORVANE_CLOSE_NORMAL), ORVANE_OK);
}

/* A run of records in one call: back to back, stopping at the first that
 * fails, with the count read written on every path. */
TEST(records_read_in_one_call) {
  int16_t handle = 0;
  MakePeople(&handle);
  char records[4 * kRecordLength];
  /* Preset so that a written count shows. */
  size_t read = 99;
  /* From record 1, three records come back to back with no separators, as the loop compares. */
  CHECK_STATUS(orvane_get_records(handle, 1, 3, records, sizeof records, &read), ORVANE_OK);
  CHECK(read == 3);
  for (int i = 0; i < 3; i++) {
    char one[kRecordLength];
    size_t length = 0;
    CHECK_STATUS(orvane_get_rec(handle, i + 1, one, sizeof one, &length), ORVANE_OK);
    CHECK(memcmp(records + i * kRecordLength, one, kRecordLength) == 0);
  }
  /* Records 2 to 5 run two past the end. The call reads 2 and 3, stops with out of range, and
     reports 2. */
  CHECK_STATUS(orvane_get_records(handle, 2, 4, records, sizeof records, &read),
               ORVANE_RECORD_OUT_OF_RANGE);
  CHECK(read == 2);
  memset(records, '#', sizeof records);
  /* One byte short of three records: nothing is read, read is 0, and the buffer keeps its '#'
     fill. */
  CHECK_STATUS(orvane_get_records(handle, 1, 3, records, 3 * kRecordLength - 1, &read),
               ORVANE_BUFFER_TOO_SMALL);
  CHECK(read == 0 && records[0] == '#');
  /* A count of 0 needs no buffer. */
  CHECK_STATUS(orvane_get_records(handle, 1, 0, NULL, 0, &read), ORVANE_OK);
  CHECK(read == 0);
  CHECK_STATUS(orvane_get_records(handle, 1, 1, records, sizeof records, NULL),
               ORVANE_BAD_ARGUMENT);
  CHECK_STATUS(orvane_close_dbf(&handle, ORVANE_CLOSE_NORMAL), ORVANE_OK);
  /* The close zeroed handle, so it names no open table. */
  CHECK_STATUS(orvane_get_records(handle, 1, 1, records, sizeof records, &read), ORVANE_BAD_HANDLE);
}

/* A buffer one byte short: the status of its own, the length needed, and
 * not one byte of the buffer or any other output written. */
TEST(short_buffers_change_nothing_but_the_length) {
  int16_t handle = 0;
  MakePeople(&handle);
  char buffer[64];
  size_t length = 0;

  memset(buffer, '#', sizeof buffer);
  /* Capacity 22 for a 23-byte record: length gets the size needed and the buffer is untouched. */
  CHECK_STATUS(orvane_get_rec(handle, 1, buffer, kRecordLength - 1, &length),
               ORVANE_BUFFER_TOO_SMALL);
  CHECK(length == kRecordLength && buffer[0] == '#');
  /* Exactly the length fits, without room for a NUL. */
  CHECK_STATUS(orvane_get_rec(handle, 1, buffer, kRecordLength, &length), ORVANE_OK);
  /* buffer[23] stays '#', so no NUL is written after a record. */
  CHECK(length == kRecordLength && buffer[kRecordLength] == '#');
  /* NULL with capacity 0 asks for the length. */
  length = 0;
  /* A NULL buffer with capacity 0 asks for the length. null_pointers_are_refused shows that NULL
     with a nonzero capacity is refused. */
  CHECK_STATUS(orvane_get_rec(handle, 1, NULL, 0, &length), ORVANE_BUFFER_TOO_SMALL);
  CHECK(length == kRecordLength);

  /* Every output is preset to -1 so that any write by the failed call shows. */
  int16_t type = -1, memo = -1, fields = -1, record_length = -1;
  double count = -1;
  /* The date needs 8 characters and gets 7, and the call sets none of the other outputs. */
  CHECK_STATUS(orvane_status_dbf(handle, &type, &memo, &count, &fields, &record_length, buffer,
                                 7, &length),
               ORVANE_BUFFER_TOO_SMALL);
  CHECK(length == 8 && type == -1 && count == -1 && fields == -1 && record_length == -1);

  char record[kRecordLength];
  size_t rec_length = 0;
  CHECK_STATUS(orvane_get_rec(handle, 3, record, sizeof record, &rec_length), ORVANE_OK);
  int16_t number = 1;
  char name[4] = "???";
  size_t name_length = 0;
  memset(buffer, '#', sizeof buffer);
  /* Both buffers are short: NAME needs 4 against 3, and the data needs 10 against 9. Both needed
     lengths come back from the one call, number stays 1, and neither buffer is touched. */
  CHECK_STATUS(orvane_get_fld(handle, &number, name, 3, &name_length, buffer, 9, &length,
                              record, rec_length),
               ORVANE_BUFFER_TOO_SMALL);
  CHECK(name_length == 4 && length == 10 && number == 1 && buffer[0] == '#' &&
        memcmp(name, "???", 3) == 0);

  /* An in-out record whose length is beyond its buffer's capacity is
   * refused, and the record is left as it was. */
  number = 2;
  name_length = 0;
  /* A capacity of 22 under a record length of 23 is refused. */
  CHECK_STATUS(orvane_put_fld(handle, &number, name, sizeof name, &name_length, LIT("999"),
                              record, sizeof record - 1, &rec_length),
               ORVANE_BAD_ARGUMENT);
  /* KOWALSKI's age "103", at offset 11 after the deletion byte and NAME, is unchanged. */
  CHECK(memcmp(record + 11, "103", 3) == 0);

  char code[256];
  size_t code_length = 0;
  char result_type = '?';
  /* With a one-byte code buffer, code_length gets the size needed and result_type keeps its '?'. */
  CHECK_STATUS(orvane_comp_exp(handle, LIT("NAME+NAME"), code, 1, &code_length, &result_type),
               ORVANE_BUFFER_TOO_SMALL);
  CHECK(code_length > 1 && result_type == '?');
  const size_t needed = code_length;
  CHECK_STATUS(orvane_comp_exp(handle, LIT("NAME+NAME"), code, sizeof code, &code_length,
                               &result_type),
               ORVANE_OK);
  CHECK(code_length == needed && result_type == 'C');
  memset(buffer, '#', sizeof buffer);
  /* NAME+NAME over record 3 joins two 10-character fields into 20 bytes; 19 is one short. */
  CHECK_STATUS(orvane_eval_exp(code, code_length, 3, record, rec_length, buffer, 19, &length),
               ORVANE_BUFFER_TOO_SMALL);
  CHECK(length == 20 && buffer[0] == '#');
  CHECK_STATUS(orvane_close_dbf(&handle, ORVANE_CLOSE_NORMAL), ORVANE_OK);
}

/* An index on NAME, walked in key order, searched, changed, and reopened. */
TEST(index_in_key_order) {
  int16_t table = 0;
  MakePeople(&table);
  int16_t index = 0;
  MakeNameIndex(&index);
  int16_t format = 0, unique = 0, key_length = 0, numeric = 0;
  /* Sized to ORVANE_KEY_EXPRESSION_MAX because opening with less room is refused, as
     short_key_buffer_leaves_the_position shows. */
  char expression[ORVANE_KEY_EXPRESSION_MAX];
  size_t expression_length = 0;

  /* Ascending keys with their record numbers: ABBOTT is record 2, KOWALSKI 3, MILLER 1. */
  static const char* const kOrder[] = {"ABBOTT    ", "KOWALSKI  ", "MILLER    "};
  static const double kRecnos[] = {2, 3, 1};
  char key[16];
  size_t length = 0;
  double recno = 0;
  for (int i = 0; i < 3; i++) {
    /* FIRST starts at the lowest key and NEXT steps one key on. */
    CHECK_STATUS(orvane_get_key(index, key, sizeof key, &length, &recno,
                                i == 0 ? ORVANE_KEY_FIRST : ORVANE_KEY_NEXT),
                 ORVANE_OK);
    CHECK(length == 10 && memcmp(key, kOrder[i], 10) == 0 && recno == kRecnos[i]);
  }
  /* A step past the last key has its own status. */
  CHECK_STATUS(orvane_get_key(index, key, sizeof key, &length, &recno, ORVANE_KEY_NEXT),
               ORVANE_END_OF_INDEX);

  /* A 3-byte search key finds the key beginning with it; key and length are then overwritten with
     the full 10-byte key. */
  memcpy(key, "KOW", 3);
  length = 3;
  CHECK_STATUS(orvane_get_key(index, key, sizeof key, &length, &recno, ORVANE_KEY_FIND),
               ORVANE_OK);
  CHECK(length == 10 && memcmp(key, "KOWALSKI  ", 10) == 0 && recno == 3);
  /* A key is deleted by its text and its record number together. */
  CHECK_STATUS(orvane_delete_key(index, LIT("KOWALSKI  "), 3), ORVANE_OK);
  memcpy(key, "KOW", 3);
  length = 3;
  CHECK_STATUS(orvane_get_key(index, key, sizeof key, &length, &recno, ORVANE_KEY_FIND),
               ORVANE_KEY_NOT_FOUND);
  CHECK_STATUS(orvane_close_ndx(&index), ORVANE_OK);
  CHECK(index == 0);

  /* Zeroed so the comparison below sees only what the open writes. The stored expression may run
     past 4, so only its start is checked. */
  memset(expression, 0, sizeof expression);
  expression_length = 0;
  CHECK_STATUS(orvane_open_ndx(&index, LIT("PEOPLE.NDX"), &format, &unique, expression,
                               sizeof expression, &expression_length, &key_length, &numeric,
                               ORVANE_MODE_OPEN),
               ORVANE_OK);
  CHECK(expression_length >= 4 && memcmp(expression, "NAME", 4) == 0 && key_length == 10);
  /* After the reopen, LAST goes to the highest key, showing the keys were kept through the close. */
  CHECK_STATUS(orvane_get_key(index, key, sizeof key, &length, &recno, ORVANE_KEY_LAST),
               ORVANE_OK);
  CHECK(memcmp(key, "MILLER    ", 10) == 0 && recno == 1);
  CHECK_STATUS(orvane_close_ndx(&index), ORVANE_OK);
  CHECK_STATUS(orvane_close_dbf(&table, ORVANE_CLOSE_NORMAL), ORVANE_OK);
}

/* A short key buffer is refused before the index moves: the next key after
 * the refusal is the one after the position held before it. */
TEST(short_key_buffer_leaves_the_position) {
  int16_t table = 0;
  MakePeople(&table);
  int16_t index = 0;
  MakeNameIndex(&index);
  int16_t format = 0, unique = 0, key_length = 0, numeric = 0;
  char expression[ORVANE_KEY_EXPRESSION_MAX];
  size_t expression_length = 0;

  char key[16];
  size_t length = 0;
  double recno = -5;
  CHECK_STATUS(orvane_get_key(index, key, sizeof key, &length, &recno, ORVANE_KEY_FIRST),
               ORVANE_OK);
  memset(key, '#', sizeof key);
  recno = -5;
  /* Capacity 9 for a 10-byte key. */
  CHECK_STATUS(orvane_get_key(index, key, 9, &length, &recno, ORVANE_KEY_NEXT),
               ORVANE_BUFFER_TOO_SMALL);
  /* recno keeps -5 and key its '#' fill, so the refused call wrote nothing. */
  CHECK(length == 10 && recno == -5 && key[0] == '#');
  /* The position was still on ABBOTT, so this NEXT gives KOWALSKI, the second key. */
  CHECK_STATUS(orvane_get_key(index, key, sizeof key, &length, &recno, ORVANE_KEY_NEXT),
               ORVANE_OK);
  CHECK(memcmp(key, "KOWALSKI  ", 10) == 0 && recno == 3);
  CHECK_STATUS(orvane_close_ndx(&index), ORVANE_OK);

  /* Opening needs room for the longest key expression; nothing is opened
   * without it. */
  index = 0;
  expression_length = 0;
  /* The capacity is one under ORVANE_KEY_EXPRESSION_MAX. expression_length comes back as that
     maximum, not as the stored expression's length, and the handle stays 0. */
  CHECK_STATUS(orvane_open_ndx(&index, LIT("PEOPLE.NDX"), &format, &unique, expression,
                               ORVANE_KEY_EXPRESSION_MAX - 1, &expression_length, &key_length,
                               &numeric, ORVANE_MODE_OPEN),
               ORVANE_BUFFER_TOO_SMALL);
  CHECK(index == 0 && expression_length == ORVANE_KEY_EXPRESSION_MAX);
  CHECK_STATUS(orvane_close_dbf(&table, ORVANE_CLOSE_NORMAL), ORVANE_OK);
}

/* Compiles an expression against the table's fields, evaluates the code over a record buffer, and
   checks what a failed compile and an empty code buffer give. */
TEST(expressions_compile_and_evaluate) {
  int16_t handle = 0;
  MakePeople(&handle);
  char record[kRecordLength];
  size_t record_length = 0;
  CHECK_STATUS(orvane_get_rec(handle, 1, record, sizeof record, &record_length), ORVANE_OK);

  char code[256];
  size_t code_length = 0;
  char type = 0;
  /* AGE*2 compiles to a numeric result, type 'N'. */
  CHECK_STATUS(orvane_comp_exp(handle, LIT("AGE*2"), code, sizeof code, &code_length, &type),
               ORVANE_OK);
  CHECK(type == 'N');
  char result[64];
  size_t result_length = 0;
  /* Record 1 has AGE 41; only a nonempty result is checked. */
  CHECK_STATUS(orvane_eval_exp(code, code_length, 1, record, record_length, result,
                               sizeof result, &result_length),
               ORVANE_OK);
  CHECK(result_length > 0);

  /* A failed compile gives its status, and the result type 'E'. */
  CHECK_STATUS(orvane_comp_exp(handle, LIT("AGE +* 2"), code, sizeof code, &code_length, &type),
               ORVANE_SYNTAX_ERROR);
  /* The failed compile still writes type 'E'. */
  CHECK(type == 'E');
  /* A NULL, empty code buffer is reported as a bad compiled expression, not as a bad argument. */
  CHECK_STATUS(orvane_eval_exp(NULL, 0, 1, record, record_length, result,
                               sizeof result, &result_length),
               ORVANE_BAD_COMPILED_EXPRESSION);
  CHECK_STATUS(orvane_close_dbf(&handle, ORVANE_CLOSE_NORMAL), ORVANE_OK);
}

/* A pointer a call needs that is NULL gives a status, never a crash. */
TEST(null_pointers_are_refused) {
  int16_t handle = 0, type = 3, number = 0;
  size_t length = 0;
  double recno = 0;
  /* Handle 1 is never opened in this process, yet each call below gives bad argument, not bad
     handle, so the pointers are checked before the handle. */
  CHECK_STATUS(orvane_open_dbf(NULL, LIT("X.DBF"), &type, 0), ORVANE_BAD_ARGUMENT);
  /* A NULL name with length 5 is refused; with length 0 it counts as an empty name (the last
     check). */
  CHECK_STATUS(orvane_open_dbf(&handle, NULL, 5, &type, 0), ORVANE_BAD_ARGUMENT);
  CHECK_STATUS(orvane_close_dbf(NULL, 0), ORVANE_BAD_ARGUMENT);
  /* NULL with capacity 10 is refused, unlike NULL with capacity 0, which asks for the length. */
  CHECK_STATUS(orvane_get_rec(1, 1, NULL, 10, &length), ORVANE_BAD_ARGUMENT);
  CHECK_STATUS(orvane_get_rec(1, 1, NULL, 0, NULL), ORVANE_BAD_ARGUMENT);
  CHECK_STATUS(orvane_put_rec(1, NULL, "", 0), ORVANE_BAD_ARGUMENT);
  CHECK_STATUS(orvane_put_rec(1, &recno, NULL, 3), ORVANE_BAD_ARGUMENT);
  CHECK_STATUS(orvane_define_str(1, NULL, LIT("A"), LIT("C"), 1, 0), ORVANE_BAD_ARGUMENT);
  CHECK_STATUS(orvane_get_fld(1, &number, NULL, 0, NULL, NULL, 0, &length, "", 0),
               ORVANE_BAD_ARGUMENT);
  CHECK_STATUS(orvane_get_key(1, NULL, 0, &length, NULL, 0), ORVANE_BAD_ARGUMENT);
  CHECK_STATUS(orvane_close_ndx(NULL), ORVANE_BAD_ARGUMENT);
  CHECK_STATUS(orvane_comp_exp(0, LIT("1"), NULL, 0, &length, NULL), ORVANE_BAD_ARGUMENT);
  /* An empty text may be NULL: an empty file name is the call's own error. */
  CHECK_STATUS(orvane_open_dbf(&handle, NULL, 0, &type, 0), ORVANE_BAD_FILE_NAME);
}

/* Status texts are fixed strings; for the buffer status only a part of its text is checked. */
TEST(status_texts_and_version) {
  CHECK(strcmp(orvane_status_text(ORVANE_OK), "success") == 0);
  CHECK(strcmp(orvane_status_text(ORVANE_KEY_NOT_FOUND), "key not found") == 0);
  CHECK(strstr(orvane_status_text(ORVANE_BUFFER_TOO_SMALL), "too small") != NULL);
  /* Statuses outside the known set, negative or large, share one text. */
  CHECK(strcmp(orvane_status_text(-1), "unknown status") == 0);
  CHECK(strcmp(orvane_status_text(128), "unknown status") == 0);
  /* The runtime version matches the header's string and also its three numbers joined with dots. */
  CHECK(strcmp(orvane_version(), ORVANE_VERSION_STRING) == 0);
  char expected[32];
  snprintf(expected, sizeof expected, "%d.%d.%d", ORVANE_VERSION_MAJOR, ORVANE_VERSION_MINOR,
           ORVANE_VERSION_PATCH);
  CHECK(strcmp(orvane_version(), expected) == 0);
}

/* Makes PEOPLE.DBF with record 2 marked deleted, and closes it. */
static void MakePeopleWithDeleted(void) {
  int16_t handle = 0;
  MakePeople(&handle);
  char record[kRecordLength + 1];
  /* A '*' first byte marks the record deleted. Record 2 is rewritten in place with recno 2, and
     the table is closed before any reader opens it. */
  snprintf(record, sizeof record, "*%s%s%sT", kNames[1], kAges[1], kBorn[1]);
  double recno = 2;
  CHECK_STATUS(orvane_put_rec(handle, &recno, record, kRecordLength), ORVANE_OK);
  CHECK_STATUS(orvane_close_dbf(&handle, ORVANE_CLOSE_NORMAL), ORVANE_OK);
}

static orvane_reader* OpenPeople(void) {
  orvane_reader* reader = NULL;
  /* NULL, 0 passes no code page name. A name the reader does not know is refused with bad mode
     (reader_refuses_what_it_cannot_do). */
  CHECK_STATUS(orvane_reader_open(LIT("PEOPLE.DBF"), NULL, 0, &reader), ORVANE_OK);
  CHECK(reader != NULL);
  return reader;
}

/* Columns over PEOPLE: NAME as text, AGE as integer, BORN as date, OK as a
 * logical, in the arrays of `run`. */
typedef struct {
  /* One column per field, in field order. */
  orvane_column columns[4];
  /* NAME's characters for every row, back to back, trailing blanks dropped. */
  char text[64];
  /* The start of each row's text plus the end of the last, so 3 rows need 4 entries: 0, 6, 14 for
     MILLER and KOWALSKI. */
  int64_t offsets[4];
  int64_t ages[3];
  int32_t days[3];
  int8_t flags[3];
  /* One flag per row for each of the four columns, indexed [column][row]. */
  int8_t nulls[4][3];
  /* Record number of each row taken. */
  int64_t numbers[3];
  /* Deletion mark of each row taken. */
  int8_t deleted[3];
} PeopleRun;

static void SetUpRun(PeopleRun* run, size_t text_capacity) {
  /* Zeroing also clears the outputs each column carries, such as text_length, inexact and
     unreadable, before a read. */
  memset(run, 0, sizeof *run);
  const int16_t forms[4] = {ORVANE_COLUMN_TEXT, ORVANE_COLUMN_INTEGER, ORVANE_COLUMN_DATE,
                            ORVANE_COLUMN_LOGICAL};
  /* NAME's values pointer is NULL because a text column writes to text and offsets instead. */
  void* values[4] = {NULL, run->ages, run->days, run->flags};
  for (int i = 0; i < 4; i++) {
    run->columns[i].field = (int16_t)(i + 1);
    run->columns[i].form = forms[i];
    run->columns[i].values = values[i];
    run->columns[i].nulls = run->nulls[i];
  }
  /* text_capacity is a parameter so tests can shrink it below run->text's 64 bytes. */
  run->columns[0].text = run->text;
  run->columns[0].text_capacity = text_capacity;
  run->columns[0].offsets = run->offsets;
}

static int ReadRun(orvane_reader* reader, PeopleRun* run, double first, size_t count,
                   int16_t deleted, size_t* rows, double* next) {
  /* NULL and 0 read records from the table, not from caller-held bytes. numbers and deleted
     receive each row's record number and deletion mark. */
  return orvane_reader_columns(reader, first, count, deleted, NULL, 0, run->columns, 4,
                               run->numbers, run->deleted, rows, next);
}

TEST(reader_gives_table_facts_and_fields) {
  MakePeopleWithDeleted();
  orvane_reader* reader = OpenPeople();
  int16_t layout = 0, version = 0, fields = 0, length = 0, memo = -1;
  double count = 0;
  CHECK_STATUS(orvane_reader_table(reader, &layout, &version, &count, &fields, &length, &memo),
               ORVANE_OK);
  /* Layout 3 and version 3 for the dBASE III file; memo is 0 because no field is a memo. */
  CHECK(layout == 3 && version == 3 && count == 3 && fields == 4 && length == kRecordLength &&
        memo == 0);
  char text[64];
  size_t text_length = 0;
  /* The code page source text comes back NUL-terminated, as strlen agrees with the length. */
  CHECK_STATUS(orvane_reader_text(reader, ORVANE_READER_CODE_PAGE_SOURCE, text, sizeof text,
                                  &text_length),
               ORVANE_OK);
  CHECK(text_length > 0 && strlen(text) == text_length);
  /* 99 names no text the reader has. */
  CHECK_STATUS(orvane_reader_text(reader, 99, text, sizeof text, &text_length),
               ORVANE_BAD_ARGUMENT);
  static const struct {
    const char* name;
    char type;
    int16_t length, kind;
  } kWanted[] = {{"NAME", 'C', 10, ORVANE_VALUE_TEXT}, {"AGE", 'N', 3, ORVANE_VALUE_NUMBER},
                 {"BORN", 'D', 8, ORVANE_VALUE_DATE}, {"OK", 'L', 1, ORVANE_VALUE_LOGICAL}};
  for (int16_t i = 0; i < 4; i++) {
    char name[16], type = 0;
    size_t name_length = 0;
    int16_t field_length = 0, decimals = -1, nullable = -1, kind = -1;
    /* Fields are numbered from 1, and names come back NUL-terminated for strcmp. Each is reported
       as non-nullable with 0 decimals. */
    CHECK_STATUS(orvane_reader_field(reader, (int16_t)(i + 1), name, sizeof name, &name_length,
                                     &type, &field_length, &decimals, &nullable, &kind),
                 ORVANE_OK);
    CHECK(strcmp(name, kWanted[i].name) == 0 && type == kWanted[i].type);
    CHECK(field_length == kWanted[i].length && decimals == 0 && nullable == 0 &&
          kind == kWanted[i].kind);
  }
  char name[16], type = 0;
  size_t name_length = 0;
  int16_t field_length = 0, decimals = 0, nullable = 0, kind = 0;
  /* Field 5 is past the fourth and last. */
  CHECK_STATUS(orvane_reader_field(reader, 5, name, sizeof name, &name_length, &type,
                                   &field_length, &decimals, &nullable, &kind),
               ORVANE_BAD_FIELD_NUMBER);
  /* Closing sets the pointer to NULL. */
  CHECK_STATUS(orvane_reader_close(&reader), ORVANE_OK);
  CHECK(reader == NULL);
}

TEST(reader_columns_take_records_by_deletion_mark) {
  MakePeopleWithDeleted();
  orvane_reader* reader = OpenPeople();
  /* Record 2 is deleted, so skipping takes 1 and 3, including takes all three, and only takes 2. */
  static const struct {
    int16_t mode;
    size_t rows;
    int64_t first, last;
  } kCases[] = {{ORVANE_DELETED_SKIP, 2, 1, 3},
                {ORVANE_DELETED_INCLUDE, 3, 1, 3},
                {ORVANE_DELETED_ONLY, 1, 2, 2}};
  for (size_t c = 0; c < sizeof kCases / sizeof kCases[0]; c++) {
    PeopleRun run;
    SetUpRun(&run, sizeof run.text);
    size_t rows = 0;
    double next = 0;
    CHECK_STATUS(ReadRun(reader, &run, 1, 3, kCases[c].mode, &rows, &next), ORVANE_OK);
    /* next is 4 in every mode: the record after the last one looked at, whether or not it was
       taken. */
    CHECK(rows == kCases[c].rows && next == 4);
    CHECK(run.numbers[0] == kCases[c].first && run.numbers[rows - 1] == kCases[c].last);
    /* Only in ONLY mode is the first row taken a deleted one. */
    CHECK(run.deleted[0] == (kCases[c].mode == ORVANE_DELETED_ONLY));
  }
  PeopleRun run;
  SetUpRun(&run, sizeof run.text);
  size_t rows = 0;
  double next = 0;
  CHECK_STATUS(ReadRun(reader, &run, 1, 3, ORVANE_DELETED_SKIP, &rows, &next), ORVANE_OK);
  /* MILLER 41 1985-04-12 (5580 days after 1970-01-01) true; KOWALSKI 103 1923-09-30. */
  CHECK(run.offsets[0] == 0 && run.offsets[1] == 6 && run.offsets[2] == 14);
  /* Trailing blanks are dropped: "MILLER    " gives 6 bytes and "KOWALSKI  " 8, 14 in all. */
  CHECK(memcmp(run.text, "MILLERKOWALSKI", 14) == 0);
  CHECK(run.columns[0].text_length == 14);
  /* Both ages are whole, so inexact stays 0. */
  CHECK(run.ages[0] == 41 && run.ages[1] == 103 && run.columns[1].inexact == 0);
  /* Days count from 1970-01-01 and go negative before it; 1923-09-30 is -16895. */
  CHECK(run.days[0] == 5580 && run.days[1] == -16895);
  CHECK(run.flags[0] == 1 && run.nulls[3][0] == 0 && run.columns[2].unreadable == 0);
  CHECK_STATUS(orvane_reader_close(&reader), ORVANE_OK);
}

TEST(reader_columns_stop_where_text_has_no_room) {
  MakePeopleWithDeleted();
  orvane_reader* reader = OpenPeople();
  PeopleRun run;
  size_t rows = 9;
  double next = 0;
  /* Capacity 3 cannot hold MILLER's 6 bytes. No row is taken, next stays 1, and text_length
     reports 6, the room the first row needs. */
  SetUpRun(&run, 3);
  CHECK_STATUS(ReadRun(reader, &run, 1, 3, ORVANE_DELETED_INCLUDE, &rows, &next),
               ORVANE_BUFFER_TOO_SMALL);
  CHECK(rows == 0 && next == 1 && run.columns[0].text_length == 6);
  SetUpRun(&run, 10);
  /* With 10 bytes MILLER (6) fits but MILLER plus ABBOTT (12) does not. The call succeeds with one
     row and next 2 instead of failing. */
  CHECK_STATUS(ReadRun(reader, &run, 1, 3, ORVANE_DELETED_INCLUDE, &rows, &next), ORVANE_OK);
  CHECK(rows == 1 && next == 2 && run.columns[0].text_length == 6);
  /* ABBOTT fits beside MILLER's room, KOWALSKI no more. */
  CHECK_STATUS(ReadRun(reader, &run, next, 3, ORVANE_DELETED_INCLUDE, &rows, &next), ORVANE_OK);
  /* Starting at record 2 with the same 10 bytes, ABBOTT (6) fits and KOWALSKI would reach 14, so
     again only one row is taken. */
  CHECK(rows == 1 && next == 3 && run.numbers[0] == 2 && run.ages[0] == 7);
  CHECK_STATUS(orvane_reader_close(&reader), ORVANE_OK);
}

TEST(reader_columns_decode_caller_records) {
  MakePeopleWithDeleted();
  orvane_reader* reader = OpenPeople();
  char records[3 * kRecordLength];
  size_t read = 0;
  /* Five records from record 2 need 5 * 23 = 115 bytes, and the buffer holds 69. */
  CHECK_STATUS(orvane_reader_records(reader, 2, 5, records, sizeof records, &read),
               ORVANE_BUFFER_TOO_SMALL);
  /* Records 2 and 3, the last two; record 2 begins with its '*' mark. */
  CHECK_STATUS(orvane_reader_records(reader, 2, 3, records, sizeof records, &read), ORVANE_OK);
  CHECK(read == 2 && records[0] == '*');
  /* The second buffered record's NAME becomes ZED, so the columns must show the caller's bytes,
     not the file's. */
  memcpy(records + kRecordLength + 1, "ZED       ", 10);
  PeopleRun run;
  SetUpRun(&run, sizeof run.text);
  /* TEXT_NUL puts a NUL after each name. */
  run.columns[0].form = ORVANE_COLUMN_TEXT_NUL;
  size_t rows = 0;
  double next = 0;
  /* first, 2, gives the record number of the buffer's first record; the two records fill 2 *
     kRecordLength bytes. */
  CHECK_STATUS(orvane_reader_columns(reader, 2, 3, ORVANE_DELETED_INCLUDE, records,
                                     2 * kRecordLength, run.columns, 4, run.numbers,
                                     run.deleted, &rows, &next),
               ORVANE_OK);
  /* Each name ends in a NUL, which the offsets count. */
  CHECK(rows == 2 && next == 4 && run.numbers[1] == 3 && run.deleted[0] == 1);
  /* ABBOTT plus its NUL is 7 bytes and ZED plus its NUL 4, ending at 11. */
  CHECK(run.offsets[1] == 7 && run.offsets[2] == 11 && run.columns[0].text_length == 11);
  CHECK(memcmp(run.text, "ABBOTT\0ZED\0", 11) == 0);
  CHECK_STATUS(orvane_reader_close(&reader), ORVANE_OK);
}

TEST(reader_where_filters_records) {
  MakePeopleWithDeleted();
  orvane_reader* reader = OpenPeople();
  PeopleRun run;
  size_t rows = 0;
  double next = 0;
  /* Of the three people only KOWALSKI is over 40 and not MILLER; ABBOTT is 7. */
  CHECK_STATUS(orvane_reader_where(reader, LIT("AGE > 40 .AND. TRIM(NAME) <> \"MILLER\"")),
               ORVANE_OK);
  SetUpRun(&run, sizeof run.text);
  CHECK_STATUS(ReadRun(reader, &run, 1, 3, ORVANE_DELETED_INCLUDE, &rows, &next), ORVANE_OK);
  /* Deleted records are included here, so the single row comes from the condition alone. */
  CHECK(rows == 1 && run.numbers[0] == 3);
  /* A numeric expression is not accepted as a condition. */
  CHECK_STATUS(orvane_reader_where(reader, LIT("AGE + 1")), ORVANE_TYPE_MISMATCH);
  CHECK_STATUS(orvane_reader_where(reader, LIT("NOSUCH > 1")), ORVANE_BAD_FIELD_NAME);
  char error[128];
  size_t error_length = 0;
  /* The error call takes no reader and gives the message of the last failure, which names the
     unknown field. */
  CHECK_STATUS(orvane_reader_error(error, sizeof error, &error_length), ORVANE_OK);
  CHECK(error_length > 0 && strstr(error, "NOSUCH") != NULL);
  /* A failed condition leaves the one before it. */
  SetUpRun(&run, sizeof run.text);
  /* Both failed conditions left the KOWALSKI condition in force. */
  CHECK_STATUS(ReadRun(reader, &run, 1, 3, ORVANE_DELETED_INCLUDE, &rows, &next), ORVANE_OK);
  CHECK(rows == 1);
  /* NULL with length 0 clears the condition, and all three records come back. */
  CHECK_STATUS(orvane_reader_where(reader, NULL, 0), ORVANE_OK);
  CHECK_STATUS(ReadRun(reader, &run, 1, 3, ORVANE_DELETED_INCLUDE, &rows, &next), ORVANE_OK);
  CHECK(rows == 3);
  CHECK_STATUS(orvane_reader_close(&reader), ORVANE_OK);
}

TEST(reader_refuses_what_it_cannot_do) {
  MakePeopleWithDeleted();
  orvane_reader* reader = NULL;
  /* The missing file gives its own status and reader stays NULL. */
  CHECK_STATUS(orvane_reader_open(LIT("NONE.DBF"), NULL, 0, &reader), ORVANE_DOS_FILE_NOT_FOUND);
  CHECK(reader == NULL);
  char error[128];
  size_t error_length = 0;
  CHECK_STATUS(orvane_reader_error(error, sizeof error, &error_length), ORVANE_OK);
  /* The error text names the file that was not found. */
  CHECK(strstr(error, "NONE.DBF") != NULL);
  CHECK_STATUS(orvane_reader_open(LIT("PEOPLE.DBF"), LIT("no-such-code-page"), &reader),
               ORVANE_BAD_MODE);
  CHECK_STATUS(orvane_reader_open(LIT("PEOPLE.DBF"), NULL, 0, NULL), ORVANE_BAD_ARGUMENT);
  reader = OpenPeople();
  PeopleRun run;
  size_t rows = 0;
  double next = 0;
  SetUpRun(&run, sizeof run.text);
  /* Field 3 is BORN. */
  run.columns[2].form = ORVANE_COLUMN_LOGICAL; /* a date field cannot be a logical */
  CHECK_STATUS(ReadRun(reader, &run, 1, 3, ORVANE_DELETED_SKIP, &rows, &next),
               ORVANE_BAD_ARGUMENT);
  SetUpRun(&run, sizeof run.text);
  run.columns[0].offsets = NULL; /* a text column needs its offsets */
  CHECK_STATUS(ReadRun(reader, &run, 1, 3, ORVANE_DELETED_SKIP, &rows, &next),
               ORVANE_BAD_ARGUMENT);
  SetUpRun(&run, sizeof run.text);
  /* There is no field 9. */
  run.columns[1].field = 9;
  CHECK_STATUS(ReadRun(reader, &run, 1, 3, ORVANE_DELETED_SKIP, &rows, &next),
               ORVANE_BAD_ARGUMENT);
  SetUpRun(&run, sizeof run.text);
  /* 7 is no deletion mode; below, record 0 is refused because records are numbered from 1. */
  CHECK_STATUS(ReadRun(reader, &run, 1, 3, 7, &rows, &next), ORVANE_BAD_ARGUMENT);
  CHECK_STATUS(ReadRun(reader, &run, 0, 3, ORVANE_DELETED_SKIP, &rows, &next),
               ORVANE_BAD_ARGUMENT);
  /* rows is required. numbers and deleted may be NULL, as the successful read in
     reader_columns_hold_every_number_and_time_form shows. */
  CHECK_STATUS(orvane_reader_columns(reader, 1, 3, 0, NULL, 0, run.columns, 4, NULL, NULL,
                                     NULL, &next),
               ORVANE_BAD_ARGUMENT);
  CHECK_STATUS(orvane_reader_close(&reader), ORVANE_OK);
  /* Closing a reader already set to NULL is accepted. */
  CHECK_STATUS(orvane_reader_close(&reader), ORVANE_OK);
}

/* Writes the low `bytes` bytes of value, least significant first. */
static void StoreLe(unsigned char* at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; i++) at[i] = (unsigned char)(value >> (8 * i));
}

/* Writes VFP.DBF, a Visual FoxPro table of one record: COUNT I -7, STAMP T
 * 2000-01-01 01:02:03.004, PRICE Y 12.3456, ODD N(5,0) "  1.5", RATIO B 2.5. */
static void MakeVisualFoxPro(void) {
  static const struct {
    const char* name;
    char type;
    unsigned char length;
  } kFields[] = {{"COUNT", 'I', 4}, {"STAMP", 'T', 8}, {"PRICE", 'Y', 8},
                 {"ODD", 'N', 5}, {"RATIO", 'B', 8}};
  /* The header is 32 fixed bytes, 32 per field descriptor, one terminator byte and 263 further
     bytes. A record is the deletion byte plus 4+8+8+5+8 = 33 field bytes. */
  enum { kFieldCount = 5, kHeader = 32 + 32 * kFieldCount + 1 + 263, kRecord = 1 + 33 };
  /* One more byte for the closing 0x1A. */
  unsigned char file[kHeader + kRecord + 1];
  memset(file, 0, sizeof file);
  file[0] = 0x30;
  /* Header counts are little-endian: record count 1 at offset 4, header length at 8, record length
     at 10. */
  StoreLe(file + 4, 1, 4);
  StoreLe(file + 8, kHeader, 2);
  StoreLe(file + 10, kRecord, 2);
  unsigned offset = 1;
  for (int i = 0; i < kFieldCount; i++) {
    /* A descriptor holds the name from byte 0, the type at 11, the field's offset in the record at
       12 and its length at 16. Offsets start at 1, after the deletion byte. */
    unsigned char* field = file + 32 + 32 * i;
    memcpy(field, kFields[i].name, strlen(kFields[i].name));
    field[11] = (unsigned char)kFields[i].type;
    StoreLe(field + 12, offset, 4);
    field[16] = kFields[i].length;
    offset += kFields[i].length;
  }
  /* 0x0D ends the descriptors. */
  file[32 + 32 * kFieldCount] = 0x0D;
  unsigned char* record = file + kHeader;
  record[0] = ' ';
  /* -7 is stored as its 32-bit two's complement. */
  StoreLe(record + 1, (uint64_t)(uint32_t)-7, 4);
  /* T stores a day number, then milliseconds since midnight: 2451545 is the day of 2000-01-01, and
     3723004 ms is 1 h 2 min 3.004 s. */
  StoreLe(record + 5, 2451545, 4);
  StoreLe(record + 9, 3723004, 4);
  /* Y holds an 8-byte integer in ten-thousandths: 123456 is 12.3456. */
  StoreLe(record + 13, 123456, 8);
  memcpy(record + 21, "  1.5", 5);
  /* B stores the double's bytes, copied into an integer so they can be written little-endian. */
  const double ratio = 2.5;
  uint64_t bits = 0;
  memcpy(&bits, &ratio, sizeof bits);
  StoreLe(record + 26, bits, 8);
  file[kHeader + kRecord] = 0x1A;
  FILE* out = fopen("VFP.DBF", "wb");
  CHECK(out != NULL && fwrite(file, 1, sizeof file, out) == sizeof file);
  if (out != NULL) fclose(out);
}

/* Reads one record of every numeric and time field type into integer, number, date, date-time and
   text columns, checking the exact values and the inexact flag. */
TEST(reader_columns_hold_every_number_and_time_form) {
  MakeVisualFoxPro();
  orvane_reader* reader = NULL;
  CHECK_STATUS(orvane_reader_open(LIT("VFP.DBF"), NULL, 0, &reader), ORVANE_OK);
  int64_t count = 0, stamp = 0, odd = 0;
  int32_t day = 0;
  double price = 0, ratio = 0;
  char price_text[16];
  int64_t price_offsets[2];
  orvane_column columns[7];
  memset(columns, 0, sizeof columns);
  /* Field 2 is read both as a date-time and as a date, and field 3 both as a number and as text. */
  const int16_t fields[7] = {1, 2, 2, 3, 3, 4, 5};
  const int16_t forms[7] = {ORVANE_COLUMN_INTEGER, ORVANE_COLUMN_DATETIME, ORVANE_COLUMN_DATE,
                            ORVANE_COLUMN_NUMBER, ORVANE_COLUMN_TEXT, ORVANE_COLUMN_INTEGER,
                            ORVANE_COLUMN_NUMBER};
  void* values[7] = {&count, &stamp, &day, &price, NULL, &odd, &ratio};
  for (int i = 0; i < 7; i++) {
    columns[i].field = fields[i];
    columns[i].form = forms[i];
    columns[i].values = values[i];
  }
  columns[4].text = price_text;
  columns[4].text_capacity = sizeof price_text;
  columns[4].offsets = price_offsets;
  size_t rows = 0;
  double next = 0;
  CHECK_STATUS(orvane_reader_columns(reader, 1, 1, ORVANE_DELETED_SKIP, NULL, 0, columns, 7,
                                     NULL, NULL, &rows, &next),
               ORVANE_OK);
  CHECK(rows == 1 && next == 2);
  /* 2000-01-01 is 10957 days after 1970-01-01. The date-time column counts milliseconds from 1970,
     so it is the day times 86400000 plus the time of day. */
  CHECK(count == -7 && day == 10957 && stamp == 10957LL * 86400000 + 3723004);
  /* The currency as text is "12.3456", 7 bytes. */
  CHECK(price == 12.3456 && columns[4].text_length == 7 && memcmp(price_text, "12.3456", 7) == 0);
  /* ODD holds 1.5, so its integer column is flagged inexact. */
  CHECK(columns[5].inexact == 1 && ratio == 2.5);
  columns[5].form = ORVANE_COLUMN_LOGICAL; /* a number cannot be a logical */
  CHECK_STATUS(orvane_reader_columns(reader, 1, 1, ORVANE_DELETED_SKIP, NULL, 0, columns, 7,
                                     NULL, NULL, &rows, &next),
               ORVANE_BAD_ARGUMENT);
  CHECK_STATUS(orvane_reader_close(&reader), ORVANE_OK);
}

static const struct {
  const char* name;
  void (*run)(void);
} kTests[] = {
    {"table_round_trip", table_round_trip},
    {"record_bytes_pass_unchanged", record_bytes_pass_unchanged},
    {"records_read_in_one_call", records_read_in_one_call},
    {"short_buffers_change_nothing_but_the_length", short_buffers_change_nothing_but_the_length},
    {"index_in_key_order", index_in_key_order},
    {"short_key_buffer_leaves_the_position", short_key_buffer_leaves_the_position},
    {"expressions_compile_and_evaluate", expressions_compile_and_evaluate},
    {"null_pointers_are_refused", null_pointers_are_refused},
    {"status_texts_and_version", status_texts_and_version},
    {"reader_gives_table_facts_and_fields", reader_gives_table_facts_and_fields},
    {"reader_columns_take_records_by_deletion_mark", reader_columns_take_records_by_deletion_mark},
    {"reader_columns_stop_where_text_has_no_room", reader_columns_stop_where_text_has_no_room},
    {"reader_columns_decode_caller_records", reader_columns_decode_caller_records},
    {"reader_where_filters_records", reader_where_filters_records},
    {"reader_refuses_what_it_cannot_do", reader_refuses_what_it_cannot_do},
    {"reader_columns_hold_every_number_and_time_form",
     reader_columns_hold_every_number_and_time_form},
};

/* Runs the named test in a fresh temporary directory, removed afterwards. */
int main(int argc, char** argv) {
  /* Exit status 2 marks a usage error, a setup error or an unknown name; 1 marks failed checks. */
  if (argc != 2) {
    fprintf(stderr, "usage: capi_test TEST\n");
    return 2;
  }
  for (size_t i = 0; i < sizeof kTests / sizeof kTests[0]; i++) {
    if (strcmp(kTests[i].name, argv[1]) != 0) continue;
    char dir[] = "/tmp/orvane_capi_XXXXXX";
    /* mkdtemp replaces the XXXXXX in dir itself. The test then runs inside the new directory, so
       files such as PEOPLE.DBF are made there. */
    if (mkdtemp(dir) == NULL || chdir(dir) != 0) {
      perror("capi_test: temporary directory");
      return 2;
    }
    kTests[i].run();
    char command[64];
    snprintf(command, sizeof command, "rm -rf '%s'", dir);
    /* The directory is left before it is removed. A failed removal is reported but does not change
       the exit status. */
    if (chdir("/") != 0 || system(command) != 0) fprintf(stderr, "capi_test: %s left\n", dir);
    /* Only the first test with a matching name runs. */
    return failures == 0 ? 0 : 1;
  }
  fprintf(stderr, "capi_test: no test named %s\n", argv[1]);
  return 2;
}
