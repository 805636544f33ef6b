// Nodes: a view of one 512-byte node block (in a cache buffer or a private
// copy) through which every entry, record number and child pointer is read
// and written, and the fetch that checks a node read from the file before
// anything looks inside it. The byte layout is in index_layout.h.
#ifndef ORVANE_ENGINE_INDEX_INDEX_NODE_H_
#define ORVANE_ENGINE_INDEX_INDEX_NODE_H_

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/block_cache.h"
#include "engine/core/bytes.h"
#include "engine/index/index_control_block.h"
#include "engine/index/index_layout.h"

namespace orvane::index {

// How the nodes of one index are laid out.
struct NodeFormat {
  NodeWidths widths;
  uint16_t entry_size;
  uint8_t key_length;
  // Most entries a node may hold: keys per node, or one fewer when a header
  // written elsewhere names an entry size whose full node would not leave
  // room for the trailing pointer within the block.
  uint8_t capacity;

  static NodeFormat Of(bool dbase3, uint16_t entry_size, uint8_t key_length,
                       uint8_t keys_per_node) {
    NodeFormat f{dbase3 ? kNode3 : kNode2, entry_size, key_length, 0};
    // Only the dBASE III layout can name an entry size whose full node
    // overflows (its count and pointer are wider); keys per node is exact
    // otherwise, so the division is needed only for those sizes.
    const uint32_t used = f.widths.count + f.widths.pointer + uint32_t{f.entry_size} * keys_per_node;
    f.capacity = used <= kBlockSize ? keys_per_node : static_cast<uint8_t>(keys_per_node - 1);
    return f;
  }
  static NodeFormat Of(const IndexControlBlock& icb) {
    return Of(icb.dbase3(), icb.entry_size(), icb.key_length(), icb.keys_per_node());
  }
};

class Node {
 public:
  Node() = default;
  Node(uint8_t* bytes, const NodeFormat& format) : bytes_(bytes), f_(format) {}

  uint8_t* bytes() const { return bytes_; }
  uint8_t count() const { return bytes_[0]; }
  void set_count(uint8_t v) { bytes_[0] = v; }
  // Entry i, for i up to count: the child field of entry count is the
  // trailing pointer.
  uint8_t* entry(uint32_t i) const { return bytes_ + f_.widths.count + f_.entry_size * i; }
  uint16_t child(uint32_t i) const { return core::LoadU16(entry(i)); }
  void set_child(uint32_t i, uint16_t block) {
    if (f_.widths.pointer == 4) {
      core::StoreU32(entry(i), block);
    } else {
      core::StoreU16(entry(i), block);
    }
  }
  uint32_t record(uint32_t i) const {
    const uint8_t* p = entry(i) + f_.widths.pointer;
    return f_.widths.record == 4 ? core::LoadU32(p) : core::LoadU16(p);
  }
  void set_record(uint32_t i, uint32_t record) {
    uint8_t* p = entry(i) + f_.widths.pointer;
    if (f_.widths.record == 4) {
      core::StoreU32(p, record);
    } else {
      core::StoreU16(p, static_cast<uint16_t>(record));
    }
  }
  uint8_t* key(uint32_t i) const { return entry(i) + f_.widths.pointer + f_.widths.record; }
  // A leaf node where a whole-node decision is needed: entry 0's child (the
  // trailing pointer of an empty node) is 0.
  bool leaf() const { return child(0) == 0; }
  bool full() const { return count() >= f_.capacity; }

  // Puts an entry at position i, moving entries i.. and the trailing pointer
  // up by one entry. The node must not be full.
  void Insert(uint32_t i, uint16_t child, uint32_t record, const uint8_t* key, uint8_t length) {
    std::memmove(entry(i + 1), entry(i), f_.entry_size * (count() - i) + f_.widths.pointer);
    set_child(i, child);
    set_record(i, record);
    std::memcpy(entry(i) + f_.widths.pointer + f_.widths.record, key,
                std::min<uint8_t>(length, f_.key_length));
    set_count(static_cast<uint8_t>(count() + 1));
  }
  // Zeroes the bytes after the trailing pointer. Their content is free, but
  // readers elsewhere look at them as if they were one more entry, so they
  // never keep stale keys.
  void ClearTail() {
    uint8_t* end = entry(count()) + f_.widths.pointer;
    std::memset(end, 0, static_cast<size_t>(bytes_ + kBlockSize - end));
  }
  // Removes entry i, moving the later entries and the trailing pointer down.
  void Remove(uint32_t i) {
    std::memmove(entry(i), entry(i + 1), f_.entry_size * (count() - i - 1) + f_.widths.pointer);
    set_count(static_cast<uint8_t>(count() - 1));
  }

 private:
  uint8_t* bytes_ = nullptr;
  NodeFormat f_{};
};

// Stores a node changed in the current buffer.
[[nodiscard]] inline Status StoreNode(IndexControlBlock& icb, uint16_t block, Node& node) {
  node.ClearTail();
  return core::Store(icb, block);
}

// Fetches node `block` into the current buffer and checks its count; a
// block number outside the file or a count the node cannot hold is a damaged
// index.
[[nodiscard]] inline Status FetchNode(IndexControlBlock& icb, uint16_t block, Node& node) {
  if (block == kHeaderBlock || block >= icb.block_count()) return kNotAnIndex;
  if (Status s = core::Fetch(icb, block); s != kOk) return s;
  const NodeFormat format = NodeFormat::Of(icb);
  node = Node(core::CurrentBytes(icb), format);
  return node.count() > format.capacity ? kNotAnIndex : kOk;
}

}  // namespace orvane::index

#endif  // ORVANE_ENGINE_INDEX_INDEX_NODE_H_
