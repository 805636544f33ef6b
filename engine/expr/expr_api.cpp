// The expression calls: CompEXP and EvalEXP. Each runs the call frame; the
// work is compiler.h's and evaluator.h's.
#include <memory>
#include <optional>

#include "engine/core/frame.h"
#include "engine/expr/compiler.h"
#include "engine/expr/evaluator.h"
#include "engine/expr/work_area_lease.h"
#include "engine/host/host_services.h"
#include "engine/table/table_control_block.h"
#include "orvane.h"

namespace orvane {
namespace {

using expr::WorkAreaLease;

// An open table's fields, found in its header copy by the engine's name rule.
class TableFields : public expr::FieldSource {
 public:
  explicit TableFields(const table::TableControlBlock& table) : table_(table) {}
  bool Find(std::string_view name, expr::FieldRef& field) const override {
    table::FieldInfo info;
    if (!table::FindFieldNamed(table_, name.data(), name.size(), info)) return false;
    field = {info.type, info.position, info.length};
    return true;
  }

 private:
  const table::TableControlBlock& table_;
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
    std::optional<TableFields> fields;
    if (table) fields.emplace(*table);
    const Status result =
        expr::Compile(text, fields ? &*fields : nullptr, lease.area(), compiled, type);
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
