// ForeignRecord: a field's stored bytes and its decoded value, with the
// _NullFlags bits and the memo file taken into account.
#include <string>

#include "foreign_shape.h"
#include "foreign_values.h"
#include "orvane_foreign.h"

namespace orvane {
namespace {

using foreign::Decoding;

// Only the two memo decodings need the memo file; Value sends exactly these to ReadMemo after the
// null check.
bool IsMemo(Decoding decoding) {
  return decoding == Decoding::kMemoText || decoding == Decoding::kMemoBinary;
}

// Bit `n` of the record's _NullFlags field; false for no bit (-1).
bool NullBit(const foreign::ParsedHeader& header, const std::string& bytes, int n) {
  // -1 marks a field that has no bit in _NullFlags. Otherwise n / 8 picks the byte and n % 8 the
  // bit in it, low bit first. For example, n = 10 reads bit 2 of byte null_flags_offset + 1. The
  // offset counts from the start of the whole record's bytes, not from the field.
  if (n < 0) return false;
  const auto flags = static_cast<uint8_t>(bytes[header.null_flags_offset + static_cast<size_t>(n / 8)]);
  return ((flags >> (n % 8)) & 1) != 0;
}

// The memo a pointer names, or what stands in for it when there is none.
Status ReadMemo(const ForeignShape& shape, const ForeignField& field, Decoding decoding,
                std::string_view pointer, ForeignValue& value, std::string* error) {
  uint64_t block = 0;
  if (!foreign::MemoBlock(pointer, block)) return kOk;  // no pointer: kept as stored text
  // From here on the stored pointer text is dropped, so the value stays kNull unless a memo is
  // actually read.
  value.text.clear();
  value.kind = ForeignValueKind::kNull;
  if (block == 0) return kOk;
  // A memo file that was never found is not an error. The value becomes kMemoMissing and carries
  // the block number in `integer`, so callers can still see which block was named.
  if (shape.memo != ForeignMemo::kPresent) {
    value.kind = ForeignValueKind::kMemoMissing;
    value.integer = static_cast<int64_t>(block);
    return kOk;
  }
  std::string why;
  // On failure `value` is left as kNull and the message names the memo path and the field.
  const Status status = shape.memo_file->Read(block, value.text, why);
  if (status != kOk) {
    if (error != nullptr) *error = shape.memo_path + ": field " + field.name + ": " + why;
    return status;
  }
  // kMemoText becomes kMemo and kMemoBinary becomes kBinary.
  value.kind = decoding == Decoding::kMemoText ? ForeignValueKind::kMemo : ForeignValueKind::kBinary;
  return kOk;
}

// Field numbers are 1-based, so field n is fields[n - 1]. With three fields, 3 gives fields[2],
// while 0, 4 or a null shape give nullptr.
const ForeignField* ByNumber(const ForeignShape* shape, int16_t number) {
  if (shape == nullptr || number < 1 || static_cast<size_t>(number) > shape->header.fields.size()) {
    return nullptr;
  }
  return &shape->header.fields[static_cast<size_t>(number - 1)];
}

}  // namespace

// The view points into this record's own bytes_. It is empty for an unknown field and stays valid
// only until the record is destroyed or refilled by ForeignTable::Read.
std::string_view ForeignRecord::Raw(int16_t number) const {
  const ForeignField* field = ByNumber(shape_.get(), number);
  if (field == nullptr) return {};
  return std::string_view(bytes_).substr(static_cast<size_t>(field->offset),
                                         static_cast<size_t>(field->length));
}

std::string_view ForeignRecord::Raw(std::string_view name) const {
  // A name is resolved to its number, so both overloads share the same bounds checks.
  const ForeignField* field = shape_ ? foreign::FindField(shape_->header, name) : nullptr;
  return field == nullptr ? std::string_view() : Raw(field->number);
}

Status ForeignRecord::Value(int16_t number, ForeignValue& value, std::string* error) const {
  const ForeignField* field = ByNumber(shape_.get(), number);
  if (field == nullptr) {
    if (error != nullptr) *error = "no field " + std::to_string(number);
    return kNoSuchField;
  }
  const foreign::ParsedHeader& header = shape_->header;
  // plans run parallel to fields, so one index selects both the field and its decoding plan.
  const foreign::FieldPlan& plan = header.plans[static_cast<size_t>(number - 1)];
  const std::string_view bytes = Raw(number);
  // Decoding comes first, then the null bit overrides it, then memos are read. Because of this
  // order, a null memo field never touches the memo file.
  foreign::DecodeValue(plan.decoding, bytes, NullBit(header, bytes_, plan.varlength_bit), value);
  if (NullBit(header, bytes_, plan.null_bit)) {
    value.kind = ForeignValueKind::kNull;
    value.text.clear();
    return kOk;
  }
  if (IsMemo(plan.decoding)) return ReadMemo(*shape_, *field, plan.decoding, bytes, value, error);
  return kOk;
}

Status ForeignRecord::Value(std::string_view name, ForeignValue& value, std::string* error) const {
  const ForeignField* field = shape_ ? foreign::FindField(shape_->header, name) : nullptr;
  if (field == nullptr) {
    if (error != nullptr) *error = "no field named " + std::string(name);
    return kNoSuchField;
  }
  return Value(field->number, value, error);
}

}  // namespace orvane
