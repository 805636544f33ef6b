// Table: opening, creating and closing a table through the calls, its facts
// and fields, reading and writing records, and the record range. Records
// decode through the shape the one read path (orvane_reader.h) makes of the
// same file, so a Table's record reads as a TableReader's does.
#include <utility>

#include "orvane.hpp"
#include "orvane_reader.h"

namespace orvane {

// The record count passed here is provisional; Open sets it from the loaded table facts
// afterwards.
Table::Table(int16_t handle, double count) : handle_(handle), count_(count) {}

// The source's handle becomes 0, so its destructor and Close do nothing and the file is closed
// only once.
Table::Table(Table&& other) noexcept
    : handle_(std::exchange(other.handle_, int16_t{0})),
      count_(other.count_),
      info_(std::move(other.info_)),
      fields_(std::move(other.fields_)),
      shape_(std::move(other.shape_)) {}

// Closes this table's own file first, ignoring that status, and then takes over the other's
// handle, facts, fields and shape.
Table& Table::operator=(Table&& other) noexcept {
  if (this != &other) {
    (void)Close();
    handle_ = std::exchange(other.handle_, int16_t{0});
    count_ = other.count_;
    info_ = std::move(other.info_);
    fields_ = std::move(other.fields_);
    shape_ = std::move(other.shape_);
  }
  return *this;
}

Table::~Table() {
  // The last resort: a close that fails here cannot be reported, so force it.
  if (handle_ != 0) {
    int16_t status = 0;
    CloseDBF(handle_, status, kCloseForce);
  }
}

// A handle of 0 means no file, so closing a moved-from or never-opened Table reports success.
StatusValue Table::Close() {
  if (handle_ == 0) return kOk;
  int16_t status = 0;
  CloseDBF(handle_, status, kCloseNormal);
  return status;
}

// Takes the facts from StatusDBF and the fields and shape from a separate TableReader over the
// same path. info_ changes only after both succeed, so a failure leaves the earlier facts in
// place.
StatusValue Table::LoadFields(const std::string& path) {
  int16_t status = 0;
  TableInfo info;
  int16_t memo = 0;
  StatusDBF(handle_, status, info.layout, memo, info.record_count, info.field_count,
            info.record_length, info.last_update);
  if (status != kOk) return status;
  info.memo = memo != 0;
  TableReader reader;
  if (const Status opened = reader.Open(path); opened != kOk) return opened;
  info_ = std::move(info);
  fields_ = reader.fields();
  shape_ = reader.shape();
  return kOk;
}

Result<Table> Table::Open(const std::string& path, Access access) {
  int16_t handle = 0, status = 0, layout = 0;
  const int16_t mode = access == Access::kBuffered ? kModeOpen | kModeBuffered : kModeOpen;
  OpenDBF(handle, status, path, layout, mode);
  if (status != kOk) return StatusValue(status);
  Table table(handle, 0);
  // On any failure the local table is destroyed on return, and its destructor force-closes the
  // handle OpenDBF gave.
  if (StatusValue loaded = table.LoadFields(path); !loaded.ok()) return loaded;
  table.count_ = table.info_.record_count;
  return table;
}

// Opens the file in a create mode, defines each field in the given order, then commits the
// structure. Any failure returns early, leaving the destructor to force-close the handle.
Result<Table> Table::Create(const std::string& path, int16_t layout,
                            const std::vector<FieldSpec>& fields, Access access, bool replace) {
  int16_t handle = 0, status = 0, type = layout;
  int16_t mode = replace ? kModeCreateReplace : kModeCreateNew;
  if (access == Access::kBuffered) mode = static_cast<int16_t>(mode | kModeBuffered);
  OpenDBF(handle, status, path, type, mode);
  if (status != kOk) return StatusValue(status);
  Table table(handle, 0);
  for (const FieldSpec& field : fields) {
    int16_t number = 0;
    // The one-character field type is passed as a one-character string.
    DefineSTR(handle, status, number, field.name, std::string(1, field.type), field.length,
              field.decimals);
    if (status != kOk) return StatusValue(status);
  }
  CommitSTR(handle, status);
  if (status != kOk) return StatusValue(status);
  if (StatusValue loaded = table.LoadFields(path); !loaded.ok()) return loaded;
  return table;
}

const Field* Table::FindField(std::string_view name) const {
  return orvane::FindField(fields_, name);
}

// The record takes this table's shape, so its field reads decode as a TableReader's would.
Result<Record> Table::Read(double number) const {
  int16_t status = 0;
  std::string bytes;
  GetREC(handle_, status, number, bytes);
  if (status != kOk) return StatusValue(status);
  return Record(std::move(bytes), number, shape_);
}

// Reuses the record's own byte buffer. The number is set only after a successful read, and the
// shape is assigned only when it differs.
StatusValue Table::ReadInto(double number, Record& record) const {
  int16_t status = 0;
  GetREC(handle_, status, number, record.bytes_);
  if (status != kOk) return status;
  record.number_ = number;
  if (record.shape_ != shape_) record.shape_ = shape_;
  return kOk;
}

// Every byte is a blank and the number is 0, so the record is suited to Append and is refused by
// Write.
Record Table::Blank() const {
  return Record(std::string(static_cast<size_t>(info_.record_length), ' '), 0, shape_);
}

// A number below 1 is refused before any call, since only an existing record position can be
// overwritten.
StatusValue Table::Write(const Record& record) {
  if (record.number() < 1) return kRecordOutOfRange;
  int16_t status = 0;
  double number = record.number();
  PutREC(handle_, status, number, record.bytes());
  return status;
}

// PutREC is given 0 here and reports back the number it gave the record; the table's count takes
// that number.
Result<double> Table::Append(const Record& record) {
  int16_t status = 0;
  double number = 0;
  PutREC(handle_, status, number, record.bytes());
  if (status != kOk) return StatusValue(status);
  count_ = number;
  return number;
}

}  // namespace orvane
