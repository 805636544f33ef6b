// The table tests' fixture and file builders.
#include "tests/table/table_support.h"

#include <cstring>

namespace orvane::testing {

// The seven lengths sum to 8+12+21+13+3+6+13 = 76 bytes, and the one-byte deletion flag in front
// of every record brings the record length to 77.
std::vector<FieldSpec> AddressFields() {
  return {{"FNAME", "C", 8},  {"LNAME", "C", 12}, {"ADDRESS", "C", 21}, {"CITY", "C", 13},
          {"STATE", "C", 3},  {"ZIP", "C", 6},    {"PHONE", "C", 13}};
}

// Opens `name` with the given type and mode, defines each field in order, then commits the
// structure. The checks are non-fatal EXPECTs, so a failed step is reported and the remaining
// calls still run; the handle is returned whatever happened.
int16_t TableTest::Create(const std::string& name, int16_t type, int16_t mode,
                          const std::vector<FieldSpec>& fields) {
  int16_t handle = 0, status = -1, kind = type;
  OpenDBF(handle, status, name, kind, mode);
  EXPECT_EQ(status, kOk) << "OpenDBF " << name;
  for (const FieldSpec& f : fields) {
    int16_t number = 0;
    DefineSTR(handle, status, number, f.name, f.type, f.length, f.decimals);
    EXPECT_EQ(status, kOk) << "DefineSTR " << f.name;
  }
  CommitSTR(handle, status);
  EXPECT_EQ(status, kOk) << "CommitSTR " << name;
  return handle;
}

int16_t TableTest::Open(const std::string& name, int16_t mode) {
  int16_t handle = 0, status = -1, kind = 0;
  OpenDBF(handle, status, name, kind, mode);
  EXPECT_EQ(status, kOk) << "OpenDBF " << name;
  return handle;
}

void TableTest::Close(int16_t& handle, int16_t mode) {
  int16_t status = -1;
  CloseDBF(handle, status, mode);
  EXPECT_EQ(status, kOk) << "CloseDBF";
  // CloseDBF is expected to reset the caller's handle to zero. The handle is passed by reference
  // so the caller's own variable shows that reset.
  EXPECT_EQ(handle, 0);
}

// PutREC reports the new record's number as a double through `number`, and it is narrowed to
// uint32_t here.
uint32_t TableTest::Append(int16_t handle, const std::string& record) {
  int16_t status = -1;
  double number = 0;
  PutREC(handle, status, number, record);
  EXPECT_EQ(status, kOk) << "PutREC";
  return static_cast<uint32_t>(number);
}

// The record number stays a double because GetREC takes it that way. On a failed read the check
// fails and whatever `record` holds is returned.
std::string TableTest::Read(int16_t handle, double number) {
  int16_t status = -1;
  std::string record;
  GetREC(handle, status, number, record);
  EXPECT_EQ(status, kOk) << "GetREC " << number;
  return record;
}

// Starts from the blank deletion flag, repeats `fill` until the string reaches `length`, then cuts
// it to size. For example, RecordOf(6, "ab") goes " " to " ab" to " abab" to " ababab", then is
// cut to " ababa". A length of 0 gives an empty string.
std::string RecordOf(size_t length, const std::string& fill) {
  std::string record = " ";
  while (record.size() < length) record += fill;
  record.resize(length);
  return record;
}

namespace {

// One byte for the deletion flag plus each field's length. The sum is kept in 16 bits, so a total
// above 65535 wraps around.
uint16_t RecordLength(const std::vector<RawField>& fields) {
  uint16_t length = 1;
  for (const RawField& f : fields) length = static_cast<uint16_t>(length + f.length);
  return length;
}

// Records are copied byte for byte, with no padding to the record length. The 0x1A end mark
// follows them even when there are no records.
void AppendRecords(Bytes& file, const std::vector<std::string>& records) {
  for (const std::string& r : records) file.insert(file.end(), r.begin(), r.end());
  file.push_back(0x1A);
}

}  // namespace

Bytes Dbase3File(const std::vector<RawField>& fields, const std::vector<std::string>& records,
                 uint8_t version, uint16_t extra) {
  // A 32-byte header, one 32-byte descriptor per field, one terminator byte, then `extra` zero
  // bytes. Seven fields with no extra give 32 + 224 + 1 = 257.
  const size_t header_length = 32 + 32 * fields.size() + 1 + extra;
  Bytes file(header_length, 0);
  file[0] = version;
  // Bytes 1 to 3 hold the date as year, month and day: 88, 3, 5.
  file[1] = 88;
  file[2] = 3;
  file[3] = 5;
  PutU32(file, 4, static_cast<uint32_t>(records.size()));
  PutU16(file, 8, static_cast<uint16_t>(header_length));
  PutU16(file, 10, RecordLength(fields));
  for (size_t i = 0; i < fields.size(); ++i) {
    uint8_t* d = file.data() + 32 + 32 * i;
    // Names longer than 11 bytes are cut. Shorter names keep the zero bytes the header was filled
    // with.
    std::memcpy(d, fields[i].name.data(), std::min<size_t>(fields[i].name.size(), 11));
    d[11] = static_cast<uint8_t>(fields[i].type);
    d[16] = fields[i].length;
    d[17] = fields[i].decimals;
  }
  // The terminator goes straight after the last descriptor, so the `extra` bytes come after it and
  // stay zero.
  file[32 + 32 * fields.size()] = 0x0D;
  AppendRecords(file, records);
  return file;
}

Bytes Dbase2File(const std::vector<RawField>& fields, const std::vector<std::string>& records) {
  // The dBASE II header has a fixed size: 8 bytes, room for 32 descriptors of 16 bytes (8 + 512 =
  // 520), and one last byte for a terminator, 521 in all.
  Bytes file(521, 0);
  file[0] = 0x02;
  // The record count takes only 16 bits here. The date follows at bytes 3 to 5 in month, day, year
  // order.
  PutU16(file, 1, static_cast<uint16_t>(records.size()));
  file[3] = 3;
  file[4] = 5;
  file[5] = 88;
  PutU16(file, 6, RecordLength(fields));
  // Only the first 32 fields get a descriptor, because that is all the fixed header holds.
  for (size_t i = 0; i < fields.size() && i < 32; ++i) {
    uint8_t* d = file.data() + 8 + 16 * i;
    std::memcpy(d, fields[i].name.data(), std::min<size_t>(fields[i].name.size(), 11));
    d[11] = static_cast<uint8_t>(fields[i].type);
    d[12] = fields[i].length;
    d[15] = fields[i].decimals;
  }
  // With 32 fields the terminator lands at 8 + 512 = 520, the last byte of the header. With more
  // than 32 fields no terminator is written, which keeps the write inside the 521 bytes.
  if (fields.size() < 33) file[8 + 16 * fields.size()] = 0x0D;
  AppendRecords(file, records);
  return file;
}

}  // namespace orvane::testing
