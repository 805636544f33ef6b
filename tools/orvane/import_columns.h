// How `import` turns CSV columns into fields: the field each column gets
// (inferred from all its values unless given), and each value's stored form,
// refused with a reason when it does not fit (never cut).
#ifndef ORVANE_TOOLS_ORVANE_IMPORT_COLUMNS_H_
#define ORVANE_TOOLS_ORVANE_IMPORT_COLUMNS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "encoding.h"
#include "orvane.hpp"

namespace orvane::tool {

// A field name from a CSV heading: upper case, letters, digits and _, at
// most 10 characters, starting with a letter.
std::string FieldNameFor(std::string_view heading);

// What one column's values allow, gathered value by value.
class ColumnShape {
 public:
  // `text` is the value already in the table's code page.
  void Add(std::string_view text);
  // The narrowest field holding every value seen, within `layout`.
  FieldSpec Field(const std::string& name, int16_t layout) const;

 private:
  size_t longest_ = 0;
  bool any_ = false;  // a value that is not empty
  bool numbers_ = true;
  bool dates_ = true;
  bool logicals_ = true;
  size_t integer_digits_ = 1;
  size_t decimals_ = 0;
  bool negative_ = false;
};

// The stored form of `text` (already in the table's code page) for `field`,
// field-length bytes; or nullopt with `why` saying what does not fit.
std::optional<std::string> StoredValue(const Field& field, std::string_view text, std::string& why);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_IMPORT_COLUMNS_H_
