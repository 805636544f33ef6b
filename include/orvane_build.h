// Orvane: building a whole index file at once from its keys. Where adding
// keys one at a time through AddKEY leaves nodes about half full, this sorts
// the keys and writes the tree bottom-up with every node as full as it can
// be, in a few large writes: a smaller file, built many times faster. The
// file is an ordinary index that the calls open, search and change.
//
// An addition beside the seventeen calls: it keeps no state and changes
// nothing the calls do. It writes only the file it is given.
#ifndef ORVANE_ORVANE_BUILD_H_
#define ORVANE_ORVANE_BUILD_H_

#include <cstdint>
#include <string>
#include <vector>

#include "orvane.h"

namespace orvane {

// The index to build, as OpenNDX creates one.
struct IndexDefinition {
  int16_t layout = kLayoutDbase3;  // kLayoutDbase3 or kLayoutDbase2
  std::string key_expression;      // at most 100 characters
  // Character keys: the key length, 1..100. Numeric keys: the display
  // width (the key type the header keeps), 1..100.
  int16_t key_length = 0;
  bool numeric = false;
  // Keep only the first entry of each key (in the order given). The dBASE
  // III layout's header carries the unique mark; the dBASE II layout has none.
  bool unique = false;
};

// One entry: the key as AddKEY takes it (character keys exactly the key
// length; numeric keys as number text) and its record number.
struct IndexKey {
  std::string key;
  uint32_t record = 0;
};

// What a build wrote.
struct IndexBuilt {
  uint64_t keys = 0;                 // entries in the index
  uint64_t duplicates_left_out = 0;  // unique index: entries whose key an earlier one has
  uint32_t blocks = 0;               // blocks of the file, its header included
  int depth = 0;                     // levels of the tree
};

// What BuildIndexFile does with the file at its path.
enum class IndexFileMode {
  // Creates it, only if no file of that name exists, so that a caller
  // writes beside the index it replaces and renames the finished file over
  // it. On failure the file is removed again.
  kCreateNew,
  // Writes into a file the caller made for it (such as an unnamed temporary
  // file reached as /proc/self/fd/N): from its start, cut to the index's
  // length. On failure it is left empty.
  kFillExisting,
};

// Writes the index of `keys` to the file at `path`, a path of this system
// (callers that name files as the calls do resolve the name first, see
// orvane_inspect.h's ResolvePath), and flushes it to the disk.
//
// The entries are sorted as the index orders keys (character keys by their
// bytes, numeric keys by value); entries with equal keys keep the order
// given, which is where AddKEY, given them in that order, would put them.
//  - kOk: the file holds the index; `built` says what it holds.
//  - kBadType, kKeyExpressionTooLong, kBadKeyLength: a definition OpenNDX
//    would refuse; kBadKeyLength also for a character key of another length.
//  - kRecordOutOfRange: a record number the layout cannot hold (the dBASE
//    II layout's are 16 bits).
//  - kIndexFull: the index would need more blocks than the layout's 16-bit
//    block numbers can name.
//  - kFileExists (kCreateNew and a file is at `path`), or a DOS code when
//    the file cannot be made, opened or written (2: kFillExisting and no
//    file is at `path`).
// On any status but kOk the file is as `mode` says and `built` as given;
// none of the refusals before kFileExists touches the file system.
[[nodiscard]] Status BuildIndexFile(const std::string& path, const IndexDefinition& definition,
                                    const std::vector<IndexKey>& keys, IndexBuilt& built,
                                    IndexFileMode mode = IndexFileMode::kCreateNew);

}  // namespace orvane

#endif  // ORVANE_ORVANE_BUILD_H_
