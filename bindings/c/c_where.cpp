// Compiling the condition of orvane_reader_where over the fields of the
// table read (orvane_compile.h): no table is opened by the calls, so a table
// of any kind is filtered without a file opened for writing.
#include <string>

#include "c_reader.h"
#include "orvane_compile.h"

namespace orvane::c_interface {

int CompileWhere(const TableReader& table, const std::string& text, std::string& code,
                 std::string& error) {
  code.clear();
  if (text.empty()) return kOk;
  std::string type;
  const Status status = CompileOver(text, table.fields(), code, type);
  if (status != kOk) {
    error = "the condition \"" + text + "\" does not compile";
    code.clear();
    return status;
  }
  if (type != "L") {
    error = "the condition \"" + text + "\" is not a logical expression";
    code.clear();
    return kTypeMismatch;
  }
  return kOk;
}

}  // namespace orvane::c_interface
