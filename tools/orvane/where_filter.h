// --where over any table the reader opens. The expression compiler works over
// a table the calls have open, so the fields the expression language knows (C,
// N, F, L, D, and I as a number) are laid out again in a scratch dBASE III
// table in a private temporary directory, removed afterwards; each record is
// copied into that layout and the compiled expression tested on it.
#ifndef ORVANE_TOOLS_ORVANE_WHERE_FILTER_H_
#define ORVANE_TOOLS_ORVANE_WHERE_FILTER_H_

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvane.hpp"
#include "orvane_reader.h"

namespace orvane::tool {

class WhereFilter {
 public:
  // Compiles `text` over `table`'s fields; reports the problem as about
  // `path` and gives nullptr when it cannot.
  static std::unique_ptr<WhereFilter> Make(const std::string& path, const TableReader& table,
                                            const std::string& text);
  ~WhereFilter();
  WhereFilter(const WhereFilter&) = delete;
  WhereFilter& operator=(const WhereFilter&) = delete;

  // Whether `record` passes; nullopt after a failure, which it has reported.
  std::optional<bool> Test(const Record& record);

 private:
  // One foreign field in the scratch layout.
  struct Copy {
    int16_t foreign;  // the foreign field's number
    size_t offset;    // where it goes in the scratch record
    size_t length;
    bool integer;     // an I field, written as digits
  };

  WhereFilter(std::string path, std::filesystem::path dir);

  std::string path_;
  std::filesystem::path dir_;
  std::optional<Table> scratch_;
  std::optional<Expression> expression_;
  std::vector<Copy> copies_;
  Record record_;
  FieldValue value_;
};

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_WHERE_FILTER_H_
