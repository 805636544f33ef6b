// CatForeign: field choice, filters and typed values for foreign tables.
// Numbers print as numbers (I, Y and B too), D fields as YYYY-MM-DD, T fields
// as YYYY-MM-DDTHH:MM:SS, L fields as true/false/empty, nulls as empty, text
// trimmed on the right and converted, memo text as stored and converted,
// binary values (G, P, Q, ...) as hexadecimal; a memo whose file is missing
// shows its block number.
#include "foreign_listing.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

#include "foreign_where.h"
#include "progress.h"
#include "report.h"

namespace orvane::tool {
namespace {

// Columns of these types are marked numeric for the row writers in typed mode; raw mode marks
// none.
bool IsNumeric(char type) { return std::string_view("NFIYB").find(type) != std::string_view::npos; }

// Types whose values come from the memo file; used only to decide whether the missing-memo warning
// applies.
bool IsMemo(char type) { return std::string_view("MGPW").find(type) != std::string_view::npos; }

// Typed widths follow the printed form: 10 for YYYY-MM-DD, 19 for YYYY-MM-DDTHH:MM:SS, 5 for
// "false"; raw mode and the other types use the stored length.
size_t ColumnWidth(const Field& field, bool typed) {
  if (!typed) return static_cast<size_t>(field.length);
  switch (field.type) {
    case 'D': return 10;
    case 'L': return 5;
    case 'T': return 19;
    case 'Y': return 21;
    case 'B': return 24;
    case 'I': return 11;
    default: return static_cast<size_t>(field.length);
  }
}

// Prepare must succeed before Run. The lister keeps references to the path, table and options, so
// they must outlive it. Each chosen column has its own scratch_ string, reused from row to row,
// holding the text its Value is built from.
class ForeignLister {
 public:
  ForeignLister(const std::string& path, const TableReader& table, const ListingOptions& options)
      : path_(path), table_(table), options_(options), deleted_(DeletedChoice(options)) {}

  // Checks the options against the table; false after a failure, reported.
  bool Prepare();
  int Run(TableReader& table);

 private:
  bool Emit(const Record& record);
  bool Convert(const Record& record, size_t column);
  void ConvertText(const Record& record, size_t column, std::string_view text);
  void WarnMissingMemo() const;

