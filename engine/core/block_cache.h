// The block cache: 512-byte file-block buffers made of the pool's unlocked
// units, and locked runs of units taken out of the cache as private memory
// (table header copies, index path-stack pages).
//
// Design. The cache has no memory of its own: the pool's state table and
// block-number table are its whole directory, scanned linearly.
//  1. A unit is a buffer when its state word is non-zero with the locked bit
//     clear; its owner field is the pool offset of the owning control block,
//     its block-number entry the file block it holds. Owner and block number
//     together name a buffer: two files may both have block 0 cached.
//  2. Each owner reaches its data through its control block's current buffer:
//     every fetch and claim sets it; store takes its data from it; release
//     clears it.
//  3. Replacement is a clock: a claim searches from the clock hand for units
//     with neither the locked nor the referenced bit, clearing the referenced
//     bit of every unit it passes, so a recently used buffer gets one
//     reprieve. Two passes without a run give kPoolFull. Runs never wrap.
//  4. Nothing protects a buffer against reuse: an owner that needs one across
//     operations relies on its referenced bit alone.
//  5. In buffered mode a stored block stays dirty until its unit is claimed
//     again, locked, or flushed at close; otherwise it is written at once.
//     A write-back takes along the dirty buffers of the same owner that
//     follow in the pool holding the following blocks, in one write.
//  6. A dirty buffer is never dropped silently: a write-back that fails
//     leaves it dirty and fails the operation that needed the unit; a flush
//     goes on through the owner's other buffers and reports the first failure.
//  7. Locked runs are placed from the top of the pool in steps of their own
//     length, so the long free stretch from the bottom stays with the cache.
//     The first unit's state word holds 0x8000 + length, the others 0x8000.
#ifndef ORVANE_ENGINE_CORE_BLOCK_CACHE_H_
#define ORVANE_ENGINE_CORE_BLOCK_CACHE_H_

#include <cstdint>

#include "engine/core/control_block.h"
#include "orvane.h"

namespace orvane::core {

// Makes the owner's current buffer hold block `block` of its file, reading
// it on a miss (bytes past the end of the file read as zero).
[[nodiscard]] Status Fetch(ControlBlock& owner, uint16_t block);
// Assigns `count` consecutive buffers to blocks block.. without reading them;
// the current buffer is the first.
[[nodiscard]] Status Claim(ControlBlock& owner, uint16_t block, uint16_t count = 1);
// Block `block`, whose new content is in the current buffer, is marked dirty
// (buffered owner) or written at once; other cached copies are dropped.
[[nodiscard]] Status Store(ControlBlock& owner, uint16_t block);
// Frees `count` buffers from the current one, discarding their content.
[[nodiscard]] Status Release(ControlBlock& owner, uint16_t count = 1);
// Writes back and frees every buffer of the owner; reports the first failed
// write-back after freeing them all.
[[nodiscard]] Status FlushOwner(ControlBlock& owner);
// Takes a locked run of `length` units and gives its first unit.
[[nodiscard]] Status LockRun(uint16_t length, uint16_t& unit);
// Gives a locked run back; kPoolFull when `unit` does not start one.
[[nodiscard]] Status UnlockRun(uint16_t unit);

// The 512 bytes of a unit, and of the owner's current buffer.
uint8_t* UnitBytes(uint16_t unit);
uint8_t* CurrentBytes(const ControlBlock& owner);

}  // namespace orvane::core

#endif  // ORVANE_ENGINE_CORE_BLOCK_CACHE_H_
