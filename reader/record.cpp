// Record: finding a field by number or name, a field's stored bytes, and
// storing bytes into a field. Decoding is record_values.cpp's business.
#include <algorithm>
#include <cctype>

#include "record_shape.h"

namespace orvane {
namespace {

// fields() returns this for a record with no shape, so callers get an empty list rather than a
// null pointer.
const std::vector<Field> kFieldless;

// Compares the names byte by byte with toupper on unsigned char, so they match in any letter case.
// Lengths must be equal, so "NAME" does not match "NAMES".
bool SameName(std::string_view stored, std::string_view wanted) {
  return stored.size() == wanted.size() &&
         std::equal(stored.begin(), stored.end(), wanted.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) ==
                  std::toupper(static_cast<unsigned char>(b));
         });
}

}  // namespace

// Spaces are dropped anywhere in `name`, not only at its ends, so " na me " looks for "NAME". An
// empty or all-space name finds nothing. When names repeat, the first matching field in header
// order wins.
const Field* FindField(const std::vector<Field>& fields, std::string_view name) {
  std::string wanted;
  for (const char c : name) {
    if (c != ' ') wanted += c;
  }
  if (wanted.empty()) return nullptr;
  for (const Field& field : fields) {
    if (SameName(field.name, wanted)) return &field;
  }
  return nullptr;
}

const std::vector<Field>& Record::fields() const {
  return shape_ == nullptr ? kFieldless : shape_->header.fields;
}

// Field numbers are 1-based. Zero, negative numbers and numbers past the last field give nullptr.
const Field* Record::Find(int16_t number) const {
  const std::vector<Field>& all = fields();
  if (number < 1 || static_cast<size_t>(number) > all.size()) return nullptr;
  return &all[static_cast<size_t>(number - 1)];
}

const Field* Record::Find(std::string_view name) const { return FindField(fields(), name); }

Result<std::string_view> Record::Raw(int16_t number) const {
  const Field* field = Find(number);
  if (field == nullptr) return StatusValue(kNoSuchField);
  const auto end = static_cast<size_t>(field->offset) + static_cast<size_t>(field->length);
  // Refuses a field whose offset plus length runs past the record's bytes, for example in a record
  // shorter than its header declares.
  if (end > bytes_.size()) return StatusValue(kBadRecordLength);
  return std::string_view(bytes_).substr(static_cast<size_t>(field->offset),
                                         static_cast<size_t>(field->length));
}

Result<std::string_view> Record::Raw(std::string_view name) const {
  const Field* field = Find(name);
  if (field == nullptr) return StatusValue(kNoSuchField);
  // Goes through the number so that both lookups share the same bounds check.
  return Raw(field->number);
}

StatusValue Record::Set(int16_t number, std::string_view data) {
  const Field* field = Find(number);
  if (field == nullptr) return kNoSuchField;
  const auto length = static_cast<size_t>(field->length);
  const auto offset = static_cast<size_t>(field->offset);
  // Data longer than the field is refused, not cut. Shorter data is padded with spaces to the
  // field's length: "AB" stored in a 5-byte field becomes "AB   ".
  if (data.size() > length) return kBadFieldLength;
  if (offset + length > bytes_.size()) return kBadRecordLength;
  bytes_.replace(offset, data.size(), data);
  std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset + data.size()),
              length - data.size(), ' ');
  return kOk;
}

StatusValue Record::Set(std::string_view name, std::string_view data) {
  const Field* field = Find(name);
  if (field == nullptr) return kNoSuchField;
  return Set(field->number, data);
}

}  // namespace orvane
