// ReadIndexFacts, CheckIndexTree and IndexKeyText: an index file's header and
// a walk of its tree, read from the file's bytes through the engine's own
// header reader and node view (index_header.h, index_node.h). The walk never
// trusts a count or a pointer before checking it against the node, the block
// count and the file, and never goes deeper than a sound tree can be.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/index/index_header.h"
#include "engine/index/index_keys.h"
#include "engine/index/index_layout.h"
#include "engine/index/index_node.h"
#include "engine/inspect/read_only_file.h"
#include "orvane_inspect.h"

namespace orvane {
namespace {

using index::HeaderFacts;
using index::kBlockSize;
using index::Node;
using index::NodeFormat;

// Copies what the header says into the reported facts. The key expression is copied out here, byte
// by byte over its stated length, because LoadIndex clears the header's pointer to it right after.
// Any nonzero key type counts as numeric.
IndexFacts FactsOf(const HeaderFacts& h) {
  IndexFacts f;
  f.layout = h.dbase3 ? kLayoutDbase3 : kLayoutDbase2;
  f.key_expression.assign(reinterpret_cast<const char*>(h.expression), h.expression_length);
  f.key_length = h.key_length;
  f.key_type = h.key_type;
  f.numeric = h.key_type != 0;
  f.unique = h.unique;
  f.entry_size = h.entry_size;
  f.keys_per_node = h.keys_per_node;
  f.root = h.root;
  f.block_count = h.block_count;
  return f;
}

// The shape the key compare and conversion functions take. The key type is clamped before the
// narrowing cast, so a type of 300 gives 255 rather than wrapping to 44.
index::KeyShape ShapeOf(const IndexFacts& f) {
  return index::KeyShape{f.layout == kLayoutDbase3, f.numeric, static_cast<uint8_t>(f.key_length),
                         static_cast<uint8_t>(std::min(f.key_type, 0xFF))};
}

// The index's header block and the node blocks below its block count that
// the file holds, with what the header says.
struct IndexBytes {
  // Block 0 followed by node blocks. LoadIndex trims it to whole blocks, so blocks() never counts
  // a partial one.
  std::vector<uint8_t> bytes;
  HeaderFacts header;  // its expression is not kept: see facts
  IndexFacts facts;
  uint64_t blocks() const { return bytes.size() / kBlockSize; }
};

// Reads block 0 and accepts it under either header layout, the dBASE III one tried first. It then
// reads as many further blocks as both the header's block count and the file's size allow. A file
// shorter than one block is kNotAnIndex.
Status LoadIndex(const std::string& path, IndexBytes& out) {
  inspect::ReadOnlyFile file;
  if (Status s = file.Open(path, FileKind::kIndex); s != kOk) return s;
  out.bytes.assign(kBlockSize, 0);
  size_t got = 0;
  if (Status s = file.ReadAt(0, out.bytes.data(), kBlockSize, got); s != kOk) return s;
  if (got < kBlockSize) return kNotAnIndex;
  HeaderFacts& h = out.header;
  if (!index::ReadHeader3(out.bytes.data(), h) && !index::ReadHeader2(out.bytes.data(), h)) {
    return kNotAnIndex;
  }
  out.facts = FactsOf(h);
  // Cleared because the buffer the header was read from is resized below; facts keeps the copy of
  // the expression.
  h.expression = nullptr;
  // Whole blocks only: a file two and a half blocks long counts 2.
  out.facts.file_blocks = file.size() / kBlockSize;
  // Block numbers are 16 bits, so this is at most 32 MB whatever the header says.
  const uint64_t wanted = std::min<uint64_t>(h.block_count, out.facts.file_blocks) * kBlockSize;
  // A block count of 0 or 1, or a file of one block, leaves no node blocks to read.
  if (wanted <= kBlockSize) return kOk;
  out.bytes.resize(wanted);
  if (Status s = file.ReadAt(kBlockSize, out.bytes.data() + kBlockSize, wanted - kBlockSize, got);
      s != kOk) {
    return s;
  }
  // Keeps only the blocks fully read: a read that returns 3.5 blocks' worth keeps 3. Any block
  // beyond is left to Enter, which reports it as past the end.
  out.bytes.resize(kBlockSize + got / kBlockSize * kBlockSize);
  return kOk;
}

// One walk of the tree; see CheckIndexTree for the rules it checks.
class TreeWalk {
 public:
  // seen_ has one flag per block the header counts. Enter checks the range before it indexes
  // seen_.
  TreeWalk(IndexBytes& file, IndexTree& tree, bool keep_entries)
      : file_(file),
        tree_(tree),
        keep_entries_(keep_entries),
        format_(NodeFormat::Of(file.header.dbase3, file.header.entry_size, file.header.key_length,
                               file.header.keys_per_node)),
        shape_(ShapeOf(tree.facts)),
        seen_(file.header.block_count, false) {}

