// What `cat` and `find` share: the options that choose fields, records and
// format, opening a table through the one read path, and the Lister that
// turns each record read into a row of typed cells.
#ifndef ORVANE_TOOLS_ORVANE_LISTING_H_
#define ORVANE_TOOLS_ORVANE_LISTING_H_

#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvane.hpp"
#include "orvane_reader.h"
#include "output.h"
#include "table_expression.h"

namespace orvane::tool {

enum class Deleted { kSkip, kInclude, kOnly };

struct ListingOptions {
  std::string format = "csv";
  std::vector<std::string> fields;
  std::string where;
  std::string deleted = "skip";
  bool raw = false;
  bool no_header = false;
  bool strict = false;   // text that does not decode is a failure, not a warning
  std::string encoding;  // empty: the table's own (.cpg, language driver, content)
};

// Adds --format, --fields, --where, --deleted, --raw, --no-header, --strict
// and --encoding to `command`.
void AddListingOptions(CLI::App* command, ListingOptions& options);

// What --deleted chose.
Deleted DeletedChoice(const ListingOptions& options);
// `text` without the blanks and NULs on its right.
std::string_view TrimRight(std::string_view text);
// A number field's text as a plain decimal number ("-.5" becomes "-0.5",
// "+3" becomes "3"), or an empty text when it holds none.
void PlainNumber(std::string_view stored, std::string& out);

// Opens the table at `path` for reading, in the code page `encoding` names
// (empty: the table's own). Reports a failure as "orvane: PATH: ..." and
// gives nullopt; a file of no kind the reader knows is refused as OpenDBF
// refuses it (115). A header that counts more records than the file holds is
// reported, and only the records the file holds are read.
std::optional<TableReader> OpenTableForReading(const std::string& path,
                                               const std::string& encoding);

// Reports TableReader::Open's failure `status`: the file system's codes and a
// file of no kind the reader knows as the calls report them ("OpenDBF: no such
// file (2)", "... (115)"), damage with the reader's sentence.
int ReportOpenFailure(const std::string& path, const std::string& error, Status status);
// Reports a TableReader call's failure as "orvane: PATH: what went wrong (N)".
int ReportReader(const std::string& path, const std::string& error, StatusValue status);

class Lister {
 public:
  // Checks the options against `table` (unknown field, a --where that is not
  // logical, ...); reports the problem as about `path` and gives nullptr.
  static std::unique_ptr<Lister> Make(const std::string& path, TableReader& table,
                                      const ListingOptions& options);

  // The header row, and a warning when the memo file is missing.
  void Begin();
  // Writes `record` when it passes --deleted and --where. false after a
  // failure, which it has reported.
  bool Emit(const Record& record);
  // Emits every record in file order; gives an exit status.
  int EmitAll();
  // Emits the records of `keys`, in key order. Gives an exit status; a key
  // naming no record is a failure.
  int EmitEntries(const std::string& index_path, KeyRange& keys);
  // Flushes and reports what was met on the way (values that are no value of
  // their type, text that did not decode, a table cut short); gives `status`
  // or the failure those make of it.
  int End(int status);

 private:
  // Per shown field: what was met that the user must be told once.
  struct Trouble {
    uint64_t unreadable = 0;       // values of the wrong form, shown as null
    uint64_t replaced = 0;         // texts with bytes that did not decode
    double first_replaced = 0;     // the first record of those
  };

  Lister(const std::string& path, TableReader& table, const ListingOptions& options,
         std::vector<const Field*> fields, std::unique_ptr<TableExpression> where,
         std::unique_ptr<RowWriter> writer);
  bool Convert(const Record& record, size_t column);
  void Text(size_t column, std::string_view text);

  std::string path_;
  TableReader& table_;
  ListingOptions options_;
  Deleted deleted_;
  std::vector<const Field*> fields_;
  std::unique_ptr<TableExpression> where_;
  std::unique_ptr<RowWriter> writer_;
  std::vector<std::string> scratch_;
  std::vector<Cell> cells_;
  std::vector<FieldValue> values_;  // a column's cell may point into its value
  std::vector<Trouble> trouble_;
  uint64_t missing_memos_ = 0;
};

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_LISTING_H_
