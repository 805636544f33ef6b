// Record::Value: a field's decoded value, with the _NullFlags bits, the memo
// file and the table's code page taken into account.
#include <string>

#include "field_decode.h"
#include "record_shape.h"

namespace orvane {
namespace {

using reader::Decoding;

bool IsMemo(Decoding decoding) {
  return decoding == Decoding::kMemoText || decoding == Decoding::kMemoBinary;
}

// Bit `n` of the record's _NullFlags field; false for no bit (-1).
bool NullBit(const reader::ParsedHeader& header, const std::string& bytes, int n) {
  if (n < 0) return false;
  const size_t at = header.null_flags_offset + static_cast<size_t>(n / 8);
  if (at >= bytes.size()) return false;
  const auto flags = static_cast<uint8_t>(bytes[at]);
  return ((flags >> (n % 8)) & 1) != 0;
}

// Text kinds leave the decoder as stored bytes; they become UTF-8 here.
void DecodeText(const RecordShape& shape, FieldValue& value) {
  if (value.kind != ValueKind::kText && value.kind != ValueKind::kMemo) return;
  if (shape.text.AsciiIsItself(value.text)) return;
  std::string stored;
  stored.swap(value.text);
  value.replaced = !shape.text.Decode(stored, value.text);
}

// The memo a pointer names, or what stands in for it when there is none.
StatusValue ReadMemo(const RecordShape& shape, const Field& field, Decoding decoding,
                     std::string_view pointer, FieldValue& value, std::string* error) {
  uint64_t block = 0;
  if (!reader::MemoBlock(pointer, block)) {  // no pointer: the stored bytes, as text
    value.kind = ValueKind::kText;
    return kOk;
  }
  value.text.clear();
  value.kind = ValueKind::kNull;
  if (block == 0) return kOk;
  value.integer = static_cast<int64_t>(block);
  if (shape.memo != MemoState::kPresent) {
    value.kind = ValueKind::kMemoMissing;
    return kOk;
  }
  std::string why;
  const Status status = shape.memo_file->Read(block, value.text, why);
  if (status == kRecordOutOfRange) {
    value.kind = ValueKind::kMemoMissing;
    if (error != nullptr) *error = shape.memo_path + ": field " + field.name + ": " + why;
    return kOk;
  }
  if (status != kOk) {
    if (error != nullptr) *error = shape.memo_path + ": field " + field.name + ": " + why;
    return status;
  }
  value.kind = decoding == Decoding::kMemoText ? ValueKind::kMemo : ValueKind::kBinary;
  return kOk;
}

}  // namespace

StatusValue Record::Value(int16_t number, FieldValue& value, std::string* error) const {
  const Field* field = Find(number);
  if (field == nullptr) {
    if (error != nullptr) *error = "no field " + std::to_string(number);
    return kNoSuchField;
  }
  const Result<std::string_view> bytes = Raw(number);
  if (!bytes) return bytes.status();
  const reader::ParsedHeader& header = shape_->header;
  const reader::FieldPlan& plan = header.plans[static_cast<size_t>(number - 1)];
  reader::DecodeValue(plan.decoding, *bytes, NullBit(header, bytes_, plan.varlength_bit), value);
  if (NullBit(header, bytes_, plan.null_bit)) {
    value = FieldValue{};
    return kOk;
  }
  if (IsMemo(plan.decoding)) {
    const StatusValue status = ReadMemo(*shape_, *field, plan.decoding, *bytes, value, error);
    if (!status.ok()) return status;
  }
  DecodeText(*shape_, value);
  return kOk;
}

StatusValue Record::Value(std::string_view name, FieldValue& value, std::string* error) const {
  const Field* field = Find(name);
  if (field == nullptr) {
    if (error != nullptr) *error = "no field named " + std::string(name);
    return kNoSuchField;
  }
  return Value(field->number, value, error);
}

}  // namespace orvane
