// The progress bar: shown after the first second, redrawn in place.
#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace orvane::tool {
namespace {

constexpr auto kQuietTime = std::chrono::seconds(1);
constexpr int kBarWidth = 40;

}  // namespace

// Drawing is off for a total of zero or less, and when stderr is not a terminal.
Progress::Progress(std::string label, double total)
    : label_(std::move(label)),
      total_(total),
      enabled_(total > 0 && ::isatty(STDERR_FILENO) == 1),
      start_(std::chrono::steady_clock::now()) {}

Progress::~Progress() {
  // A carriage return and ESC[K clear the bar's line.
  if (drawn_) std::fputs("\r\033[K", stderr);
}

void Progress::Draw(double done) {
  if (std::chrono::steady_clock::now() - start_ < kQuietTime) return;
  // Done past total is shown as full; with done 50 of 200, share 0.25 fills 10 of 40 cells at 25%.
  const double share = done >= total_ ? 1.0 : done / total_;
  const int filled = static_cast<int>(share * kBarWidth);
  std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", label_.c_str(), filled,
               "########################################", kBarWidth - filled, "",
               static_cast<int>(share * 100));
  drawn_ = true;
}

}  // namespace orvane::tool
