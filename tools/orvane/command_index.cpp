// `orvane index TABLE INDEX --key EXPR`: builds an index of every record.
#include <cstdio>
#include <memory>
#include <string>

#include "command.h"
#include "index_builder.h"
#include "name_resolution.h"
#include "orvane_inspect.h"
#include "report.h"
#include "table_access.h"

namespace orvane::tool {
namespace {

// Registers the index subcommand and runs it through RunIndex. RunIndex resolves the table, which
// must exist. BeginIndex then resolves the index name, which may be new, and opens a FileSwap for
// it, refusing a target that is the table or an existing file that reads as no index unless
// --replace is given. Only after that is the table opened with CallsReader, and BuildIndex writes
// the keys through the swap. Records a unique key left out are reported afterwards without
// changing the status.
struct IndexOptions {
  std::string table;
  std::string index;
  KeySpec key;
  bool replace = false;
};

// The index's target, refused when it is the table itself, or a file that
// is no index unless --replace.
std::optional<FileSwap> BeginIndex(const IndexOptions& options, const std::string& table) {
  std::optional<std::string> path =
      ResolveName(options.index, FileKind::kIndex, Existence::kMayBeNew);
  if (!path) return std::nullopt;
  std::optional<FileSwap> swap = FileSwap::Begin(*path, options.index);
  if (!swap) return std::nullopt;
  // Refused before anything is built, so the table file is never the target the swap writes over.
  if (swap->Targets(table)) {
    ReportError(options.index, "is the table " + options.table + " itself; name another index");
    return std::nullopt;
  }
  IndexFacts facts;
  // ReadIndexFacts runs only for an existing target without --replace, and facts serves only as a
  // probe. An existing file that reads as an index is replaced without asking; one that fails to
  // read needs --replace.
  if (swap->target_exists() && !options.replace && ReadIndexFacts(*path, facts) != kOk) {
    ReportError(options.index, "exists and is no index; give --replace to write over it");
    return std::nullopt;
  }
  return swap;
}

int RunIndex(const IndexOptions& options) {
  std::optional<std::string> table_path =
      ResolveName(options.table, FileKind::kTable, Existence::kMustExist);
  if (!table_path) return kExitFailure;
  // The resolved table path is passed so that BeginIndex can compare its target against the table.
  std::optional<FileSwap> swap = BeginIndex(options, *table_path);
  if (!swap) return kExitFailure;
  std::optional<CallsReader> reader = CallsReader::Open(*table_path);
  if (!reader) return kExitFailure;
  BuildOutcome outcome;
  // BuildIndex writes through the swap; its status is returned unchanged.
  const int status = BuildIndex(*table_path, reader->table(), *swap, options.key, outcome);
  // Only after a successful build: a nonzero count is reported as an error message, but the
  // returned status stays kExitOk.
  if (status == kExitOk && outcome.duplicates_left_out > 0) {
    ReportError(options.index, std::to_string(outcome.duplicates_left_out) +
                                   " records share their key with an earlier record and are not in "
                                   "the unique index");
  }
  return status;
}

}  // namespace

void AddIndexCommand(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<IndexOptions>();
  CLI::App* command = app.add_subcommand("index", "Build an index of every record of a table");
  command->add_option("TABLE", options->table, "The table (.DBF)")->required();
  command->add_option("INDEX", options->index, "The index to write (.NDX), replaced if it exists")
      ->required();
  command->add_flag("--replace", options->replace,
                    "Write over a file of the index's name that is no index");
  // The key settings are written straight into options->key, the KeySpec that BuildIndex receives.
  command->add_option("--key", options->key.expression, "The key expression")->required();
  command->add_flag("--unique", options->key.unique, "Keep only the first record of each key");
  command
      ->add_option("--layout", options->key.layout, "Index layout: 3 (dBASE III) or 2 (dBASE II)")
      ->check(CLI::IsMember({2, 3}));
  command->footer(
      "Examples:\n"
      "  orvane index ADDR.DBF LNAME.NDX --key LNAME\n"
      "  orvane index ADDR.DBF NAMES.NDX --key \"UPPER(LNAME+FNAME)\" --unique\n"
      "A text expression gives keys as long as its result for a blank record; a numeric one\n"
      "gives numeric keys. Deleted records are indexed too. The index is written under a\n"
      "temporary name and renamed only when complete, with the mode and owner of the file\n"
      "it replaces; one that would need more blocks than its block numbers can name stops\n"
      "with status 150 and leaves no file behind. A file of the index's name that is no\n"
      "index is kept unless --replace is given; the table itself is never replaced.");
  command->callback([options, &exit_status] { exit_status = RunIndex(*options); });
}

}  // namespace orvane::tool
