// orvane_reader_columns: the values of a run of records written into the
// caller's column arrays, one form per column (orvane_c.h's ORVANE_COLUMN_*),
// with the records chosen by their deletion mark and the reader's condition.
// Values are decoded by Record::Value, the one decoding of every field;
// this file only puts them in the form a column asks for.
#include <charconv>
#include <chrono>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "c_reader.h"

namespace orvane::c_interface {
namespace {

constexpr uint32_t Bit(ValueKind kind) { return 1u << static_cast<unsigned>(kind); }

// The kinds of value each form holds, by ORVANE_COLUMN_* number. Null values
// (kNull, kMemoMissing) fit every form.
constexpr uint32_t kFormHolds[] = {
    Bit(ValueKind::kNumber) | Bit(ValueKind::kInteger) | Bit(ValueKind::kCurrency),  // NUMBER
    Bit(ValueKind::kNumber) | Bit(ValueKind::kInteger),                             // INTEGER
    Bit(ValueKind::kDate) | Bit(ValueKind::kDateTime),                              // DATE
    Bit(ValueKind::kDate) | Bit(ValueKind::kDateTime),                              // DATETIME
    Bit(ValueKind::kLogical),                                                       // LOGICAL
    ~0u,                                                                            // TEXT
    ~0u,                                                                            // TEXT_NUL
};
static_assert(std::size(kFormHolds) == ORVANE_COLUMN_TEXT_NUL + 1);

bool IsText(int16_t form) { return form == ORVANE_COLUMN_TEXT || form == ORVANE_COLUMN_TEXT_NUL; }
// Bytes a TEXT_NUL column writes after each value.
size_t Ending(int16_t form) { return form == ORVANE_COLUMN_TEXT_NUL ? 1 : 0; }

constexpr int64_t kMillisecondsPerDay = 86400000;

// Whether `column` is one this run can fill for the table read.
bool Usable(const TableReader& table, const orvane_column& column) {
  if (column.form < 0 || static_cast<size_t>(column.form) >= std::size(kFormHolds)) return false;
  const ValueKind kind = table.FieldValueKind(column.field);
  if (kind == ValueKind::kNull || (kFormHolds[column.form] & Bit(kind)) == 0) return false;
  if (!IsText(column.form)) return column.values != nullptr;
  return column.offsets != nullptr && (column.text != nullptr || column.text_capacity == 0);
}

int Digits(std::string_view text, size_t at, size_t count) {
  int n = 0;
  if (at + count <= text.size()) std::from_chars(text.data() + at, text.data() + at + count, n);
  return n;
}

// The day of a kDate (YYYYMMDD) or kDateTime (YYYY-MM-DDTHH...) value's text,
// as days since 1970-01-01; false for a day the calendar has not.
bool DaysOf(const FieldValue& value, int64_t& days) {
  const bool iso = value.kind == ValueKind::kDateTime;
  const std::chrono::year_month_day date{
      std::chrono::year(Digits(value.text, 0, 4)),
      std::chrono::month(static_cast<unsigned>(Digits(value.text, iso ? 5 : 4, 2))),
      std::chrono::day(static_cast<unsigned>(Digits(value.text, iso ? 8 : 6, 2)))};
  if (!date.ok()) return false;
  days = std::chrono::sys_days(date).time_since_epoch().count();
  return true;
}

// Milliseconds into the day of a kDateTime value's text (HH:MM:SS[.mmm] from 11).
int64_t TimeOfDay(const FieldValue& value) {
  if (value.kind != ValueKind::kDateTime) return 0;
  const int64_t seconds = Digits(value.text, 11, 2) * 3600 + Digits(value.text, 14, 2) * 60 +
                          Digits(value.text, 17, 2);
  return seconds * 1000 + Digits(value.text, 20, 3);
}

// The whole number of a kNumber's digits or a kInteger; false when there is none.
bool WholeOf(const FieldValue& value, int64_t& whole) {
  if (value.kind == ValueKind::kInteger) {
    whole = value.integer;
    return true;
  }
  std::string_view digits = value.text;
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
  return error == std::errc() && end == digits.data() + digits.size() && !digits.empty();
}

// A value's text as a TEXT column holds it: text fields without their
// trailing blanks and NULs (a loop: this runs for every text value).
std::string_view TextOf(const FieldValue& value) {
  std::string_view text = value.text;
  if (value.kind != ValueKind::kText) return text;
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0')) --end;
  return text.substr(0, end);
}

template <typename T>
void Put(const orvane_column& column, size_t row, T value) {
  static_cast<T*>(column.values)[row] = value;
}

bool IsNull(const FieldValue& value) {
  return value.kind == ValueKind::kNull || value.kind == ValueKind::kMemoMissing;
}

// Writes a null into row `row` of a column that is not TEXT.
void PutNull(const orvane_column& column, size_t row) {
  switch (column.form) {
    case ORVANE_COLUMN_NUMBER: return Put(column, row, std::numeric_limits<double>::quiet_NaN());
    case ORVANE_COLUMN_INTEGER: return Put(column, row, int64_t{0});
    case ORVANE_COLUMN_DATE: return Put(column, row, int32_t{0});
    case ORVANE_COLUMN_DATETIME: return Put(column, row, std::numeric_limits<int64_t>::min());
    case ORVANE_COLUMN_LOGICAL: return Put(column, row, int8_t{0});
  }
}

// Writes a value that is not null into row `row` of a column that is not
// TEXT; false when its text names no day (the value is then null).
bool PutValue(orvane_column& column, size_t row, const FieldValue& value) {
  int64_t whole = 0;
  switch (column.form) {
    case ORVANE_COLUMN_NUMBER: Put(column, row, value.number); return true;
    case ORVANE_COLUMN_INTEGER:
      if (!WholeOf(value, whole)) ++column.inexact;
      Put(column, row, whole);
      return true;
    case ORVANE_COLUMN_DATE:
      if (!DaysOf(value, whole)) return false;
      Put(column, row, static_cast<int32_t>(whole));
      return true;
    case ORVANE_COLUMN_DATETIME:
      if (!DaysOf(value, whole)) return false;
      Put(column, row, whole * kMillisecondsPerDay + TimeOfDay(value));
      return true;
    case ORVANE_COLUMN_LOGICAL:
      Put(column, row, static_cast<int8_t>(value.logical ? 1 : 0));
      return true;
  }
  return false;
}

// Writes one decoded value into row `row` of `column`, counting what the
// column counts. The text of a TEXT column is known to fit.
void Write(orvane_column& column, size_t row, const FieldValue& value) {
  const bool missing = IsNull(value);
  bool bad = value.unreadable || value.kind == ValueKind::kMemoMissing;
  if (IsText(column.form)) {
    const std::string_view text = missing ? std::string_view() : TextOf(value);
    const auto start = static_cast<size_t>(column.offsets[row]);
    if (!text.empty()) std::memcpy(column.text + start, text.data(), text.size());
    if (Ending(column.form) != 0) column.text[start + text.size()] = '\0';
    column.offsets[row + 1] = static_cast<int64_t>(start + text.size() + Ending(column.form));
  } else if (missing || !PutValue(column, row, value)) {
    PutNull(column, row);
    bad = bad || !missing;
  }
  const bool null = missing || (bad && !IsText(column.form));
  if (column.nulls != nullptr) column.nulls[row] = null ? 1 : 0;
  column.unreadable += bad ? 1 : 0;
  column.replaced += value.replaced ? 1 : 0;
}

// Whether the text of `value` fits TEXT column `column` at row `row`; when
// not, the column's text_length becomes the room it needs.
bool TextFits(orvane_column& column, size_t row, const FieldValue& value) {
  if (!IsText(column.form)) return true;
  const auto start = static_cast<size_t>(column.offsets[row]);
  const size_t size = (IsNull(value) ? 0 : TextOf(value).size()) + Ending(column.form);
  if (size <= column.text_capacity - start) return true;
  column.text_length = start + size;
  return false;
}

// One run: the record read, the selection, and the rows written.
class Run {
 public:
  Run(orvane_reader& reader, orvane_column* columns, size_t column_count)
      : reader_(reader), columns_(columns), column_count_(column_count), values_(column_count) {}

