// Record: field access on a record string by number or name, and the typed
// reads of field text (numbers, YYYYMMDD dates, logicals).
#include <algorithm>
#include <charconv>

#include "field_names.h"
#include "orvane.hpp"

namespace orvane {
namespace {

// Drops trailing blanks and NULs, so "SMITH\0\0 " reads as "SMITH". Leading blanks stay.
std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

// Strips blanks on both ends and NULs only at the right, for number fields that are right-aligned
// with leading blanks.
std::string_view Trim(std::string_view text) {
  text = TrimRight(text);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// Yields nullopt for a blank field or any stray character, so callers can tell an empty or bad
// number from a failed lookup.
std::optional<double> ParseNumber(std::string_view text) {
  text = Trim(text);
  // std::from_chars does not accept a leading '+', so it is removed first: "  +12.50 " becomes
  // "12.50", giving 12.5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text must be consumed: "12a" stops after "12", end falls short, and the
  // result is nullopt.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Accepts exactly eight digits in year, month, day order; anything shorter, longer or non-numeric
// is nullopt before any value is built.
std::optional<std::chrono::year_month_day> ParseDate(std::string_view text) {
  if (text.size() != 8 || !std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
      })) {
    return std::nullopt;
  }
  // Reads `count` digits from `from` as a decimal number, e.g. "20240315" gives digits(0,4)=2024,
  // digits(4,2)=3 and digits(6,2)=15.
  auto digits = [&](size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const std::chrono::year_month_day date{std::chrono::year(digits(0, 4)),
                                         std::chrono::month(static_cast<unsigned>(digits(4, 2))),
                                         std::chrono::day(static_cast<unsigned>(digits(6, 2)))};
  // Rejects a real calendar miss: "20240229" is kept (leap year) but "20230229" and "20241301"
  // give nullopt.
  if (!date.ok()) return std::nullopt;
  return date;
}

// The letters dBASE programs store for true and false.
std::optional<bool> ParseLogical(std::string_view text) {
  // The raw text is not trimmed, so only a field of length one can parse. Any other letter gives
  // nullopt rather than a guess.
  if (text.size() != 1) return std::nullopt;
  switch (text[0]) {
    case 'T': case 't': case 'Y': case 'y': return true;
    case 'F': case 'f': case 'N': case 'n': return false;
    default: return std::nullopt;
  }
}

// Applies `parse` to the field's raw bytes, passing a failure through.
template <typename Key, typename Parse>
auto Typed(const Record& record, Key key, Parse parse)
    -> Result<decltype(parse(std::string_view()))> {
  // The outer Result carries a lookup or bounds failure, while the parser's own nullopt means the
  // field was found but its text did not parse.
  const Result<std::string_view> raw = record.Raw(key);
  if (!raw) return raw.status();
  return parse(*raw);
}

}  // namespace

// Field numbers are 1-based: number 1 is element 0. Zero, negatives, numbers past the last field,
// or a record without fields give nullptr.
const Field* Record::Find(int16_t number) const {
  if (fields_ == nullptr || number < 1 || static_cast<size_t>(number) > fields_->size()) {
    return nullptr;
  }
  return &(*fields_)[static_cast<size_t>(number - 1)];
}

const Field* Record::Find(std::string_view name) const {
  return fields_ == nullptr ? nullptr : FindFieldByName(*fields_, name);
}

// Returns a view into bytes_, valid only while this Record is unchanged and alive.
Result<std::string_view> Record::Raw(int16_t number) const {
  const Field* field = Find(number);
  if (field == nullptr) return StatusValue(kNoSuchField);
  const auto end = static_cast<size_t>(field->offset) + static_cast<size_t>(field->length);
  // A field at offset 11 with length 8 needs at least 19 bytes; a shorter record string gives
  // kBadRecordLength instead of reading past its end.
  if (end > bytes_.size()) return StatusValue(kBadRecordLength);
  return std::string_view(bytes_).substr(static_cast<size_t>(field->offset),
                                         static_cast<size_t>(field->length));
}

// Resolves the name to the field's number and reads through the numbered path, so both share one
// bounds check.
Result<std::string_view> Record::Raw(std::string_view name) const {
  const Field* field = Find(name);
  if (field == nullptr) return StatusValue(kNoSuchField);
  return Raw(field->number);
}

Result<std::string> Record::Text(int16_t number) const {
  return Typed(*this, number, [](std::string_view raw) { return std::string(TrimRight(raw)); });
}
Result<std::string> Record::Text(std::string_view name) const {
  return Typed(*this, name, [](std::string_view raw) { return std::string(TrimRight(raw)); });
}
Result<std::optional<double>> Record::Number(int16_t number) const {
  return Typed(*this, number, ParseNumber);
}
Result<std::optional<double>> Record::Number(std::string_view name) const {
  return Typed(*this, name, ParseNumber);
}
Result<std::optional<std::chrono::year_month_day>> Record::Date(int16_t number) const {
  return Typed(*this, number, ParseDate);
}
Result<std::optional<std::chrono::year_month_day>> Record::Date(std::string_view name) const {
  return Typed(*this, name, ParseDate);
}
Result<std::optional<bool>> Record::Logical(int16_t number) const {
  return Typed(*this, number, ParseLogical);
}
Result<std::optional<bool>> Record::Logical(std::string_view name) const {
  return Typed(*this, name, ParseLogical);
}

// Writes into the record string only; nothing reaches the table until Table::Write or
// Table::Append.
StatusValue Record::Set(int16_t number, std::string_view data) {
  const Field* field = Find(number);
  if (field == nullptr) return kNoSuchField;
  const auto length = static_cast<size_t>(field->length);
  const auto offset = static_cast<size_t>(field->offset);
  // Longer data is refused rather than cut short. This check comes before the record-length check,
  // so an oversized value reports kBadFieldLength.
  if (data.size() > length) return kBadFieldLength;
  if (offset + length > bytes_.size()) return kBadRecordLength;
  // Pads on the right with blanks to the full field width (length 5, "AB" becomes "AB   "), so the
  // record string keeps its size.
  bytes_.replace(offset, length, std::string(data).append(length - data.size(), ' '));
  return kOk;
}

StatusValue Record::Set(std::string_view name, std::string_view data) {
  const Field* field = Find(name);
  if (field == nullptr) return kNoSuchField;
  return Set(field->number, data);
}

}  // namespace orvane
