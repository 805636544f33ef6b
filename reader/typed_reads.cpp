// Record's typed reads: each decodes the field with Value() and gives the
// part its type asks for.
#include <charconv>

#include "orvane.hpp"

namespace orvane {
namespace {

// Drops trailing spaces and NUL bytes, which pad fixed-width fields. The view is built with an
// explicit length of 2 because a plain " \0" would end at its NUL and trim spaces only. "AB \0 "
// becomes "AB"; an all-blank value finds no kept character (npos) and becomes empty.
std::string TrimRight(std::string text) {
  const size_t end = text.find_last_not_of(std::string_view(" \0", 2));
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

// Decodes field `key` of `record` and hands the value to `pick`.
template <typename Key, typename Pick>
auto Typed(const Record& record, Key key, Pick pick) -> Result<decltype(pick(FieldValue{}, record, key))> {
  FieldValue value;
  const StatusValue status = record.Value(key, value);
  if (!status.ok()) return status;
  return pick(value, record, key);
}

// Gives a text for any kind of field, so once Value has succeeded the read itself cannot fail.
template <typename Key>
std::string PickText(const FieldValue& value, const Record& record, Key key) {
  // Null and missing-memo fields read as an empty string; memo text is returned whole, trailing
  // blanks included, while ordinary text is trimmed.
  switch (value.kind) {
    case ValueKind::kNull:
    case ValueKind::kMemoMissing: return "";
    case ValueKind::kText: return TrimRight(value.text);
    case ValueKind::kMemo: return value.text;
    // Other kinds, such as numbers, dates and logicals, fall back to the field's raw bytes,
    // trimmed, so the text is what the file holds. No raw bytes gives an empty string.
    default: return TrimRight(std::string(record.Raw(key).value_or(std::string_view())));
  }
}

// Only the three numeric kinds carry a number. Any other kind, a null included, gives nullopt
// rather than an error, so the outer Result still succeeds.
template <typename Key>
std::optional<double> PickNumber(const FieldValue& value, const Record&, Key) {
  switch (value.kind) {
    case ValueKind::kNumber:
    case ValueKind::kInteger:
    case ValueKind::kCurrency: return value.number;
    default: return std::nullopt;
  }
}

template <typename Key>
std::optional<std::chrono::year_month_day> PickDate(const FieldValue& value, const Record&,
                                                    Key) {
  if (value.kind != ValueKind::kDate && value.kind != ValueKind::kDateTime) {
    return std::nullopt;
  }
  // YYYYMMDD, or YYYY-MM-DD... from a date-time.
  const bool iso = value.kind == ValueKind::kDateTime;
  // Reads `count` characters at `at` as a decimal int; from_chars leaves n at 0 when they hold no
  // digits. In "20190101" the month is at 4 and the day at 6; in a date-time "2019-01-01..." the
  // dashes move them to 5 and 8.
  const auto digits = [&](size_t at, size_t count) {
    int n = 0;
    std::from_chars(value.text.data() + at, value.text.data() + at + count, n);
    return n;
  };
  const std::chrono::year_month_day date{std::chrono::year(digits(0, 4)),
                                         std::chrono::month(static_cast<unsigned>(digits(iso ? 5 : 4, 2))),
                                         std::chrono::day(static_cast<unsigned>(digits(iso ? 8 : 6, 2)))};
  // A month or day of 0, or a day past the month's end such as February 30, fails ok() and gives
  // nullopt instead of an invalid date.
  if (!date.ok()) return std::nullopt;
  return date;
}

template <typename Key>
std::optional<bool> PickLogical(const FieldValue& value, const Record&, Key) {
  // Any kind other than logical, a null included, gives nullopt.
  if (value.kind != ValueKind::kLogical) return std::nullopt;
  return value.logical;
}

}  // namespace

// Each typed read comes as a number overload and a name overload that differ only in the key
// passed to Value. A failing Value status becomes the Result; otherwise the Result holds the
// pick's value.
Result<std::string> Record::Text(int16_t number) const {
  return Typed(*this, number, PickText<int16_t>);
}
Result<std::string> Record::Text(std::string_view name) const {
  return Typed(*this, name, PickText<std::string_view>);
}
Result<std::optional<double>> Record::Number(int16_t number) const {
  return Typed(*this, number, PickNumber<int16_t>);
}
Result<std::optional<double>> Record::Number(std::string_view name) const {
  return Typed(*this, name, PickNumber<std::string_view>);
}
Result<std::optional<std::chrono::year_month_day>> Record::Date(int16_t number) const {
  return Typed(*this, number, PickDate<int16_t>);
}
Result<std::optional<std::chrono::year_month_day>> Record::Date(std::string_view name) const {
  return Typed(*this, name, PickDate<std::string_view>);
}
Result<std::optional<bool>> Record::Logical(int16_t number) const {
  return Typed(*this, number, PickLogical<int16_t>);
}
Result<std::optional<bool>> Record::Logical(std::string_view name) const {
  return Typed(*this, name, PickLogical<std::string_view>);
}

}  // namespace orvane
