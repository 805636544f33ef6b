// BuildIndexFile: a whole index written bottom-up from its sorted keys.
//
//  1. Every key is made into its entry bytes once, as AddKEY makes them, and
//     sorted by KeyOrder, ties settled by the bytes after the eighth and then
//     by the position given, so equal keys keep their order.
//  2. The tree's shape follows from the number of entries alone: leaves of
//     `capacity` entries (the last may hold fewer), then branch levels whose
//     nodes hold `capacity` entries and a trailing pointer, up to one root.
//     Its block count is checked against the layout's limit before any file
//     exists.
//  3. The file is written in order, header, leaves, then each branch level,
//     the root last, through one buffer of many blocks. A branch entry holds
//     the last leaf entry of its child's subtree; a node's last child is its
//     trailing pointer, and its subtree's last entry goes up a level.
//  4. A branch node whose only child would be its trailing pointer holds no
//     entry, which a sound tree never has: the last node of a level then
//     takes one child from the node before it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/index/index_header.h"
#include "engine/index/index_keys.h"
#include "engine/index/index_layout.h"
#include "engine/index/index_node.h"
#include "engine/platform/dos.h"
#include "orvane_build.h"

namespace orvane {
namespace {

using index::kBlockSize;
using index::Node;
using index::NodeFormat;

// Blocks written at a time.
constexpr size_t kBlocksPerWrite = 2048;
// How many entries ahead of the one being written its key is fetched.
constexpr size_t kAhead = 16;
// The largest record number of the dBASE II layout's 16-bit field.
constexpr uint32_t kMaxRecord2 = 0xFFFF;

// Copies a key of `length` bytes eight at a time, the last eight
// overlapping: a plain copy of a length known only at run time costs more
// than the key itself.
void CopyKey(uint8_t* to, const uint8_t* from, size_t length) {
  if (length < 8) {
    for (size_t i = 0; i < length; ++i) to[i] = from[i];
    return;
  }
  for (size_t i = 0; i + 8 < length; i += 8) std::memcpy(to + i, from + i, 8);
  std::memcpy(to + length - 8, from + length - 8, 8);
}

// The entries' key bytes, side by side, in the order given.
struct Entries {
  index::KeyShape shape;
  std::vector<uint8_t> keys;  // key_length bytes per entry
  const uint8_t* key(uint32_t i) const { return keys.data() + size_t{shape.key_length} * i; }
};

// One entry to sort: its order number, where it was given and its record.
struct Sortable {
  uint64_t order;
  uint32_t at;
  uint32_t record;
};

Status MakeEntries(const IndexDefinition& d, const std::vector<IndexKey>& given, Entries& out,
                   std::vector<Sortable>& items) {
  const bool dbase3 = d.layout == kLayoutDbase3;
  const index::NewKey key = index::NewKeyOf(dbase3, d.numeric, d.key_length);
  out.shape = index::KeyShape{dbase3, d.numeric, key.key_length, key.key_type};
  out.keys.resize(size_t{key.key_length} * given.size());
  items.resize(given.size());
  for (size_t i = 0; i < given.size(); ++i) {
    const IndexKey& k = given[i];
    if (!d.numeric && k.key.size() != key.key_length) return kBadKeyLength;
    if (!dbase3 && k.record > kMaxRecord2) return kRecordOutOfRange;
    uint8_t* bytes = out.keys.data() + size_t{key.key_length} * i;
    index::EntryKeyFromText(out.shape, k.key, bytes);
    items[i] = {index::KeyOrder(out.shape, bytes), static_cast<uint32_t>(i), k.record};
  }
  return kOk;
}

// Sorts by order number, keeping the order given among equal numbers: a
// stable counting pass per byte, least significant first, skipping the
// bytes in which all numbers agree. The passes' counts come from one read.
void RadixSort(std::vector<Sortable>& items) {
  constexpr int kDigits = 8;
  std::vector<std::array<size_t, 256>> counts(kDigits);
  for (const Sortable& item : items) {
    for (int d = 0; d < kDigits; ++d) ++counts[d][(item.order >> (8 * d)) & 0xFF];
  }
  std::vector<Sortable> other(items.size());
  for (int d = 0; d < kDigits; ++d) {
    const int shift = 8 * d;
    if (items.empty() || counts[d][(items[0].order >> shift) & 0xFF] == items.size()) continue;
    size_t at = 0;
    for (size_t& count : counts[d]) at += std::exchange(count, at);
    for (const Sortable& item : items) other[counts[d][(item.order >> shift) & 0xFF]++] = item;
    items.swap(other);
  }
}

// Puts the entries in index order; a unique index keeps the first of each
// run of equal keys.
void SortEntries(const Entries& e, bool unique, std::vector<Sortable>& items, uint64_t& left_out) {
  RadixSort(items);
  // Past the first eight bytes of a character key, the rest decides among
  // equal order numbers, then the order given.
  const uint32_t rest = e.shape.numeric || e.shape.key_length <= 8 ? 0 : e.shape.key_length - 8u;
  auto compare_rest = [&](const Sortable& a, const Sortable& b) {
    return rest == 0 ? 0 : std::memcmp(e.key(a.at) + 8, e.key(b.at) + 8, rest);
  };
  for (size_t first = 0, end = 0; rest != 0 && first < items.size(); first = end) {
    for (end = first + 1; end < items.size() && items[end].order == items[first].order;) ++end;
    if (end - first < 2) continue;
    std::sort(items.begin() + static_cast<std::ptrdiff_t>(first),
              items.begin() + static_cast<std::ptrdiff_t>(end),
              [&](const Sortable& a, const Sortable& b) {
                const int order = compare_rest(a, b);
                return order != 0 ? order < 0 : a.at < b.at;
              });
  }
  if (!unique) return;
  size_t kept = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (kept > 0 && items[i].order == items[kept - 1].order &&
        compare_rest(items[i], items[kept - 1]) == 0) {
      ++left_out;
    } else {
      items[kept++] = items[i];
    }
  }
  items.resize(kept);
}

// The tree's shape: nodes per level, leaves first.
struct Shape {
  std::vector<uint32_t> levels;
  uint64_t blocks = 1;  // the header
};

Shape PlanShape(uint64_t entries, uint32_t capacity) {
  Shape shape;
  uint64_t nodes = std::max<uint64_t>(1, (entries + capacity - 1) / capacity);
  for (;;) {
    shape.levels.push_back(static_cast<uint32_t>(std::min<uint64_t>(nodes, UINT32_MAX)));
    shape.blocks += nodes;
    if (nodes == 1 || shape.blocks > index::kBlockLimit) return shape;
    nodes = (nodes + capacity) / (capacity + 1);
  }
}

// Children of branch node `node` of `nodes` at a level above `children`
// nodes, `fan` at most: a last node left with one child takes one more.
uint32_t ChildrenOf(uint32_t node, uint32_t nodes, uint32_t children, uint32_t fan) {
  const uint32_t last = children - (nodes - 1) * fan;
  if (last != 1) return node + 1 == nodes ? last : fan;
  return node + 2 < nodes ? fan : node + 2 == nodes ? fan - 1 : 2;
}

// A file being written front to back, kBlocksPerWrite blocks at a time.
class BlockWriter {
 public:
  explicit BlockWriter(int fd) : fd_(fd), buffer_(kBlocksPerWrite * kBlockSize) {}
  // The next block, zeroed.
  [[nodiscard]] Status Next(uint8_t*& block) {
    if (used_ == kBlocksPerWrite) {
      if (Status s = Flush(); s != kOk) return s;
    }
    block = buffer_.data() + used_++ * kBlockSize;
    std::memset(block, 0, kBlockSize);
    return kOk;
  }
  [[nodiscard]] Status Flush() {
    const uint8_t* at = buffer_.data();
    size_t left = used_ * kBlockSize;
    while (left > 0) {
      const ssize_t n = ::write(fd_, at, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return static_cast<Status>(n < 0 ? dos::FromErrno(errno) : dos::kDiskFull);
      at += n, left -= static_cast<size_t>(n);
    }
    used_ = 0;
    return kOk;
  }

 private:
  int fd_;
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
};

// Writes the tree's nodes after the header.
class TreeWriter {
 public:
  TreeWriter(BlockWriter& out, const Entries& e, const std::vector<Sortable>& sorted,
             const NodeFormat& format)
      : out_(out), e_(e), sorted_(sorted), f_(format) {}

