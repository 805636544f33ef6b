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

// The bytes of a table the engine's cache can reach in buffered mode: it
// numbers a table's 512-byte blocks with 15 bits.
constexpr uint64_t kBufferedReach = uint64_t{32767} * 512;

// Opens the table at `path`, buffered when every record lies within the
// blocks the engine's cache can reach and immediate otherwise.
Result<Table> TryOpenTable(const std::string& path);

// Reads a table's records through a buffered handle as far as the engine's
// cache reaches and through a second, immediate handle beyond, so that a
// table of any size is read at the buffered speed where it can be.
class CallsReader {
 public:
  // Reports "orvane: PATH: OpenDBF: ..." and gives nullopt on failure.
  static std::optional<CallsReader> Open(const std::string& path);

  const Table& table() const { return near_; }
  // The records there are to read: those the header counts, or fewer when
  // the file ends before them (Open has then reported it).
  double record_count() const { return readable_; }
  // Whether the file ends before the records its header counts.
  bool cut_short() const { return readable_ < near_.record_count(); }
  // Reads record `number` into `record`, reusing its storage; a record the
  // file does not hold is out of range.
  StatusValue Read(double number, Record& record) const;

 private:
  CallsReader(Table near, std::optional<Table> far, double near_last, double readable)
      : near_(std::move(near)), far_(std::move(far)), near_last_(near_last), readable_(readable) {}
  Table near_;
  std::optional<Table> far_;
  double near_last_;  // the last record the buffered handle reaches
  double readable_;
};

// Opens the index at `path`; reports and gives nullopt on failure.
std::optional<Index> OpenIndex(const std::string& path);

// What the file itself says beyond the calls: its length, and where its
// records start. Zero for what cannot be read.
struct TableFileFacts {
  uint64_t file_size = 0;
  uint32_t header_length = 0;
  // Whole records between the header and the end of the file.
  uint64_t WholeRecords(int16_t record_length) const;
};
TableFileFacts ReadTableFileFacts(const std::string& path, int16_t layout);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_TABLE_ACCESS_H_
