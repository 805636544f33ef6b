// A host for tests: the C++ host with a fixed date and time, so that results
// that show today's date are checked exactly.
#ifndef ORVANE_TESTS_SUPPORT_FIXED_HOST_H_
#define ORVANE_TESTS_SUPPORT_FIXED_HOST_H_

#include <string>

#include "engine/host/cpp_host.h"

namespace orvane::testing {

class FixedHost : public host::CppHost {
 public:
  // date as MM-DD-YYYY, time as HH:MM:SS.
  FixedHost(std::string date = "03-05-2026", std::string time = "13:45:09")
      : date_(std::move(date)), time_(std::move(time)) {}
  void DateText(std::string& var) override { var = date_; }
  void TimeText(std::string& var) override { var = time_; }

 private:
  std::string date_;
  std::string time_;
};

}  // namespace orvane::testing

#endif  // ORVANE_TESTS_SUPPORT_FIXED_HOST_H_
