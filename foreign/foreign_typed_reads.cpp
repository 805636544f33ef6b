// ForeignRecord's typed reads: each decodes the field with Value() and gives
// the part its type asks for, as the C++ layer's Record does for the calls'
// tables.
#include <charconv>

#include "orvane_foreign.h"

namespace orvane {
namespace {

std::string TrimRight(std::string text) {
  // The two-byte view strips trailing NULs as well as spaces; the literal alone would stop at the
  // NUL. An all-blank field trims to "".
  const size_t end = text.find_last_not_of(std::string_view(" \0", 2));
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

// Decodes field `key` of `record` and hands the value to `pick`.
template <typename Key, typename Pick>
auto Typed(const ForeignRecord& record, Key key, Pick pick) -> Result<decltype(pick(ForeignValue{}, record, key))> {
  ForeignValue value;
  const Status status = record.Value(key, value);
  if (status != kOk) return StatusValue(status);
  return pick(value, record, key);
}

// Null gives "", text is trimmed, and memo text is returned as stored. Every other kind (numbers,
// dates, binary, missing memos) falls back to the raw stored bytes trimmed on the right, so "
// 12.50" keeps its leading blanks.
template <typename Key>
std::string PickText(const ForeignValue& value, const ForeignRecord& record, Key key) {
  switch (value.kind) {
    case ForeignValueKind::kNull: return "";
    case ForeignValueKind::kText: return TrimRight(value.text);
    case ForeignValueKind::kMemo: return value.text;
    default: return TrimRight(std::string(record.Raw(key)));
  }
}

// Only the three numeric kinds give a number. Null and every other kind give nullopt.
template <typename Key>
std::optional<double> PickNumber(const ForeignValue& value, const ForeignRecord&, Key) {
  switch (value.kind) {
    case ForeignValueKind::kNumber:
    case ForeignValueKind::kInteger:
    case ForeignValueKind::kCurrency: return value.number;
    default: return std::nullopt;
  }
}

template <typename Key>
std::optional<std::chrono::year_month_day> PickDate(const ForeignValue& value, const ForeignRecord&,
                                                    Key) {
  if (value.kind != ForeignValueKind::kDate && value.kind != ForeignValueKind::kDateTime) {
    return std::nullopt;
  }
  // YYYYMMDD, or YYYY-MM-DD... from a date-time.
  const bool iso = value.kind == ForeignValueKind::kDateTime;
  // from_chars leaves n at 0 when there are no digits, so a bad month or day becomes 0 and fails
  // date.ok() below.
  const auto digits = [&](size_t at, size_t count) {
    int n = 0;
    std::from_chars(value.text.data() + at, value.text.data() + at + count, n);
    return n;
  };
  // Date text "20240305" is read at offsets 0, 4 and 6. Date-time text "2024-03-05..." is read at
  // 0, 5 and 8.
  const std::chrono::year_month_day date{std::chrono::year(digits(0, 4)),
                                         std::chrono::month(static_cast<unsigned>(digits(iso ? 5 : 4, 2))),
                                         std::chrono::day(static_cast<unsigned>(digits(iso ? 8 : 6, 2)))};
  // Rejects impossible dates such as 20240230 or a zero month, giving nullopt rather than an error
  // status.
  if (!date.ok()) return std::nullopt;
  return date;
}

template <typename Key>
std::optional<bool> PickLogical(const ForeignValue& value, const ForeignRecord&, Key) {
  // Null or non-logical fields give nullopt.
  if (value.kind != ForeignValueKind::kLogical) return std::nullopt;
  return value.logical;
}

}  // namespace

// Each overload picks the template matching its key type, so lookup by number or by name follows
// the same decode path.
Result<std::string> ForeignRecord::Text(int16_t number) const {
  return Typed(*this, number, PickText<int16_t>);
}
Result<std::string> ForeignRecord::Text(std::string_view name) const {
  return Typed(*this, name, PickText<std::string_view>);
}
Result<std::optional<double>> ForeignRecord::Number(int16_t number) const {
  return Typed(*this, number, PickNumber<int16_t>);
}
Result<std::optional<double>> ForeignRecord::Number(std::string_view name) const {
  return Typed(*this, name, PickNumber<std::string_view>);
}
Result<std::optional<std::chrono::year_month_day>> ForeignRecord::Date(int16_t number) const {
  return Typed(*this, number, PickDate<int16_t>);
}
Result<std::optional<std::chrono::year_month_day>> ForeignRecord::Date(std::string_view name) const {
  return Typed(*this, name, PickDate<std::string_view>);
}
Result<std::optional<bool>> ForeignRecord::Logical(int16_t number) const {
  return Typed(*this, number, PickLogical<int16_t>);
}
Result<std::optional<bool>> ForeignRecord::Logical(std::string_view name) const {
  return Typed(*this, name, PickLogical<std::string_view>);
}

}  // namespace orvane
