// SayWhatRepairLeaves: the calls' own verdict on a table decides whether
// repair may rebuild its indexes, or mends its count and end mark only.
#include "repair_scope.h"

#include <cstdio>

#include "report.h"

namespace orvane::tool {

bool SayWhatRepairLeaves(const std::string& file, const TableFacts& facts, bool indexes) {
  TableFacts calls_facts;
  if (ReadTableFacts(file, calls_facts) == kOk) return true;
  std::printf("%s: %s table: repair mends the record count and end mark only; its fields, "
              "memo file and indexes are left as they are\n",
              file.c_str(), facts.kind.c_str());
  if (!indexes) return true;
  ReportError(file, "the calls do not open a " + facts.kind +
                        " table, so repair cannot rebuild .NDX indexes of it; nothing changed");
  return false;
}

}  // namespace orvane::tool
