// What a foreign table's records are decoded with: the parsed header and the
// memo file. Made once when the table opens and shared, read-only, by the
// table and every record read from it.
#ifndef ORVANE_FOREIGN_FOREIGN_SHAPE_H_
#define ORVANE_FOREIGN_FOREIGN_SHAPE_H_

#include <optional>
#include <string>

#include "foreign_header.h"
#include "memo_file.h"
#include "orvane_foreign.h"

namespace orvane {

struct ForeignShape {
  foreign::ParsedHeader header;
  ForeignMemo memo = ForeignMemo::kNone;
  std::string memo_path;
  std::optional<foreign::MemoFile> memo_file;
};

}  // namespace orvane

#endif  // ORVANE_FOREIGN_FOREIGN_SHAPE_H_
