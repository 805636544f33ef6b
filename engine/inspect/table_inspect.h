// What the table check and the table repair share: the header read from a
// table file's bytes and checked rule by rule, and the measure of the
// records its length holds. CheckTable and RepairTable (orvane_inspect.h)
// are table_check.cpp's and table_repair.cpp's.
#ifndef ORVANE_ENGINE_INSPECT_TABLE_INSPECT_H_
#define ORVANE_ENGINE_INSPECT_TABLE_INSPECT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/inspect/read_only_file.h"
#include "engine/table/table_layout.h"
#include "orvane_inspect.h"

namespace orvane::inspect {

// Problems in file order, the first kMaxListedProblems kept, the rest counted.
class ProblemList {
 public:
  explicit ProblemList(TableReport& report) : report_(report) {}
  void Add(ProblemKind kind, int64_t record, std::string message);
  bool empty() const { return report_.problems.empty(); }

 private:
  TableReport& report_;
};

// A table's header bytes and what they say.
struct TableHeader {
  std::vector<uint8_t> bytes;  // header_length bytes
  const table::Layout* layout = nullptr;
  bool accepted = false;  // the calls would open the table
};

// Reads and checks the header of `file`, filling `facts` (layout, version,
// date, lengths, count, fields) and adding a kTableHeader problem for every
// rule broken. kNotATable when the first byte names neither layout or the
// file ends inside the header's fixed part; a DOS code when it cannot be read.
[[nodiscard]] Status ReadTableHeader(const ReadOnlyFile& file, TableHeader& header,
                                     TableFacts& facts, ProblemList& problems);

// Fills facts.file_size, whole_records, partial_bytes, trailing_bytes and
// end_mark from the file's length, the first byte of each record past the
// header's count, and the bytes after the last whole record.
[[nodiscard]] Status MeasureRecords(const ReadOnlyFile& file, TableFacts& facts);

// Opens the table `name`, reads its header and measures its records, for
// code that needs a table the calls would accept: kNotATable when they would
// not. `path` receives the path the name resolved to.
[[nodiscard]] Status LoadAcceptedTable(const std::string& name, TableHeader& header,
                                       TableFacts& facts, std::string& path);

}  // namespace orvane::inspect

#endif  // ORVANE_ENGINE_INSPECT_TABLE_INSPECT_H_
