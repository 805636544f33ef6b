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

int CatInFileOrder(const std::string& path, const TableReader& reader, Lister& lister) {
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

int CatInKeyOrder(const TableReader& reader, const std::string& index_path, Lister& lister) {
  std::optional<Index> index = OpenIndex(index_path);
  if (!index) return kExitFailure;
  KeyRange keys = index->Keys();
  return lister.EmitEntries(reader, index_path, keys);
}

int RunCat(const CatOptions& options) {
  std::optional<TableReader> reader = TableReader::Open(options.table);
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
      "are skipped unless --deleted says otherwise. Memo fields show their 10 stored bytes:\n"
      "the memo text files are not read.");
  command->callback([options, &exit_status] { exit_status = RunCat(*options); });
}

}  // namespace orvane::tool
