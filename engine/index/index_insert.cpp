// AddKEY: the insertion place after any equal keys, and node splits.
//
// A split is planned in full before anything is written:
//  1. every node that changes is copied out of the cache and changed in the
//     copy, climbing the path stack as far as the splits go;
//  2. the new block numbers are checked against the 16-bit limit (kIndexFull)
//     and a block met twice on the path is a damaged index (kNotAnIndex);
//  3. the new nodes are written first: they are beyond the block count, so a
//     failure there leaves the tree as it was;
//  4. the block count and root are updated, then the changed nodes are
//     written from the top down. A node's moved half is then reachable from
//     its parent before it leaves the node, so a failure part-way can show
//     some keys twice but never loses one.
#include "engine/index/index_insert.h"

#include <array>
#include <cstring>
#include <vector>

#include "engine/host/host_services.h"
#include "engine/index/index_node.h"
#include "engine/index/index_search.h"

namespace orvane::index {
namespace {

struct Image {
  uint16_t block;
  std::array<uint8_t, kBlockSize> bytes;
};

// The entry waiting to go into a node.
struct Pending {
  std::array<uint8_t, kMaxKeyLength> key{};
  uint8_t length = 0;
  uint32_t record = 0;
  uint16_t child = 0;
};

Status CopyNode(IndexControlBlock& icb, uint16_t block, Image& image) {
  Node node;
  if (Status s = FetchNode(icb, block, node); s != kOk) return s;
  image.block = block;
  std::memcpy(image.bytes.data(), node.bytes(), kBlockSize);
  return kOk;
}

Status WriteImage(IndexControlBlock& icb, const Image& image) {
  if (Status s = core::Claim(icb, image.block); s != kOk) return s;
  std::memcpy(core::CurrentBytes(icb), image.bytes.data(), kBlockSize);
  Node node(core::CurrentBytes(icb), NodeFormat::Of(icb));
  return StoreNode(icb, image.block, node);
}

bool Holds(const std::vector<Image>& images, uint16_t block) {
  for (const Image& image : images) {
    if (image.block == block) return true;
  }
  return false;
}

// The plan of a split: changed nodes bottom-up, new nodes, and the outcome.
struct SplitPlan {
  std::vector<Image> changed;
  std::vector<Image> created;
  uint32_t block_count = 0;
  uint16_t new_root = 0;
  uint16_t top_block = 0;
  uint8_t top_entry = 0;
};

// Splits the full node `image` with the pending entry going to position i;
// on return the pending entry is the separator and `right` the new node.
void SplitNode(const NodeFormat& f, Image& image, uint32_t i, Pending& pending, Image& right) {
  const uint32_t m = f.capacity;
  const uint32_t split = i <= m / 2 ? m / 2 : m / 2 + 1;
  Node left(image.bytes.data(), f);
  right.bytes.fill(0);
  Node r(right.bytes.data(), f);
  std::memcpy(r.entry(0), left.entry(split), f.entry_size * (m - split) + f.widths.pointer);
  r.set_count(static_cast<uint8_t>(m - split));
  left.set_count(static_cast<uint8_t>(split));
  Node& into = i <= split ? left : r;
  into.Insert(i <= split ? i : i - split, pending.child, pending.record, pending.key.data(),
              pending.length);
  const uint32_t last = left.count() - 1u;
  pending.record = left.record(last);
  std::memcpy(pending.key.data(), left.key(last), f.key_length);
  pending.length = f.key_length;
  pending.child = image.block;
  // A branch gives its last entry up to the parent; that entry's child
  // becomes its trailing pointer.
  if (!left.leaf()) left.set_count(static_cast<uint8_t>(last));
}

Status PlanSplit(IndexControlBlock& icb, uint16_t block, uint32_t i, Pending pending,
                 SplitPlan& plan) {
  const NodeFormat f = NodeFormat::Of(icb);
  plan.block_count = icb.block_count();
  Image image{};
  if (Status s = CopyNode(icb, block, image); s != kOk) return s;
  for (;;) {
    Image right{};
    right.block = static_cast<uint16_t>(plan.block_count++);
    SplitNode(f, image, i, pending, right);
    plan.changed.push_back(image);
    plan.created.push_back(right);
    if (!PopPath(icb)) {
      Image root{};
      root.block = static_cast<uint16_t>(plan.block_count++);
      root.bytes.fill(0);
      Node top(root.bytes.data(), f);
      top.set_child(0, right.block);
      top.Insert(0, pending.child, pending.record, pending.key.data(), pending.length);
      plan.created.push_back(root);
      plan.new_root = root.block;
      plan.top_block = root.block;
      return kOk;
    }
    const uint16_t parent = icb.current_block();
    const uint8_t j = icb.current_entry();
    if (Holds(plan.changed, parent)) return kNotAnIndex;
    if (Status s = CopyNode(icb, parent, image); s != kOk) return s;
    Node p(image.bytes.data(), f);
    if (j > p.count()) return kNotAnIndex;
    p.set_child(j, right.block);
    if (!p.full()) {
      p.Insert(j, pending.child, pending.record, pending.key.data(), pending.length);
      plan.changed.push_back(image);
      plan.top_block = parent;
      plan.top_entry = j;
      return kOk;
    }
    i = j;
  }
}

Status Split(IndexControlBlock& icb, uint16_t block, uint32_t i, const Pending& pending) {
  SplitPlan plan;
  if (Status s = PlanSplit(icb, block, i, pending, plan); s != kOk) return s;
  if (plan.block_count > kBlockLimit) return kIndexFull;
  for (const Image& image : plan.created) {
    if (Status s = WriteImage(icb, image); s != kOk) return s;
  }
  icb.set_block_count(static_cast<uint16_t>(plan.block_count));
  if (plan.new_root != 0) icb.set_root(plan.new_root);
  icb.mark_header_changed();
  // The new nodes are not in the tree yet; from the first changed node
  // stored on, a failure may leave the tree half split.
  icb.set_changing(true);
  for (auto image = plan.changed.rbegin(); image != plan.changed.rend(); ++image) {
    if (Status s = WriteImage(icb, *image); s != kOk) return s;
  }
  icb.set_position(plan.top_block, plan.top_entry);
  return kOk;
}

// Moves the position from the last of the keys equal to the pending key to
// the first entry after them; kEndOfIndex when they end the index.
Status PassEqualKeys(IndexControlBlock& icb) {
  const uint32_t limit = StepLimit(icb);
  for (uint32_t steps = 0;; ++steps) {
    if (steps > limit) return kNotAnIndex;
    if (Status s = Step(icb, Direction::kNext); s != kOk) return s;
    if (!CurrentEqualsWorkKey(icb)) return kOk;
  }
}

// Leaves the position at the insertion place.
Status FindInsertionPlace(IndexControlBlock& icb) {
  Node root;
  if (Status s = FetchNode(icb, icb.root(), root); s != kOk) return s;
  icb.set_position(icb.root(), 0);
  if (root.count() == 0) return kOk;
  Status s = Descend(icb, EqualMode::kLast);
  if (s == kKeyNotFound) return kOk;
  if (s != kOk) return s;
  if (icb.unique()) return kDuplicateKey;
  s = PassEqualKeys(icb);
  if (s != kEndOfIndex) return s;
  // The equal keys end the index: the place is just after its last entry.
  if (s = FetchNode(icb, icb.root(), root); s != kOk) return s;
  icb.set_position(icb.root(), root.count());
  if (s = Step(icb, Direction::kPrevious); s != kOk) return s;
  icb.set_current_entry(static_cast<uint8_t>(icb.current_entry() + 1));
  return kOk;
}

}  // namespace

Status AddKey(core::ControlBlock& slot, const std::string& text, double record) {
  IndexControlBlock icb(slot);
  const KeyShape shape = icb.key_shape();
  if (!shape.numeric && text.size() != shape.key_length) return kBadKeyLength;
  KeyWork work;
  work.SetKey(shape, text);
  if (record < 0) return kRecordOutOfRange;
  work.set_record(host::RealToLong(record));
  work.set_child(0);
  ClearPath(icb);
  if (Status s = FindInsertionPlace(icb); s != kOk) return s;
  const uint16_t block = icb.current_block();
  const uint8_t i = icb.current_entry();
  Node node;
  if (Status s = FetchNode(icb, block, node); s != kOk) return s;
  if (i > node.count()) return kNotAnIndex;
  if (!node.full()) {
    node.Insert(i, 0, work.record(), work.key(), work.compare_length());
    icb.set_changing(true);
    return StoreNode(icb, block, node);
  }
  Pending pending;
  std::memcpy(pending.key.data(), work.key(), kMaxKeyLength);
  pending.length = work.compare_length();
  pending.record = work.record();
  return Split(icb, block, i, pending);
}

}  // namespace orvane::index
