// The table calls: OpenDBF, CloseDBF, StatusDBF, DefineSTR, CommitSTR,
// ReturnSTR, GetREC, PutREC, GetFLD, PutFLD. Each runs the call frame, finds
// the table's control block in the state the call needs, and hands the work
// to the module that owns it (table_open, table_define, table_records,
// table_fields).
#include "engine/core/file_layer.h"
#include "engine/core/frame.h"
#include "engine/host/host_services.h"
#include "engine/table/table_define.h"
#include "engine/table/table_fields.h"
#include "engine/table/table_open.h"
#include "engine/table/table_records.h"
#include "orvane.h"

namespace orvane {

using core::ControlBlock;
using core::SlotKind;
using table::TableControlBlock;

namespace {

// The frame of a call on an open table: the handle must name a table
// (kBadHandle) whose structure is committed (kStructureState).
template <typename Work>
void RunOnOpenTable(int16_t handle, int16_t& status, Work&& work) {
  core::RunWithSlot(handle, SlotKind::kTable, status, [&](ControlBlock& slot) -> Status {
    TableControlBlock table(slot);
    // A table still in definition keeps its first-descriptor offset in the header-length word and
    // its definition end in the block-offset word, so record and field calls refuse it with
    // kStructureState until CommitSTR has put the open-table values there.
    if (table.defining()) return kStructureState;
    return work(table);
  });
}

// The frame of DefineSTR and CommitSTR: the handle must name a table being
// defined; any other slot, a free one included, gives kStructureState.
template <typename Work>
void RunOnDefiningTable(int16_t handle, int16_t& status, Work&& work) {
  // This frame looks the slot up itself instead of going through RunWithSlot's kind check, so that
  // only a failed lookup passes its own status through; a free slot, another kind of slot or a
  // committed table all give kStructureState.
  core::RunCall(status, [&]() -> Status {
    ControlBlock slot;
    if (Status s = core::LookupSlot(handle, slot); s != kOk) return s;
    TableControlBlock table(slot);
    if (!table.in_use() || !table.is_table() || !table.defining()) return kStructureState;
    return work(table);
  });
}

}  // namespace

void OpenDBF(int16_t& handle, int16_t& status, const std::string& fileName, int16_t& tableType,
             const int16_t& openMode) {
  core::RunCall(status, [&]() -> Status {
    core::NormalName name;
    // The name is normalised with the table extension before OpenTable runs, so a refused name
    // stops the call before any file is touched.
    if (Status s = core::NormaliseName(fileName, core::Extension::kTable, name); s != kOk) return s;
    return table::OpenTable(name, handle, tableType, openMode);
  });
}

void CloseDBF(int16_t& handle, int16_t& status, const int16_t& closeMode) {
  // This uses RunWithSlot directly rather than RunOnOpenTable, so a table still being defined can
  // be closed as well as an open one.
  core::RunWithSlot(handle, SlotKind::kTable, status, [&](ControlBlock& slot) {
    TableControlBlock table(slot);
    return table::CloseTable(table, closeMode, handle);
  });
}

void StatusDBF(const int16_t& handle, int16_t& status, int16_t& tableType, int16_t& memoFlag,
               double& recordCount, int16_t& fieldCount, int16_t& recordLength,
               std::string& lastUpdate) {
  core::RunWithSlot(handle, SlotKind::kTable, status, [&](ControlBlock& slot) {
    // StatusDBF also uses the plain slot frame, so it reports on a table in definition too; all
    // outputs come from one report, taken before any of them is written.
    const table::TableReport report = table::ReportTable(TableControlBlock(slot));
    tableType = report.table_type;
    memoFlag = report.memo_flag;
    // The count is a 32-bit value in the report and is handed to the caller as a real through the
    // host.
    recordCount = host::LongToReal(report.record_count);
    fieldCount = report.field_count;
    recordLength = report.record_length;
    // lastUpdate always gets the report's whole last_update array, resized only when its length
    // differs.
    table::SetCallerString(lastUpdate, report.last_update, sizeof report.last_update);
    return kOk;
  });
}

void DefineSTR(const int16_t& handle, int16_t& status, int16_t& fieldNumber,
               const std::string& fieldName, const std::string& fieldType,
               const int16_t& fieldLength, const int16_t& decimals) {
  // fieldNumber is in and out: 0 or a number asks, and DefineField writes back the number the
  // field actually got.
  RunOnDefiningTable(handle, status, [&](TableControlBlock& table) {
    return table::DefineField(table, fieldNumber, fieldName, fieldType, fieldLength, decimals);
  });
}

void CommitSTR(const int16_t& handle, int16_t& status) {
  RunOnDefiningTable(handle, status,
                     [](TableControlBlock& table) { return table::CommitStructure(table); });
}

void ReturnSTR(const int16_t& handle, int16_t& status, int16_t& fieldNumber,
               std::string& fieldName, std::string& fieldType, int16_t& fieldLength,
               int16_t& decimals) {
  // ReturnSTR works both during definition and after it, because it only reads descriptors.
  core::RunWithSlot(handle, SlotKind::kTable, status, [&](ControlBlock& slot) {
    TableControlBlock table(slot);
    return table::ReturnField(table, fieldNumber, fieldName, fieldType, fieldLength, decimals);
  });
}

void GetREC(const int16_t& handle, int16_t& status, const double& recordNumber,
            std::string& record) {
  RunOnOpenTable(handle, status, [&](TableControlBlock& table) {
    return table::ReadRecord(table, recordNumber, record);
  });
}

void PutREC(const int16_t& handle, int16_t& status, double& recordNumber,
            const std::string& record) {
  // recordNumber is a non-const reference here, unlike in GetREC, so WriteRecord can hand a record
  // number back to the caller.
  RunOnOpenTable(handle, status, [&](TableControlBlock& table) {
    return table::WriteRecord(table, recordNumber, record);
  });
}

void GetFLD(const int16_t& handle, int16_t& status, int16_t& fieldNumber, std::string& fieldName,
            std::string& fieldData, const std::string& record) {
  // Field bytes move unconverted between the record string and fieldData; the caller's record must
  // already have the table's full record length.
  RunOnOpenTable(handle, status, [&](TableControlBlock& table) {
    return table::GetField(table, fieldNumber, fieldName, fieldData, record);
  });
}

void PutFLD(const int16_t& handle, int16_t& status, int16_t& fieldNumber, std::string& fieldName,
            const std::string& fieldData, std::string& record) {
  RunOnOpenTable(handle, status, [&](TableControlBlock& table) {
    return table::PutField(table, fieldNumber, fieldName, fieldData, record);
  });
}

}  // namespace orvane
