// ForeignFacts: the keys of a table's facts, with "format" (the kind's name)
// in place of the calls' "layout", and the foreign kinds' own facts.
#include "foreign_info.h"

#include <cstdio>

#include "foreign_listing.h"
#include "orvane_reader.h"
#include "progress.h"
#include "report.h"

namespace orvane::tool {
namespace {

// YYYYMMDD as the calls give a last update: MM/DD/YY.
std::string CallsDate(const std::string& date) {
  // Characters 4-5 are the month, 6-7 the day and 2-3 the year's last two digits, so YYYYMMDD
  // becomes MM/DD/YY.
  return date.substr(4, 2) + "/" + date.substr(6, 2) + "/" + date.substr(2, 2);
}

// Null for a table without a memo, the memo file's path when it is beside the table, the word
// "missing" when the table wants one that is absent; the return after the switch covers a value
// outside the enum.
nlohmann::ordered_json MemoFile(const TableReader& table) {
  switch (table.memo()) {
    case MemoState::kNone: return nullptr;
    case MemoState::kPresent: return table.memo_path();
    case MemoState::kMissing: return "missing";
  }
  return nullptr;
}

}  // namespace

// The reader is opened with no encoding, so text facts come in whatever the reader does by
// default; the "format", "version" and "code_page" keys exist only for these foreign kinds.
std::optional<nlohmann::ordered_json> ForeignFacts(const std::string& path, int& exit_status) {
  std::optional<TableReader> table = OpenForeign(path);
  if (!table) {
    exit_status = kExitFailure;
    return std::nullopt;
  }
  uint64_t deleted = 0;
  // Every record is read once only to count the deleted ones, with progress given by record number
  // against the count of records in the file.
  Progress progress("counting deleted records", table->record_count());
  auto records = table->Records();
  for (const Record& record : records) {
    if (record.deleted()) ++deleted;
    progress.Update(record.number());
  }
  // A failed read ends the count early but the facts are still returned: "deleted" then counts
  // only the records read before the failure, and exit_status carries the report's status.
  if (records.status() != kOk) exit_status = ReportForeign(path, table->error(), static_cast<Status>(records.status().code()));
  nlohmann::ordered_json fields = nlohmann::ordered_json::array();
  for (const Field& field : table->fields()) {
    fields.push_back({{"number", field.number},
                      {"name", field.name},
                      {"type", std::string(1, field.type)},
                      {"length", field.length},
                      {"decimals", field.decimals},
                      {"nullable", field.nullable}});
  }
  // Eight bytes hold "0x", two hex digits and the terminating NUL; a version of 48 prints as
  // "0x30".
  char version[8];
  std::snprintf(version, sizeof version, "0x%02X", table->version());
  const std::string page = table->code_page();
  // "records" is the count the header declares and "records_in_file" the count the reader finds,
  // both kept so a mismatch shows; "code_page" is JSON null when the table names none.
  return nlohmann::ordered_json{{"file", path},
                                {"kind", "table"},
                                {"format", TableKindName(table->kind())},
                                {"version", version},
                                {"memo", table->memo() != MemoState::kNone},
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
