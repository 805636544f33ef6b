// `orvane check TABLE [INDEX...]` and `orvane check DIRECTORY`: the table's
// problems and notes, and each index's tree and its agreement with the
// table, one line per finding and a summary line per table. It only reads.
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
#include "table_walk.h"
#include "table_access.h"

namespace orvane::tool {
namespace {

struct CheckOptions {
  std::string table;  // a table, or a directory of tables
  std::vector<std::string> indexes;
  FindingView view;
};

// The worse of two exit statuses (failure over problems over success).
int Worse(int a, int b) { return std::max(a, b); }

std::string Counted(uint64_t count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

int CheckOneIndex(const std::string& path, const std::string& table_file,
                  const std::optional<Table>& table, const FindingView& view) {
  IndexTree tree;
  if (const Status s = CheckIndexTree(path, tree); s != kOk) {
    return ReportStatus(path, "cannot check it", s);
  }
  std::vector<Problem> problems = tree.problems;
  if (problems.empty() && table) CheckAgreement(table_file, *table, tree, problems);
  PrintFindings(path, problems, view);
  if (!view.json && problems.empty()) {
    std::printf("%s: ok, %llu keys, depth %d\n", path.c_str(),
                static_cast<unsigned long long>(tree.facts.key_count), tree.facts.depth);
  }
  return problems.empty() ? kExitOk : kExitProblems;
}

// " (kind, kind)" when the findings were not printed one per line.
std::string KindsOf(const std::vector<std::string>& kinds, const FindingView& view) {
  if (view.lines || kinds.empty()) return "";
  std::string text;
  for (const std::string& kind : kinds) text += (text.empty() ? " (" : ", ") + kind;
  return text + ")";
}

// The table's summary line: ok with its records and kind, or its count of
// problems; and its notes, saying how to see them when they are not shown.
// Without a line per finding it names their kinds.
void PrintSummary(const std::string& path, const TableReport& report, const FindingCount& count,
                  const FindingView& view) {
  std::string line = path + ": ";
  if (count.problems == 0) {
    line += "ok, " + Counted(report.facts.record_count, "record") + ", " + report.facts.kind;
  } else {
    line += Counted(count.problems + report.problems_not_listed, "problem") +
            KindsOf(count.problem_kinds, view);
  }
  if (count.notes > 0) {
    line += ", " + Counted(count.notes, "note") +
            (view.notes ? KindsOf(count.note_kinds, view) : " (--notes shows them)");
  }
  std::printf("%s\n", line.c_str());
}

int CheckOneTable(const std::string& path, const FindingView& view) {
  TableReport report;
  if (const Status s = CheckTable(path, report); s != kOk) {
    return ReportStatus(path, "cannot check it", s);
  }
  const FindingCount count = PrintFindings(path, report.problems, view);
  if (view.lines) PrintNotListed(path, report.problems_not_listed, view.json);
  if (!view.json) PrintSummary(path, report, count, view);
  return count.problems + report.problems_not_listed == 0 ? kExitOk : kExitProblems;
}

int CheckDirectory(const CheckOptions& options) {
  if (!options.indexes.empty()) {
    return ReportUsage("indexes are named with one table, not with a directory");
  }
  // One summary line per table, naming the kinds found; JSON keeps its
  // line per finding.
  FindingView view = options.view;
  view.lines = view.json;
  return ForEachTable(
      options.table, [&](const std::string& table) { return CheckOneTable(table, view); },
      !view.json, "with problems", "could not be checked");
}

int RunCheck(const CheckOptions& options) {
  if (IsDirectory(options.table)) return CheckDirectory(options);
  int status = CheckOneTable(options.table, options.view);
  if (options.indexes.empty()) return status;
  // The indexes are checked against the records the calls see.
  std::optional<Table> table;
  if (Result<Table> opened = TryOpenTable(options.table)) {
    table = std::move(opened).value();
  } else {
    ReportStatus(options.table, "OpenDBF (the indexes' agreement with it is not checked)",
                 opened.status().code());
  }
  for (const std::string& index : options.indexes) {
    status = Worse(status, CheckOneIndex(index, options.table, table, options.view));
  }
  return status;
}

}  // namespace

void AddCheckCommand(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<CheckOptions>();
  CLI::App* command = app.add_subcommand(
      "check", "Check a table, and indexes of it, or every table in a directory, for damage");
  command->add_option("TABLE", options->table, "The table (.DBF), or a directory of tables")
      ->required()
      ->transform(ResolvedName(FileKind::kTable));
  command->add_option("INDEX", options->indexes, "Indexes of the table (.NDX)")
      ->transform(ResolvedName(FileKind::kIndex));
  command->add_flag("--notes", options->view.notes,
                    "Show notes too: what strict dBASE III rules forbid and readers handle");
  command->add_flag("--strict", options->view.strict,
                    "Count notes as problems, for files an old program must accept");
  command->add_flag("--json", options->view.json,
                    "One JSON object per finding: file, finding (problem or note), kind, "
                    "block, entry, record, message");
  command->footer(
      "Example:\n"
      "  orvane check ADDR.DBF ADDR.NDX\n"
      "  orvane check --notes maps/\n"
      "A table of any kind `cat` reads (dBASE II to Visual FoxPro), read as `cat` reads it.\n"
      "Problems are damage: a record count the file's length contradicts, a record cut short,\n"
      "a header no reader can read, field bytes no reader reads as their type, a deletion\n"
      "flag neither blank nor *, a memo pointer outside its file, a memo file missing.\n"
      "Notes are what strict dBASE III rules forbid and readers handle: lower-case field\n"
      "names, N wider than 19, types of other kinds, numbers in exponent form, no end mark,\n"
      "a header longer than its fields need, and the like. Each index: its tree (key order,\n"
      "counts, block numbers, no block reached twice, the mark a failed write leaves) and,\n"
      "when the tree is sound, every record's key present once with its record number.\n"
      "A directory: every *.dbf under it, in any letter case, one summary line each naming\n"
      "the kinds found, and a total. Exit status: 0 no problem, 1 problems found (or notes,\n"
      "with --strict), 2 could not check. Nothing is written.");
  command->callback([options, &exit_status] {
    if (options->view.strict) options->view.notes = true;
    exit_status = RunCheck(*options);
  });
}

}  // namespace orvane::tool
