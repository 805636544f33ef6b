// Descend, Step, Locate and GetKEY.
#include "engine/index/index_search.h"

#include <algorithm>

#include "engine/host/host_services.h"
#include "engine/index/index_node.h"

namespace orvane::index {
namespace {

// Empties the path stack before an error is passed up, so no later step climbs through pairs
// pushed by the failed descent.
Status Fail(IndexControlBlock& icb, Status s) {
  ClearPath(icb);
  return s;
}

// The search key's compare length, never past an entry's key.
uint8_t SearchLength(const IndexControlBlock& icb, const KeyWork& work) {
  // For example, a compare length of 100 on an index with 10-byte keys compares 10 bytes.
  return std::min(work.compare_length(), icb.key_length());
}

// Leaves the position at the marker for the end that was passed: after-last going forward,
// before-first going back. GetKey then answers that direction with kEndOfIndex at once, and the
// other direction restarts from FirstOrLast.
Status End(IndexControlBlock& icb, Direction direction) {
  ClearPath(icb);
  icb.set_current_entry(direction == Direction::kNext ? kAfterLast : kBeforeFirst);
  return kEndOfIndex;
}

// Goes down into the child at `pos` of `block`, landing at its first or its
// trailing position.
Status Enter(IndexControlBlock& icb, uint16_t& block, int& pos, Node& node, Direction direction,
             int64_t& depth) {
  // The child is read before FetchNode points `node` at the child's bytes. The stack depth is
  // counted only on the first descent of a step, and the pushed pair lets the climb resume at this
  // position.
  const uint16_t child = node.child(static_cast<uint32_t>(pos));
  if (depth < 0) depth = PathDepth(icb);  // counted only when a step goes down
  if (++depth > kMaxDepth) return kNotAnIndex;
  if (Status s = PushPath(icb, block, static_cast<uint8_t>(pos)); s != kOk) return s;
  if (Status s = FetchNode(icb, child, node); s != kOk) return s;
  block = child;
  pos = direction == Direction::kNext ? 0 : node.count();
  return kOk;
}

// First-or-last: the lowest or highest key, from the root with an empty
// path stack.
Status FirstOrLast(IndexControlBlock& icb, Direction direction) {
  Node root;
  if (Status s = FetchNode(icb, icb.root(), root); s != kOk) return Fail(icb, s);
  // An empty root leaves the position and the already cleared path stack as they were.
  if (root.count() == 0) return kEndOfIndex;
  const bool next = direction == Direction::kNext;
  if (root.leaf()) {
    icb.set_position(icb.root(), static_cast<uint8_t>(next ? 0 : root.count() - 1));
    return kOk;
  }
  // A branch root is positioned at entry 0 or at its trailing pointer. Both have a non-zero child,
  // so Step enters that subtree instead of moving past it.
  icb.set_position(icb.root(), next ? 0 : root.count());
  return Step(icb, direction);
}

// Copies the entry at the current position into the caller's variables.
Status ReturnCurrent(IndexControlBlock& icb, std::string& key, double& record) {
  Node node;
  if (Status s = FetchNode(icb, icb.current_block(), node); s != kOk) return Fail(icb, s);
  const uint8_t entry = icb.current_entry();
  // This also rejects the before-first and after-last markers and a node that shrank under the
  // position.
  if (entry >= node.count()) return Fail(icb, kNotAnIndex);
  const KeyShape shape = icb.key_shape();
  const double number = host::LongToReal(node.record(entry));
  TextFromKey(shape, node.key(entry), key);
  record = number;
  return kOk;
}

// The first entry greater than the key at full length.
Status Greater(IndexControlBlock& icb, const std::string& text) {
  // Record 0 accepts any record. If no equal key exists, Descend has already left the position at
  // the first leaf entry above the key.
  Status s = Locate(icb, text, icb.key_length(), 0);
  if (s == kKeyNotFound) {
    Node node;
    if (s = FetchNode(icb, icb.current_block(), node); s != kOk) return Fail(icb, s);
    return icb.current_entry() < node.count() ? kOk : kEndOfIndex;
  }
  const uint32_t limit = StepLimit(icb);
  // The work area still holds the searched key, so each step is compared with it until the first
  // greater entry. StepLimit bounds a scan that would otherwise loop in a cyclic tree.
  for (uint32_t steps = 0; s == kOk; ++steps) {
    if (steps > limit) return Fail(icb, kNotAnIndex);
    if (s = Step(icb, Direction::kNext); s != kOk) return s;
    if (!CurrentEqualsWorkKey(icb)) return kOk;
  }
  return s;
}

// Character text may not be longer than the key. Numeric text may be up to 255 characters in the
// dBASE III layout and up to the display width (the key type) in the dBASE II layout.
bool FindTextFits(const IndexControlBlock& icb, const std::string& text) {
  const KeyShape shape = icb.key_shape();
  if (!shape.numeric) return text.size() <= shape.key_length;
  return text.size() <= (shape.dbase3 ? 255u : shape.key_type);
}

}  // namespace

// One more than the most entries all the file's blocks could hold. For example, 2 blocks of
// capacity 25 give 51, and a scan that makes more visits than that is revisiting nodes.
uint32_t StepLimit(const IndexControlBlock& icb) {
  return static_cast<uint32_t>(icb.block_count()) * NodeFormat::Of(icb).capacity + 1;
}

// A binary search on each node. With keys A B B C and key B, first-equal ends at lo 1; last-equal
// ends at lo 3 and then backs up to entry 2. Since a branch key copies its subtree's last key, the
// chosen entry's child holds the wanted equal key.
Status Descend(IndexControlBlock& icb, EqualMode mode) {
  const KeyWork work;
  const KeyShape shape = icb.key_shape();
  const uint8_t length = SearchLength(icb, work);
  const bool last = mode == EqualMode::kLast;
  uint16_t block = icb.root();
  for (uint32_t depth = 0;; ++depth) {
    Node node;
    if (Status s = FetchNode(icb, block, node); s != kOk) return Fail(icb, s);
    auto compare = [&](uint32_t i) { return CompareKeys(shape, work.key(), length, node.key(i)); };
    // The first entry the key is below (last-equal) or not above (first-equal).
    uint32_t lo = 0, hi = node.count();
    while (lo < hi) {
      const uint32_t mid = (lo + hi) / 2;
      const int order = compare(mid);
      if (order > 0 || (last && order == 0)) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    uint32_t target = lo;
    bool equal = false;
    if (last) {
      equal = target > 0 && compare(target - 1) == 0;
      if (equal) --target;
    } else {
      equal = target < node.count() && compare(target) == 0;
    }
    // A target equal to the count takes the trailing pointer.
    const uint16_t child = node.child(target);
    if (child == 0) {
      // The position is set even when no key is equal, because Locate's caller and Greater read it
      // on kKeyNotFound.
      icb.set_position(block, static_cast<uint8_t>(target));
      return equal ? kOk : kKeyNotFound;
    }
    if (depth + 1 >= kMaxDepth) return Fail(icb, kNotAnIndex);
    if (Status s = PushPath(icb, block, static_cast<uint8_t>(target)); s != kOk) return Fail(icb, s);
    block = child;
  }
}

// A step scans positions in key order. At position p of a node: a non-zero
// pointer is a subtree to enter (a branch entry's key is only a copy of its
// subtree's last key); otherwise an entry below the count is the result;
// past the node's ends the scan climbs to the parent's next position.
Status Step(IndexControlBlock& icb, Direction direction) {
  // The before-first and after-last markers clamp to the node's count.
  const bool next = direction == Direction::kNext;
  uint16_t block = icb.current_block();
  Node node;
  if (Status s = FetchNode(icb, block, node); s != kOk) return Fail(icb, s);
  int64_t depth = -1;
  int pos = std::min<int>(icb.current_entry(), node.count());
  // A position whose pointer leads down has not been visited yet.
  if (node.child(static_cast<uint32_t>(pos)) == 0) pos += next ? 1 : -1;
  const uint32_t limit = StepLimit(icb);
  for (uint32_t visits = 0;; ++visits) {
    if (visits > limit) return Fail(icb, kNotAnIndex);
    if (pos >= 0 && pos <= node.count()) {
      if (node.child(static_cast<uint32_t>(pos)) != 0) {
        if (Status s = Enter(icb, block, pos, node, direction, depth); s != kOk) return Fail(icb, s);
        continue;
      }
      if (pos < node.count()) {
        icb.set_position(block, static_cast<uint8_t>(pos));
        return kOk;
      }
      pos += next ? 1 : -1;
      continue;
    }
    // PopPath makes the parent's pair the current position. The climb then resumes one place
    // beyond the pointer just left. Branch entries are never returned because their pointers are
    // non-zero.
    if (!PopPath(icb)) return End(icb, direction);
    if (depth > 0) --depth;
    block = icb.current_block();
    if (Status s = FetchNode(icb, block, node); s != kOk) return Fail(icb, s);
    pos = std::min<int>(icb.current_entry(), node.count()) + (next ? 1 : -1);
  }
}

// Reads the current buffer directly, so it is only valid straight after Descend or Step has left
// the current node fetched.
bool CurrentEqualsWorkKey(const IndexControlBlock& icb) {
  const KeyWork work;
  Node node(core::CurrentBytes(icb), NodeFormat::Of(icb));
  return CompareKeys(icb.key_shape(), work.key(), SearchLength(icb, work),
                     node.key(icb.current_entry())) == 0;
}

// A negative compare length keeps the length that SetKey chose. With record 0 the first equal
// entry is the answer. Otherwise equal entries are walked until the record matches, and a dBASE II
// record number is compared in its 16 stored bits.
Status Locate(IndexControlBlock& icb, const std::string& text, int compare_length,
              uint32_t record) {
  KeyWork work;
  work.SetKey(icb.key_shape(), text);
  if (compare_length >= 0) work.set_compare_length(static_cast<uint8_t>(compare_length));
  work.set_record(record);
  ClearPath(icb);
  if (Status s = Descend(icb, EqualMode::kFirst); s != kOk || record == 0) return s;
  const uint32_t wanted = icb.dbase3() ? record : (record & 0xFFFF);
  const uint32_t limit = StepLimit(icb);
  for (uint32_t steps = 0;; ++steps) {
    if (steps > limit) return Fail(icb, kNotAnIndex);
    Node node(core::CurrentBytes(icb), NodeFormat::Of(icb));
    if (node.record(icb.current_entry()) == wanted) return kOk;
    if (Status s = Step(icb, Direction::kNext); s != kOk) return s;
    if (!CurrentEqualsWorkKey(icb)) return kKeyNotFound;
  }
}

Status GetKey(core::ControlBlock& slot, std::string& key, double& record, int16_t mode) {
  IndexControlBlock icb(slot);
  if (mode == kKeyFind && !FindTextFits(icb, key)) return kBadKeyLength;
  if (mode < kKeyFirst || mode > kKeyGreater) return kBadMode;
  // Clears the work area's record, which Locate itself overwrites later for finds.
  KeyWork().set_record(0);
  const bool empty_text = key.empty();
  Status s = kOk;
  switch (mode) {
    case kKeyFirst:
      ClearPath(icb);
      s = FirstOrLast(icb, Direction::kNext);
      break;
    case kKeyLast:
      ClearPath(icb);
      s = FirstOrLast(icb, Direction::kPrevious);
      break;
    case kKeyPrevious:
      if (icb.current_entry() == kBeforeFirst) return kEndOfIndex;
      s = icb.current_entry() == kAfterLast ? FirstOrLast(icb, Direction::kPrevious)
                                            : Step(icb, Direction::kPrevious);
      break;
    case kKeyNext:
      if (icb.current_entry() == kAfterLast) return kEndOfIndex;
      s = icb.current_entry() == kBeforeFirst ? FirstOrLast(icb, Direction::kNext)
                                              : Step(icb, Direction::kNext);
      break;
    case kKeyFind:
    case kKeyGreater:
      if (empty_text) {
        ClearPath(icb);
        s = FirstOrLast(icb, Direction::kNext);
      } else {
        s = mode == kKeyFind ? Locate(icb, key, -1, 0) : Greater(icb, key);
      }
      break;
  }
  if (s != kOk) return s;
  return ReturnCurrent(icb, key, record);
}

}  // namespace orvane::index