  const std::string& path_;
  const TableReader& table_;
  const ListingOptions& options_;
  Deleted deleted_;
  std::vector<const Field*> fields_;
  std::unique_ptr<ForeignWhere> where_;
  std::optional<Converter> converter_;
  std::unique_ptr<RowWriter> writer_;
  std::vector<std::string> scratch_;
  std::vector<Value> values_;
  FieldValue value_;
  bool lossy_ = false;
};

// Without --fields every field is listed in table order; named fields keep the given order, and
// the first unknown name stops preparation.
bool ForeignLister::Prepare() {
  if (options_.fields.empty()) {
    for (const Field& field : table_.fields()) fields_.push_back(&field);
  }
  for (const std::string& name : options_.fields) {
    const Field* field = table_.FindField(name);
    if (field == nullptr) {
      ReportError(path_, "no field named " + name);
      return false;
    }
    fields_.push_back(field);
  }
  std::vector<Column> columns;
  for (const Field* field : fields_) {
    columns.push_back({field->name, ColumnWidth(*field, !options_.raw), !options_.raw && IsNumeric(field->type)});
  }
  if (!options_.where.empty()) {
    where_ = ForeignWhere::Make(path_, table_, options_.where);
    if (!where_) return false;
  }
  // An unknown format name falls back to CSV.
  writer_ = RowWriter::Make(FormatByName(options_.format).value_or(Format::kCsv), std::move(columns),
                            stdout);
  // Sized once here, so Convert can index both vectors by column number.
  scratch_.resize(fields_.size());
  values_.resize(fields_.size());
  return true;
}

// One warning, however many memo fields are chosen, and none in raw mode, which shows the stored
// bytes anyway.
void ForeignLister::WarnMissingMemo() const {
  if (table_.memo() != MemoState::kMissing || options_.raw) return;
  for (const Field* field : fields_) {
    if (!IsMemo(field->type)) continue;
    ReportError(path_, "warning: its memo file is not beside it; memo fields show their block "
                       "numbers instead of their text");
    return;
  }
}

// Rows stop at the first one that fails; the reader's status is consulted only when every row went
// out, so a failure is reported once. A failed flush replaces any earlier status.
int ForeignLister::Run(TableReader& table) {
  WarnMissingMemo();
  if (!options_.no_header) writer_->Header();
  Progress progress("reading " + path_, table.record_count());
  auto records = table.Records();
  int status = kExitOk;
  for (const Record& record : records) {
    if (!Emit(record)) {
      status = kExitFailure;
      break;
    }
    progress.Update(record.number());
  }
  if (status == kExitOk && records.status() != kOk) {
    status = ReportForeign(path_, table.error(), static_cast<Status>(records.status().code()));
  }
  if (!writer_->Flush()) status = ReportError("standard output", "cannot write");
  if (lossy_) status = kExitFailure;
  return status;
}

bool ForeignLister::Emit(const Record& record) {
  // Under kSkip a deleted record is passed over, under kOnly a live one; any other choice keeps
  // both.
  if (record.deleted() ? deleted_ == Deleted::kSkip : deleted_ == Deleted::kOnly) return true;
  if (where_) {
    // nullopt from the filter ends the listing with failure, false only skips this record.
    const std::optional<bool> passes = where_->Test(record);
    if (!passes) return false;
    if (!*passes) return true;
  }
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (!Convert(record, i)) return false;
  }
  // The row is written only after every column converted, so a failure never leaves half a row.
  writer_->Row(values_);
  return true;
}

void ForeignLister::ConvertText(const Record& record, size_t column, std::string_view text) {
  (void)record;
  std::string& scratch = scratch_[column];
  scratch.assign(text);
  values_[column] = {ValueKind::kText, scratch};
}

bool ForeignLister::Convert(const Record& record, size_t column) {
  const Field& field = *fields_[column];
  std::string& scratch = scratch_[column];
  Value& value = values_[column];
  // Raw mode shows the stored bytes; a field with no raw value shows as empty text.
  if (options_.raw) {
    value = {ValueKind::kText, record.Raw(field.number).value_or(std::string_view())};
    return true;
  }
  std::string error;
  // A field that cannot be decoded is reported with its record number and 115, and ends the
  // listing.
  if (!record.Value(field.number, value_, &error).ok()) {
    ReportError(path_, "record " + std::to_string(record.number()) + ": " + error + " (115)");
    return false;
  }
  static const char kHex[] = "0123456789abcdef";
  switch (value_.kind) {
    case orvane::ValueKind::kNull: value = {}; break;
    case orvane::ValueKind::kText: ConvertText(record, column, TrimRight(value_.text)); break;
    case orvane::ValueKind::kMemo: ConvertText(record, column, value_.text); break;
    case orvane::ValueKind::kNumber:
      // B values are doubles printed by to_chars in their shortest form; a NaN or infinity prints
      // as empty, and an empty result becomes a null value.
      if (field.type != 'B') {
        PlainNumber(value_.text, scratch);
      } else if (std::isfinite(value_.number)) {
        char text[32];
        scratch.assign(text, std::to_chars(text, text + sizeof text, value_.number).ptr);
      } else {
        scratch.clear();
      }
      value = scratch.empty() ? Value{} : Value{ValueKind::kNumber, scratch};
      break;
    case orvane::ValueKind::kInteger:
      scratch = std::to_string(value_.integer);
      value = {ValueKind::kNumber, scratch};
      break;
    case orvane::ValueKind::kCurrency:
      scratch = value_.text;
      value = {ValueKind::kNumber, scratch};
      break;
    case orvane::ValueKind::kLogical: value = {value_.logical ? ValueKind::kTrue : ValueKind::kFalse, {}}; break;
    case orvane::ValueKind::kDate:
      // The date arrives as YYYYMMDD and gets dashes after the year and the month.
      scratch.assign(value_.text, 0, 4).append("-").append(value_.text, 4, 2).append("-");
      scratch.append(value_.text, 6, 2);
      value = {ValueKind::kText, scratch};
      break;
    case orvane::ValueKind::kDateTime:
      scratch = value_.text;
      value = {ValueKind::kText, scratch};
      break;
    case orvane::ValueKind::kBinary:
      scratch.clear();
      // Each byte becomes two lowercase hex digits, high half first: byte 255 gives "ff", byte 10
      // gives "0a".
      for (unsigned char c : value_.text) scratch.append({kHex[c >> 4], kHex[c & 15]});
      value = {ValueKind::kText, scratch};
      break;
    case orvane::ValueKind::kMemoMissing:
      scratch = "[memo block " + std::to_string(value_.integer) + "; no memo file]";
      value = {ValueKind::kText, scratch};
      break;
  }
  return true;
}

}  // namespace

// --encoding wins; else the code page is lowercased ("CP1252" gives "cp1252"); a table naming none
// uses the default.
std::string ForeignEncoding(const TableReader& table, const ListingOptions& options) {
  if (!options.encoding.empty()) return options.encoding;
  std::string page = table.code_page();
  for (char& c : page) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return page.empty() ? kDefaultEncoding : page;
}

int ReportForeign(const std::string& path, const std::string& error, Status status) {
  return ReportError(path, error + " (" + std::to_string(status) + ")");
}

// kBadType means the reader does not know the kind either, so the refusal shown is OpenDBF's
// kNotATable; any other failure shows the reader's own text and status.
std::optional<TableReader> OpenForeign(const std::string& path, const std::string& encoding) {
  TableReader table;
  const Status status = table.Open(path, ReadOptions{encoding});
  if (status == kOk) return table;
  if (status == kBadType) {
    ReportStatus(path, "OpenDBF", kNotATable);
  } else {
    ReportForeign(path, table.error(), status);
  }
  return std::nullopt;
}

int CatForeign(const std::string& path, TableReader& table, const ListingOptions& options) {
  ForeignLister lister(path, table, options);
  if (!lister.Prepare()) return kExitFailure;
  return lister.Run(table);
}

}  // namespace orvane::tool