  [[nodiscard]] Status Write(const Shape& shape) {
    if (Status s = Leaves(shape.levels[0]); s != kOk) return s;
    uint32_t first = 1;  // the first block of the level below
    for (size_t level = 1; level < shape.levels.size(); ++level) {
      if (Status s = Branches(shape.levels[level], shape.levels[level - 1], first); s != kOk) {
        return s;
      }
      first += shape.levels[level - 1];
    }
    return kOk;
  }

 private:
  void Put(Node& node, uint32_t i, uint16_t child, const Sortable& entry) {
    node.set_child(i, child);
    node.set_record(i, entry.record);
    CopyKey(node.key(i), e_.key(entry.at), f_.key_length);
  }

  Status Leaves(uint32_t leaves) {
    last_.resize(leaves);
    size_t next = 0;
    for (uint32_t n = 0; n < leaves; ++n) {
      uint8_t* block = nullptr;
      if (Status s = out_.Next(block); s != kOk) return s;
      Node node(block, f_);
      const auto count = static_cast<uint8_t>(std::min<size_t>(f_.capacity, sorted_.size() - next));
      for (uint32_t i = 0; i < count; ++i, ++next) {
        // The keys lie in the order given: fetch ahead of their turn.
        if (next + kAhead < sorted_.size()) __builtin_prefetch(e_.key(sorted_[next + kAhead].at));
        Put(node, i, 0, sorted_[next]);
      }
      node.set_count(count);
      last_[n] = count > 0 ? static_cast<uint32_t>(next - 1) : 0;
    }
    return kOk;
  }

