// `orvane check TABLE [INDEX...]`: every rule of the table's file, and of
// each index's tree and its agreement with the table, one line per problem.
// It only reads.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "name_resolution.h"
#include "index_agreement.h"
#include "problem_output.h"
#include "report.h"
#include "table_access.h"

namespace orvane::tool {
namespace {

// `indexes` may be empty, in which case only the table is checked.
struct CheckOptions {
  std::string table;
  std::vector<std::string> indexes;
  bool json = false;
};

// The worse of two exit statuses (failure over problems over success).
int Worse(int a, int b) { return std::max(a, b); }

// The tree is checked first. Agreement with the table is checked only when the tree has no
// problems and the table could be opened, because the footer promises agreement only for a sound
// tree.
int CheckOneIndex(const std::string& path, const std::string& table_file,
                  const std::optional<Table>& table, bool json) {
  IndexTree tree;
  // A tree that cannot be read at all ends this index's check with the exit status ReportStatus
  // gives.
  if (const Status s = CheckIndexTree(path, tree); s != kOk) {
    return ReportStatus(path, "cannot check it", s);
  }
  std::vector<Problem> problems = tree.problems;
  if (problems.empty() && table) CheckAgreement(table_file, *table, tree, problems);
  PrintProblems(path, problems, json);
  // The summary line is printed only in text mode, so JSON output contains nothing but problem
  // objects.
  if (!json && problems.empty()) {
    std::printf("%s: ok, %llu keys, depth %d\n", path.c_str(),
                static_cast<unsigned long long>(tree.facts.key_count), tree.facts.depth);
  }
  return problems.empty() ? kExitOk : kExitProblems;
}

// Checks the table file's own rules first and prints its problems. Only then does it open the
// table through the normal calls for the index checks. The final status is the worst of the
// table's and every index's.
int RunCheck(const CheckOptions& options) {
  TableReport report;
  if (const Status s = CheckTable(options.table, report); s != kOk) {
    return ReportStatus(options.table, "cannot check it", s);
  }
  PrintProblems(options.table, report.problems, options.json);
  PrintNotListed(options.table, report.problems_not_listed, options.json);
  int status = report.problems.empty() ? kExitOk : kExitProblems;
  if (!options.json && report.problems.empty()) {
    std::printf("%s: ok, %llu records\n", options.table.c_str(),
                static_cast<unsigned long long>(report.facts.record_count));
  }
  // Without indexes the table's status is the whole answer, and the table is never opened for
  // reading.
  if (options.indexes.empty()) return status;
  // The indexes are checked against the records the calls see.
  std::optional<Table> table;
  if (Result<Table> opened = TryOpenTable(options.table)) {
    table = std::move(opened).value();
  } else {
    // When the table cannot be opened, each index still gets its tree check without the agreement
    // check. The value ReportStatus returns here is not folded into `status`.
    ReportStatus(options.table, "OpenDBF (the indexes' agreement with it is not checked)",
                 opened.status().code());
  }
  for (const std::string& index : options.indexes) {
    // Worse keeps the highest status. For example, a clean table (kExitOk) and one index with
    // problems (kExitProblems) give kExitProblems, and a later unreadable index raises it to
    // failure.
    status = Worse(status, CheckOneIndex(index, options.table, table, options.json));
  }
  return status;
}

}  // namespace

void AddCheckCommand(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<CheckOptions>();
  CLI::App* command =
      app.add_subcommand("check", "Check a table, and indexes of it, for every kind of damage");
  command->add_option("TABLE", options->table, "The table (.DBF)")
      ->required()
      ->transform(ResolvedName(FileKind::kTable));
  command->add_option("INDEX", options->indexes, "Indexes of the table (.NDX)")
      ->transform(ResolvedName(FileKind::kIndex));
  command->add_flag("--json", options->json,
                    "One JSON object per problem: file, kind, block, entry, record, message");
  command->footer(
      "Example:\n"
      "  orvane check ADDR.DBF ADDR.NDX\n"
      "The table: its header's rules, its record count against the file's length, the end\n"
      "mark, deletion flags and field bytes against their types. Each index: its tree (key\n"
      "order, counts, block numbers, no block reached twice, the mark a failed write leaves)\n"
      "and, when the tree is sound, every record's key present once with its record number.\n"
      "Exit status: 0 clean, 1 problems found, 2 could not check. Nothing is written.");
  command->callback([options, &exit_status] { exit_status = RunCheck(*options); });
}

}  // namespace orvane::tool
