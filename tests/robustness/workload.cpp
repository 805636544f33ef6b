// The scripted workload of the robustness tests and its checks.
#include "tests/robustness/workload.h"

#include <cstdio>
#include <vector>

#include "engine/core/control_block.h"
#include "engine/core/pool.h"
#include "engine/platform/dos.h"
#include "engine/platform/dos_memory.h"
#include "orvane.h"
#include "tests/index/index_test_support.h"

namespace orvane::testing {
namespace {

// The NAME field's length and the key length of the index are both this value, and NameOf cuts
// every name to it.
constexpr int16_t kNameLength = 10;
// The table and the index share this name; CheckIndex later checks the tree in "SWEEP.NDX" by file
// name.
constexpr const char* kTable = "SWEEP";
constexpr const char* kIndex = "SWEEP";
// Records overwritten (and re-keyed) after the appends.
constexpr uint32_t kRewritten[] = {3, 17, 31, 45};

// Builds a 10-character name from a letter chosen by n % 7, n in three digits, the tag and padding
// spaces. For example, n = 17 with tag 'a' gives "D017a" and five spaces. The letter makes key
// order differ from record order. The tag 'b' makes a rewritten record's key differ from its first
// key.
std::string NameOf(uint32_t n, char tag) {
  char text[16];
  std::snprintf(text, sizeof text, "%c%03u%c     ", static_cast<char>('A' + n % 7), n, tag);
  return std::string(text, kNameLength);
}

// Lays out one record to match the three fields: a leading space for the record's flag byte, the
// 10-character name, the number right-aligned in 5 columns and "T" for the logical field. For
// example, n = 17 gives 1 + 10 + 5 + 1 = 17 bytes, ending "   17T".
std::string RecordOf(const std::string& name, uint32_t n) {
  char qty[8];
  std::snprintf(qty, sizeof qty, "%5u", n);
  return " " + name + qty + "T";
}

// Runs one call; a failure is journalled and stops the script.
class Script {
 public:
  explicit Script(Journal& journal) : journal_(journal) {}
  // Keeps only the first failing status and its call name. Later failures, such as those of the
  // closing calls, leave the journal's cause as it was. Returning false makes Steps stop at once.
  bool Ok(const char* call, int16_t status) {
    if (status == kOk) return true;
    if (journal_.first_failure == 0) {
      journal_.first_failure = status;
      journal_.failed_call = call;
    }
    return false;
  }

