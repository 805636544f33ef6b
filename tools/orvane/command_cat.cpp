// `orvane cat TABLE`: the table's records in file order, or in the key order
// of an index with --order, in any listing format.
#include <string>

#include "command.h"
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

int CatInFileOrder(const std::string& path, const Table& table, Lister& lister) {
  Progress progress("reading " + path, table.record_count());
  RecordRange records = table.Records();
  for (const Record& record : records) {
    if (!lister.Emit(record)) return kExitFailure;
    progress.Update(record.number());
  }
  if (!records.status().ok()) return ReportStatus(path, "GetREC", records.status().code());
  return kExitOk;
}

int CatInKeyOrder(const Table& table, const std::string& index_path, Lister& lister) {
  std::optional<Index> index = OpenIndex(index_path);
  if (!index) return kExitFailure;
  KeyRange keys = index->Keys();
  return lister.EmitEntries(table, index_path, keys);
}

int RunCat(const CatOptions& options) {
  std::optional<Table> table = OpenTable(options.table);
  if (!table) return kExitFailure;
  std::unique_ptr<Lister> lister = Lister::Make(options.table, *table, options.listing);
  if (!lister) return kExitFailure;
  lister->Begin();
  int status = options.order.empty()
                   ? CatInFileOrder(options.table, *table, *lister)
                   : CatInKeyOrder(*table, options.order, *lister);
  if (!lister->End() || lister->lossy()) status = kExitFailure;
  return status;
}

}  // namespace

void AddCatCommand(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<CatOptions>();
  CLI::App* command = app.add_subcommand("cat", "Print a table's records as CSV, TSV, JSON or a table");
  command->add_option("TABLE", options->table, "The table (.DBF)")->required();
  command->add_option("--order", options->order, "List in the key order of this index (.NDX)");
  AddListingOptions(command, options->listing);
  command->footer(
      "Examples:\n"
      "  orvane cat ADDR.DBF --format json\n"
      "  orvane cat ADDR.DBF --order ADDR.NDX --fields LNAME,CITY --where \"CITY = 'PARIS'\"\n"
      "Numbers print as numbers, D fields as YYYY-MM-DD, L fields as true, false or empty,\n"
      "text trimmed on the right and converted to UTF-8 from --encoding. Deleted records\n"
      "are skipped unless --deleted says otherwise. Memo fields show their 10 stored bytes:\n"
      "the memo text files are not read.");
  command->callback([options, &exit_status] { exit_status = RunCat(*options); });
}

}  // namespace orvane::tool
