// The index calls: OpenNDX, CloseNDX, AddKEY, DeleteKEY, GetKEY. Each runs
// the call frame around its work in index_open.cpp, index_search.cpp,
// index_insert.cpp or index_delete.cpp.
#include "engine/core/file_layer.h"
#include "engine/core/frame.h"
#include "engine/index/index_control_block.h"
#include "engine/index/index_delete.h"
#include "engine/index/index_insert.h"
#include "engine/index/index_open.h"
#include "engine/index/index_search.h"
#include "orvane.h"

namespace orvane {

using core::ControlBlock;
using core::SlotKind;

void OpenNDX(int16_t& handle, int16_t& status, const std::string& fileName, int16_t& format,
             int16_t& uniqueFlag, std::string& keyExpression, int16_t& keyLength,
             int16_t& numericFlag, const int16_t& openMode) {
  core::RunCall(status, [&]() -> Status {
    core::NormalName name;
    if (Status s = core::NormaliseName(fileName, core::Extension::kIndex, name); s != kOk) return s;
    index::OpenArguments args{name,       handle,    format,      uniqueFlag,
                              keyExpression, keyLength, numericFlag, openMode};
    return index::OpenIndex(args);
  });
}

namespace {

// The frame of a call that works on the tree of an open index. An index that
// a call left half changed answers nothing more until it is closed.
template <typename Work>
void RunOnTree(int16_t handle, int16_t& status, Work&& work) {
  core::RunWithSlot(handle, SlotKind::kIndex, status, [&](ControlBlock& slot) {
    index::IndexControlBlock icb(slot);
    if (icb.damaged()) return kNotAnIndex;
    icb.set_changing(false);
    const Status s = work(slot);
    if (s != kOk && icb.changing()) icb.mark_damaged();
    icb.set_changing(false);
    return s;
  });
}

}  // namespace

void CloseNDX(int16_t& handle, int16_t& status) {
  core::RunWithSlot(handle, SlotKind::kIndex, status, [&](ControlBlock& slot) {
    const Status s = index::CloseIndex(slot);
    handle = 0;
    return s;
  });
}

void AddKEY(const int16_t& handle, int16_t& status, const std::string& key,
            const double& recordNumber) {
  RunOnTree(handle, status,
            [&](ControlBlock& slot) { return index::AddKey(slot, key, recordNumber); });
}

void DeleteKEY(const int16_t& handle, int16_t& status, const std::string& key,
               const double& recordNumber) {
  RunOnTree(handle, status,
            [&](ControlBlock& slot) { return index::DeleteKey(slot, key, recordNumber); });
}

void GetKEY(const int16_t& handle, int16_t& status, std::string& key, double& recordNumber,
            const int16_t& mode) {
  RunOnTree(handle, status, [&](ControlBlock& slot) {
    return index::GetKey(slot, key, recordNumber, mode);
  });
}

}  // namespace orvane
