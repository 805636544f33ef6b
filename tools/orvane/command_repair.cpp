// `orvane repair TABLE [INDEX...]`: the table's record count set from the
// whole records its file holds and its end mark restored, then each index
// rebuilt from its own key expression. Every file it changes is copied to a
// backup beside it first (FILE.bak) unless --no-backup.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "file_swap.h"
#include "index_agreement.h"
#include "index_builder.h"
#include "repair_scope.h"
#include "report.h"
#include "table_access.h"
#include "table_walk.h"

namespace orvane::tool {
namespace {

struct RepairOptions {
  std::string table;
  std::vector<std::string> indexes;
  bool no_backup = false;
};

bool NeedsRepair(const TableFacts& f) {
  const uint64_t end = f.header_length + f.whole_records * f.record_length;
  return f.record_count != f.whole_records || !f.end_mark || f.partial_bytes != 0 ||
         f.file_size != end + 1;
}

std::optional<std::string> BackUpUnlessTold(const RepairOptions& options, const std::string& path) {
  if (options.no_backup) return std::string();
  return BackUp(path);
}

// Mends a copy of the table and renames it over the table.
int RepairTableFile(const RepairOptions& options, const std::string& path) {
  TableReport report;
  if (const Status s = CheckTable(path, report); s != kOk)
    return ReportStatus(options.table, "cannot read it", s);
  const TableFacts& f = report.facts;
  if (f.record_length == 0 || f.header_length == 0 || report.facts.fields.empty()) {
    return ReportError(options.table,
                       "its header is damaged: repair mends counts and ends, not headers");
  }
  if (!SayWhatRepairLeaves(options.table, f, !options.indexes.empty())) return kExitFailure;
  if (!NeedsRepair(f)) {
    std::printf("%s: record count and end are right (%llu records)\n", options.table.c_str(),
                static_cast<unsigned long long>(f.record_count));
    return kExitOk;
  }
  std::optional<std::string> backup = BackUpUnlessTold(options, path);
  if (!backup) return kExitFailure;
  const std::string temp = TemporaryBeside(path, "T.TMP");
  std::error_code error;
  std::filesystem::copy_file(path, temp, std::filesystem::copy_options::overwrite_existing, error);
  if (error)
    return ReportError(options.table, "cannot copy it to " + temp + ": " + error.message());
  TableFacts before;
  if (const Status s = RepairTable(temp, before); s != kOk) {
    Discard(temp);
    return ReportStatus(options.table, "repair", s);
  }
  if (!MoveInPlace(temp, path)) {
    Discard(temp);
    return kExitFailure;
  }
  if (before.partial_bytes != 0) {
    ReportError(options.table, "record " + std::to_string(before.whole_records + 1) +
                                   " was cut short (" + std::to_string(before.partial_bytes) +
                                   " of " + std::to_string(before.record_length) +
                                   " bytes) and is dropped" +
                                   (backup->empty() ? "" : "; it is kept in " + *backup));
  }
  std::printf("%s: record count %llu -> %llu, end mark at byte %llu\n", options.table.c_str(),
              static_cast<unsigned long long>(before.record_count),
              static_cast<unsigned long long>(before.whole_records),
              static_cast<unsigned long long>(before.header_length +
                                              before.whole_records * before.record_length));
  return kExitOk;
}

int RebuildIndex(const RepairOptions& options, const Table& table, const std::string& name,
                 const IndexFacts& facts) {
  std::optional<std::string> path = ResolveOrReport(name, FileKind::kIndex, true);
  if (!path || !BackUpUnlessTold(options, *path)) return kExitFailure;
  BuildOutcome outcome;
  if (const int status = BuildIndex(options.table, table, name, SpecOf(facts), outcome);
      status != kExitOk) {
    return status;
  }
  std::printf("%s: rebuilt from \"%s\", %llu keys\n", name.c_str(), facts.key_expression.c_str(),
              static_cast<unsigned long long>(outcome.keys));
  return kExitOk;
}

int RunRepair(const RepairOptions& options) {
  // Every index must say what it holds before anything is changed.
  std::vector<IndexFacts> facts(options.indexes.size());
  for (size_t i = 0; i < options.indexes.size(); ++i) {
    if (const Status s = ReadIndexFacts(options.indexes[i], facts[i]); s != kOk) {
      return ReportStatus(options.indexes[i], "cannot read its key expression", s);
    }
  }
  std::optional<std::string> path = ResolveOrReport(options.table, FileKind::kTable, true);
  if (!path) return kExitFailure;
  if (const int status = RepairTableFile(options, *path); status != kExitOk) return status;
  if (options.indexes.empty()) return kExitOk;
  std::optional<CallsReader> reader = CallsReader::Open(options.table);
  if (!reader) return kExitFailure;
  for (size_t i = 0; i < options.indexes.size(); ++i) {
    if (const int status = RebuildIndex(options, reader->table(), options.indexes[i], facts[i]);
        status != kExitOk) {
      return status;
    }
  }
  return kExitOk;
}

// Every table under a directory, each on its own, with no index named.
int RepairDirectory(const RepairOptions& options) {
  if (!options.indexes.empty()) {
    return ReportUsage("indexes are named with one table, not with a directory");
  }
  const auto one = [&](const std::string& table) {
    RepairOptions each = options;
    each.table = table;
    return RunRepair(each);
  };
  return ForEachTable(options.table, one, true, "with problems", "could not be repaired");
}

}  // namespace

void AddRepairCommand(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<RepairOptions>();
  CLI::App* command = app.add_subcommand(
      "repair", "Recover a table's records after a crash and rebuild its indexes");
  command->add_option("TABLE", options->table, "The table (.DBF), or a directory of tables")
      ->required();
  command->add_option("INDEX", options->indexes, "Indexes of the table to rebuild (.NDX)");
  command->add_flag("--no-backup", options->no_backup,
                    "Do not copy changed files to FILE.bak first");
  command->footer(
      "Example:\n"
      "  orvane repair ADDR.DBF ADDR.NDX\n"
      "Sets the header's record count from the whole records the file holds (records\n"
      "appended since the table was last closed come back), puts the end mark after them,\n"
      "and rebuilds each index from its own key expression. A cut-short last record is\n"
      "reported and dropped; the backup keeps it. Changed files are written under a\n"
      "temporary name and renamed over the old ones. FoxPro, Visual FoxPro and dBASE IV\n"
      "tables get their record count and end mark mended, nothing else. A directory: every\n"
      "*.dbf under it, in any letter case, one at a time, and a total.");
  command->callback([options, &exit_status] {
    exit_status = IsDirectory(options->table) ? RepairDirectory(*options) : RunRepair(*options);
  });
}

}  // namespace orvane::tool
