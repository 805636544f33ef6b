// Opening the files a subcommand names, with the diagnostics for failures:
// tables in the open mode their size allows, indexes, and the facts about a
// table file that the calls do not give (its length and header length).
#ifndef ORVANE_TOOLS_ORVANE_TABLE_ACCESS_H_
#define ORVANE_TOOLS_ORVANE_TABLE_ACCESS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "orvane.hpp"

namespace orvane::tool {

// Opens the table at `path`, buffered when every record lies within the
// blocks the engine's cache can reach and immediate otherwise.
Result<Table> TryOpenTable(const std::string& path);
// As TryOpenTable; on failure it reports "orvane: PATH: OpenDBF: ..." and
// gives nullopt.
std::optional<Table> OpenTable(const std::string& path);

// Opens the index at `path`; reports and gives nullopt on failure.
std::optional<Index> OpenIndex(const std::string& path);

// What the file itself says beyond the calls: its length, and where its
// records start. Zero for what cannot be read.
struct TableFileFacts {
  uint64_t file_size = 0;
  uint32_t header_length = 0;
};
TableFileFacts ReadTableFileFacts(const std::string& path, int16_t layout);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_TABLE_ACCESS_H_
