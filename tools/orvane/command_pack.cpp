// `orvane pack TABLE [INDEX...]`: a new table of the records not marked
// deleted, in order, and each named index rebuilt over it; all written under
// temporary names and renamed over the old files only when everything
// succeeded.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "file_swap.h"
#include "index_agreement.h"
#include "index_builder.h"
#include "progress.h"
#include "report.h"
#include "table_access.h"

namespace orvane::tool {
namespace {

struct PackOptions {
  std::string table;
  std::vector<std::string> indexes;
};

// A file written under a temporary name, and where it goes.
struct Pending {
  std::string temp;
  std::string target;
};

void DiscardAll(const std::vector<Pending>& pending) {
  for (const Pending& p : pending) Discard(p.temp);
}

// Copies the records not marked deleted to a new table at `temp`.
int WritePacked(const std::string& name, const CallsReader& reader, const std::string& temp,
                uint64_t& kept) {
  const Table& table = reader.table();
  std::vector<FieldSpec> fields;
  for (const Field& f : table.fields()) fields.push_back({f.name, f.type, f.length, f.decimals});
  const TableInfo& info = table.info();
  const bool buffered =
      table.record_count() * info.record_length < static_cast<double>(kBufferedReach);
  Result<Table> packed = Table::Create(
      temp, info.layout, fields, buffered ? Table::Access::kBuffered : Table::Access::kImmediate);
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

int WriteAll(const PackOptions& options, const std::vector<IndexFacts>& facts,
             std::vector<Pending>& pending, uint64_t& kept) {
  std::optional<std::string> path = ResolveOrReport(options.table, FileKind::kTable, true);
  if (!path) return kExitFailure;
  pending.push_back({TemporaryBeside(*path, "T.TMP"), *path});
  {
    std::optional<CallsReader> reader = CallsReader::Open(options.table);
    if (!reader) return kExitFailure;
    if (const int s = WritePacked(options.table, *reader, pending[0].temp, kept); s != kExitOk)
      return s;
  }
  if (options.indexes.empty()) return kExitOk;
  std::optional<CallsReader> packed = CallsReader::Open(pending[0].temp);
  if (!packed) return kExitFailure;
  for (size_t i = 0; i < options.indexes.size(); ++i) {
    std::optional<std::string> target = ResolveOrReport(options.indexes[i], FileKind::kIndex, true);
    if (!target) return kExitFailure;
    const std::string suffix = std::to_string(i) + "I.TMP";
    pending.push_back({TemporaryBeside(*target, suffix.c_str()), *target});
    BuildOutcome outcome;
    if (const int s =
            WriteIndexFile(options.table, pending[0].temp, packed->table(), pending.back().temp,
                           options.indexes[i], SpecOf(facts[i]), outcome);
        s != kExitOk) {
      return s;
    }
  }
  return kExitOk;
}

int RunPack(const PackOptions& options) {
  std::vector<IndexFacts> facts(options.indexes.size());
  for (size_t i = 0; i < options.indexes.size(); ++i) {
    if (const Status s = ReadIndexFacts(options.indexes[i], facts[i]); s != kOk) {
      return ReportStatus(options.indexes[i], "cannot read its key expression", s);
    }
  }
  std::vector<Pending> pending;
  uint64_t kept = 0;
  if (const int status = WriteAll(options, facts, pending, kept); status != kExitOk) {
    DiscardAll(pending);
    return status;
  }
  for (const Pending& p : pending) {
    if (!MoveInPlace(p.temp, p.target)) {
      DiscardAll(pending);
      return kExitFailure;
    }
  }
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
      "written under temporary names and renamed over the old files only when all of them\n"
      "are complete. Indexes not named here no longer fit the table: rebuild them with\n"
      "`orvane index`.");
  command->callback([options, &exit_status] { exit_status = RunPack(*options); });
}

}  // namespace orvane::tool