  // Whether the deletion mode and the condition take the record.
  int Takes(int16_t deleted, bool& taken);
  // Writes the record into row `row`, or, when a TEXT column has no room
  // for its text, nothing (`fits` false).
  int Fill(size_t row, bool& fits);
  Record& record() { return record_; }

 private:
  orvane_reader& reader_;
  orvane_column* columns_;
  size_t column_count_;
  std::vector<FieldValue> values_;  // one per column
  Record record_;
  std::string result_;
};

int Run::Takes(int16_t deleted, bool& taken) {
  const bool marked = record_.deleted();
  taken = deleted == ORVANE_DELETED_INCLUDE || marked == (deleted == ORVANE_DELETED_ONLY);
  if (!taken || reader_.where.empty()) return ORVANE_OK;
  int16_t status = 0;
  EvalEXP(status, reader_.where, record_.number(), record_.bytes(), result_);
  if (status != kOk) {
    return Fail(status, "record " + std::to_string(static_cast<int64_t>(record_.number())) +
                            ": the condition cannot be evaluated");
  }
  taken = result_ == "T";
  return ORVANE_OK;
}

int Run::Fill(size_t row, bool& fits) {
  fits = true;
  for (size_t i = 0; i < column_count_; ++i) {
    std::string error;
    const StatusValue status = record_.Value(columns_[i].field, values_[i], &error);
    if (!status.ok()) return Fail(status.code(), error);
    fits = TextFits(columns_[i], row, values_[i]) && fits;
  }
  if (!fits) return ORVANE_OK;
  for (size_t i = 0; i < column_count_; ++i) Write(columns_[i], row, values_[i]);
  return ORVANE_OK;
}

}  // namespace

int FillColumns(orvane_reader& reader, double first_record, size_t count, int16_t deleted,
                const char* records, size_t records_length, orvane_column* columns,
                size_t column_count, int64_t* record_numbers, int8_t* deleted_flags,
                size_t& rows, double& next_record) {
  const TableReader& table = reader.table;
  if (deleted < ORVANE_DELETED_SKIP || deleted > ORVANE_DELETED_ONLY || !(first_record >= 1)) {
    return ORVANE_BAD_ARGUMENT;
  }
  for (size_t i = 0; i < column_count; ++i) {
    if (!Usable(table, columns[i])) {
      return Fail(ORVANE_BAD_ARGUMENT, "column " + std::to_string(i) + " cannot hold field " +
                                           std::to_string(columns[i].field) + " in its form");
    }
    orvane_column& column = columns[i];
    column.text_length = column.unreadable = column.replaced = column.inexact = 0;
    if (IsText(column.form)) column.offsets[0] = 0;
  }
  const size_t length = table.record_length();
  const double last = records != nullptr
                          ? first_record + static_cast<double>(records_length / length) - 1
                          : table.record_count();
  Run run(reader, columns, column_count);
  Record& record = run.record();
  if (records != nullptr) record = Record(std::string(length, ' '), 0, table.shape());
  for (double number = first_record; rows < count && number <= last; number = next_record) {
    if (records != nullptr) {
      const auto at = static_cast<size_t>(number - first_record) * length;
      record.bytes().assign(records + at, length);
      record.set_number(number);
    } else if (const StatusValue read = reader.table.ReadInto(number, record); !read.ok()) {
      return Fail(read.code(), table.error());
    }
    bool taken = false, fits = false;
    if (int s = run.Takes(deleted, taken); s != ORVANE_OK) return s;
    if (taken) {
      if (int s = run.Fill(rows, fits); s != ORVANE_OK) return s;
      if (!fits && rows == 0) return ORVANE_BUFFER_TOO_SMALL;
      if (!fits) break;
      if (record_numbers != nullptr) record_numbers[rows] = static_cast<int64_t>(number);
      if (deleted_flags != nullptr) deleted_flags[rows] = record.deleted() ? 1 : 0;
      ++rows;
    }
    next_record = number + 1;
  }
  for (size_t i = 0; i < column_count; ++i) {
    if (IsText(columns[i].form)) {
      columns[i].text_length = static_cast<size_t>(columns[i].offsets[rows]);
    }
  }
  return ORVANE_OK;
}

}  // namespace orvane::c_interface
