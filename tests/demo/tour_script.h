// Drives the whole tour with scripted keys on the in-memory screen and keeps
// the screen shown at every wait, so a test can look at any stage. A fixture
// template over the test's own base: the demonstration's tests run it in a
// plain temporary directory, the robustness tests on an engine they can make
// fail.
#ifndef ORVANE_TESTS_DEMO_TOUR_SCRIPT_H_
#define ORVANE_TESTS_DEMO_TOUR_SCRIPT_H_

#include <string>
#include <vector>

#include "command_shell.h"
#include "memory_screen.h"
#include "screen_grid.h"
#include "tour.h"

namespace orvane::demo {

template <typename Base>
class TourScript : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    NewScreen();
  }

  // A fresh screen with no keys, recording what it shows at every wait.
  void NewScreen() {
    screen_ = MemoryScreen();
    shots_.clear();
    typed_ = 0;
    screen_.Observe([this](const MemoryScreen& screen, size_t taken) {
      if (shots_.size() <= taken) shots_.resize(taken + 1);
      shots_[taken] = screen.grid();
    });
  }

  // Scripts one key for a wait; returns the wait's number, by which the
  // screen shown while waiting can be looked at.
  size_t Key() {
    screen_.Type(" ");
    return typed_++;
  }
  // Scripts an entry ended by Enter; returns the number of the wait for its
  // first key (the screen with the prompt).
  size_t Line(const std::string& text) {
    screen_.Type(text + "\r");
    const size_t first = typed_;
    typed_ += text.size() + 1;
    return first;
  }
  std::vector<size_t> Lines(const std::vector<std::string>& entries) {
    std::vector<size_t> waits;
    for (const std::string& entry : entries) waits.push_back(Line(entry));
    return waits;
  }

  TourResult Run() {
    CommandShell shell;
    return RunTour(screen_, shell);
  }

  std::string Row(size_t wait, int row, int column = 1, size_t length = 80) const {
    return shots_.at(wait).Text(row).substr(static_cast<size_t>(column - 1), length);
  }
  Colour ColourAt(size_t wait, int row, int column) const {
    return shots_.at(wait).At(row, column).colour;
  }

  MemoryScreen screen_;
  std::vector<ScreenGrid> shots_;
  size_t typed_ = 0;
};

}  // namespace orvane::demo

#endif  // ORVANE_TESTS_DEMO_TOUR_SCRIPT_H_
