// ProbeFile: what a file is — a table the calls open, a table of another
// kind, an index, or none of these — from the library's own readers of each.
#include "orvane_inspect.h"
#include "orvane_reader.h"

namespace orvane {
namespace {

FileProbe AsIndex(const std::string& path) {
  IndexFacts facts;
  const Status status = ReadIndexFacts(path, facts);
  if (status == kOk) return {FileIs::kIndex, kOk, ""};
  return {FileIs::kNeither, status, "not an index the calls open"};
}

FileProbe AsTable(const std::string& path) {
  TableReader reader;
  const Status read = reader.Open(path);
  if (read != kOk) return {FileIs::kNeither, read, reader.error()};
  TableFacts facts;
  if (ReadTableFacts(reader.path(), facts) == kOk) return {FileIs::kCallsTable, kOk, ""};
  return {FileIs::kOtherTable, kOk,
          std::string("the calls do not open a ") + TableKindName(reader.kind()) +
              " table of these fields"};
}

}  // namespace

FileProbe ProbeFile(const std::string& path, bool index_first) {
  if (index_first) {
    const FileProbe index = AsIndex(path);
    if (index.is == FileIs::kIndex || index.status != kNotAnIndex) return index;
    const FileProbe table = AsTable(path);
    return table.is == FileIs::kNeither ? index : table;
  }
  const FileProbe table = AsTable(path);
  if (table.is != FileIs::kNeither || table.status != kBadType) return table;
  const FileProbe index = AsIndex(path);
  return index.is == FileIs::kIndex ? index : table;
}

}  // namespace orvane
