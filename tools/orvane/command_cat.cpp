// `orvane cat TABLE`: the table's records in file order, or in the key order
// of an index with --order, in any listing format.
#include <string>

#include "command.h"
#include "export_sql_script.h"
#include "foreign_listing.h"
#include "listing.h"
#include "progress.h"
#include "report.h"
#include "table_access.h"

namespace orvane::tool {
namespace {

struct CatOptions {
  std::string table;
  std::string order;
  ListingOptions listing;
};

int CatInFileOrder(const std::string& path, const CallsReader& reader, Lister& lister) {
  Progress progress("reading " + path, reader.record_count());
  Record record;
  for (double number = 1; number <= reader.record_count(); ++number) {
    if (StatusValue read = reader.Read(number, record); !read.ok()) {
      return ReportStatus(path, "GetREC", read.code());
    }
    if (!lister.Emit(record)) return kExitFailure;
    progress.Update(number);
  }
  return kExitOk;
}

int CatInKeyOrder(const CallsReader& reader, const std::string& index_path, Lister& lister) {
  std::optional<Index> index = OpenIndex(index_path);
  if (!index) return kExitFailure;
  KeyRange keys = index->Keys();
  return lister.EmitEntries(reader, index_path, keys);
}

// A table the calls refuse with 115 may be one of the family's other kinds.
int CatTableReader(const CatOptions& options) {
  std::optional<TableReader> table = OpenForeign(options.table, options.listing.encoding);
  if (!table) return kExitFailure;
  if (!options.order.empty()) {
    return ReportError(options.table, std::string("--order needs a table the calls open; this is a ") +
                                          TableKindName(table->kind()) + " table");
  }
  return CatForeign(options.table, *table, options.listing);
}

// Whether the calls refuse `path` as no table of theirs (115), so that it
// goes to the foreign reader.
bool RefusedAsNoTable(const std::string& path) {
  const Result<Table> probe = TryOpenTable(path);
  return !probe && probe.status().code() == kNotATable;
}

int RunCat(const CatOptions& options) {
  if (options.listing.format == "sql") {
    return CatSqlScript(options.table, options.order, options.listing);
  }
  if (RefusedAsNoTable(options.table)) return CatTableReader(options);
  std::optional<CallsReader> reader = CallsReader::Open(options.table);
  if (!reader) return kExitFailure;
  std::unique_ptr<Lister> lister = Lister::Make(options.table, reader->table(), options.listing);
  if (!lister) return kExitFailure;
  lister->Begin();
  int status = options.order.empty() ? CatInFileOrder(options.table, *reader, *lister)
                                     : CatInKeyOrder(*reader, options.order, *lister);
  if (!lister->End() || lister->lossy() || reader->cut_short()) status = kExitFailure;
  return status;
}

}  // namespace

void AddCatCommand(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<CatOptions>();
  CLI::App* command =
      app.add_subcommand("cat", "Print a table's records as CSV, TSV, JSON or a table");
  command->add_option("TABLE", options->table, "The table (.DBF)")->required();
  command->add_option("--order", options->order, "List in the key order of this index (.NDX)");
  AddListingOptions(command, options->listing);
  command->footer(
      "Examples:\n"
      "  orvane cat ADDR.DBF --format json\n"
      "  orvane cat ADDR.DBF --order ADDR.NDX --fields LNAME,CITY --where \"CITY = 'PARIS'\"\n"
      "Numbers print as numbers, D fields as YYYY-MM-DD, L fields as true, false or empty,\n"
      "text trimmed on the right and converted to UTF-8 from --encoding. Deleted records\n"
      "are skipped unless --deleted says otherwise. Memo fields of dBASE II and III layout\n"
      "tables show their 10 stored bytes.\n"
      "Visual FoxPro, FoxPro, dBASE IV tables and dBASE III tables with F fields are read\n"
      "too (not with --order): I, Y and B fields print as numbers, T fields as\n"
      "YYYY-MM-DDTHH:MM:SS, memo fields as the text of the .FPT or .DBT file beside the\n"
      "table, binary fields in hexadecimal; without --encoding the table's language\n"
      "driver chooses the code page. --where sees their C, N, F, L, D and I fields.");
  command->callback([options, &exit_status] { exit_status = RunCat(*options); });
}

}  // namespace orvane::tool
