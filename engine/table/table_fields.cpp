// Selecting fields and moving their bytes in and out of record strings.
#include "engine/table/table_fields.h"


#include "engine/host/host_services.h"
#include "engine/table/table_copy.h"

namespace orvane::table {
namespace {

// The caller's name for a lookup: blanks dropped, a-z upper-cased.
Status LookupName(const std::string& name, char (&out)[kFieldNameSize], size_t& length) {
  if (name.empty() || name.size() > kMaxFieldNameLength) return kBadFieldName;
  length = 0;
  for (char c : name) {
    if (c == ' ') continue;
    out[length++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return kOk;
}

// The field's place in `record`; a field that would not lie inside it (only
// a damaged header copy could say so) is refused rather than reached.
Status FieldBytes(const FieldInfo& field, size_t record_size) {
  return field.position + static_cast<size_t>(field.length) <= record_size ? kOk
                                                                           : kBadRecordLength;
}

// The steps GetFLD and PutFLD share: record length, then the field.
Status Select(const TableControlBlock& table, int16_t number, const std::string& name,
              const std::string& record, FieldInfo& field) {
  if (record.size() != table.record_length()) return kBadRecordLength;
  if (Status s = SelectField(table, number, name, field); s != kOk) return s;
  return FieldBytes(field, record.size());
}

}  // namespace

Status SelectField(const TableControlBlock& table, int16_t number, const std::string& name,
                   FieldInfo& field) {
  if (number != 0) {
    return FindFieldNumbered(table, static_cast<uint16_t>(number), field) ? kOk : kNoSuchField;
  }
  char wanted[kFieldNameSize];
  size_t length = 0;
  if (Status s = LookupName(name, wanted, length); s != kOk) return s;
  // A name of blanks only is empty and names no field.
  if (length == 0 || !FindFieldNamed(table, wanted, length, field)) return kNoSuchField;
  return kOk;
}

void SetCallerString(std::string& var, const void* bytes, size_t count) {
  if (var.size() != count) host::Host().SizeString(var, count);
  CopyBytes(var.data(), bytes, count);
}

Status GetField(const TableControlBlock& table, int16_t& number, std::string& name,
                std::string& data, const std::string& record) {
  FieldInfo field;
  if (Status s = Select(table, number, name, record, field); s != kOk) return s;
  number = static_cast<int16_t>(field.number);
  const char* bytes = record.data() + field.position;
  // The caller may have passed the record string as an output too: then the
  // field's bytes are taken before any output is written.
  char copy[UINT8_MAX];
  if (&data == &record || &name == &record) {
    CopyBytes(copy, bytes, field.length);
    bytes = copy;
  }
  SetCallerString(name, field.name, field.name_length);
  SetCallerString(data, bytes, field.length);
  return kOk;
}

Status PutField(const TableControlBlock& table, int16_t& number, std::string& name,
                const std::string& data, std::string& record) {
  FieldInfo field;
  if (Status s = Select(table, number, name, record, field); s != kOk) return s;
  const bool fits = data.size() == field.length;
  // The record is changed before the name is handed back, so that a name
  // variable that is the record string itself never shifts the copy.
  if (fits) CopyBytes(record.data() + field.position, data.data(), field.length);
  number = static_cast<int16_t>(field.number);
  SetCallerString(name, field.name, field.name_length);
  return fits ? kOk : kBadFieldLength;
}

}  // namespace orvane::table
