// The path stack in one-unit locked runs of the pool.
#include "engine/index/index_control_block.h"

#include "engine/core/block_cache.h"

namespace orvane::index {
namespace {

// A stack page holds a link to the page below, a pair count, then pairs of a 16-bit block number
// and an entry byte.
struct Page {
  uint8_t* bytes;
  uint16_t link() const { return core::LoadU16(bytes + kPageLink); }
  uint16_t count() const { return core::LoadU16(bytes + kPageCount); }
  void set_count(uint16_t v) { core::StoreU16(bytes + kPageCount, v); }
  uint8_t* pair(uint16_t k) const { return bytes + kPagePairs + kPairSize * k; }
};

Page PageAt(uint16_t unit) { return Page{core::UnitBytes(unit)}; }

}  // namespace

Status PushPath(IndexControlBlock& icb, uint16_t block, uint8_t entry) {
  uint16_t top = icb.path_stack();
  // A new page is locked when the stack is empty or its top page is full. It links to the old top,
  // so the pages chain from newest to oldest. If locking fails, the stack is left as it was.
  if (top == 0 || PageAt(top).count() >= kPairsPerPage) {
    uint16_t unit = 0;
    if (Status s = core::LockRun(1, unit); s != kOk) return s;
    core::StoreU16(core::UnitBytes(unit) + kPageLink, top);
    PageAt(unit).set_count(0);
    icb.set_path_stack(unit);
    top = unit;
  }
  Page page = PageAt(top);
  uint8_t* pair = page.pair(page.count());
  core::StoreU16(pair, block);
  pair[2] = entry;
  page.set_count(static_cast<uint16_t>(page.count() + 1));
  return kOk;
}

bool PopPath(IndexControlBlock& icb) {
  for (uint16_t top = icb.path_stack(); top != 0; top = icb.path_stack()) {
    Page page = PageAt(top);
    // A page emptied by earlier pops stays locked until a later pop reaches it or Clear runs. Only
    // then is it unlinked and unlocked.
    if (page.count() == 0) {
      icb.set_path_stack(page.link());
      (void)core::UnlockRun(top);
      continue;
    }
    const uint16_t k = static_cast<uint16_t>(page.count() - 1);
    page.set_count(k);
    // The popped pair becomes the current position.
    icb.set_position(core::LoadU16(page.pair(k)), page.pair(k)[2]);
    return true;
  }
  icb.set_position(icb.root(), kBeforeFirst);
  return false;
}

void ClearPath(IndexControlBlock& icb) {
  for (uint16_t top = icb.path_stack(); top != 0; top = icb.path_stack()) {
    // The link is read and stored while the page is still locked, before it is unlocked.
    icb.set_path_stack(PageAt(top).link());
    (void)core::UnlockRun(top);
  }
  icb.set_position(icb.root(), kBeforeFirst);
}

uint32_t PathDepth(const IndexControlBlock& icb) {
  uint32_t depth = 0;
  // Emptied pages still on the chain add zero to the depth.
  for (uint16_t top = icb.path_stack(); top != 0; top = PageAt(top).link()) {
    depth += PageAt(top).count();
  }
  return depth;
}

}  // namespace orvane::index