  // A root equal to the header block is the mark a failed write leaves, so nothing below it is
  // walked. Otherwise the root must be a block the header counts, and the walk is one recursive
  // Visit from it at depth 1.
  void Run() {
    const HeaderFacts& h = file_.header;
    if (h.root == index::kHeaderBlock) {
      tree_.facts.damaged = true;
      Report(ProblemKind::kIndexDamaged, -1, -1,
             "marked damaged by a write that failed; rebuild it from its table");
      return;
    }
    if (!index::NamesTree(h)) {
      Report(ProblemKind::kRootOutOfRange, h.root, -1,
             "root block " + std::to_string(h.root) + " is not below the block count " +
                 std::to_string(h.block_count));
      return;
    }
    // The root's last entry is not needed, and every problem has already been reported.
    Last last;
    (void)Visit(h.root, 1, true, last);
  }

 private:
  // The last leaf entry of a subtree: its key's bytes in the file and its record.
  struct Last {
    // Points into the loaded bytes; null until the subtree yields a leaf entry.
    const uint8_t* key = nullptr;
    uint32_t record = 0;
  };
  // kUnreadable: Enter or the count check refused the node, and nothing below it was counted.
  // kEmpty: readable, but no leaf entry anywhere beneath.
  enum class Subtree { kUnreadable, kEmpty, kHasEntries };

  void Report(ProblemKind kind, int64_t block, int64_t entry, std::string message,
              int64_t record = -1) {
    tree_.problems.push_back(Problem{kind, block, entry, record, std::move(message)});
  }

  // Checks that `block` may be read as a node at `depth`, and marks it seen.
  bool Enter(uint16_t block, int depth, int64_t parent, int64_t entry) {
    const std::string name = "block " + std::to_string(block);
    // The range check comes first so that seen_ is indexed only within its size.
    if (block == index::kHeaderBlock || block >= file_.header.block_count) {
      Report(ProblemKind::kBlockOutOfRange, parent, entry,
             "points to " + name + ", outside blocks 1.." +
                 std::to_string(file_.header.block_count - 1));
      return false;
    }
    if (seen_[block]) {
      Report(ProblemKind::kBlockReachedTwice, parent, entry,
             "points to " + name + ", reached before");
      return false;
    }
    // Marked before the end-of-file and depth checks, so a second pointer to a refused block
    // reports reached-twice rather than the same fault again.
    seen_[block] = true;
    if (block >= file_.blocks()) {
      Report(ProblemKind::kBlockPastEnd, block, -1, "lies past the end of the file");
      return false;
    }
    // seen_ already stops cycles; this bounds the recursion. The root counts as depth 1.
    if (depth > index::kMaxDepth) {
      Report(ProblemKind::kTreeTooDeep, block, -1,
             "more than " + std::to_string(index::kMaxDepth) + " levels below the root");
      return false;
    }
    return true;
  }

  Subtree Visit(uint16_t block, int depth, bool is_root, Last& last, int64_t parent = -1,
                int64_t parent_entry = -1) {
    if (!Enter(block, depth, parent, parent_entry)) return Subtree::kUnreadable;
    tree_.facts.depth = std::max(tree_.facts.depth, depth);
    const Node node(file_.bytes.data() + size_t{kBlockSize} * block, format_);
    const uint8_t count = node.count();
    // Entries past the capacity would lie outside the node, so none of it is read.
    if (count > format_.capacity) {
      Report(ProblemKind::kCountTooLarge, block, -1,
             "count " + std::to_string(count) + " above the " + std::to_string(format_.capacity) +
                 " entries a node holds");
      return Subtree::kUnreadable;
    }
    // An empty root is an empty index. Other empty nodes are reported but still walked, since
    // their trailing pointer may lead on.
    if (count == 0 && !is_root) Report(ProblemKind::kEmptyNode, block, -1, "holds no entry");
    CheckKind(node, block, count);
    bool any = false;
    // Runs to count inclusive because entry count is the trailing pointer. A branch with count 2
    // visits children 0, 1 and 2, but checks separators only at 0 and 1. A zero child is a leaf
    // entry only below count.
    for (uint32_t i = 0; i <= count; ++i) {
      const uint16_t child = node.child(i);
      if (child == 0) {
        if (i < count) any = true, Leaf(node, block, i, last);
        continue;
      }
      Last sub;
      // Each child gets a fresh Last, so this node's last changes only when a child actually
      // yields entries; it ends as the final leaf entry in walk order.
      const Subtree s = Visit(child, depth + 1, false, sub, block, i);
      if (s == Subtree::kEmpty && i < count) {
        Report(ProblemKind::kEmptySubtree, block, i, "its subtree holds no key");
      }
      if (s != Subtree::kHasEntries) continue;
      any = true, last = sub;
      if (i < count) Branch(node, block, i, is_root, sub);
    }
    return any ? Subtree::kHasEntries : Subtree::kEmpty;
  }

