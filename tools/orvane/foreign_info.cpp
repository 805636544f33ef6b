// ForeignFacts: the keys of a table's facts, with "format" (the kind's name)
// in place of the calls' "layout", and the foreign kinds' own facts.
#include "foreign_info.h"

#include <cstdio>

#include "foreign_listing.h"
#include "orvane_foreign.h"
#include "progress.h"
#include "report.h"

namespace orvane::tool {
namespace {

// YYYYMMDD as the calls give a last update: MM/DD/YY.
std::string CallsDate(const std::string& date) {
  return date.substr(4, 2) + "/" + date.substr(6, 2) + "/" + date.substr(2, 2);
}

nlohmann::ordered_json MemoFile(const ForeignTable& table) {
  switch (table.memo()) {
    case ForeignMemo::kNone: return nullptr;
    case ForeignMemo::kPresent: return table.memo_path();
    case ForeignMemo::kMissing: return "missing";
  }
  return nullptr;
}

}  // namespace

std::optional<nlohmann::ordered_json> ForeignFacts(const std::string& path, int& exit_status) {
  std::optional<ForeignTable> table = OpenForeign(path);
  if (!table) {
    exit_status = kExitFailure;
    return std::nullopt;
  }
  uint64_t deleted = 0;
  Progress progress("counting deleted records", table->record_count());
  ForeignRecordRange records = table->Records();
  for (const ForeignRecord& record : records) {
    if (record.deleted()) ++deleted;
    progress.Update(record.number());
  }
  if (records.status() != kOk) exit_status = ReportForeign(path, table->error(), records.status());
  nlohmann::ordered_json fields = nlohmann::ordered_json::array();
  for (const ForeignField& field : table->fields()) {
    fields.push_back({{"number", field.number},
                      {"name", field.name},
                      {"type", std::string(1, field.type)},
                      {"length", field.length},
                      {"decimals", field.decimals},
                      {"nullable", field.nullable}});
  }
  char version[8];
  std::snprintf(version, sizeof version, "0x%02X", table->version());
  const std::string page = table->code_page();
  return nlohmann::ordered_json{{"file", path},
                                {"kind", "table"},
                                {"format", ForeignKindName(table->kind())},
                                {"version", version},
                                {"memo", table->memo() != ForeignMemo::kNone},
                                {"memo_file", MemoFile(*table)},
                                {"records", table->declared_record_count()},
                                {"records_in_file", table->record_count()},
                                {"deleted", deleted},
                                {"record_length", table->record_length()},
                                {"header_length", table->header_length()},
                                {"last_update", CallsDate(table->last_update())},
                                {"code_page", page.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(page)},
                                {"fields", fields}};
}

}  // namespace orvane::tool
