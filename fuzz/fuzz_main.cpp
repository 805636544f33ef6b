// One libFuzzer program per target; FUZZ_TARGET names which at build time.
#include <cstddef>
#include <cstdint>

#include "fuzz/targets/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvane::fuzz::FUZZ_TARGET(data, size);
  return 0;
}
