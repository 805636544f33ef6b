// `orvane find INDEX TABLE PREFIX`: the records whose key begins with PREFIX
// (a numeric index: equals it), in key order, in any listing format.
#include <string>

#include "command.h"
#include "index_walk_check.h"
#include "name_resolution.h"
#include "listing.h"
#include "report.h"
#include "table_access.h"

namespace orvane::tool {
namespace {

// Registers the find subcommand and runs it: CLI11 fills a shared FindOptions, and the callback
// passes it to RunFind, whose result becomes the exit status. RunFind opens the index, then the
// table, checks that they fit each other and that the prefix fits the index, and only then makes a
// Lister. The Lister then prints the keys from the prefix on, between Begin and End.
struct FindOptions {
  std::string index;
  std::string table;
  std::string prefix;
  ListingOptions listing;
};

// Each step returns failure as soon as an open or a check fails, so no listing is begun for an
// index and table that do not fit.
int RunFind(const FindOptions& options) {
  std::optional<Index> index = OpenIndex(options.index);
  if (!index) return kExitFailure;
  std::optional<TableReader> table = OpenTableForReading(options.table, options.listing.encoding);
  if (!table) return kExitFailure;
  if (!IndexFitsTable(options.index, *table, options.table) ||
      !PrefixFitsIndex(options.index, *index, options.prefix)) {
    return kExitFailure;
  }
  std::unique_ptr<Lister> lister = Lister::Make(options.table, *table, options.listing);
  if (!lister) return kExitFailure;
  lister->Begin();
  KeyRange keys = index->KeysFrom(options.prefix);
  // End is given the result of EmitEntries, so a failure while emitting still passes through End,
  // which yields the returned status.
  return lister->End(lister->EmitEntries(options.index, keys));
}

}  // namespace

void AddFindCommand(CLI::App& app, int& exit_status) {
  // Held by shared_ptr so that the callback, which runs after parsing, still reaches the options
  // the parser filled.
  auto options = std::make_shared<FindOptions>();
  CLI::App* command =
      app.add_subcommand("find", "Print the records whose index key begins with a prefix");
  command->add_option("INDEX", options->index, "The index (.NDX)")
      ->required()
      ->transform(ResolvedName(FileKind::kIndex));
  command->add_option("TABLE", options->table, "The table its record numbers name (.DBF)")
      ->required()
      ->transform(ResolvedName(FileKind::kTable));
  command
      ->add_option("PREFIX", options->prefix,
                   "The start of the key, as the key expression makes it (case matters); "
                   "a number for a numeric index")
      ->required();
  AddListingOptions(command, options->listing);
  command->footer(
      "Example: orvane find ADDR.NDX ADDR.DBF BR --format table\n"
      "Prints nothing (and succeeds) when no key begins with PREFIX.");
  // exit_status is captured by reference, so the caller's variable must outlive the parse that
  // runs this callback.
  command->callback([options, &exit_status] { exit_status = RunFind(*options); });
}

}  // namespace orvane::tool
