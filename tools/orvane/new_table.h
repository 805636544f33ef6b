// Writing a new table safely: it is built under a temporary name in the
// target's directory and renamed over the target only when everything
// succeeded; a failure leaves the target as it was. Also the parsing of
// field definitions (NAME:TYPE:LENGTH[:DECIMALS]).
#ifndef ORVANE_TOOLS_ORVANE_NEW_TABLE_H_
#define ORVANE_TOOLS_ORVANE_NEW_TABLE_H_

#include <optional>
#include <string>
#include <vector>

#include "orvane.hpp"

namespace orvane::tool {

// What the two layouts can hold, for the help of the commands that write tables.
inline constexpr const char* kLayoutLimits =
    "The dBASE III layout holds up to 128 fields of types C (1-254), N (1-19, decimals up\n"
    "to length-1), L (1), D (8) and M (10, the memo text itself is not written), records\n"
    "of up to 4096 bytes and 4294967295 records. The dBASE II layout holds up to 32 fields\n"
    "of types C, N (1-254) and L, records of up to 1024 bytes and 65535 records.\n"
    "Field names: up to 10 letters, digits or _, starting with a letter.";

// "NAME:TYPE:LENGTH[:DECIMALS]" as a field; nullopt when malformed.
std::optional<FieldSpec> ParseFieldSpec(const std::string& text);

// The name a table is written to: `path`, with ".dbf" added when it has no
// dot (as the engine adds .DBF to such a name).
std::string TablePathFor(const std::string& path);

class NewTable {
 public:
  // Creates the table under its temporary name. Refuses an existing target
  // unless `replace`. Reports and gives nullopt on failure.
  static std::optional<NewTable> Create(const std::string& path, int16_t layout,
                                        const std::vector<FieldSpec>& fields, bool replace,
                                        Table::Access access);
  NewTable(NewTable&& other) noexcept;
  NewTable& operator=(NewTable&&) = delete;
  NewTable(const NewTable&) = delete;
  ~NewTable();  // removes the temporary file unless Finish succeeded

  Table& table() { return *table_; }
  // Closes the table and renames it over the target. Reports failures.
  bool Finish();

 private:
  NewTable(std::string target, std::string temporary, Table table)
      : target_(std::move(target)), temporary_(std::move(temporary)), table_(std::move(table)) {}
  std::string target_;
  std::string temporary_;
  std::optional<Table> table_;
  bool finished_ = false;
};

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_NEW_TABLE_H_
