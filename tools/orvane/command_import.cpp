// `orvane import CSV TABLE`: a new table from a CSV file with a header row.
// Two passes over the input, opened once (csv_reader.h): the first reads
// every value to infer each column's field (or takes the fields given), the
// second stores the records. A value that does not fit its field is
// reported with its line and no table is written. The table's name is
// resolved, and an existing one refused without --replace, before the input
// is read.
#include <set>
#include <string>
#include <vector>

#include "command.h"
#include "csv_reader.h"
#include "encoding.h"
#include "import_columns.h"
#include "name_resolution.h"
#include "new_table.h"
#include "progress.h"
#include "report.h"
#include "table_access.h"

namespace orvane::tool {
namespace {

// Problems beyond this many are counted, not listed.
constexpr size_t kListedProblems = 20;
// The longest header a dBASE III layout table may have.
constexpr double kLongestHeader = 4130;

struct ImportOptions {
  std::string csv;
  std::string table;
  std::vector<std::string> fields;
  int16_t layout = kLayoutDbase3;
  bool replace = false;
  std::string encoding = "cp437";
};

// Collects the problems of one import, listing the first ones.
class Problems {
 public:
  explicit Problems(std::string path) : path_(std::move(path)) {}
  void Add(uint64_t line, const std::string& what) {
    if (++count_ <= kListedProblems)
      ReportError(path_, "line " + std::to_string(line) + ": " + what);
  }
  bool any() const { return count_ > 0; }
  int Finish() const {
    if (count_ > kListedProblems) {
      ReportError(path_, std::to_string(count_ - kListedProblems) + " more problems");
    }
    return ReportError(path_, "nothing imported");
  }

