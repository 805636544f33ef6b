// ParsePrefix and ParseFields: the header's checks, in the order a file's
// bytes are met, each with the sentence a damaged file is reported with.
#include "header_parse.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace orvane::reader {
namespace {

// How each type letter decodes, and the length it must have (0: any).
// In Visual FoxPro tables B is a double; elsewhere it is dBASE's binary memo.
struct TypeRule {
  char letter;
  Decoding decoding;
  Decoding visual_foxpro;
  uint16_t fixed_length;
};

// letter  elsewhere              Visual FoxPro          fixed length
constexpr TypeRule kTypeRules[] = {
    {'N', Decoding::kNumber,     Decoding::kNumber,     0},
    {'F', Decoding::kNumber,     Decoding::kNumber,     0},
    {'L', Decoding::kLogical,    Decoding::kLogical,    0},
    {'D', Decoding::kDate,       Decoding::kDate,       0},
    {'M', Decoding::kMemoText,   Decoding::kMemoText,   0},
    {'G', Decoding::kMemoBinary, Decoding::kMemoBinary, 0},
    {'P', Decoding::kMemoBinary, Decoding::kMemoBinary, 0},
    {'W', Decoding::kMemoBinary, Decoding::kMemoBinary, 0},
    {'B', Decoding::kMemoBinary, Decoding::kDouble,     0},
    {'I', Decoding::kInteger,    Decoding::kInteger,    4},
    {'Y', Decoding::kCurrency,   Decoding::kCurrency,   8},
    {'T', Decoding::kDateTime,   Decoding::kDateTime,   8},
    {'V', Decoding::kText,       Decoding::kVarText,    0},
    {'Q', Decoding::kText,       Decoding::kVarBinary,  0},
};

// Memo pointers: four bytes binary (Visual FoxPro) or ten digits.
constexpr uint16_t kBinaryPointerLength = 4;
constexpr uint16_t kDigitPointerLength = 10;
constexpr char kNullFlagsType = '0';
constexpr char kCharacterType = 'C';

bool IsMemo(Decoding decoding) {
  return decoding == Decoding::kMemoText || decoding == Decoding::kMemoBinary;
}

Status Damaged(std::string& error, const char* format, long a, long b = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  error = text;
  return kNotATable;
}

// The decoding of a descriptor's type letter, and whether its length suits it.
Status PlanField(const ParsedHeader& header, const Field& field, size_t number,
                 FieldPlan& plan, std::string& error) {
  plan = FieldPlan{};
  for (const TypeRule& rule : kTypeRules) {
    if (rule.letter != field.type) continue;
    plan.decoding = header.facts->visual_foxpro ? rule.visual_foxpro : rule.decoding;
    if (rule.letter == 'B' && header.facts->visual_foxpro && field.length != 8) {
      plan.decoding = Decoding::kMemoBinary;  // a dBASE binary memo in a FoxPro table
    }
    const uint16_t fixed = plan.decoding == Decoding::kDouble ? 8 : rule.fixed_length;
    if (fixed != 0 && field.length != fixed && !header.facts->visual_foxpro) {
      plan.decoding = Decoding::kText;  // another writer's use of the letter: kept as text
    }
    if (fixed != 0 && plan.decoding != Decoding::kText && field.length != fixed) {
      return Damaged(error, "field %ld has length %ld, which its type does not allow",
                     static_cast<long>(number), field.length);
    }
  }
  if (IsMemo(plan.decoding) && field.length != kBinaryPointerLength &&
      field.length != kDigitPointerLength) {
    return Damaged(error, "memo field %ld has length %ld, not 4 or 10",
                   static_cast<long>(number), field.length);
  }
  return kOk;
}

// Hands out the _NullFlags bits in field order: a nullable field's bit, then
// a varchar or varbinary field's length bit.
void AssignNullBits(ParsedHeader& header, int& bits_used) {
  for (size_t i = 0; i < header.fields.size(); ++i) {
    FieldPlan& plan = header.plans[i];
    if (header.fields[i].nullable) plan.null_bit = bits_used++;
    if (plan.decoding == Decoding::kVarText || plan.decoding == Decoding::kVarBinary) {
      plan.varlength_bit = bits_used++;
    }
  }
}

// One descriptor at `d`; `offset` is where the field starts in the record.
// `length` receives the field's length in bytes: for a character field with
// a decimals byte, Clipper's and FoxPro's form of lengths past 255, the
// decimals byte is the length's high byte (as dbfread reads it).
Field ReadDescriptor(const uint8_t* d, const KindFacts& facts, uint32_t offset, uint8_t& flags,
                     uint32_t& length) {
  Field field;
  size_t name_length = 0;
  while (name_length < kNameSize && d[name_length] != 0) ++name_length;
  field.name.assign(reinterpret_cast<const char*>(d), name_length);
  field.type = static_cast<char>(d[kTypeOffset]);
  length = d[facts.dbase2 ? kDb2LengthOffset : kLengthOffset];
  field.decimals = d[facts.dbase2 ? kDb2DecimalsOffset : kDecimalsOffset];
  if (field.type == kCharacterType && field.decimals != 0 && !facts.dbase2) {
    length += 256u * static_cast<uint32_t>(field.decimals);
    field.decimals = 0;
  }
  field.length = static_cast<int16_t>(std::min<uint32_t>(length, INT16_MAX));
  flags = facts.visual_foxpro ? d[kFlagsOffset] : 0;
  field.nullable = (flags & kFlagNullable) != 0;
  field.offset = static_cast<int32_t>(offset);
  return field;
}

// The dBASE II layout's fixed header.
Status ParseDbase2Prefix(const uint8_t* prefix, uint64_t file_size, ParsedHeader& header,
                         std::string& error) {
  header.month = prefix[kDb2MonthOffset];
  header.day = prefix[kDb2DayOffset];
  header.year = prefix[kDb2YearOffset];
  header.declared_count = LoadLe16(prefix + kDb2RecordCountOffset);
  header.header_length = kDb2HeaderLength;
  header.record_length = LoadLe16(prefix + kDb2RecordLengthOffset);
  if (header.header_length > file_size) {
    return Damaged(error, "the file is %ld bytes, shorter than the %ld-byte dBASE II header",
                   static_cast<long>(file_size), kDb2HeaderLength);
  }
  if (header.record_length < 1) return Damaged(error, "record length is 0", 0);
  return kOk;
}

}  // namespace

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

