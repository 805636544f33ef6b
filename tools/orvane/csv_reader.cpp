// The CSV reader: libcsv in strict mode, fed one line at a time so that each
// row knows the line where it began.
#include "csv_reader.h"

#include <csv.h>

#include <cstdio>
#include <memory>

#include "report.h"

namespace orvane::tool {
namespace {

struct ReaderState {
  const CsvRowHandler* handler;
  std::vector<std::string> fields;
  uint64_t line = 0;      // the line being fed
  uint64_t row_line = 0;  // the line where the current row began
  bool stopped = false;
};

void OnField(void* data, size_t length, void* state_pointer) {
  auto* state = static_cast<ReaderState*>(state_pointer);
  if (state->fields.empty()) state->row_line = state->line;
  state->fields.emplace_back(static_cast<const char*>(data), length);
}

void OnRowEnd(int, void* state_pointer) {
  auto* state = static_cast<ReaderState*>(state_pointer);
  if (!state->stopped && !(*state->handler)(state->row_line, state->fields)) state->stopped = true;
  state->fields.clear();
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
struct ParserFreer {
  void operator()(csv_parser* parser) const { csv_free(parser); }
};

}  // namespace

bool ReadCsv(const std::string& path, const CsvRowHandler& handler) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return ReportError(path, "cannot be read"), false;
  csv_parser parser;
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
    return ReportError(path, "no memory for the CSV parser"), false;
  }
  std::unique_ptr<csv_parser, ParserFreer> freer(&parser);
  ReaderState state{&handler, {}, 0, 0, false};
  char* line = nullptr;
  size_t capacity = 0;
  bool ok = true;
  for (ssize_t length; !state.stopped && (length = ::getline(&line, &capacity, file.get())) > 0;) {
    ++state.line;
    const auto size = static_cast<size_t>(length);
    if (csv_parse(&parser, line, size, OnField, OnRowEnd, &state) != size) {
      ok = false;
      break;
    }
  }
  std::free(line);
  if (ok && !state.stopped && csv_fini(&parser, OnField, OnRowEnd, &state) != 0) ok = false;
  if (!ok) {
    ReportError(path, "line " + std::to_string(state.line) + ": not well-formed CSV (" +
                          csv_strerror(csv_error(&parser)) + ")");
  }
  return ok && !state.stopped;
}

}  // namespace orvane::tool
