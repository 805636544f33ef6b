// Reading a CSV file row by row with libcsv (quotes, embedded newlines,
// CR LF or LF line ends, a UTF-8 byte order mark), with the line on which
// each row starts. The file is opened once and may be read several times:
// input that cannot be read twice (a pipe, a FIFO, a terminal) is copied to
// an unnamed temporary file as it is opened.
#ifndef ORVANE_TOOLS_ORVANE_CSV_READER_H_
#define ORVANE_TOOLS_ORVANE_CSV_READER_H_

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::tool {

// Called once per row with the row's first line (from 1) and its fields;
// returning false stops the reading.
using CsvRowHandler = std::function<bool(uint64_t line, std::vector<std::string>& fields)>;

class CsvInput {
 public:
  // Opens `path`, "-" for standard input (spooling it when it cannot be
  // read twice). Reports and gives nullopt on failure.
  static std::optional<CsvInput> Open(const std::string& path);

  // Reads every row from the start. Reports (as about the path) a file that
  // cannot be read or is not well-formed CSV, and gives false then.
  bool Read(const CsvRowHandler& handler);

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  CsvInput(std::string path, std::FILE* file) : path_(std::move(path)), file_(file) {}
  std::string path_;
  std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_CSV_READER_H_
