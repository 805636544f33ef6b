// The compiler's work area, taken from the host for one compilation and
// given back however it ends.
#ifndef ORVANE_ENGINE_EXPR_WORK_AREA_LEASE_H_
#define ORVANE_ENGINE_EXPR_WORK_AREA_LEASE_H_

#include "engine/expr/compiler.h"
#include "engine/host/host_services.h"

namespace orvane::expr {

class WorkAreaLease {
 public:
  WorkAreaLease() : obtained_(host::Host().AllocWorkArea(area_, kWorkAreaWords)) {
    if (obtained_ && (area_.words == nullptr || area_.word_count < kWorkAreaWords)) {
      host::Host().FreeWorkArea(area_);
      obtained_ = false;
    }
  }
  ~WorkAreaLease() {
    if (obtained_) host::Host().FreeWorkArea(area_);
  }
  WorkAreaLease(const WorkAreaLease&) = delete;
  WorkAreaLease& operator=(const WorkAreaLease&) = delete;
  bool obtained() const { return obtained_; }
  host::WorkArea& area() { return area_; }

 private:
  host::WorkArea area_;
  bool obtained_;
};

}  // namespace orvane::expr

#endif  // ORVANE_ENGINE_EXPR_WORK_AREA_LEASE_H_
