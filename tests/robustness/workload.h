// A scripted workload over one table and one index (create both, append,
// overwrite, add and delete keys, close), with a journal of every call that
// reported success, and the checks made on the files afterwards.
#ifndef ORVANE_TESTS_ROBUSTNESS_WORKLOAD_H_
#define ORVANE_TESTS_ROBUSTNESS_WORKLOAD_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace orvane::testing {

// What the calls that reported success promised.
struct Journal {
  std::map<uint32_t, std::string> records;            // record number -> last record written
  std::multiset<std::pair<std::string, uint32_t>> keys;  // (key, record number)
  bool table_committed = false;
  bool index_created = false;
  bool table_closed = false;  // CloseDBF reported success
  bool index_closed = false;  // CloseNDX reported success
  uint32_t record_attempted = 0;  // the record the last PutREC aimed at (0: an append)
  int16_t first_failure = 0;  // status of the first call that failed (0: none)
  std::string failed_call;    // and its name
};

struct WorkloadOptions {
  bool buffered = false;
  int records = 60;
};

// Runs the workload until its first failing call, then closes whatever is
// still open (the closing calls' results are journalled too).
Journal RunWorkload(const WorkloadOptions& options);

// Checks the files against the journal. Empty when everything holds:
//  - a file whose closing call reported success opens, passes its
//    invariants, and holds every record and key the journal promises;
//  - any other file is either refused with a status, or opens, passes its
//    invariants and holds nothing the journal does not know of.
std::string CheckFiles(const Journal& journal);

// Whether the engine holds no open file: every slot free, no DOS handle
// beyond the standard ones in use.
bool NothingLeftOpen();

}  // namespace orvane::testing

#endif  // ORVANE_TESTS_ROBUSTNESS_WORKLOAD_H_
