// How an open mode of OpenDBF and OpenNDX splits into its action and the
// buffered bit. The values themselves are the public ones in orvane.h; this
// file only derives the mask and the range from them.
#ifndef ORVANE_ENGINE_CORE_OPEN_MODE_H_
#define ORVANE_ENGINE_CORE_OPEN_MODE_H_

#include <cstdint>

#include "orvane.h"

namespace orvane::core {

// The action takes the bits below the buffered bit.
constexpr int16_t kModeActionMask = kModeBuffered - 1;
// The largest open mode: the last action, buffered.
constexpr int16_t kLargestOpenMode = kModeBuffered | kModeActionMask;
static_assert(kModeCreateKeep == kModeActionMask && kModeOpenEmpty == kModeActionMask,
              "the last action of both calls fills the action bits");

// Modes below 0 or above kLargestOpenMode are refused with kBadMode.
constexpr bool OpenModeInRange(int16_t mode) { return mode >= 0 && mode <= kLargestOpenMode; }
constexpr int16_t ModeAction(int16_t mode) { return static_cast<int16_t>(mode & kModeActionMask); }
constexpr bool ModeIsBuffered(int16_t mode) { return (mode & kModeBuffered) != 0; }

}  // namespace orvane::core

#endif  // ORVANE_ENGINE_CORE_OPEN_MODE_H_
