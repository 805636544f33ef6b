// Writing a new table safely: it is built as the new file of a FileSwap
// and put in place of the target only when everything succeeded; a failure
// leaves the target as it was. Also the parsing of field definitions
// (NAME:TYPE:LENGTH[:DECIMALS]).
#ifndef ORVANE_TOOLS_ORVANE_NEW_TABLE_H_
#define ORVANE_TOOLS_ORVANE_NEW_TABLE_H_

#include <optional>
#include <string>
#include <vector>

#include "file_swap.h"
#include "orvane.hpp"

namespace orvane::tool {

// What the two layouts can hold, for the help of the commands that write tables.
inline constexpr const char* kLayoutLimits =
    "The dBASE III layout holds up to 128 fields of types C (1-254), N (1-19, decimals up\n"
    "to length-1), L (1), D (8) and M (10, the memo text itself is not written), records\n"
    "of up to 4096 bytes and 4294967295 records. The dBASE II layout holds up to 32 fields\n"
    "of types C, N (1-254) and L, records of up to 1024 bytes and 65535 records.\n"
    "Field names: up to 10 letters, digits or _, starting with a letter.";

// How the commands that write tables name and replace them, for their help.
inline constexpr const char* kNewTableNaming =
    "The table gets the name the calls give it (blanks dropped, upper case, .DBF added to\n"
    "a name without a dot). An existing table is kept unless --replace; it is replaced\n"
    "only by a complete new one, which takes its mode and owner.\n";

// "NAME:TYPE:LENGTH[:DECIMALS]" as a field; nullopt when malformed.
std::optional<FieldSpec> ParseFieldSpec(const std::string& text);

// Begins the FileSwap of a new table at `path` (as ResolveName gave it;
// reported as `shown`), refusing an existing target unless `replace`.
// Reports and gives nullopt on failure.
std::optional<FileSwap> BeginNewTable(const std::string& shown, const std::string& path,
                                      bool replace);

class NewTable {
 public:
  // Creates the table as the new file of `swap`. Reports and gives nullopt
  // on failure.
  static std::optional<NewTable> Create(FileSwap swap, int16_t layout,
                                        const std::vector<FieldSpec>& fields,
                                        Table::Access access);

  Table& table() { return *table_; }
  // Closes the table and puts it in place of the target. Reports failures.
  bool Finish();

 private:
  NewTable(FileSwap swap, Table table) : swap_(std::move(swap)), table_(std::move(table)) {}
  FileSwap swap_;
  std::optional<Table> table_;  // closed before swap_ goes
};

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_NEW_TABLE_H_
