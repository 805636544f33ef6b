/* A C user's program, built with the flags pkg-config gives: the same table
 * through the C interface. */
#include <stdio.h>

#include "orvane_c.h"

/* Each step runs only while every step before it returned ORVANE_OK, so the first failure's status
   is the one kept. */
int main(void) {
  int16_t handle = 0, type = ORVANE_LAYOUT_DBASE3, number = 0;
  int status = orvane_open_dbf(&handle, "C.DBF", 5, &type, ORVANE_MODE_CREATE_REPLACE);
  if (status == ORVANE_OK) status = orvane_define_str(handle, &number, "WORD", 4, "C", 1, 5, 0);
  if (status == ORVANE_OK) status = orvane_commit_str(handle);
  double recno = 0;
  /* The six bytes are one leading blank byte plus the five-character WORD field. recno is passed
     by address, and its value after the call is the record number read back below. */
  if (status == ORVANE_OK) status = orvane_put_rec(handle, &recno, " hello", 6);
  char record[16];
  size_t length = 0;
  if (status == ORVANE_OK) status = orvane_get_rec(handle, recno, record, sizeof record, &length);
  int closed = orvane_close_dbf(&handle, ORVANE_CLOSE_NORMAL);
  if (status != ORVANE_OK || closed != ORVANE_OK) {
    fprintf(stderr, "consumer: %s\n", orvane_status_text(status != ORVANE_OK ? status : closed));
    return 1;
  }
  /* Skips the leading byte and prints length - 1 bytes, because record holds no terminating zero.
     With length 6 this prints the five bytes of the field. */
  printf("%s %.*s\n", orvane_version(), (int)length - 1, record + 1);
  return 0;
}