  Status Branches(uint32_t nodes, uint32_t children, uint32_t first_child) {
    const uint32_t fan = f_.capacity + 1u;
    std::vector<uint32_t> last(nodes);
    uint32_t child = 0;
    for (uint32_t n = 0; n < nodes; ++n) {
      uint8_t* block = nullptr;
      if (Status s = out_.Next(block); s != kOk) return s;
      Node node(block, f_);
      const uint32_t count = ChildrenOf(n, nodes, children, fan) - 1;
      for (uint32_t i = 0; i < count; ++i, ++child) {
        Put(node, i, static_cast<uint16_t>(first_child + child), sorted_[last_[child]]);
      }
      node.set_child(count, static_cast<uint16_t>(first_child + child));
      node.set_count(static_cast<uint8_t>(count));
      last[n] = last_[child++];
    }
    last_ = std::move(last);
    return kOk;
  }

  BlockWriter& out_;
  const Entries& e_;
  const std::vector<Sortable>& sorted_;
  const NodeFormat f_;
  // The place in sorted_ of the last entry of each node's subtree at the
  // level written last.
  std::vector<uint32_t> last_;
};

Status WriteFile(int fd, const IndexDefinition& d, const Entries& e,
                 const std::vector<Sortable>& sorted, const Shape& shape) {
  const bool dbase3 = e.shape.dbase3;
  const uint16_t entry_size =
      dbase3 ? index::EntrySize3(e.shape.key_length) : index::EntrySize2(e.shape.key_length);
  const NodeFormat format = NodeFormat::Of(dbase3, entry_size, e.shape.key_length,
                                           static_cast<uint8_t>(index::KeysPerNode(entry_size)));
  BlockWriter out(fd);
  uint8_t* header = nullptr;
  if (Status s = out.Next(header); s != kOk) return s;
  index::BuildHeader(header, dbase3, d.unique, d.key_expression, e.shape.key_length,
                     e.shape.key_type);
  const auto blocks = static_cast<uint16_t>(shape.blocks);
  index::StoreHeaderTree(header, dbase3, static_cast<uint16_t>(blocks - 1), blocks);
  TreeWriter tree(out, e, sorted, format);
  if (Status s = tree.Write(shape); s != kOk) return s;
  if (Status s = out.Flush(); s != kOk) return s;
  return ::fsync(fd) == 0 ? kOk : static_cast<Status>(dos::FromErrno(errno));
}

uint32_t Capacity(const index::KeyShape& shape) {
  const uint16_t entry_size = shape.dbase3 ? index::EntrySize3(shape.key_length)
                                           : index::EntrySize2(shape.key_length);
  return NodeFormat::Of(shape.dbase3, entry_size, shape.key_length,
                        static_cast<uint8_t>(index::KeysPerNode(entry_size)))
      .capacity;
}

}  // namespace

Status BuildIndexFile(const std::string& path, const IndexDefinition& definition,
                      const std::vector<IndexKey>& keys, IndexBuilt& built, IndexFileMode mode) {
  if (Status s = index::CheckNewIndex(definition.layout, definition.key_expression,
                                      definition.key_length);
      s != kOk) {
    return s;
  }
  // Entries are numbered in 32 bits; far fewer fill every block there is.
  if (keys.size() > UINT32_MAX) return kIndexFull;
  Entries entries;
  std::vector<Sortable> sorted;
  if (Status s = MakeEntries(definition, keys, entries, sorted); s != kOk) return s;
  uint64_t left_out = 0;
  SortEntries(entries, definition.unique, sorted, left_out);
  const Shape shape = PlanShape(sorted.size(), Capacity(entries.shape));
  if (shape.blocks > index::kBlockLimit) return kIndexFull;
  const bool create = mode == IndexFileMode::kCreateNew;
  const int fd = create ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)
                        : ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return errno == EEXIST ? kFileExists : static_cast<Status>(dos::FromErrno(errno));
  Status s = WriteFile(fd, definition, entries, sorted, shape);
  if (s != kOk && !create) {
    // A file the caller made is theirs to remove: it is only emptied, as far
    // as that is possible after a failure.
    [[maybe_unused]] const int emptied = ::ftruncate(fd, 0);
  }
  if (::close(fd) != 0 && s == kOk) s = static_cast<Status>(dos::FromErrno(errno));
  if (s != kOk) {
    if (create) ::unlink(path.c_str());
    return s;
  }
  built = IndexBuilt{sorted.size(), left_out, static_cast<uint32_t>(shape.blocks),
                     static_cast<int>(shape.levels.size())};
  return kOk;
}

}  // namespace orvane
