// Rows from records of every table kind: the field choice, the --deleted and
// --where filters, and the typed form of each value — numbers as numbers (I,
// Y and B too), D fields as YYYY-MM-DD, T fields as YYYY-MM-DDTHH:MM:SS, L
// fields as true/false/empty, text and memo text in UTF-8 trimmed on the
// right, binary values in hexadecimal, nulls as empty — or, with --raw, the
// stored bytes. What cannot be shown as its type is shown as null and told
// once per field at the end.
#include "listing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <utility>

#include "progress.h"
#include "report.h"

namespace orvane::tool {
namespace {

// The order matches the Deleted enumerators, since DeletedChoice turns a name's position into the
// enum value.
constexpr std::string_view kDeletedNames[] = {"skip", "include", "only"};
// Statuses below this are the file system's.
constexpr int kFirstLibraryStatus = 100;

// Types whose typed cells are numbers; their columns are marked numeric unless --raw is given.
bool IsNumeric(char type) { return std::string_view("NFIYB").find(type) != std::string_view::npos; }

// Raw columns use the stored length. Typed ones use the width of the converted form: 10 for
// YYYY-MM-DD, 19 for YYYY-MM-DDTHH:MM:SS, and 5 for "false".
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

// The record number is truncated to a whole number for messages.
std::string RecordName(double number) {
  return "record " + std::to_string(static_cast<uint64_t>(number));
}

}  // namespace

// The position of options.deleted in kDeletedNames. AddListingOptions limits --deleted to those
// three names, with "skip" as the default.
Deleted DeletedChoice(const ListingOptions& options) {
  return static_cast<Deleted>(
      std::find(std::begin(kDeletedNames), std::end(kDeletedNames), options.deleted) -
      std::begin(kDeletedNames));
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

// Traced for "  -.5 ": the right trim gives "  -.5", the left trim gives "-.5", the sign is
// copied, '0' is added before the dot, and the result is "-0.5". "3." becomes "3", and "1,5"
// becomes "1.5".
void PlainNumber(std::string_view stored, std::string& out) {
  std::string_view text = TrimRight(stored);
  // When the text is all blanks, find_first_not_of gives npos. The min then removes everything,
  // leaving an empty result.
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  out.clear();
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (!text.empty() && text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  if (!text.empty() && text.front() == '.') out += '0';
  out += text;
  if (!out.empty() && out.back() == '.') out.pop_back();
  std::replace(out.begin(), out.end(), ',', '.');
}

void AddListingOptions(CLI::App* command, ListingOptions& options) {
  command->add_option("--format", options.format, "csv (default), tsv, json or table")
      ->check(CLI::IsMember({"csv", "tsv", "json", "table"}));
  command->add_option("--fields", options.fields, "Fields to show, in this order (A,B,...)")
      ->delimiter(',');
  command->add_option("--where", options.where,
                      "Only records for which this expression is true (e.g. \"SALARY > 100\")");
  command->add_option("--deleted", options.deleted, "skip (default), include or only")
      ->check(CLI::IsMember({"skip", "include", "only"}));
  command->add_flag("--raw", options.raw, "Stored bytes of every field, unconverted");
  command->add_flag("--no-header", options.no_header, "No header row (csv, tsv, table)");
  command->add_flag("--strict", options.strict,
                    "Fail (exit 2) on text that does not decode in the table's code page");
  command->add_option("--encoding", options.encoding,
                      "Code page of the table's text: any name iconv knows (utf-8, cp1252, "
                      "iso-8859-2, ...) or a number (1250, 850); default: the .cpg file "
                      "beside the table, its language driver, or its text");
}

int ReportReader(const std::string& path, const std::string& error, StatusValue status) {
  return ReportError(path, error + " (" + std::to_string(status.code()) + ")");
}

// kBadType is reported as kNotATable under OpenDBF, and statuses below 100 are reported as they
// are. Any other status is reported with the reader's own error sentence.
int ReportOpenFailure(const std::string& path, const std::string& error, Status status) {
  if (status == kBadType || status < kFirstLibraryStatus) {
    // What the file system said, or no table at all: as the calls report it.
    return ReportStatus(path, "OpenDBF", status == kBadType ? kNotATable : status);
  }
  return ReportReader(path, error, status);
}

// A table shorter than its header is only warned about here. End later turns it into a failing
// status.
std::optional<TableReader> OpenTableForReading(const std::string& path,
                                               const std::string& encoding) {
  TableReader table;
  const Status status = table.Open(path, ReadOptions{encoding});
  if (status != kOk) {
    ReportOpenFailure(path, table.error(), status);
    return std::nullopt;
  }
  // Only the records the file wholly holds are counted, so this compares them with the header's
  // claim.
  if (table.record_count() < table.declared_record_count()) {
    ReportError(path, "the header counts " + std::to_string(table.declared_record_count()) +
                          " records, the file holds " + std::to_string(table.record_count()) +
                          " whole records; only those are read");
  }
  return table;
}

// Each per-column vector is sized to the shown fields. Convert reuses column i's slots for every
// record.
Lister::Lister(const std::string& path, TableReader& table, const ListingOptions& options,
               std::vector<const Field*> fields, std::unique_ptr<TableExpression> where,
               std::unique_ptr<RowWriter> writer)
    : path_(path),
      table_(table),
      options_(options),
      deleted_(DeletedChoice(options)),
      fields_(std::move(fields)),
      where_(std::move(where)),
      writer_(std::move(writer)),
      scratch_(fields_.size()),
      cells_(fields_.size()),
      values_(fields_.size()),
      trouble_(fields_.size()) {}

// Without --fields every field is shown, in table order. With --fields each name is looked up and
// shown in the given order, and a name given twice is shown twice.
std::unique_ptr<Lister> Lister::Make(const std::string& path, TableReader& table,
                                     const ListingOptions& options) {
  std::vector<const Field*> fields;
  if (options.fields.empty()) {
    for (const Field& field : table.fields()) fields.push_back(&field);
  }
  for (const std::string& name : options.fields) {
    const Field* field = table.FindField(name);
    if (field == nullptr) {
      ReportError(path, "no field named " + name);
      return nullptr;
    }
    fields.push_back(field);
  }
  std::vector<Column> columns;
  for (const Field* field : fields) {
    columns.push_back(
        {field->name, ColumnWidth(*field, !options.raw), !options.raw && IsNumeric(field->type)});
  }
  std::unique_ptr<TableExpression> where;
  if (!options.where.empty()) {
    where = TableExpression::Make(path, table, options.where, true);
    if (!where) return nullptr;
  }
  // An unknown format name falls back to csv, though --format is already limited to the four
  // names.
  auto writer = RowWriter::Make(FormatByName(options.format).value_or(Format::kCsv),
                                std::move(columns), stdout);
  return std::unique_ptr<Lister>(
      new Lister(path, table, options, std::move(fields), std::move(where), std::move(writer)));
}

// The missing-memo warning applies only to typed output that shows a memo-type field (M, G, P, W
// or B).
void Lister::Begin() {
  if (table_.memo() == MemoState::kMissing && !options_.raw &&
      std::any_of(fields_.begin(), fields_.end(), [](const Field* field) {
        return std::string_view("MGPWB").find(field->type) != std::string_view::npos;
      })) {
    ReportError(path_, "warning: its memo file is not beside it; memo fields show as null");
  }
  if (!options_.no_header) writer_->Header();
}

void Lister::Text(size_t column, std::string_view text) {
  cells_[column] = {CellKind::kText, text};
}

// A cell may point into this column's scratch_ or values_ entry, so the cells are valid only until
// the next Convert of the same column.
bool Lister::Convert(const Record& record, size_t column) {
  const Field& field = *fields_[column];
  std::string& scratch = scratch_[column];
  Cell& cell = cells_[column];
  FieldValue& value = values_[column];
  if (options_.raw) {
    Text(column, record.Raw(field.number).value_or(std::string_view()));
    return true;
  }
  std::string error;
  if (const StatusValue status = record.Value(field.number, value, &error); !status.ok()) {
    ReportReader(path_, RecordName(record.number()) + ": " + error, status);
    return false;
  }
  // Unreadable values are counted. For text that did not decode, the first record met is also
  // remembered for End's message.
  if (value.unreadable) ++trouble_[column].unreadable;
  if (value.replaced && trouble_[column].replaced++ == 0) {
    trouble_[column].first_replaced = record.number();
  }
  static const char kHex[] = "0123456789abcdef";
  switch (value.kind) {
    case ValueKind::kNull: cell = {}; break;
    // Text fields are trimmed on the right, while memo text is shown as stored.
    case ValueKind::kText: Text(column, TrimRight(value.text)); break;
    case ValueKind::kMemo: Text(column, value.text); break;
    case ValueKind::kNumber:
      // B numbers are written from their double in the shortest form that reads back exactly.
      // Other numeric types go through PlainNumber on their stored text. A non-finite B value or
      // an empty result becomes a null cell.
      if (field.type != 'B') {
        PlainNumber(value.text, scratch);
      } else if (std::isfinite(value.number)) {
        char text[32];
        scratch.assign(text, std::to_chars(text, text + sizeof text, value.number).ptr);
      } else {
        scratch.clear();
      }
      cell = scratch.empty() ? Cell{} : Cell{CellKind::kNumber, scratch};
      break;
    case ValueKind::kInteger:
      scratch = std::to_string(value.integer);
      cell = {CellKind::kNumber, scratch};
      break;
    case ValueKind::kCurrency:
      scratch = value.text;
      cell = {CellKind::kNumber, scratch};
      break;
    case ValueKind::kLogical:
      cell = {value.logical ? CellKind::kTrue : CellKind::kFalse, {}};
      break;
    case ValueKind::kDate:
      // The 8-character date text is split as characters 0–3, 4–5 and 6–7, joined with hyphens.
      scratch.assign(value.text, 0, 4).append("-").append(value.text, 4, 2).append("-");
      scratch.append(value.text, 6, 2);
      Text(column, scratch);
      break;
    case ValueKind::kDateTime:
      scratch = value.text;
      Text(column, scratch);
      break;
    case ValueKind::kBinary:
      scratch.clear();
      // Each byte becomes two lowercase hex digits, high half first; for example, byte 0xA5 gives
      // "a5".
      for (const unsigned char c : value.text) scratch.append({kHex[c >> 4], kHex[c & 15]});
      Text(column, scratch);
      break;
    case ValueKind::kMemoMissing:
      // Warned once, and only when the memo file is present, since a missing file was already
      // warned about in Begin. The message uses the error text Value gave.
      if (table_.memo() == MemoState::kPresent && missing_memos_++ == 0) {
        ReportError(path_, "warning: " + error + "; shown as null");
      }
      cell = {};
      break;
  }
  return true;
}

bool Lister::Emit(const Record& record) {
  // --deleted=skip drops deleted records, only drops live ones, and include keeps both. Dropping
  // gives true because it is not a failure.
  if (record.deleted() ? deleted_ == Deleted::kSkip : deleted_ == Deleted::kOnly) return true;
  if (where_) {
    // No answer from --where ends the listing as a failure, while false merely skips the record.
    const std::optional<bool> passes = where_->Test(record);
    if (!passes) return false;
    if (!*passes) return true;
  }
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (!Convert(record, i)) return false;
  }
  writer_->Row(cells_);
  return true;
}

// Stops at the first failing record. After the loop, it checks whether the iteration itself ended
// on an error.
int Lister::EmitAll() {
  Progress progress("reading " + path_, table_.record_count());
  auto records = table_.Records();
  for (const Record& record : records) {
    if (!Emit(record)) return kExitFailure;
    progress.Update(record.number());
  }
  if (!records.status().ok()) return ReportReader(path_, table_.error(), records.status());
  return kExitOk;
}

int Lister::EmitEntries(const std::string& index_path, KeyRange& keys) {
  // Progress counts entries against the table's record count, since the number of keys is not
  // known beforehand.
  Progress progress("reading " + path_, table_.record_count());
  double done = 0;
  Record record;
  for (const Entry& entry : keys) {
    // A key naming a record that cannot be read is reported with both its key and the index path.
    if (StatusValue read = table_.ReadInto(entry.record, record); !read.ok()) {
      return ReportStatus(path_,
                          "GetREC of " + RecordName(entry.record) + " (key \"" + entry.key +
                              "\" of " + index_path + ")",
                          read.code());
    }
    if (!Emit(record)) return kExitFailure;
    progress.Update(++done);
  }
  if (!keys.status().ok()) return ReportStatus(index_path, "GetKEY", keys.status().code());
  return kExitOk;
}

int Lister::End(int status) {
  // A failed flush of standard output replaces `status` whatever it was.
  if (!writer_->Flush()) status = ReportError("standard output", "cannot write");
  for (size_t i = 0; i < fields_.size(); ++i) {
    const Trouble& trouble = trouble_[i];
    const std::string& name = fields_[i]->name;
    if (trouble.unreadable > 0) {
      ReportError(path_, "warning: field " + name + ": " + std::to_string(trouble.unreadable) +
                             " records hold values that are not of its type " + fields_[i]->type +
                             "; shown as null");
    }
    if (trouble.replaced > 0) {
      ReportError(path_, std::string(options_.strict ? "" : "warning: ") + "field " + name +
                             ": " + std::to_string(trouble.replaced) +
                             " values hold bytes that are not " + table_.code_page() + " (first: " +
                             RecordName(trouble.first_replaced) + "); shown as U+FFFD");
      // With --strict, undecodable text makes the run fail after the warnings are written.
      if (options_.strict) status = kExitFailure;
    }
  }
  // A table shorter than its header always fails here, even when every record it holds was listed.
  if (table_.record_count() < table_.declared_record_count()) status = kExitFailure;
  return status;
}

}  // namespace orvane::tool