Status ParsePrefix(const uint8_t* prefix, uint64_t file_size, ParsedHeader& header,
                   std::string& error) {
  header = ParsedHeader{};
  header.facts = FindKind(prefix[kVersionOffset]);
  if (header.facts == nullptr) {
    Damaged(error, "version byte 0x%02lX names no table kind this reader knows",
            prefix[kVersionOffset]);
    return kBadType;
  }
  if (header.facts->dbase2) return ParseDbase2Prefix(prefix, file_size, header, error);
  header.year = prefix[kYearOffset];
  header.month = prefix[kMonthOffset];
  header.day = prefix[kDayOffset];
  header.declared_count = LoadLe32(prefix + kRecordCountOffset);
  header.header_length = LoadLe16(prefix + kHeaderLengthOffset);
  header.record_length = LoadLe16(prefix + kRecordLengthOffset);
  header.language_driver = prefix[kLanguageDriverOffset];
  if (header.header_length < kFixedHeaderSize) {
    return Damaged(error, "header length %ld is shorter than the header's fixed part",
                   header.header_length);
  }
  if (header.header_length > file_size) {
    return Damaged(error, "header length %ld runs past the end of the file (%ld bytes)",
                   header.header_length, static_cast<long>(file_size));
  }
  if (header.record_length < 1) return Damaged(error, "record length is 0", 0);
  return kOk;
}

Status ParseFields(const uint8_t* bytes, ParsedHeader& header, std::string& error) {
  const KindFacts& facts = *header.facts;
  const size_t descriptor_size = facts.dbase2 ? kDb2DescriptorSize : kDescriptorSize;
  size_t at = facts.dbase2 ? kDb2FixedHeaderSize : kFixedHeaderSize;
  uint32_t offset = 1;
  // The list ends at its terminator, or where the header has no room for
  // another descriptor (some writers leave the terminator out).
  while (at + descriptor_size <= header.header_length && bytes[at] != kTerminator &&
         bytes[at] != kTerminatorConverted) {
    uint8_t flags = 0;
    uint32_t length = 0;
    Field field = ReadDescriptor(bytes + at, facts, offset, flags, length);
    offset += length;
    at += descriptor_size;
    if (offset > header.record_length) {
      return Damaged(error, "the fields add up to %ld bytes, more than the record length %ld",
                     static_cast<long>(offset), header.record_length);
    }
    if (length > INT16_MAX) {
      return Damaged(error, "field %ld is %ld bytes long, more than a field can hold",
                     static_cast<long>(header.fields.size() + 1), static_cast<long>(length));
    }
    if (field.type == kNullFlagsType && (flags & kFlagSystem) != 0) {
      header.null_flags_offset = offset - static_cast<uint32_t>(field.length);
      header.null_flags_length = static_cast<uint16_t>(field.length);
      continue;
    }
    FieldPlan plan;
    const Status status = PlanField(header, field, header.fields.size() + 1, plan, error);
    if (status != kOk) return status;
    header.has_memo_fields = header.has_memo_fields || IsMemo(plan.decoding);
    field.number = static_cast<int16_t>(header.fields.size() + 1);
    header.fields.push_back(std::move(field));
    header.plans.push_back(plan);
  }
  header.terminator = at < header.header_length ? bytes[at] : 0;
  if (at < header.header_length && header.terminator != kTerminator &&
      header.terminator != kTerminatorConverted) {
    return Damaged(error, "field %ld runs past the header (header length %ld)",
                   static_cast<long>(header.fields.size() + 1), header.header_length);
  }
  static_assert((UINT16_MAX - kFixedHeaderSize) / kDescriptorSize <= INT16_MAX,
                "field numbers fit the calls' 16-bit field numbers");
  int bits_used = 0;
  AssignNullBits(header, bits_used);
  if (bits_used > 8 * header.null_flags_length) {
    return Damaged(error, "%ld fields need null flags, and the _NullFlags field holds %ld",
                   bits_used, 8L * header.null_flags_length);
  }
  return kOk;
}

}  // namespace orvane::reader
