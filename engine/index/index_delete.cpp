// DeleteKEY: Remove, Climb and Finish at the root. Each node is changed in
// its cache buffer and stored before the next one is fetched, from the leaf
// upwards; the path stack names each parent.
#include "engine/index/index_delete.h"

#include <array>
#include <cstring>

#include "engine/host/host_services.h"
#include "engine/index/index_node.h"
#include "engine/index/index_search.h"

namespace orvane::index {
namespace {

// The state of one deletion: whether the last key of a subtree changed, in
// which case the branch entry that copies it takes this key and record
// number.
struct Repair {
  IndexControlBlock& icb;
  bool separator_changed = false;
  uint32_t separator_record = 0;
  std::array<uint8_t, kMaxKeyLength> separator_key{};

  void NewSeparator(const Node& node, uint32_t entry) {
    separator_record = node.record(entry);
    std::memcpy(separator_key.data(), node.key(entry), icb.key_length());
    separator_changed = true;
  }
};

// A root left with no entry but a child hands the root over to that child.
Status FinishAtRoot(IndexControlBlock& icb, const Node& root) {
  if (root.count() == 0 && root.child(0) != 0) {
    icb.set_root(root.child(0));
    icb.mark_header_changed();
  }
  return kOk;
}

// Fetches the parent popped from the path stack: its block and entry.
Status FetchParent(IndexControlBlock& icb, Node& parent, uint16_t& block, uint8_t& entry) {
  if (!PopPath(icb)) return kNotAnIndex;  // a node below the root has a parent
  block = icb.current_block();
  entry = icb.current_entry();
  if (Status s = FetchNode(icb, block, parent); s != kOk) return s;
  return entry > parent.count() ? kNotAnIndex : kOk;
}

// Climbs from node `x` (not the root) of block `block`, pointing its parent
// at it (or at its only child when it is empty) and refreshing the parent's
// copy of its last key.
Status Climb(Repair& repair, uint16_t block, const Node& x) {
  IndexControlBlock& icb = repair.icb;
  uint16_t d = x.count() == 0 ? x.child(0) : block;
  for (;;) {
    Node p;
    uint16_t p_block = 0;
    uint8_t j = 0;
    if (Status s = FetchParent(icb, p, p_block, j); s != kOk) return s;
    p.set_child(j, d);
    if (j < p.count()) {
      if (repair.separator_changed) {
        p.set_record(j, repair.separator_record);
        std::memcpy(p.key(j), repair.separator_key.data(), icb.key_length());
      }
      return StoreNode(icb, p_block, p);
    }
    if (Status s = StoreNode(icb, p_block, p); s != kOk) return s;
    if (p_block == icb.root()) return kOk;
    d = p.count() == 0 ? p.child(0) : p_block;
  }
}

// Removes entry i of node `block`, and what must go with it.
Status Remove(Repair& repair, uint16_t block, uint32_t i) {
  IndexControlBlock& icb = repair.icb;
  for (;;) {
    Node x;
    if (Status s = FetchNode(icb, block, x); s != kOk) return s;
    if (i >= x.count()) return kNotAnIndex;
    x.Remove(i);
    if (Status s = StoreNode(icb, block, x); s != kOk) return s;
    if (block == icb.root()) return FinishAtRoot(icb, x);
    if (x.count() > 0) {
      if (i < x.count()) return kOk;
      if (x.leaf()) {
        repair.NewSeparator(x, x.count() - 1u);
      }
      return Climb(repair, block, x);
    }
    if (x.child(0) != 0) return Climb(repair, block, x);
    // An emptied leaf leaves the tree.
    Node p;
    uint16_t p_block = 0;
    uint8_t j = 0;
    if (Status s = FetchParent(icb, p, p_block, j); s != kOk) return s;
    if (j < p.count()) {
      block = p_block;
      i = j;
      continue;
    }
    if (p.count() == 0) return kNotAnIndex;  // a parent always has an entry left of its trailing child
    repair.NewSeparator(p, p.count() - 1u);
    p.set_count(static_cast<uint8_t>(p.count() - 1));
    if (Status s = StoreNode(icb, p_block, p); s != kOk) return s;
    if (p_block == icb.root()) return FinishAtRoot(icb, p);
    return Climb(repair, p_block, p);
  }
}

}  // namespace

Status DeleteKey(core::ControlBlock& slot, const std::string& text, double record) {
  IndexControlBlock icb(slot);
  const KeyShape shape = icb.key_shape();
  if (!shape.numeric && text.size() != shape.key_length) return kBadKeyLength;
  const uint8_t own_length = shape.key_length;
  if (Status s = Locate(icb, text, own_length, host::RealToLong(record)); s != kOk) return s;
  Repair repair{icb};
  // From the first node stored on, a failure may leave the tree half repaired.
  icb.set_changing(true);
  return Remove(repair, icb.current_block(), icb.current_entry());
}

}  // namespace orvane::index
