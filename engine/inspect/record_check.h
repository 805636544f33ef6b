// What the table check does with a table the reader has opened: its records,
// field by field, as the reader decodes them. CheckTable (orvane_inspect.h)
// is table_check.cpp's.
#ifndef ORVANE_ENGINE_INSPECT_RECORD_CHECK_H_
#define ORVANE_ENGINE_INSPECT_RECORD_CHECK_H_

#include <string>

#include "engine/inspect/table_inspect.h"
#include "orvane_reader.h"

namespace orvane::inspect {

// Opens `path` through the reader for a check and fills `facts` from what it
// says and the file's length. kOk with `refusal` set to the reader's
// sentence when it refuses the header (or the memo file's); kNotATable for a
// file of no kind it knows; a DOS code when the file cannot be read.
[[nodiscard]] Status OpenForCheck(const std::string& path, TableReader& reader,
                                  TableFacts& facts, std::string& refusal);

// Reads every record up to the count and reports its deletion flag, each
// field the reader cannot decode as its type, each memo pointer outside its
// file, and notes on values readers take though dBASE III would not write
// them (one per field and kind, with the count and the first record).
// Counts deleted records into facts.deleted.
[[nodiscard]] Status CheckRecords(TableReader& reader, TableFacts& facts, ProblemList& findings);

}  // namespace orvane::inspect

#endif  // ORVANE_ENGINE_INSPECT_RECORD_CHECK_H_
