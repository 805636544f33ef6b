// Shared by the table tests: a fixture with short-hand calls that check
// their status, and builders of table files made byte by byte, so that the
// files the engine reads are independent of the engine's own writer.
#ifndef ORVANE_TESTS_TABLE_TABLE_SUPPORT_H_
#define ORVANE_TESTS_TABLE_TABLE_SUPPORT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "orvane.h"
#include "tests/support/engine_fixture.h"

namespace orvane::testing {

struct FieldSpec {
  std::string name;
  std::string type;
  int16_t length;
  int16_t decimals = 0;
};

// The demonstration's address table: seven character fields, record length 77.
std::vector<FieldSpec> AddressFields();

class TableTest : public EngineTest {
 protected:
  // Creates `name` with `fields` and commits it; gives the handle.
  int16_t Create(const std::string& name, int16_t type, int16_t mode,
                 const std::vector<FieldSpec>& fields);
  // Opens an existing table; gives the handle.
  int16_t Open(const std::string& name, int16_t mode = kModeOpen);
  void Close(int16_t& handle, int16_t mode = kCloseNormal);
  // Appends `record` (the deletion flag included); gives its number.
  uint32_t Append(int16_t handle, const std::string& record);
  std::string Read(int16_t handle, double number);
};

// A record of `length` bytes: a blank, then `fill` repeated.
std::string RecordOf(size_t length, const std::string& fill);

// A descriptor for the byte builders.
struct RawField {
  std::string name;
  char type;
  uint8_t length;
  uint8_t decimals = 0;
};

// A complete table file of the dBASE III layout: header (dated 1988-03-05,
// with `extra` bytes after the terminator), records, end mark.
Bytes Dbase3File(const std::vector<RawField>& fields, const std::vector<std::string>& records,
                 uint8_t version = 0x03, uint16_t extra = 0);
// A complete table file of the dBASE II layout (dated 1988-03-05).
Bytes Dbase2File(const std::vector<RawField>& fields, const std::vector<std::string>& records);


}  // namespace orvane::testing

#endif  // ORVANE_TESTS_TABLE_TABLE_SUPPORT_H_
