// A progress bar on stderr for work that takes more than about a second,
// drawn only when stderr is a terminal and erased when the work ends.
#ifndef ORVANE_TOOLS_ORVANE_PROGRESS_H_
#define ORVANE_TOOLS_ORVANE_PROGRESS_H_

#include <chrono>
#include <string>
#include <utility>

namespace orvane::tool {

class Progress {
 public:
  Progress(std::string label, double total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Cheap enough to call per record: it looks at the clock every 4096 calls.
  void Update(double done) {
    if (enabled_ && (++calls_ & 4095) == 0) Draw(done);
  }
  // Draws at once, for a caller that looks now and then rather than per item.
  void Redraw(double done) {
    if (enabled_) Draw(done);
  }

 private:
  void Draw(double done);

  std::string label_;
  double total_;
  bool enabled_;
  bool drawn_ = false;
  unsigned calls_ = 0;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_PROGRESS_H_
