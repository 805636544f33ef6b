// `orvane info FILE...`: a table's layout, counts and fields, or an index's
// layout, key and size; as text, or one JSON object per file with --json.
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "command.h"
#include "name_resolution.h"
#include "foreign_info.h"
#include "orvane.hpp"
#include "orvane_inspect.h"
#include "progress.h"
#include "report.h"
#include "table_access.h"

namespace orvane::tool {
namespace {

struct InfoOptions {
  std::vector<std::string> files;
  bool json = false;
};

bool NamesAnIndex(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || path.size() - dot != 4) return false;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(c & ~0x20);
  return extension == "NDX";
}

nlohmann::ordered_json TableFacts(const std::string& path, Table& table, int& exit_status) {
  const TableInfo& info = table.info();
  const TableFileFacts file = ReadTableFileFacts(path, info.layout);
  const uint64_t whole_records = file.WholeRecords(info.record_length);
  // Records the file does not hold cannot be read (the engine would give
  // stale bytes), so the count covers those it holds.
  const double readable = std::min(table.record_count(), static_cast<double>(whole_records));
  uint64_t deleted = 0;
  Progress progress("counting deleted records", readable);
  RecordRange records(&table, 1, readable);
  for (const Record& record : records) {
    if (record.deleted()) ++deleted;
    progress.Update(record.number());
  }
  if (!records.status().ok()) exit_status = ReportStatus(path, "GetREC", records.status().code());
  nlohmann::ordered_json fields = nlohmann::ordered_json::array();
  for (const Field& field : table.fields()) {
    fields.push_back({{"number", field.number},
                      {"name", field.name},
                      {"type", std::string(1, field.type)},
                      {"length", field.length},
                      {"decimals", field.decimals}});
  }
  return {{"file", path},
          {"kind", "table"},
          {"layout", info.layout},
          {"memo", info.memo},
          {"records", static_cast<uint64_t>(info.record_count)},
          {"records_in_file", whole_records},
          {"deleted", deleted},
          {"record_length", info.record_length},
          {"header_length", file.header_length},
          {"last_update", info.last_update},
          {"fields", fields}};
}

nlohmann::ordered_json IndexFactsJson(const std::string& path, const IndexFacts& facts) {
  return {{"file", path},
          {"kind", "index"},
          {"layout", facts.layout},
          {"key_expression", facts.key_expression},
          {"key_length", facts.key_length},
          {"unique", facts.unique},
          {"numeric", facts.numeric},
          {"keys", facts.key_count},
          {"depth", facts.depth},
          {"blocks", facts.block_count},
          {"damaged", facts.damaged}};
}

// Text of a JSON scalar as the plain listing shows it.
std::string Plain(const nlohmann::ordered_json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "yes" : "no";
  if (value.is_null()) return "none";
  return value.dump();
}

void PrintPlain(const nlohmann::ordered_json& facts) {
  const std::string shape = facts.contains("format")
                                ? Plain(facts["format"]) + " (read only)"
                                : std::string("dBASE ") + (facts["layout"] == 2 ? "II" : "III") + " layout";
  std::printf("%s: %s, %s\n", Plain(facts["file"]).c_str(), Plain(facts["kind"]).c_str(),
              shape.c_str());
  for (const auto& [key, value] : facts.items()) {
    if (key == "file" || key == "kind" || key == "layout" || key == "format" || key == "fields") continue;
    std::string label = key;
    for (char& c : label) c = c == '_' ? ' ' : c;
    std::printf("  %-18s %s\n", (label + ":").c_str(), Plain(value).c_str());
  }
  if (!facts.contains("fields")) return;
  std::printf("  %3s  %-10s  %-4s  %6s  %8s\n", "#", "NAME", "TYPE", "LENGTH", "DECIMALS");
  for (const nlohmann::ordered_json& field : facts["fields"]) {
    std::printf("  %3d  %-10s  %-4s  %6d  %8d\n", field["number"].get<int>(),
                Plain(field["name"]).c_str(), Plain(field["type"]).c_str(),
                field["length"].get<int>(), field["decimals"].get<int>());
  }
}

// Opens `path` as what its name suggests first, then as the other kind; a
// file that is neither gets the first attempt's status.
std::optional<nlohmann::ordered_json> Facts(const std::string& path, int& exit_status) {
  Result<Table> table = StatusValue(kNotATable);
  IndexFacts index;
  Status index_status = kNotAnIndex;
  if (NamesAnIndex(path)) {
    index_status = ReadIndexFacts(path, index);
    if (index_status == kNotAnIndex) table = TryOpenTable(path);
    if (!table && index_status != kOk)
      exit_status = ReportStatus(path, "reading the index", index_status);
  } else {
    table = TryOpenTable(path);
    if (table.status().code() == kNotATable) index_status = ReadIndexFacts(path, index);
    if (!table && index_status != kOk && table.status().code() == kNotATable) {
      return ForeignFacts(path, exit_status);
    }
    if (!table && index_status != kOk) {
      exit_status = ReportStatus(path, "OpenDBF", table.status().code());
    }
  }
  if (table) return TableFacts(path, *table, exit_status);
  if (index_status == kOk) return IndexFactsJson(path, index);
  return std::nullopt;
}

int RunInfo(const InfoOptions& options) {
  int exit_status = kExitOk;
  for (const std::string& path : options.files) {
    std::optional<nlohmann::ordered_json> facts = Facts(path, exit_status);
    if (!facts) continue;
    if (options.json) {
      std::printf("%s\n",
                  facts->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    } else {
      PrintPlain(*facts);
    }
  }
  return exit_status;
}

}  // namespace

void AddInfoCommand(CLI::App& app, int& exit_status) {
  auto options = std::make_shared<InfoOptions>();
  CLI::App* command = app.add_subcommand("info", "Show the layout and facts of tables and indexes");
  command->add_option("FILE", options->files, "Table (.DBF) or index (.NDX) files")
      ->required()
      ->transform(ResolvedName(std::nullopt));
  command->add_flag("--json", options->json, "One JSON object per file, on a line of its own");
  command->footer(
      "Example: orvane info ADDR.DBF ADDR.NDX --json\n"
      "A table shows its layout, memo flag, the record count in its header, the whole\n"
      "records its length holds, deleted records, record length, last update (MM/DD/YY)\n"
      "and fields; an index its layout, key expression, key length, flags and keys.\n"
      "A table of another kind (Visual FoxPro, FoxPro, dBASE IV, dBASE III with F fields)\n"
      "shows its format in place of the layout, its version byte, memo file and code page.");
  command->callback([options, &exit_status] { exit_status = RunInfo(*options); });
}

}  // namespace orvane::tool
