// `orvane index TABLE INDEX --key EXPR`: builds an index of every record.
#include <cstdio>
#include <memory>
#include <string>

#include "command.h"
#include "index_builder.h"
#include "report.h"
#include "table_access.h"

namespace orvane::tool {
namespace {

struct IndexOptions {
  std::string table;
  std::string index;
  KeySpec key;
};

int RunIndex(const IndexOptions& options) {
  std::optional<CallsReader> reader = CallsReader::Open(options.table);
  if (!reader) return kExitFailure;
  BuildOutcome outcome;
  const int status =
      BuildIndex(options.table, reader->table(), options.index, options.key, outcome);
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
      "temporary name and renamed only when complete; one that would need more blocks than\n"
      "its block numbers can name stops with status 150 and leaves no file behind.");
  command->callback([options, &exit_status] { exit_status = RunIndex(*options); });
}

}  // namespace orvane::tool
