// Rows from records: the field choice, the --deleted and --where filters,
// and the typed forms of field values (numbers as numbers, D fields as ISO
// dates, L fields as true/false/empty, text trimmed on the right and
// converted from its code page) or, with --raw, the stored bytes.
#include "listing.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "progress.h"
#include "report.h"

namespace orvane::tool {
namespace {

constexpr std::string_view kDeletedNames[] = {"skip", "include", "only"};

Value TextValue(std::string_view text) { return {ValueKind::kText, text}; }

}  // namespace

Deleted DeletedChoice(const ListingOptions& options) {
  return static_cast<Deleted>(
      std::find(std::begin(kDeletedNames), std::end(kDeletedNames), options.deleted) -
      std::begin(kDeletedNames));
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

void PlainNumber(std::string_view stored, std::string& out) {
  std::string_view text = TrimRight(stored);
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
}

void AddListingOptions(CLI::App* command, ListingOptions& options) {
  command->add_option("--format", options.format, "csv (default), tsv, json, table or sql")
      ->check(CLI::IsMember({"csv", "tsv", "json", "table", "sql"}));
  command->add_option("--fields", options.fields, "Fields to show, in this order (A,B,...)")
      ->delimiter(',');
  command->add_option("--where", options.where,
                      "Only records for which this expression is true (e.g. \"SALARY > 100\")");
  command->add_option("--deleted", options.deleted, "skip (default), include or only")
      ->check(CLI::IsMember({"skip", "include", "only"}));
  command->add_flag("--raw", options.raw, "Stored bytes of every field, unconverted");
  command->add_flag("--no-header", options.no_header, "No header row (csv, tsv, table)");
  command->add_option("--encoding", options.encoding,
                      std::string("Code page of the table's text: ") + kEncodingNames);
}

Lister::Lister(const std::string& path, std::vector<const Field*> fields, Deleted deleted,
               std::optional<Expression> where, std::optional<Converter> converter, bool raw,
               bool header, std::unique_ptr<RowWriter> writer)
    : path_(path),
      fields_(std::move(fields)),
      deleted_(deleted),
      where_(std::move(where)),
      converter_(std::move(converter)),
      raw_(raw),
      header_(header),
      writer_(std::move(writer)),
      scratch_(fields_.size()),
      values_(fields_.size()) {}

std::unique_ptr<Lister> Lister::Make(const std::string& path, const Table& table,
                                     const ListingOptions& options) {
  std::vector<const Field*> fields;
  std::vector<Column> columns;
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
  for (const Field* field : fields) {
    const bool typed = !options.raw;
    const size_t width = typed && field->type == 'D'   ? 10
                         : typed && field->type == 'L' ? 5
                                                       : static_cast<size_t>(field->length);
    columns.push_back({field->name, width, typed && field->type == 'N'});
  }
  std::optional<Expression> where;
  if (!options.where.empty()) {
    Result<Expression> compiled = Expression::Compile(options.where, &table);
    if (!compiled) {
      ReportStatus(path, "CompEXP", compiled.status().code());
      return nullptr;
    }
    if (compiled->type() != 'L') {
      ReportError(path, "--where needs a logical expression; \"" + options.where +
                            "\" gives type " + std::string(1, compiled->type()));
      return nullptr;
    }
    where = std::move(compiled).value();
  }
  std::optional<Converter> converter;
  if (!options.raw) {
    converter = Converter::Make(options.encoding.empty() ? kDefaultEncoding : options.encoding,
                                Converter::Direction::kToUtf8);
    if (!converter) return nullptr;
  }
  const Deleted deleted = DeletedChoice(options);
  auto writer = RowWriter::Make(FormatByName(options.format).value_or(Format::kCsv),
                                std::move(columns), stdout);
  return std::unique_ptr<Lister>(new Lister(path, std::move(fields), deleted, std::move(where),
                                            std::move(converter), options.raw, !options.no_header,
                                            std::move(writer)));
}

void Lister::Begin() {
  if (header_) writer_->Header();
}

void Lister::Convert(const Record& record, size_t column) {
  const Field& field = *fields_[column];
  const std::string_view stored = record.Raw(field.number).value_or(std::string_view());
  std::string& scratch = scratch_[column];
  Value& value = values_[column];
  if (raw_) {
    value = TextValue(stored);
    return;
  }
  switch (field.type) {
    case 'N': {
      const std::optional<double> number = record.Number(field.number).value_or(std::nullopt);
      PlainNumber(stored, scratch);
      value = number            ? Value{ValueKind::kNumber, scratch}
              : scratch.empty() ? Value{}
                                : TextValue(scratch);
      return;
    }
    case 'L': {
      const std::optional<bool> logical = record.Logical(field.number).value_or(std::nullopt);
      value = !logical ? Value{} : Value{*logical ? ValueKind::kTrue : ValueKind::kFalse, {}};
      return;
    }
    case 'D': {
      const auto date = record.Date(field.number).value_or(std::nullopt);
      if (date) {
        scratch.assign(stored.substr(0, 4)).append("-").append(stored.substr(4, 2)).append("-");
        scratch.append(stored.substr(6, 2));
        value = TextValue(scratch);
      } else {
        value = TrimRight(stored).empty() ? Value{} : TextValue(TrimRight(stored));
      }
      return;
    }
    default:
      break;
  }
  const std::string_view text = TrimRight(stored);
  if (!converter_->Convert(text, scratch)) {
    lossy_ = true;
    ReportError(path_, "record " + std::to_string(static_cast<uint64_t>(record.number())) +
                           ", field " + field.name + ": text not in the chosen code page; " +
                           "shown as stored");
    scratch.assign(text);
  }
  value = TextValue(scratch);
}

bool Lister::Emit(const Record& record) {
  if (record.deleted() ? deleted_ == Deleted::kSkip : deleted_ == Deleted::kOnly) return true;
  if (where_) {
    const Result<bool> passes = where_->Test(record);
    if (!passes) {
      ReportStatus(path_, "EvalEXP", passes.status().code());
      return false;
    }
    if (!*passes) return true;
  }
  for (size_t i = 0; i < fields_.size(); ++i) Convert(record, i);
  writer_->Row(values_);
  return true;
}

int Lister::EmitEntries(const CallsReader& reader, const std::string& index_path, KeyRange& keys) {
  Progress progress("reading " + path_, reader.record_count());
  double done = 0;
  Record record;
  for (const Entry& entry : keys) {
    if (StatusValue read = reader.Read(entry.record, record); !read.ok()) {
      return ReportStatus(path_,
                          "GetREC of record " +
                              std::to_string(static_cast<uint64_t>(entry.record)) + " (key \"" +
                              entry.key + "\" of " + index_path + ")",
                          read.code());
    }
    if (!Emit(record)) return kExitFailure;
    progress.Update(++done);
  }
  if (!keys.status().ok()) return ReportStatus(index_path, "GetKEY", keys.status().code());
  return kExitOk;
}

bool Lister::End() {
  if (writer_->Flush()) return true;
  ReportError("standard output", "cannot write");
  return false;
}

}  // namespace orvane::tool
