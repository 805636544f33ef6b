// `orvane repair TABLE [INDEX...]`: the table's record count set from the
// whole records its file holds and its end mark restored, then each index
// rebuilt from its own key expression. Every file it changes is copied to a
// backup beside it first (FILE.bak) unless --no-backup.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "file_swap.h"
#include "index_agreement.h"
#include "index_builder.h"
#include "name_resolution.h"
#include "report.h"
#include "table_access.h"

namespace orvane::tool {
namespace {

// The subcommand's parsed arguments: the table name, the index names in the order given, and
// whether to skip backups.
struct RepairOptions {
  std::string table;
  std::vector<std::string> indexes;
  bool no_backup = false;
};

// Copies the target of `swap` to FILE.bak unless told not to; gives the
// backup's path ("" without one), or nullopt after a failure it reported.
std::optional<std::string> BackUpUnlessTold(const RepairOptions& options, const FileSwap& swap) {
  // With --no-backup this gives an empty string rather than nullopt, so callers go on as after a
  // successful backup and Dropped leaves out the "kept in" clause.
  if (options.no_backup) return std::string();
  return BackUp(swap);
}

// " and is dropped; it is kept in FILE.bak" for what the repair cuts off.
std::string Dropped(const std::string& backup) {
  // For a backup "ADDR.DBF.bak" this gives " and is dropped; it is kept in ADDR.DBF.bak"; with no
  // backup it gives only " and is dropped".
  return " and is dropped" + (backup.empty() ? std::string() : "; it is kept in " + backup);
}

// Says what the repair cut off the end of the table.
void ReportCutOff(const RepairOptions& options, const TableFacts& before,
                  const std::string& backup) {
  if (before.partial_bytes != 0) {
    // Records are counted from 1, so the cut-short one follows the whole ones: with 10 whole
    // records and 20 of 64 bytes left over, this reports record 11.
    ReportError(options.table, "record " + std::to_string(before.whole_records + 1) +
                                   " was cut short (" + std::to_string(before.partial_bytes) +
                                   " of " + std::to_string(before.record_length) + " bytes)" +
                                   Dropped(backup));
  }
  if (before.trailing_bytes != 0) {
    // Trailing bytes lie past the last whole record, and past its end mark when the file has one.
    ReportError(options.table, "what follows record " + std::to_string(before.whole_records) +
                                   (before.end_mark ? " and its end mark" : "") + " (" +
                                   std::to_string(before.trailing_bytes) +
                                   " bytes) is no record" + Dropped(backup));
  }
}

// Mends a copy of the table and puts it in place of the table.
int RepairTableFile(const RepairOptions& options, const std::string& path) {
  TableReport report;
  if (const Status s = CheckTable(path, report); s != kOk)
    return ReportStatus(options.table, "cannot read it", s);
  const TableFacts& f = report.facts;
  // A zero record or header length, or no fields, leaves nothing to count whole records by, so the
  // header is refused rather than guessed at.
  if (f.record_length == 0 || f.header_length == 0 || report.facts.fields.empty()) {
    return ReportError(options.table,
                       "its header is damaged: repair mends counts and ends, not headers");
  }
  // A table that needs no repair is left alone: no copy, no backup, exit status 0.
  if (!TableNeedsRepair(f)) {
    std::printf("%s: record count and end are right (%llu records)\n", options.table.c_str(),
                static_cast<unsigned long long>(f.record_count));
    return kExitOk;
  }
  // The repair works on the swap's new file, so a failure before Commit leaves the table as it
  // was.
  std::optional<FileSwap> swap = FileSwap::Begin(path, options.table);
  if (!swap || !swap->CopyFrom(*swap)) return kExitFailure;
  TableFacts before;
  if (const Status s = RepairTable(swap->new_file(), before); s != kOk) {
    return ReportStatus(options.table, "repair", s);
  }
  // The backup is taken only after the repair succeeded and before Seal and Commit; a failed
  // repair leaves any older backup in place.
  std::optional<std::string> backup = BackUpUnlessTold(options, *swap);
  if (!backup || !swap->Seal() || !swap->Commit()) return kExitFailure;
  // `before` holds the facts as RepairTable found them, so the cut-off reports describe the old
  // file, and they are printed only once the new one is committed.
  ReportCutOff(options, before, *backup);
  // The end mark sits right after the last whole record: a 130-byte header and 10 records of 64
  // bytes put it at byte 770.
  std::printf("%s: record count %llu -> %llu, end mark at byte %llu\n", options.table.c_str(),
              static_cast<unsigned long long>(before.record_count),
              static_cast<unsigned long long>(before.whole_records),
              static_cast<unsigned long long>(before.header_length +
                                              before.whole_records * before.record_length));
  return kExitOk;
}

// Rebuilds one index from its stored key expression into a swap of the index file, backing the
// index up first; a non-zero status from BuildIndex is passed back unchanged.
int RebuildIndex(const RepairOptions& options, const std::string& table_path,
                 const Table& table, const std::string& name, const std::string& path,
                 const IndexFacts& facts) {
  std::optional<FileSwap> swap = FileSwap::Begin(path, name);
  if (!swap || !BackUpUnlessTold(options, *swap)) return kExitFailure;
  BuildOutcome outcome;
  if (const int status = BuildIndex(table_path, table, *swap, SpecOf(facts), outcome);
      status != kExitOk) {
    return status;
  }
  std::printf("%s: rebuilt from \"%s\", %llu keys\n", name.c_str(), facts.key_expression.c_str(),
              static_cast<unsigned long long>(outcome.keys));
  return kExitOk;
}

// Every name is resolved and every index read before the table is touched, so a bad index name
// fails the command with nothing changed.
int RunRepair(const RepairOptions& options) {
  std::optional<std::string> path =
      ResolveName(options.table, FileKind::kTable, Existence::kMustExist);
  if (!path) return kExitFailure;
  // Every index must say what it holds before anything is changed.
  std::vector<std::string> paths;
  // `facts` is sized up front and `paths` grows in step, so facts[i] and paths[i] belong to
  // options.indexes[i].
  std::vector<IndexFacts> facts(options.indexes.size());
  for (size_t i = 0; i < options.indexes.size(); ++i) {
    std::optional<std::string> index =
        ResolveName(options.indexes[i], FileKind::kIndex, Existence::kMustExist);
    if (!index) return kExitFailure;
    if (const Status s = ReadIndexFacts(*index, facts[i]); s != kOk) {
      return ReportStatus(options.indexes[i], "cannot read its key expression", s);
    }
    paths.push_back(*index);
  }
  // The table is mended before any index, since the indexes are built from its records; a failure
  // here leaves every index untouched.
  if (const int status = RepairTableFile(options, *path); status != kExitOk) return status;
  if (options.indexes.empty()) return kExitOk;
  // The table is opened only after its repair, so the rebuilt indexes see the mended record count.
  std::optional<CallsReader> reader = CallsReader::Open(*path);
  if (!reader) return kExitFailure;
  // The first failing index stops the loop; indexes before it have already been rebuilt.
  for (size_t i = 0; i < options.indexes.size(); ++i) {
    if (const int status =
            RebuildIndex(options, *path, reader->table(), options.indexes[i], paths[i], facts[i]);
        status != kExitOk) {
      return status;
    }
  }
  return kExitOk;
}

}  // namespace

void AddRepairCommand(CLI::App& app, int& exit_status) {
  // Held in a shared_ptr so the callback can still reach the options after this function returns;
  // `exit_status` is captured by reference and must outlive the parse.
  auto options = std::make_shared<RepairOptions>();
  CLI::App* command = app.add_subcommand(
      "repair", "Recover a table's records after a crash and rebuild its indexes");
  command->add_option("TABLE", options->table, "The table (.DBF)")->required();
  command->add_option("INDEX", options->indexes, "Indexes of the table to rebuild (.NDX)");
  command->add_flag("--no-backup", options->no_backup,
                    "Do not copy changed files to FILE.bak first");
  command->footer(
      "Example:\n"
      "  orvane repair ADDR.DBF ADDR.NDX\n"
      "Sets the header's record count from the whole records the file holds (records\n"
      "appended since the table was last closed come back), puts the end mark after them,\n"
      "and rebuilds each index from its own key expression. A cut-short last record is\n"
      "reported and dropped, as is what follows the end mark or a record whose deletion\n"
      "flag is neither blank nor *; the backup keeps them. Changed files are written\n"
      "beside the old ones and put in their place, with their mode and owner, once\n"
      "complete; a backup replaces an older one only once it is whole.");
  command->callback([options, &exit_status] { exit_status = RunRepair(*options); });
}

}  // namespace orvane::tool