 private:
  std::string path_;
  size_t count_ = 0;
};

// The field names for the headings, each distinct.
std::vector<std::string> NamesFor(const std::vector<std::string>& headings) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const std::string& heading : headings) {
    std::string name = FieldNameFor(heading);
    for (int n = 2; taken.count(name) > 0; ++n) {
      const std::string suffix = std::to_string(n);
      name = FieldNameFor(heading).substr(0, 10 - suffix.size()) + suffix;
    }
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}

struct Plan {
  std::vector<std::string> names;
  std::vector<ColumnShape> shapes;
  double rows = 0;
};

// The first pass: headings, the shape of every column, the number of rows.
bool Survey(const ImportOptions& options, CsvInput& input, Converter& converter,
            Problems& problems, Plan& plan) {
  std::string converted;
  const bool read = input.Read([&](uint64_t line, std::vector<std::string>& values) {
    if (plan.names.empty()) {
      plan.names = NamesFor(values);
      plan.shapes.resize(values.size());
      return true;
    }
    ++plan.rows;
    if (values.size() != plan.names.size()) {
      problems.Add(line, std::to_string(values.size()) + " values, the header has " +
                             std::to_string(plan.names.size()));
      return true;
    }
    for (size_t i = 0; i < values.size(); ++i) {
      if (!converter.Convert(values[i], converted)) {
        problems.Add(line, plan.names[i] + " " + Quoted(values[i]) + " has a character " +
                               options.encoding + " cannot hold");
      }
      plan.shapes[i].Add(converted);
    }
    return true;
  });
  if (read && plan.names.empty()) ReportError(options.csv, "no header row");
  return read && !plan.names.empty();
}

// The fields: those given by --field for their columns, the inferred ones
// for the others. Reports a --field naming no column.
std::optional<std::vector<FieldSpec>> FieldsFor(const ImportOptions& options, const Plan& plan) {
  std::vector<FieldSpec> fields;
  for (size_t i = 0; i < plan.names.size(); ++i) {
    fields.push_back(plan.shapes[i].Field(plan.names[i], options.layout));
  }
  for (const std::string& text : options.fields) {
    std::optional<FieldSpec> given = ParseFieldSpec(text);
    if (!given) return ReportUsage("bad --field " + Quoted(text)), std::nullopt;
    if (given->type == 'M') return ReportUsage("import cannot fill memo fields"), std::nullopt;
    const std::string name = FieldNameFor(given->name);
    size_t i = 0;
    while (i < fields.size() && fields[i].name != name) ++i;
    if (i == fields.size())
      return ReportUsage("--field " + Quoted(text) + " names no column"), std::nullopt;
    given->name = name;
    fields[i] = *given;
  }
  return fields;
}

// The second pass: every row into a record, appended to the new table.
bool Store(const ImportOptions& options, CsvInput& input, Converter& converter,
           Problems& problems, const Plan& plan, Table& table) {
  std::string converted, why;
  bool header = true;
  Progress progress("importing " + options.csv, plan.rows);
  double done = 0;
  return input.Read([&](uint64_t line, std::vector<std::string>& values) {
    if (std::exchange(header, false)) return true;
    Record record = table.Blank();
    for (size_t i = 0; i < values.size() && i < table.fields().size(); ++i) {
      const Field& field = table.fields()[i];
      (void)converter.Convert(values[i], converted);
      std::optional<std::string> stored = StoredValue(field, converted, why);
      if (!stored) {
        problems.Add(line, field.name + " " + Quoted(values[i]) + " " + why);
        continue;
      }
      (void)record.Set(field.number, *stored);
    }
    progress.Update(++done);
    if (problems.any()) return true;
    const Result<double> appended = table.Append(record);
    if (!appended) {
      ReportStatus(options.table, "PutREC", appended.status().code());
      return false;
    }
    return true;
  });
}

int RunImport(const ImportOptions& options) {
  std::optional<Converter> converter =
      Converter::Make(options.encoding, Converter::Direction::kFromUtf8);
  if (!converter) return kExitFailure;
  std::optional<std::string> path =
      ResolveName(options.table, FileKind::kTable, Existence::kMayBeNew);
  if (!path) return kExitFailure;
  std::optional<FileSwap> swap = BeginNewTable(options.table, *path, options.replace);
  if (!swap) return kExitFailure;
  std::optional<CsvInput> input = CsvInput::Open(options.csv);
  if (!input) return kExitFailure;
  Problems problems(options.csv);
  Plan plan;
  if (!Survey(options, *input, *converter, problems, plan)) return kExitFailure;
  if (problems.any()) return problems.Finish();
  std::optional<std::vector<FieldSpec>> fields = FieldsFor(options, plan);
  if (!fields) return kExitFailure;
  double record_length = 1;
  for (const FieldSpec& field : *fields) record_length += field.length;
  const bool reachable =
      plan.rows * record_length + kLongestHeader <= static_cast<double>(kBufferedReach);
  const Table::Access access = reachable ? Table::Access::kBuffered : Table::Access::kImmediate;
  std::optional<NewTable> table = NewTable::Create(std::move(*swap), options.layout, *fields, access);
  if (!table) return kExitFailure;
  if (!Store(options, *input, *converter, problems, plan, table->table())) return kExitFailure;
  if (problems.any()) return problems.Finish();
  return table->Finish() ? kExitOk : kExitFailure;
}

}  // namespace

void AddImportCommand(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<ImportOptions>();
  CLI::App* command = app.add_subcommand("import", "Create a table from a CSV file");
  command->add_option("CSV", options->csv,
                      "The CSV file (- for standard input); its first row names the fields")
      ->required();
  command->add_option("TABLE", options->table, "The table to create (.DBF)")->required();
  command->add_option("--field", options->fields,
                      "The field of a column, NAME:TYPE:LENGTH[:DECIMALS], instead of the "
                      "one inferred from its values");
  command->add_option("--layout", options->layout, "3 (dBASE III, default) or 2 (dBASE II)")
      ->check(CLI::IsMember({2, 3}));
  command->add_flag("--replace", options->replace, "Write over an existing table");
  command->add_option("--encoding", options->encoding,
                      std::string("Code page to store the text in: ") + kEncodingNames);
  command->footer(std::string("Example: orvane import people.csv PEOPLE.DBF --field ZIP:C:10\n"
                              "Columns of numbers become N fields, of dates (YYYY-MM-DD) D "
                              "fields, of true/false L\nfields, others C fields as wide as "
                              "their longest value. A value that does not fit its\nfield is "
                              "reported with its line, and then no table is written.\n") +
                  kNewTableNaming + kLayoutLimits);
  command->callback([options, &exit_status] { exit_status = RunImport(*options); });
}

}  // namespace orvane::tool
