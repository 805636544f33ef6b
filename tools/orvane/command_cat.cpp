// `orvane cat TABLE`: the records of a table of any kind in file order, or in
// the key order of an index with --order, in any listing format.
#include <string>

#include "command.h"
#include "index_walk_check.h"
#include "name_resolution.h"
#include "listing.h"
#include "report.h"
#include "table_access.h"

namespace orvane::tool {
namespace {

// `order` is empty for file order. Otherwise it holds the index path as the ResolvedName transform
// left it.
struct CatOptions {
  std::string table;
  std::string order;
  ListingOptions listing;
};

// Opens the index and gives the lister its whole key range, so records come out in key order. If
// the index cannot be opened, the listing fails with kExitFailure.
int CatInKeyOrder(const std::string& index_path, Lister& lister) {
  std::optional<Index> index = OpenIndex(index_path);
  if (!index) return kExitFailure;
  KeyRange keys = index->Keys();
  return lister.EmitEntries(index_path, keys);
}

// The table is opened with the chosen encoding. When --order is given, the index is checked
// against the table before any lister exists, so a mismatched index fails before Begin writes
// anything.
int RunCat(const CatOptions& options) {
  std::optional<TableReader> table = OpenTableForReading(options.table, options.listing.encoding);
  if (!table) return kExitFailure;
  if (!options.order.empty() && !IndexFitsTable(options.order, *table, options.table)) {
    return kExitFailure;
  }
  std::unique_ptr<Lister> lister = Lister::Make(options.table, *table, options.listing);
  if (!lister) return kExitFailure;
  lister->Begin();
  // File order comes from the lister alone; key order goes through the index's keys.
  const int status =
      options.order.empty() ? lister->EmitAll() : CatInKeyOrder(options.order, *lister);
  // End is reached on both paths with the emitting step's status, and its result is the command's
  // exit status.
  return lister->End(status);
}

}  // namespace

// The options sit behind a shared_ptr so they outlive this function for the callback that captures
// them. `exit_status` is captured by reference, so the caller's int must live until the callback
// has run.
void AddCatCommand(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<CatOptions>();
  CLI::App* command =
      app.add_subcommand("cat", "Print a table's records as CSV, TSV, JSON or a table");
  command->add_option("TABLE", options->table, "The table (.DBF)")
      ->required()
      ->transform(ResolvedName(FileKind::kTable));
  command->add_option("--order", options->order, "List in the key order of this index (.NDX)")
      ->transform(ResolvedName(FileKind::kIndex));
  AddListingOptions(command, options->listing);
  command->footer(
      "Examples:\n"
      "  orvane cat ADDR.DBF --format json\n"
      "  orvane cat ADDR.DBF --order ADDR.NDX --fields LNAME,CITY --where \"CITY = 'PARIS'\"\n"
      "Every kind of table is read: dBASE II, III and IV, FoxBASE, FoxPro and Visual FoxPro.\n"
      "Numbers print as numbers (I, Y and B fields too), D fields as YYYY-MM-DD, T fields as\n"
      "YYYY-MM-DDTHH:MM:SS, L fields as true, false or empty, memo fields as the text of the\n"
      ".DBT or .FPT file beside the table, binary fields in hexadecimal. Text is converted\n"
      "to UTF-8 from --encoding, else from the code page the .cpg file beside the table\n"
      "names, else its language driver's, else UTF-8 when the text is UTF-8, else cp437;\n"
      "`orvane info` shows which. A value that is not of its field's type prints as null,\n"
      "with one warning per field. Deleted records are skipped unless --deleted says\n"
      "otherwise. --where sees C, N, F, L, D and I fields.");
  command->callback([options, &exit_status] { exit_status = RunCat(*options); });
}

}  // namespace orvane::tool
