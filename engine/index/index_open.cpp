// OpenNDX and CloseNDX: the checks made when an index is opened, the header
// kept up to date at close, and the clean-up of an opening that fails.
#include "engine/index/index_open.h"

#include <algorithm>
#include <cstring>

#include "engine/core/block_cache.h"
#include "engine/core/bytes.h"
#include "engine/core/file_layer.h"
#include "engine/core/open_mode.h"
#include "engine/host/host_services.h"
#include "engine/index/index_control_block.h"
#include "engine/index/index_header.h"
#include "engine/index/index_layout.h"
#include "engine/platform/dos.h"

namespace orvane::index {
namespace {


constexpr int16_t kTrue = -1;

void FillControlBlock(IndexControlBlock& icb, const HeaderFacts& facts, bool unique) {
  uint8_t flags = core::kFlagKindIndex;
  if (facts.dbase3) flags |= kFlagDbase3;
  if (unique) flags |= kFlagUnique;
  icb.set_flags(flags);
  icb.set_root(facts.root);
  icb.set_block_count(facts.block_count);
  icb.set_position(facts.root, kBeforeFirst);
  icb.set_keys_per_node(facts.keys_per_node);
  // Any non-zero key type means numeric, so a wide value must not wrap to 0.
  icb.set_key_type(static_cast<uint8_t>(std::min<uint16_t>(facts.key_type, 0xFF)));
  icb.set_entry_size(facts.entry_size);
  icb.set_key_length(facts.key_length);
}

// Claims block `block`, lets `fill` write it, and stores it.
template <typename Fill>
Status WriteNewBlock(IndexControlBlock& icb, uint16_t block, Fill&& fill) {
  if (Status s = core::Claim(icb, block); s != kOk) return s;
  fill(core::CurrentBytes(icb));
  return core::Store(icb, block);
}

// Undoes an opening that failed once the file was open: the index's
// buffers are dropped, the file closed (and deleted when `created`), the
// slot freed and the caller's handle set to 0.
void AbandonOpen(IndexControlBlock& icb, const OpenArguments& args, bool created) {
  if (icb.current_buffer() != 0) (void)core::Release(icb);
  (void)core::FlushOwner(icb);
  (void)core::DosCall([&] { return dos::Close(icb.file_handle()); });
  if (created) (void)core::DosCall([&] { return dos::Delete(args.name.c_str()); });
  (void)core::ReleaseSlot(icb);
  args.handle = 0;
}

// Claims a slot and runs `open_file` to get its DOS handle; on failure the
// slot is freed again and the handle variable is 0.
template <typename OpenFile>
Status ClaimAndOpen(OpenArguments& args, core::ControlBlock& slot, OpenFile&& open_file) {
  if (Status s = core::ClaimSlot(args.handle, slot); s != kOk) return s;
  uint8_t dos_handle = 0;
  if (Status s = core::DosCall([&] { return open_file(dos_handle); }); s != kOk) {
    (void)core::ReleaseSlot(slot);
    args.handle = 0;
    return s;
  }
  slot.set_file_handle(dos_handle);
  return kOk;
}

Status CreateIndex(OpenArguments& args) {
  if (Status s = CheckNewIndex(args.format, args.expression, args.key_length); s != kOk) return s;
  bool exists = false;
  if (core::NameExists(args.name, exists) == kOk && exists &&
      core::ModeAction(args.mode) == kModeCreateNew) {
    return kFileExists;
  }
  core::ControlBlock slot;
  Status s = ClaimAndOpen(args, slot, [&](uint8_t& h) { return dos::Create(args.name.c_str(), h); });
  if (s != kOk) return s;
  IndexControlBlock icb(slot);
  const bool numeric = args.numeric != 0;
  const bool dbase3 = args.format == kLayoutDbase3;
  const NewKey key = NewKeyOf(dbase3, numeric, args.key_length);
  const uint8_t key_length = key.key_length, key_type = key.key_type;
  // The host's true (-1) is odd; so is any other value meant as true here.
  const bool unique_byte = (args.unique & 1) != 0;
  s = WriteNewBlock(icb, kHeaderBlock, [&](uint8_t* h) {
    BuildHeader(h, args.format == kLayoutDbase3, unique_byte, args.expression, key_length, key_type);
  });
  if (s == kOk) {
    s = WriteNewBlock(icb, kFirstRoot, [](uint8_t* b) { std::memset(b, 0, kBlockSize); });
  }
  if (s != kOk) {
    AbandonOpen(icb, args, true);
    return s;
  }
  HeaderFacts facts{dbase3, kFirstRoot, kNewIndexBlocks, key_length,
                      dbase3 ? EntrySize3(key_length) : EntrySize2(key_length), 0, key_type};
  facts.keys_per_node = static_cast<uint8_t>(KeysPerNode(facts.entry_size));
  FillControlBlock(icb, facts, args.unique != 0);
  if (core::ModeIsBuffered(args.mode)) icb.set_flags(icb.flags() | core::kFlagBuffered);
  return kOk;
}

void ReturnFacts(OpenArguments& args, const HeaderFacts& facts, bool unique) {
  args.format = facts.dbase3 ? kLayoutDbase3 : kLayoutDbase2;
  args.unique = unique ? kTrue : 0;
  args.key_length = facts.key_length;
  args.numeric = static_cast<int16_t>(facts.key_type);
  host::Host().SizeString(args.expression, facts.expression_length);
  if (facts.expression_length != 0) {
    std::memcpy(args.expression.data(), facts.expression, facts.expression_length);
  }
}

// Empties an open index: a new empty root at block 1, the file cut to two
// blocks; the header is rewritten at close.
Status EmptyIndex(IndexControlBlock& icb) {
  icb.set_root(kFirstRoot);
  icb.set_block_count(kNewIndexBlocks);
  icb.set_position(kFirstRoot, kBeforeFirst);
  icb.mark_header_changed();
  if (Status s = core::CutAt(icb.file_handle(), kNewIndexBlocks * kBlockSize);
      s != kOk) {
    return s;
  }
  if (Status s = core::Release(icb); s != kOk) return s;
  return WriteNewBlock(icb, kFirstRoot, [](uint8_t* b) { std::memset(b, 0, kBlockSize); });
}

Status OpenExisting(OpenArguments& args) {
  core::ControlBlock slot;
  Status s = ClaimAndOpen(args, slot, [&](uint8_t& h) { return dos::Open(args.name.c_str(), h); });
  if (s != kOk) return s;
  IndexControlBlock icb(slot);
  s = core::Fetch(icb, kHeaderBlock);
  HeaderFacts facts;
  if (s == kOk) {
    const uint8_t* h = core::CurrentBytes(icb);
    if (!ReadOpenableHeader(h, facts)) s = kNotAnIndex;
  }
  if (s != kOk) {
    AbandonOpen(icb, args, false);
    return s;
  }
  const bool unique = facts.dbase3 ? facts.unique : args.unique != 0;
  // The facts point into the header's buffer: hand them back before the
  // buffer can be reused.
  ReturnFacts(args, facts, unique);
  FillControlBlock(icb, facts, unique);
  if (core::ModeAction(args.mode) == kModeOpenEmpty) {
    if (s = EmptyIndex(icb); s != kOk) {
      AbandonOpen(icb, args, false);
      return s;
    }
  }
  if (core::ModeIsBuffered(args.mode)) icb.set_flags(icb.flags() | core::kFlagBuffered);
  return kOk;
}

}  // namespace

Status OpenIndex(OpenArguments& args) {
  if (!core::OpenModeInRange(args.mode)) return kBadMode;
  const int16_t action = core::ModeAction(args.mode);
  return action == kModeOpen || action == kModeOpenEmpty ? OpenExisting(args) : CreateIndex(args);
}

namespace {

// Brings the header up to date in the cache: root block and block count.
Status UpdateHeader(IndexControlBlock& icb) {
  if (Status s = core::Fetch(icb, kHeaderBlock); s != kOk) return s;
  uint8_t* h = core::CurrentBytes(icb);
  StoreHeaderTree(h, icb.dbase3(), icb.root(), icb.block_count());
  if (icb.dbase3()) h[kH3Reserved22] = 0;
  return core::Store(icb, kHeaderBlock);
}

// Marks the file as a damaged index: a root of 0 names the header, which no
// reader takes for a tree, so the next open refuses the file instead of
// answering from a half-changed tree.
void MarkFileDamaged(IndexControlBlock& icb) {
  const uint8_t zero_root[4] = {};
  const uint16_t at = icb.dbase3() ? kH3Root : kH2Root;
  const uint16_t width = icb.dbase3() ? 4 : 2;
  (void)core::WriteAt(icb.file_handle(), at, zero_root, width);
}

}  // namespace

Status CloseIndex(core::ControlBlock& slot) {
  IndexControlBlock icb(slot);
  Status failure = kOk;
  if (!icb.damaged() && icb.header_changed()) failure = UpdateHeader(icb);
  const Status flushed = core::FlushOwner(icb);
  if (failure == kOk) failure = flushed;
  // A tree whose blocks did not all reach the file cannot be trusted.
  if (icb.damaged() || failure != kOk) {
    MarkFileDamaged(icb);
    if (failure == kOk) failure = kNotAnIndex;
  }
  ClearPath(icb);
  (void)core::DosCall([&] { return dos::Close(icb.file_handle()); });
  (void)core::ReleaseSlot(icb);
  return failure;
}

}  // namespace orvane::index
