// Reading a CSV file row by row with libcsv (quotes, embedded newlines,
// CR LF or LF line ends), with the line on which each row starts.
#ifndef ORVANE_TOOLS_ORVANE_CSV_READER_H_
#define ORVANE_TOOLS_ORVANE_CSV_READER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvane::tool {

// Called once per row with the row's first line (from 1) and its fields;
// returning false stops the reading.
using CsvRowHandler = std::function<bool(uint64_t line, std::vector<std::string>& fields)>;

// Reads every row of `path`. Reports (as about `path`) a file that cannot be
// read or is not well-formed CSV, and gives false then.
bool ReadCsv(const std::string& path, const CsvRowHandler& handler);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_CSV_READER_H_
