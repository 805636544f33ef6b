// What `cat` and `find` share: the options that choose fields, records and
// format, and the Lister that turns each record read into a row.
#ifndef ORVANE_TOOLS_ORVANE_LISTING_H_
#define ORVANE_TOOLS_ORVANE_LISTING_H_

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "encoding.h"
#include "orvane.hpp"
#include "output.h"
#include "table_access.h"

namespace orvane::tool {

enum class Deleted { kSkip, kInclude, kOnly };

struct ListingOptions {
  std::string format = "csv";
  std::vector<std::string> fields;
  std::string where;
  std::string deleted = "skip";
  bool raw = false;
  bool no_header = false;
  std::string encoding;  // empty: not given (the table's own code page, else cp437)
};

// The encoding used when --encoding is not given and the table names none.
inline constexpr const char* kDefaultEncoding = "cp437";

// Adds --format, --fields, --where, --deleted, --raw, --no-header and
// --encoding to `command`.
void AddListingOptions(CLI::App* command, ListingOptions& options);

// What --deleted chose.
Deleted DeletedChoice(const ListingOptions& options);
// `text` without the blanks and NULs on its right.
std::string_view TrimRight(std::string_view text);
// A number field's text as a plain decimal number ("-.5" becomes "-0.5",
// "+3" becomes "3"), or an empty text when it holds none.
void PlainNumber(std::string_view stored, std::string& out);

class Lister {
 public:
  // Checks the options against `table` (unknown field, a --where that is not
  // logical, ...); reports the problem as about `path` and gives nullopt.
  static std::unique_ptr<Lister> Make(const std::string& path, const Table& table,
                                      const ListingOptions& options);

  void Begin();
  // Writes `record` when it passes --deleted and --where. false after a
  // failure, which it has reported.
  bool Emit(const Record& record);
  // Emits the records of `keys`, in key order, read through `reader`. Gives an
  // exit status; a key naming no record is a failure.
  int EmitEntries(const CallsReader& reader, const std::string& index_path, KeyRange& keys);
  // Flushes; false (reported) when the output could not be written.
  bool End();
  // Whether some text could not be converted (reported as it was met).
  bool lossy() const { return lossy_; }

 private:
  Lister(const std::string& path, std::vector<const Field*> fields, Deleted deleted,
         std::optional<Expression> where, std::optional<Converter> converter, bool raw, bool header,
         std::unique_ptr<RowWriter> writer);
  void Convert(const Record& record, size_t column);

  std::string path_;
  std::vector<const Field*> fields_;
  Deleted deleted_;
  std::optional<Expression> where_;
  std::optional<Converter> converter_;
  bool raw_;
  bool header_;
  bool lossy_ = false;
  std::unique_ptr<RowWriter> writer_;
  std::vector<std::string> scratch_;
  std::vector<Value> values_;
};

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_LISTING_H_
