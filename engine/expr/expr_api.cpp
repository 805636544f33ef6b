// The expression calls: CompEXP and EvalEXP. Each runs the call frame; the
// work is compiler.h's and evaluator.h's.
#include <memory>
#include <optional>

#include "engine/core/frame.h"
#include "engine/expr/compiler.h"
#include "engine/expr/evaluator.h"
#include "engine/host/host_services.h"
#include "engine/table/table_control_block.h"
#include "orvane.h"

namespace orvane {
namespace {

// Gives the compiler's work area back however the call ends.
class WorkAreaLease {
 public:
  WorkAreaLease() : obtained_(host::Host().AllocWorkArea(area_, expr::kWorkAreaWords)) {
    if (obtained_ && (area_.words == nullptr || area_.word_count < expr::kWorkAreaWords)) {
      host::Host().FreeWorkArea(area_);
      obtained_ = false;
    }
  }
  ~WorkAreaLease() {
    if (obtained_) host::Host().FreeWorkArea(area_);
  }
  bool obtained() const { return obtained_; }
  host::WorkArea& area() { return area_; }

 private:
  host::WorkArea area_;
  bool obtained_;
};

// The open table whose fields an expression may name; kOk with no table
// for handle 0.
Status FindTable(int16_t handle, std::optional<table::TableControlBlock>& table) {
  if (handle == 0) return kOk;
  if (Status s = core::EnsurePool(); s != kOk) return s;
  core::ControlBlock slot;
  if (Status s = core::LookupOpen(handle, core::SlotKind::kTable, slot); s != kOk) return s;
  table.emplace(slot);
  return table->defining() ? kStructureState : kOk;
}

// A caller may pass one variable for two arguments; an input that is also
// an output is read from a copy.
std::string_view Unaliased(const std::string& input, const std::string& output,
                           std::unique_ptr<std::string>& copy) {
  if (&input != &output) return input;
  copy = std::make_unique<std::string>(input);
  return *copy;
}

}  // namespace

void CompEXP(const int16_t& handle, int16_t& status, const std::string& expression,
             std::string& compiled, std::string& resultType) {
  core::RunCall(status, core::PoolUse::kNotNeeded, [&]() -> Status {
    WorkAreaLease lease;
    if (!lease.obtained()) return kNoWorkArea;
    std::optional<table::TableControlBlock> table;
    if (Status s = FindTable(handle, table); s != kOk) return s;
    std::unique_ptr<std::string> copy;
    const std::string_view text = Unaliased(expression, compiled, copy);
    char type = 0;
    const Status result =
        expr::Compile(text, table ? &*table : nullptr, lease.area(), compiled, type);
    if (&resultType != &compiled) {
      if (resultType.size() != 1) host::Host().SizeString(resultType, 1);
      resultType[0] = type;
    }
    return result;
  });
}

void EvalEXP(int16_t& status, const std::string& compiled, const double& recordNumber,
             const std::string& record, std::string& result) {
  core::RunCall(status, core::PoolUse::kNotNeeded, [&]() -> Status {
    std::unique_ptr<std::string> code_copy;
    std::unique_ptr<std::string> record_copy;
    const std::string_view code = Unaliased(compiled, result, code_copy);
    const std::string_view bytes = Unaliased(record, result, record_copy);
    Status s = kOk;
    try {
      s = expr::Evaluate(code, recordNumber, bytes, result);
    } catch (...) {
      host::Host().SizeString(result, 0);
      throw;
    }
    if (s != kOk) host::Host().SizeString(result, 0);
    return s;
  });
}

}  // namespace orvane