  // Entry 0 says whether a node is a leaf (child 0) or a branch; the other
  // entries must agree, and a leaf's trailing pointer is 0. A branch may
  // have a trailing pointer of 0 (other software writes such nodes).
  void CheckKind(const Node& node, uint16_t block, uint8_t count) {
    // Entry 0 defines the kind, so checking starts at 1. A branch stops before its trailing
    // pointer, while a leaf's nonzero trailing pointer is reported. At most one mixed-node problem
    // is given per node.
    const bool leaf = node.leaf();
    for (uint32_t i = 1; i <= count; ++i) {
      if (i == count && !leaf) break;
      if ((node.child(i) == 0) != leaf) {
        Report(ProblemKind::kMixedNode, block, i,
               leaf ? "a child pointer in a leaf node" : "a leaf entry in a branch node");
        return;
      }
    }
  }

  // Entries are counted and kept before the order checks, so out-of-order keys still appear in the
  // list. previous_ spans node boundaries, so order is checked across the whole leaf sequence.
  void Leaf(const Node& node, uint16_t block, uint32_t i, Last& last) {
    const uint8_t* key = node.key(i);
    const uint32_t record = node.record(i);
    ++tree_.facts.key_count;
    if (keep_entries_) tree_.entries.push_back(Entry(key, record));
    if (previous_ != nullptr) {
      const int order = index::CompareKeys(shape_, previous_, format_.key_length, key);
      // Equal keys are a problem only in a unique index.
      if (order > 0) {
        Report(ProblemKind::kKeyOrder, block, i, "key below the key before it", record);
      } else if (order == 0 && tree_.facts.unique) {
        Report(ProblemKind::kDuplicateKey, block, i,
               "key equal to the one before it in a unique index", record);
      }
    }
    previous_ = key;
    last = Last{key, record};
  }

  // The separator must match its subtree's last leaf entry. The key is compared as raw bytes, and
  // a key mismatch is reported in preference to a record mismatch.
  void Branch(const Node& node, uint16_t block, uint32_t i, bool is_root, const Last& sub) {
    const uint32_t record = node.record(i);
    if (std::memcmp(node.key(i), sub.key, format_.key_length) != 0) {
      Report(ProblemKind::kSeparator, block, i, "key differs from the last key of its subtree");
    } else if (record != sub.record) {
      Report(ProblemKind::kSeparator, block, i,
             "record " + std::to_string(record) + " differs from the last entry of its subtree (" +
                 std::to_string(sub.record) + ")");
    }
    // Only non-root separators with a nonzero record are gathered.
    if (!is_root && record != 0) tree_.inner_copies.push_back(Entry(node.key(i), record));
  }

  // Copies the key bytes, so the entry outlives the loaded buffer.
  IndexEntry Entry(const uint8_t* key, uint32_t record) const {
    return IndexEntry{std::string(reinterpret_cast<const char*>(key), format_.key_length), record};
  }

  IndexBytes& file_;
  IndexTree& tree_;
  const bool keep_entries_;
  const NodeFormat format_;
  const index::KeyShape shape_;
  std::vector<bool> seen_;
  // The last leaf key seen anywhere in the walk; null before the first.
  const uint8_t* previous_ = nullptr;
};

// Problems in the tree are findings, not failures: after a successful load this returns kOk and
// replaces tree. A load failure leaves tree untouched.
Status Walk(const std::string& path, IndexTree& tree, bool keep_entries) {
  IndexBytes file;
  if (Status s = LoadIndex(path, file); s != kOk) return s;
  IndexTree walked;
  walked.facts = std::move(file.facts);
  TreeWalk(file, walked, keep_entries).Run();
  tree = std::move(walked);
  return kOk;
}

}  // namespace

// Walks the whole tree without keeping entries, so facts such as depth, key_count and damaged come
// from the walk.
Status ReadIndexFacts(const std::string& path, IndexFacts& facts) {
  IndexTree tree;
  if (Status s = Walk(path, tree, false); s != kOk) return s;
  facts = std::move(tree.facts);
  return kOk;
}

Status CheckIndexTree(const std::string& path, IndexTree& tree) { return Walk(path, tree, true); }

// Character keys are returned as they are. Numeric ones are copied into a zero-filled buffer, cut
// at kMaxKeyLength, so a short key is padded with zero bytes.
std::string IndexKeyText(const IndexFacts& facts, const std::string& key) {
  if (!facts.numeric) return key;
  uint8_t bytes[index::kMaxKeyLength] = {};
  std::memcpy(bytes, key.data(), std::min<size_t>(key.size(), sizeof bytes));
  return index::TextFromKey(ShapeOf(facts), bytes);
}

std::string IndexKeyBytes(const IndexFacts& facts, const std::string& text) {
  uint8_t bytes[index::kMaxKeyLength];
  (void)index::KeyFromText(ShapeOf(facts), text, bytes);
  // Clamped so the string never reads past the buffer: a key length of -1 gives an empty string,
  // and one above kMaxKeyLength gives kMaxKeyLength bytes.
  const auto length =
      static_cast<size_t>(std::clamp(facts.key_length, 0, int{index::kMaxKeyLength}));
  return std::string(reinterpret_cast<const char*>(bytes), length);
}

}  // namespace orvane
