// The SQL script of `cat --format sql`: the same plan and cells as `export`
// into PostgreSQL, written as text. COMMIT comes last, so a script cut short
// by a failure loads nothing.
#include "export_sql_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "export_cells.h"
#include "export_columns.h"
#include "report.h"

namespace orvane::tool {
namespace {

// How many bytes of script gather before they are written.
constexpr size_t kWriteChunk = 1 << 16;

// Hex digits for bytea, indexed by a byte's upper and lower four bits.
constexpr char kHex[] = "0123456789abcdef";

// The characters COPY's text form escapes inside a value.
struct Escape {
  char plain;
  const char* escaped;
};
// Any character not in this list is written unchanged.
constexpr Escape kEscapes[] = {{'\\', "\\\\"}, {'\t', "\\t"}, {'\n', "\\n"}, {'\r', "\\r"}};

// One row in COPY's text form: tab between columns, \N for NULL, backslash
// escapes for backslash, tab, newline and carriage return, bytea in
// hexadecimal (\\x...).
void AppendCopyRow(const std::vector<SqlCell>& cells, std::string& out) {
  char number[32];
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += '\t';
    const SqlCell& cell = cells[i];
    switch (cell.kind) {
      // The two characters backslash and N, COPY's text form for NULL.
      case SqlCell::Kind::kNull: out += "\\N"; break;
      case SqlCell::Kind::kInteger:
        // A 64-bit integer takes at most 20 characters, well within `number`.
        out.append(number, std::to_chars(number, number + sizeof number, cell.integer).ptr);
        break;
      case SqlCell::Kind::kReal:
        // PostgreSQL spells these NaN, Infinity and -Infinity, where to_chars would write nan and
        // inf.
        if (std::isnan(cell.real)) {
          out += "NaN";
        } else if (std::isinf(cell.real)) {
          out += cell.real < 0 ? "-Infinity" : "Infinity";
        } else {
          // Without a precision, to_chars gives the shortest text that reads back as the same
          // double.
          out.append(number, std::to_chars(number, number + sizeof number, cell.real).ptr);
        }
        break;
      case SqlCell::Kind::kBoolean: out += cell.logical ? 't' : 'f'; break;
      case SqlCell::Kind::kBytes:
        // COPY removes one level of backslashes, so the two written here reach bytea as \x.
        out += "\\\\x";
        // Byte 200 gives 200 >> 4 = 12, 'c', and 200 & 15 = 8, '8': "c8".
        for (unsigned char c : cell.text) out.append({kHex[c >> 4], kHex[c & 15]});
        break;
      case SqlCell::Kind::kText:
        for (char c : cell.text) {
          const auto* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                            [c](const Escape& e) { return e.plain == c; });
          if (escape == std::end(kEscapes)) {
            out += c;
          } else {
            out += escape->escaped;
          }
        }
        break;
    }
  }
  out += '\n';
}

bool Flush(std::string& out) {
  // The buffer is emptied whether or not the write succeeds.
  const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
  out.clear();
  return written;
}

// Keeps the columns --fields names, in its order. false (reported) for a
// name that is no field.
bool ChooseColumns(const std::string& path, const TableReader& table,
                   const std::vector<std::string>& names, TablePlan& plan) {
  // No --fields keeps the plan's columns as planned.
  if (names.empty()) return true;
  std::vector<SqlColumn> chosen;
  for (const std::string& name : names) {
    const Field* field = table.FindField(name);
    if (field == nullptr) {
      ReportError(path, "no field named " + name);
      return false;
    }
    // Field numbers count from 1, so field 3 takes plan.columns[2]; the plan's columns are taken
    // to follow the fields' order.
    chosen.push_back(plan.columns[static_cast<size_t>(field->number - 1)]);
  }
  // The plan's last column, which is there when deleted rows are included, stays after the chosen
  // fields.
  if (plan.deleted == DeletedRows::kInclude) chosen.push_back(plan.columns.back());
  plan.columns = std::move(chosen);
  return true;
}

std::string Head(const TablePlan& plan) {
  const std::string table = QuoteIdentifier(plan.name);
  std::string names, create;
  for (const SqlColumn& column : plan.columns) {
    // The comma operator adds both separators, only from the second column on.
    if (!names.empty()) names += ", ", create += ",\n  ";
    names += QuoteIdentifier(column.name);
    create += QuoteIdentifier(column.name) + " " + ColumnTypeName(column, Dialect::kPostgres);
  }
  return "BEGIN;\nCREATE TABLE " + table + " (\n  " + create + "\n);\nCOPY " + table + " (" +
         names + ") FROM stdin;\n";
}

// Whether --deleted keeps `record`.
bool Kept(const Record& record, Deleted deleted) {
  // With skip a deleted record is dropped, with only a live one is dropped; any other choice keeps
  // both.
  return record.deleted() ? deleted != Deleted::kSkip : deleted != Deleted::kOnly;
}

int WriteScript(const std::string& path, TableReader& table, const TablePlan& plan,
                Deleted deleted, bool strict) {
  CellMaker cells(plan);
  std::string out = Head(plan), error;
  Record record;
  // Record numbers count from 1 to record_count().
  for (uint32_t number = 1; number <= table.record_count(); ++number) {
    if (const StatusValue read = table.ReadInto(number, record); !read.ok()) {
      return ReportReader(path, "record " + std::to_string(number) + ": " + table.error(), read);
    }
    if (!Kept(record, deleted)) continue;
    if (!cells.Make(record, error)) return ReportError(path, error);
    // The first record with replaced text ends the script, so any count above zero belongs to this
    // record.
    if (strict && cells.losses().replaced > 0) {
      return ReportError(path, "record " + std::to_string(number) +
                                   ": text that does not decode in the table's code page");
    }
    AppendCopyRow(cells.cells(), out);
    // Writes in chunks of about 64 KiB; the script is never held whole in memory.
    if (out.size() >= kWriteChunk && !Flush(out)) break;
  }
  // A backslash and a dot on a line of their own end COPY's data.
  out += "\\.\nCOMMIT;\n";
  if (!Flush(out) || std::fflush(stdout) != 0) return ReportError(path, "cannot write the script");
  // Losses allowed without --strict are reported after the script is written, as a warning that
  // does not change the exit status.
  if (const std::string losses = DescribeLosses(cells.losses()); !losses.empty()) {
    ReportError(path, "warning: " + losses);
  }
  return kExitOk;
}

}  // namespace

int CatSqlScript(const std::string& path, const std::string& order, const ListingOptions& options) {
  // The script follows the plan in file order, so options that reorder, filter or leave text
  // undecoded are refused before the table is opened.
  if (!order.empty() || !options.where.empty() || options.raw) {
    return ReportUsage(
        "--format sql writes whole records in file order: no --order, --where or --raw");
  }
  std::optional<TableReader> table = OpenTableForReading(path, options.encoding);
  if (!table) return kExitFailure;
  const Deleted deleted = DeletedChoice(options);
  TablePlan plan =
      PlanTable(*table, TableNameFor(path),
                deleted == Deleted::kSkip ? DeletedRows::kSkip : DeletedRows::kInclude);
  if (!ChooseColumns(path, *table, options.fields, plan)) return kExitFailure;
  return WriteScript(path, *table, plan, deleted, options.strict);
}

}  // namespace orvane::tool
