// What a table's records are decoded with: the parsed header (fields and
// their decodings), the memo file and the code page's decoder. Made once when
// a table opens and shared, read-only, by the table and every record read
// from it.
#ifndef ORVANE_READER_RECORD_SHAPE_H_
#define ORVANE_READER_RECORD_SHAPE_H_

#include <optional>
#include <string>

#include "code_page.h"
#include "header_parse.h"
#include "memo_file.h"
#include "orvane_reader.h"

namespace orvane {

struct RecordShape {
  reader::ParsedHeader header;
  MemoState memo = MemoState::kNone;
  std::string memo_path;
  std::optional<reader::MemoFile> memo_file;
  reader::TextDecoder text;
};

}  // namespace orvane

#endif  // ORVANE_READER_RECORD_SHAPE_H_