 private:
  Journal& journal_;
};

// The table and index handles are output parameters so that RunWorkload can close whatever was
// opened, even when a step fails partway. Each journal entry is made only after its call reports
// success, so the journal never promises more than the engine confirmed.
bool Steps(const WorkloadOptions& options, Journal& journal, int16_t& table, int16_t& index) {
  Script script(journal);
  const int16_t buffered = options.buffered ? kModeBuffered : 0;
  int16_t status = 0, type = kLayoutDbase3;
  // The buffered flag is simply added to the create-and-replace mode, so both runs start from a
  // new file.
  OpenDBF(table, status, kTable, type, static_cast<int16_t>(kModeCreateReplace + buffered));
  if (!script.Ok("OpenDBF", status)) return false;
  struct Field {
    const char* name;
    const char* type;
    int16_t length;
  } fields[] = {{"NAME", "C", kNameLength}, {"QTY", "N", 5}, {"OK", "L", 1}};
  for (const Field& f : fields) {
    int16_t number = 0;
    DefineSTR(table, status, number, f.name, f.type, f.length, 0);
    if (!script.Ok("DefineSTR", status)) return false;
  }
  CommitSTR(table, status);
  if (!script.Ok("CommitSTR", status)) return false;
  journal.table_committed = true;

  int16_t format = kLayoutDbase3, unique = 0, length = kNameLength, numeric = 0;
  std::string expression = "NAME";
  OpenNDX(index, status, kIndex, format, unique, expression, length, numeric,
          static_cast<int16_t>(kModeCreateReplace + buffered));
  if (!script.Ok("OpenNDX", status)) return false;
  journal.index_created = true;

  // An append passes number as 0 and gets back the record number PutREC chose. The journal is
  // keyed by that returned number, not by n. record_attempted is reset to 0 to mark the call as an
  // append.
  for (uint32_t n = 1; n <= static_cast<uint32_t>(options.records); ++n) {
    const std::string name = NameOf(n, 'a');
    double number = 0;
    journal.record_attempted = 0;
    PutREC(table, status, number, RecordOf(name, n));
    if (!script.Ok("PutREC", status)) return false;
    journal.records[static_cast<uint32_t>(number)] = RecordOf(name, n);
    AddKEY(index, status, name, number);
    if (!script.Ok("AddKEY", status)) return false;
    journal.keys.insert({name, static_cast<uint32_t>(number)});
  }
  // Each rewrite deletes the old key, overwrites the record in place and adds the new key,
  // journalling after each step. A failure between the steps leaves the journal showing exactly
  // the steps that succeeded.
  for (uint32_t n : kRewritten) {
    // With fewer records than the rewrite numbers, the records that don't exist are skipped.
    if (n > static_cast<uint32_t>(options.records)) continue;
    const std::string old_name = NameOf(n, 'a');
    const std::string new_name = NameOf(n, 'b');
    DeleteKEY(index, status, old_name, n);
    if (!script.Ok("DeleteKEY", status)) return false;
    // Erasing through find removes only one copy from the multiset; erasing by value would remove
    // every equal pair.
    journal.keys.erase(journal.keys.find({old_name, n}));
    double number = n;
    // Tells CheckTable which record a failing overwrite may have left half written, so that record
    // is not compared after an unclean end.
    journal.record_attempted = n;
    PutREC(table, status, number, RecordOf(new_name, n));
    if (!script.Ok("PutREC", status)) return false;
    journal.records[n] = RecordOf(new_name, n);
    AddKEY(index, status, new_name, n);
    if (!script.Ok("AddKEY", status)) return false;
    journal.keys.insert({new_name, n});
  }
  return true;
}

std::string Describe(const char* what, int16_t status) {
  return std::string(what) + " gave " + std::to_string(status);
}

// A table that cannot be opened is accepted unless its close reported success. Otherwise the
// header count and every counted record are compared with the journal.
std::string CheckTable(const Journal& journal) {
  int16_t handle = 0, status = 0, type = 0;
  OpenDBF(handle, status, kTable, type, kModeOpen);
  if (status != kOk) {
    return journal.table_closed ? Describe("OpenDBF of a table closed with success", status) : "";
  }
  int16_t memo = 0, fields = 0, length = 0;
  double count = 0;
  std::string date;
  StatusDBF(handle, status, type, memo, count, fields, length, date);
  std::string problem;
  const bool clean = journal.table_closed;
  // Without a clean close the header may be older than the records, and a
  // failed write-back at close may have lost blocks (reported by the close).
  const bool lost_at_close = journal.failed_call == "CloseDBF" || journal.failed_call == "CloseNDX";
  // After a clean close the count must equal the number of records written. Otherwise the header
  // may lag, so it only must not exceed that number: 58 counted of 60 written passes, 61 fails.
  if (clean ? count != static_cast<double>(journal.records.size())
            : count > static_cast<double>(journal.records.size())) {
    problem = "record count " + std::to_string(count) + " where " +
              std::to_string(journal.records.size()) + " were written";
  }
  // Stops at the first problem, so the report names a single record.
  for (uint32_t n = 1; n <= static_cast<uint32_t>(count) && problem.empty(); ++n) {
    std::string record;
    GetREC(handle, status, n, record);
    if (status != kOk) {
      problem = Describe("GetREC of a counted record", status);
      break;
    }
    const auto promised = journal.records.find(n);
    if (promised == journal.records.end()) {
      problem = "record " + std::to_string(n) + " was never written";
    } else if ((clean || (!lost_at_close && n != journal.record_attempted)) &&
               record != promised->second) {
      problem = "record " + std::to_string(n) + " differs from what was written";
    }
  }
  // The close status is ignored here; only the contents are judged.
  int16_t close_status = 0;
  CloseDBF(handle, close_status, kCloseNormal);
  return problem;
}

std::string CheckIndex(const Journal& journal) {
  int16_t handle = 0, status = 0, format = 0, unique = 0, length = 0, numeric = 0;
  std::string expression;
  OpenNDX(handle, status, kIndex, format, unique, expression, length, numeric, kModeOpen);
  if (status != kOk) {
    return journal.index_closed ? Describe("OpenNDX of an index closed with success", status) : "";
  }
  std::multiset<std::pair<std::string, uint32_t>> found;
  std::string key;
  double record = 0;
  // Walks the index from its first key to its end, collecting (key, record) pairs. The walk must
  // end with kEndOfIndex; any other status is reported.
  for (GetKEY(handle, status, key, record, kKeyFirst); status == kOk;
       GetKEY(handle, status, key, record, kKeyNext)) {
    found.insert({key, static_cast<uint32_t>(record)});
    // Caps the walk, so an index whose links loop yields a report instead of a hang.
    if (found.size() > 100000) return "the index walk does not end";
  }
  std::string problem;
  if (status != kEndOfIndex) problem = Describe("walking the index", status);
  int16_t close_status = 0;
  // The handle is closed before CheckTree reads the index file on its own.
  CloseNDX(handle, close_status);
  if (!problem.empty()) return problem;
  const TreeReport tree = CheckTree("SWEEP.NDX");
  if (!tree.error.empty()) return "index invariants: " + tree.error;
  // Keys are compared only after a successful close. Otherwise only the walk and the tree
  // invariants must hold.
  if (journal.index_closed && found != journal.keys) return "index keys differ from the journal";
  return "";
}

}  // namespace

// The index is closed before the table. A nonzero handle means the open succeeded, so only files
// that were opened are closed.
Journal RunWorkload(const WorkloadOptions& options) {
  Journal journal;
  int16_t table = 0, index = 0;
  const bool finished = Steps(options, journal, table, index);
  int16_t status = 0;
  if (index != 0) {
    CloseNDX(index, status);
    // An index counts as closed cleanly only if the whole script finished and its close succeeded.
    journal.index_closed = finished && status == kOk;
    if (status != kOk && journal.first_failure == 0) {
      journal.first_failure = status;
      journal.failed_call = "CloseNDX";
    }
  }
  if (table != 0) {
    // Uses a normal close after a finished script and a forced close after a failure. When a
    // normal close fails while the handle is still nonzero, a forced close follows; status then
    // holds that forced close's result.
    CloseDBF(table, status, finished ? kCloseNormal : kCloseForce);
    if (status != kOk && table != 0) CloseDBF(table, status, kCloseForce);
    // Any earlier failure, including one from CloseNDX, means the table is not treated as cleanly
    // closed.
    journal.table_closed = finished && status == kOk && journal.first_failure == 0;
    if (status != kOk && journal.first_failure == 0) {
      journal.first_failure = status;
      journal.failed_call = "CloseDBF";
    }
  }
  return journal;
}

// The index is checked only once the table passes, and each report is prefixed with the file it
// concerns.
std::string CheckFiles(const Journal& journal) {
  const std::string table = CheckTable(journal);
  if (!table.empty()) return "table: " + table;
  const std::string index = CheckIndex(journal);
  return index.empty() ? "" : "index: " + index;
}

// Makes two checks. Every pool slot from 1 to slot_count must look up and be free. Then every
// entry in the process's DOS handle table beyond the standard handles must be marked closed. The
// table's size and its far pointer (offset word first, segment word 2 bytes later) are read from
// the PSP.
bool NothingLeftOpen() {
  core::Pool pool = core::ThePool();
  for (int16_t h = 1; h <= pool.slot_count(); ++h) {
    core::ControlBlock slot;
    if (core::LookupSlot(h, slot) != kOk || slot.in_use()) return false;
  }
  const uint8_t* psp = dos::SegmentAddress(dos::CurrentPsp());
  const uint16_t count = core::LoadU16(psp + dos::kPspHandleCount);
  const uint8_t* table = dos::SegmentAddress(core::LoadU16(psp + dos::kPspHandlePointer + 2)) +
                         core::LoadU16(psp + dos::kPspHandlePointer);
  for (uint16_t h = dos::kStandardHandles; h < count; ++h) {
    if (table[h] != dos::kClosedHandle) return false;
  }
  return true;
}

}  // namespace orvane::testing
