// Table: opening, creating and closing a table through the calls, its facts
// and fields, reading and writing records, and the record range.
#include <utility>

#include "field_names.h"
#include "orvane.hpp"

namespace orvane {

const Field* FindFieldByName(const std::vector<Field>& fields, std::string_view name) {
  std::string wanted;
  for (char c : name) {
    if (c == ' ') continue;
    wanted += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (wanted.empty()) return nullptr;
  for (const Field& field : fields) {
    if (field.name == wanted) return &field;
  }
  return nullptr;
}

Table::Table(int16_t handle, double count) : handle_(handle), count_(count) {}

Table::Table(Table&& other) noexcept
    : handle_(std::exchange(other.handle_, int16_t{0})),
      count_(other.count_),
      info_(std::move(other.info_)),
      fields_(std::move(other.fields_)) {}

Table& Table::operator=(Table&& other) noexcept {
  if (this != &other) {
    (void)Close();
    handle_ = std::exchange(other.handle_, int16_t{0});
    count_ = other.count_;
    info_ = std::move(other.info_);
    fields_ = std::move(other.fields_);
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

StatusValue Table::Close() {
  if (handle_ == 0) return kOk;
  int16_t status = 0;
  CloseDBF(handle_, status, kCloseNormal);
  return status;
}

StatusValue Table::LoadFields() {
  int16_t status = 0;
  TableInfo info;
  int16_t memo = 0;
  StatusDBF(handle_, status, info.layout, memo, info.record_count, info.field_count,
            info.record_length, info.last_update);
  if (status != kOk) return status;
  info.memo = memo != 0;
  auto fields = std::make_shared<std::vector<Field>>();
  int32_t offset = 1;
  for (int16_t number = 1; number <= info.field_count; ++number) {
    Field field;
    field.number = number;
    std::string type;
    ReturnSTR(handle_, status, field.number, field.name, type, field.length, field.decimals);
    if (status != kOk) return status;
    field.type = type.empty() ? '?' : type[0];
    field.offset = offset;
    offset += field.length;
    fields->push_back(std::move(field));
  }
  info_ = std::move(info);
  fields_ = std::move(fields);
  return kOk;
}

Result<Table> Table::Open(const std::string& path, Access access) {
  int16_t handle = 0, status = 0, layout = 0;
  const int16_t mode = access == Access::kBuffered ? kModeOpen | kModeBuffered : kModeOpen;
  OpenDBF(handle, status, path, layout, mode);
  if (status != kOk) return StatusValue(status);
  Table table(handle, 0);
  if (StatusValue loaded = table.LoadFields(); !loaded.ok()) return loaded;
  table.count_ = table.info_.record_count;
  return table;
}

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
    DefineSTR(handle, status, number, field.name, std::string(1, field.type), field.length,
              field.decimals);
    if (status != kOk) return StatusValue(status);
  }
  CommitSTR(handle, status);
  if (status != kOk) return StatusValue(status);
  if (StatusValue loaded = table.LoadFields(); !loaded.ok()) return loaded;
  return table;
}

const Field* Table::FindField(std::string_view name) const {
  return FindFieldByName(*fields_, name);
}

Result<Record> Table::Read(double number) const {
  int16_t status = 0;
  std::string bytes;
  GetREC(handle_, status, number, bytes);
  if (status != kOk) return StatusValue(status);
  return Record(std::move(bytes), number, fields_);
}

StatusValue Table::ReadInto(double number, Record& record) const {
  int16_t status = 0;
  GetREC(handle_, status, number, record.bytes_);
  if (status != kOk) return status;
  record.number_ = number;
  if (record.fields_ != fields_) record.fields_ = fields_;
  return kOk;
}

Record Table::Blank() const {
  return Record(std::string(static_cast<size_t>(info_.record_length), ' '), 0, fields_);
}

StatusValue Table::Write(const Record& record) {
  if (record.number() < 1) return kRecordOutOfRange;
  int16_t status = 0;
  double number = record.number();
  PutREC(handle_, status, number, record.bytes());
  return status;
}

Result<double> Table::Append(const Record& record) {
  int16_t status = 0;
  double number = 0;
  PutREC(handle_, status, number, record.bytes());
  if (status != kOk) return StatusValue(status);
  count_ = number;
  return number;
}

void RecordRange::Iterator::Load() {
  done_ = true;
  if (range_ == nullptr || number_ > range_->last_) return;
  const StatusValue read = range_->table_->ReadInto(number_, record_);
  if (!read.ok()) {
    range_->status_ = read;
    return;
  }
  done_ = false;
}

}  // namespace orvane
