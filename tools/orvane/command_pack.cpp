// `orvane pack TABLE [INDEX...]`: a new table of the records not marked
// deleted, in order, and each named index rebuilt over it, each written as
// the new file of a FileSwap. Only when all are written are they put in
// place: first the indexes, each carrying the mark a failed write leaves
// (MarkIndexDamaged), then the table, then the marks taken off. Stopped
// between those steps, pack leaves indexes that the calls refuse and `check`
// names, and that `repair` rebuilds from whichever table is in place; never
// an index that answers with another table's record numbers.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "file_swap.h"
#include "index_agreement.h"
#include "index_builder.h"
#include "name_resolution.h"
#include "progress.h"
#include "report.h"
#include "signal_cleanup.h"
#include "table_access.h"

namespace orvane::tool {
namespace {

struct PackOptions {
  std::string table;
  std::vector<std::string> indexes;
};

// An index being rebuilt: its swap, what it says of itself, and the root its
// new file's mark hides.
struct PackedIndex {
  FileSwap swap;
  IndexFacts facts;
  uint32_t root = 0;
};

// Refuses a table whose header's count and records disagree: the records
// past the count (or a cut-short one) would be lost, where `repair` keeps them.
bool Packable(const PackOptions& options, const std::string& path) {
  TableFacts facts;
  if (const Status s = ReadTableFacts(path, facts); s != kOk) {
    return ReportStatus(options.table, "cannot read it", s), false;
  }
  if (facts.whole_records == facts.record_count && facts.partial_bytes == 0) return true;
  ReportError(options.table,
              "its header counts " + std::to_string(facts.record_count) + " records, the file holds " +
                  std::to_string(facts.whole_records) +
                  (facts.partial_bytes != 0 ? " and part of another" : "") + "; run `orvane repair " +
                  options.table + "` first, then pack");
  return false;
}

// The indexes' swaps and facts; each must be an index, none the table, none
// named twice.
bool BeginIndexes(const PackOptions& options, const FileSwap& table,
                  std::vector<PackedIndex>& out) {
  for (const std::string& name : options.indexes) {
    std::optional<std::string> path = ResolveName(name, FileKind::kIndex, Existence::kMustExist);
    if (!path) return false;
    IndexFacts facts;
    if (const Status s = ReadIndexFacts(*path, facts); s != kOk) {
      return ReportStatus(name, "cannot read its key expression", s), false;
    }
    std::optional<FileSwap> swap = FileSwap::Begin(*path, name);
    if (!swap) return false;
    if (swap->Targets(table.target())) return ReportError(name, "is the table itself"), false;
    for (const PackedIndex& earlier : out) {
      if (swap->Targets(earlier.swap.target())) {
        return ReportError(name, "is named twice (as " + earlier.swap.shown() + ")"), false;
      }
    }
    out.push_back({std::move(*swap), facts});
  }
  return true;
}

// Copies the records not marked deleted to a new table as `swap`'s new file.
int WritePacked(const std::string& name, const CallsReader& reader, const FileSwap& swap,
                uint64_t& kept) {
  const Table& table = reader.table();
  std::vector<FieldSpec> fields;
  for (const Field& f : table.fields()) fields.push_back({f.name, f.type, f.length, f.decimals});
  const TableInfo& info = table.info();
  const bool buffered =
      table.record_count() * info.record_length < static_cast<double>(kBufferedReach);
  Result<Table> packed =
      Table::Create(swap.new_file(), info.layout, fields,
                    buffered ? Table::Access::kBuffered : Table::Access::kImmediate);
  if (!packed) return ReportStatus(name, "creating the packed table", packed.status().code());
  Progress progress("packing " + name, table.record_count());
  Record record = table.Blank();
  for (double n = 1; n <= reader.record_count(); ++n) {
    progress.Update(n);
    if (const StatusValue s = reader.Read(n, record); !s.ok())
      return ReportStatus(name, "GetREC", s.code());
    if (record.deleted()) continue;
    if (Result<double> appended = packed->Append(record); !appended) {
      return ReportStatus(name, "PutREC", appended.status().code());
    }
    ++kept;
  }
  if (const StatusValue s = packed->Close(); !s.ok())
    return ReportStatus(name, "CloseDBF", s.code());
  return kExitOk;
}

// Rebuilds each index over the packed table and marks its new file.
int WriteIndexes(const PackOptions& options, const FileSwap& table,
                 std::vector<PackedIndex>& indexes) {
  std::optional<CallsReader> packed = CallsReader::Open(table.new_file());
  if (!packed) return kExitFailure;
  for (PackedIndex& index : indexes) {
    BuildOutcome outcome;
    if (const int s = WriteIndexFile(options.table, table.new_file(), packed->table(), index.swap,
                                     SpecOf(index.facts), outcome);
        s != kExitOk) {
      return s;
    }
    if (const Status s = MarkIndexDamaged(index.swap.new_file(), index.root); s != kOk) {
      return ReportStatus(index.swap.shown(), "marking the new index", s);
    }
  }
  return kExitOk;
}

// Puts the files in place in the order the file's first comment gives.
int PutInPlace(FileSwap& table, std::vector<PackedIndex>& indexes) {
  if (!table.Seal()) return kExitFailure;
  for (PackedIndex& index : indexes) {
    if (!index.swap.Seal()) return kExitFailure;
  }
  if (!table.Unchanged()) return kExitFailure;
  for (const PackedIndex& index : indexes) {
    if (!index.swap.Unchanged()) return kExitFailure;
  }
  SignalHold hold;
  for (PackedIndex& index : indexes) {
    if (!index.swap.Commit()) {
      return ReportError(table.shown(), "not packed; indexes put in place before this one "
                                        "carry the mark of a failed write: rebuild them with "
                                        "`orvane repair`");
    }
  }
  if (!table.Commit()) {
    return ReportError(table.shown(), "not packed; its indexes carry the mark of a failed "
                                      "write: rebuild them with `orvane repair`");
  }
  int status = kExitOk;
  for (const PackedIndex& index : indexes) {
    if (const Status s = ClearIndexMark(index.swap.new_file(), index.root); s != kOk) {
      status = ReportStatus(index.swap.shown(), "taking off the mark of the new index (rebuild "
                                                "it with `orvane repair`)",
                            s);
    }
  }
  return status;
}

int RunPack(const PackOptions& options) {
  std::optional<std::string> path =
      ResolveName(options.table, FileKind::kTable, Existence::kMustExist);
  if (!path || !Packable(options, *path)) return kExitFailure;
  std::optional<FileSwap> table = FileSwap::Begin(*path, options.table);
  if (!table) return kExitFailure;
  std::vector<PackedIndex> indexes;
  if (!BeginIndexes(options, *table, indexes)) return kExitFailure;
  uint64_t kept = 0;
  {
    std::optional<CallsReader> reader = CallsReader::Open(*path);
    if (!reader) return kExitFailure;
    if (const int s = WritePacked(options.table, *reader, *table, kept); s != kExitOk) return s;
  }
  if (const int s = WriteIndexes(options, *table, indexes); s != kExitOk) return s;
  if (const int s = PutInPlace(*table, indexes); s != kExitOk) return s;
  std::printf("%s: %llu records kept\n", options.table.c_str(),
              static_cast<unsigned long long>(kept));
  return kExitOk;
}

}  // namespace

void AddPackCommand(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<PackOptions>();
  CLI::App* command =
      app.add_subcommand("pack", "Remove the records marked deleted and rebuild indexes");
  command->add_option("TABLE", options->table, "The table (.DBF)")->required();
  command->add_option("INDEX", options->indexes, "Indexes of the table to rebuild (.NDX)");
  command->footer(
      "Example:\n"
      "  orvane pack ADDR.DBF ADDR.NDX\n"
      "The records not marked deleted keep their order. The new table and indexes are\n"
      "written beside the old ones and put in their place, with their mode and owner, only\n"
      "when all are complete: the indexes first, marked as a failed write marks them, then\n"
      "the table, then the marks taken off. A pack stopped in between leaves indexes that\n"
      "nothing answers from: `orvane check` names them, `orvane repair TABLE INDEX...`\n"
      "rebuilds them. A table whose header counts other than the records its file holds\n"
      "is refused: run `orvane repair` first. Indexes not named here no longer fit the\n"
      "table: rebuild them with `orvane index`.");
  command->callback([options, &exit_status] { exit_status = RunPack(*options); });
}

}  // namespace orvane::tool
