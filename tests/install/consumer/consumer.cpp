// A user's program: makes a table with one field and one record through the
// installed headers and library, reads the record back and prints it.
#include <cstdio>
#include <string>

#include "orvane.h"
#include "orvane_version.h"

int main() {
  int16_t handle = 0, status = 0, type = orvane::kLayoutDbase3, number = 0;
  orvane::OpenDBF(handle, status, "CONSUMER.DBF", type, orvane::kModeCreateReplace);
  if (status == orvane::kOk) orvane::DefineSTR(handle, status, number, "WORD", "C", 5, 0);
  if (status == orvane::kOk) orvane::CommitSTR(handle, status);
  double recno = 0;
  if (status == orvane::kOk) orvane::PutREC(handle, status, recno, " hello");
  std::string record;
  if (status == orvane::kOk) orvane::GetREC(handle, status, recno, record);
  int16_t closed = 0;
  orvane::CloseDBF(handle, closed, orvane::kCloseNormal);
  if (status != orvane::kOk || closed != orvane::kOk) {
    std::fprintf(stderr, "consumer: status %d\n", status != orvane::kOk ? status : closed);
    return 1;
  }
  std::printf("%s %s\n", orvane_version(), record.c_str() + 1);
  return 0;
}
