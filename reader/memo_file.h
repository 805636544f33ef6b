// Reading memo text from a .DBT (dBASE III or IV) or .FPT (FoxPro) file.
// Block numbers come from records and are untrusted: each is checked against
// the memo file's size, and a memo's length never exceeds what the file holds.
#ifndef ORVANE_READER_MEMO_FILE_H_
#define ORVANE_READER_MEMO_FILE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "table_kinds.h"
#include "read_only_file.h"

namespace orvane::reader {

class MemoFile {
 public:
  // Opens `path` as a memo file of `format` and reads its header (the block
  // size). kNotATable with `error` set when the header cannot be right.
  [[nodiscard]] Status Open(const std::string& path, MemoFormat format, std::string& error);

  // Reads the memo starting at block `block` (not 0) into `text`.
  // kRecordOutOfRange with `error` set when the block lies past the file's
  // end; kNotATable when it lies in the header or its length runs past the
  // end.
  [[nodiscard]] Status Read(uint64_t block, std::string& text, std::string& error) const;

  uint32_t block_size() const { return block_size_; }

 private:
  Status ReadDbt3(uint64_t offset, std::string& text) const;
  Status ReadCounted(uint64_t block, uint64_t offset, uint64_t length, std::string_view first,
                     std::string& text, std::string& error) const;

  ReadOnlyFile file_;
  MemoFormat format_ = MemoFormat::kDbt3;
  uint32_t block_size_ = 0;
};

}  // namespace orvane::reader

#endif  // ORVANE_READER_MEMO_FILE_H_
