// `orvane info FILE...`: a table's layout, counts and fields, or an index's
// layout, key and size; as text, or one JSON object per file with --json.
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "command.h"
#include "listing.h"
#include "name_resolution.h"
#include "orvane.hpp"
#include "orvane_inspect.h"
#include "orvane_reader.h"
#include "progress.h"
#include "report.h"
#include "table_access.h"

namespace orvane::tool {
namespace {

// Registers the info subcommand, which reports each named file in turn. Facts probes the file,
// using its extension as a hint, and builds an ordered JSON object from the index header or from
// an opened TableReader, whose records are walked once to count the deleted ones. RunInfo prints
// each object as one compact JSON line, or through PrintPlain, which derives its text from the
// same object. A file that cannot be read sets the exit status and is skipped, so later files are
// still shown, and the status of the last failure is returned.
struct InfoOptions {
  std::vector<std::string> files;
  bool json = false;
};

bool NamesAnIndex(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  // Only a three-character extension counts: for "A.NDX", size 5 minus dot position 1 gives 4.
  if (dot == std::string::npos || path.size() - dot != 4) return false;
  std::string extension = path.substr(dot + 1);
  // Clearing bit 0x20 upper-cases ASCII letters, so ".ndx" and ".Ndx" match as well.
  for (char& c : extension) c = static_cast<char>(c & ~0x20);
  return extension == "NDX";
}

// YYYYMMDD as the calls give a last update: MM/DD/YY.
std::string CallsDate(const std::string& date) {
  // Characters 4–5, 6–7 and 2–3 of an eight-digit date: "19870514" gives "05/14/87".
  return date.substr(4, 2) + "/" + date.substr(6, 2) + "/" + date.substr(2, 2);
}

nlohmann::ordered_json MemoFile(const TableReader& table) {
  switch (table.memo()) {
    // A null here is shown as "none" in the plain listing, and a memo file that is absent shows
    // the word "missing" in place of a path.
    case MemoState::kNone: return nullptr;
    case MemoState::kPresent: return table.memo_path();
    case MemoState::kMissing: return "missing";
  }
  // Reached only if memo() returns a value outside the three cases above.
  return nullptr;
}

nlohmann::ordered_json TableFacts(const std::string& path, TableReader& table, bool calls,
                                  int& exit_status) {
  uint64_t deleted = 0;
  Progress progress("counting deleted records", table.record_count());
  auto records = table.Records();
  for (const Record& record : records) {
    if (record.deleted()) ++deleted;
    // Progress is measured by record number against the record count, not by the count of records
    // seen.
    progress.Update(record.number());
  }
  // A failed walk sets the exit status, but the facts are still returned, with the deleted count
  // taken from the records read so far.
  if (!records.status().ok()) exit_status = ReportReader(path, table.error(), records.status());
  nlohmann::ordered_json fields = nlohmann::ordered_json::array();
  for (const Field& field : table.fields()) {
    fields.push_back({{"number", field.number},
                      {"name", field.name},
                      {"type", std::string(1, field.type)},
                      {"length", field.length},
                      {"decimals", field.decimals},
                      {"nullable", field.nullable}});
  }
  char version[8];
  // The version byte as two uppercase hex digits: 3 gives "0x03". The eight bytes hold those four
  // characters and the terminator.
  std::snprintf(version, sizeof version, "0x%02X", table.version());
  nlohmann::ordered_json facts = {{"file", path}, {"kind", "table"}};
  // A table the calls write gets "layout" and any other kind gets "format". PrintPlain tests for
  // "format" to choose its heading.
  if (calls) {
    facts["layout"] = table.layout();
  } else {
    facts["format"] = TableKindName(table.kind());
  }
  // ordered_json keeps insertion order, so the plain listing shows these facts in exactly this
  // order.
  facts.update(nlohmann::ordered_json{{"version", version},
                                      {"memo", table.memo() != MemoState::kNone},
                                      {"memo_file", MemoFile(table)},
                                      {"records", table.declared_record_count()},
                                      {"records_in_file", table.record_count()},
                                      {"deleted", deleted},
                                      {"record_length", table.record_length()},
                                      {"header_length", table.header_length()},
                                      {"last_update", CallsDate(table.last_update())},
                                      {"code_page", table.code_page()},
                                      {"code_page_from", CodePageSourceName(table.code_page_source())}});
  // The note appears only when it is non-empty, so its key is absent otherwise.
  if (!table.code_page_note().empty()) facts["code_page_note"] = table.code_page_note();
  // Added last so the field table that PrintPlain prints after the other facts comes at the end.
  facts["fields"] = fields;
  return facts;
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
  // Numbers and anything else are shown as their JSON text.
  return value.dump();
}

void PrintPlain(const nlohmann::ordered_json& facts) {
  // A layout of 2 reads "dBASE II" and any other value "dBASE III". An index object has "layout"
  // but no "format", so it takes this branch as well.
  const std::string shape = facts.contains("format")
                                ? Plain(facts["format"]) + " (read only)"
                                : std::string("dBASE ") + (facts["layout"] == 2 ? "II" : "III") + " layout";
  std::printf("%s: %s, %s\n", Plain(facts["file"]).c_str(), Plain(facts["kind"]).c_str(),
              shape.c_str());
  for (const auto& [key, value] : facts.items()) {
    // These keys are already in the heading line, or are printed as the field table below.
    if (key == "file" || key == "kind" || key == "layout" || key == "format" || key == "fields") continue;
    std::string label = key;
    // Underscores become spaces, so "last_update" is labelled "last update:".
    for (char& c : label) c = c == '_' ? ' ' : c;
    std::printf("  %-18s %s\n", (label + ":").c_str(), Plain(value).c_str());
  }
  // Index objects have no fields and end here.
  if (!facts.contains("fields")) return;
  std::printf("  %3s  %-10s  %-4s  %6s  %8s\n", "#", "NAME", "TYPE", "LENGTH", "DECIMALS");
  for (const nlohmann::ordered_json& field : facts["fields"]) {
    std::printf("  %3d  %-10s  %-4s  %6d  %8d\n", field["number"].get<int>(),
                Plain(field["name"]).c_str(), Plain(field["type"]).c_str(),
                field["length"].get<int>(), field["decimals"].get<int>());
  }
}

// The facts of whatever `path` is: an index or a table of any kind.
std::optional<nlohmann::ordered_json> Facts(const std::string& path, int& exit_status) {
  // The extension is only a hint; ProbeFile decides what the file is.
  const FileProbe probe = ProbeFile(path, NamesAnIndex(path));
  if (probe.is == FileIs::kIndex) {
    IndexFacts index;
    if (const Status status = ReadIndexFacts(path, index); status != kOk) {
      exit_status = ReportStatus(path, "reading the index", status);
      return std::nullopt;
    }
    return IndexFactsJson(path, index);
  }
  if (probe.is == FileIs::kNeither) {
    // A file that fails as an index is reported as an index read failure. Any other failure goes
    // through ReportOpenFailure with the probe's reason.
    exit_status = probe.status == kNotAnIndex ? ReportStatus(path, "reading the index", kNotAnIndex)
                                              : ReportOpenFailure(path, probe.why, probe.status);
    return std::nullopt;
  }
  TableReader table;
  if (const Status status = table.Open(path); status != kOk) {
    exit_status = ReportOpenFailure(path, table.error(), status);
    return std::nullopt;
  }
  // Only a kCallsTable probe yields the "layout" key; other tables get "format".
  return TableFacts(path, table, probe.is == FileIs::kCallsTable, exit_status);
}

int RunInfo(const InfoOptions& options) {
  int exit_status = kExitOk;
  for (const std::string& path : options.files) {
    std::optional<nlohmann::ordered_json> facts = Facts(path, exit_status);
    // A file with no facts has already set the exit status and prints nothing.
    if (!facts) continue;
    if (options.json) {
      // An indent of -1 gives a single line, and the replace handler substitutes bad UTF-8 in
      // names or notes instead of throwing.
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
      "A table of a kind the calls do not write (Visual FoxPro, FoxPro, dBASE IV, dBASE III\n"
      "with F fields) shows its format in place of the layout. Every table shows its version\n"
      "byte, memo file, and the code page its text is read in and where that came from\n"
      "(option, cpg file, language driver, content or default).");
  command->callback([options, &exit_status] { exit_status = RunInfo(*options); });
}

}  // namespace orvane::tool
