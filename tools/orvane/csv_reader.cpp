// The CSV reader: libcsv in strict mode, fed one line at a time so that each
// row knows the line where it began; input that is no regular file spooled
// to a temporary file first.
#include "csv_reader.h"

#include <csv.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "report.h"

namespace orvane::tool {
namespace {

struct ReaderState {
  const CsvRowHandler* handler;
  std::vector<std::string> fields;
  uint64_t line = 0;      // the line being fed
  uint64_t row_line = 0;  // the line where the current row began
  bool between_rows = true;  // the next line that is not blank begins a row
  bool stopped = false;
};

void OnField(void* data, size_t length, void* state_pointer) {
  auto* state = static_cast<ReaderState*>(state_pointer);
  state->fields.emplace_back(static_cast<const char*>(data), length);
}

void OnRowEnd(int, void* state_pointer) {
  auto* state = static_cast<ReaderState*>(state_pointer);
  if (!state->stopped && !(*state->handler)(state->row_line, state->fields)) state->stopped = true;
  state->fields.clear();
  state->between_rows = true;
}

bool IsBlank(std::string_view line) { return line.find_first_not_of("\r\n") == line.npos; }

struct ParserFreer {
  void operator()(csv_parser* parser) const { csv_free(parser); }
};

// The UTF-8 byte order mark some programs put before the first row.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Copies all of `from` to `to`; false on a read or write error.
bool CopyAll(std::FILE* from, std::FILE* to) {
  char buffer[64 * 1024];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, from)) > 0;) {
    if (std::fwrite(buffer, 1, got, to) != got) return false;
  }
  return std::ferror(from) == 0 && std::fflush(to) == 0;
}

}  // namespace

std::optional<CsvInput> CsvInput::Open(const std::string& path) {
  std::FILE* file =
      path == "-" ? ::fdopen(::dup(STDIN_FILENO), "rb") : std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return ReportError(path, std::string("cannot be read: ") + std::strerror(errno)),
           std::nullopt;
  }
  CsvInput input(path, file);
  struct stat info {};
  if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode)) return input;
  // A second pass would find the input used up: keep a copy to read again.
  std::FILE* spool = std::tmpfile();
  if (spool == nullptr || !CopyAll(file, spool)) {
    if (spool != nullptr) std::fclose(spool);
    return ReportError(path, std::string("cannot be copied for a second reading: ") +
                                 std::strerror(errno)),
           std::nullopt;
  }
  input.file_.reset(spool);
  return input;
}

bool CsvInput::Read(const CsvRowHandler& handler) {
  std::FILE* file = file_.get();
  std::rewind(file);
  csv_parser parser;
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
    return ReportError(path_, "no memory for the CSV parser"), false;
  }
  std::unique_ptr<csv_parser, ParserFreer> freer(&parser);
  ReaderState state{&handler, {}, 0, 0, true, false};
  char* line = nullptr;
  size_t capacity = 0;
  bool ok = true;
  for (ssize_t length; !state.stopped && (length = ::getline(&line, &capacity, file)) > 0;) {
    ++state.line;
    std::string_view text(line, static_cast<size_t>(length));
    if (state.line == 1 && text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      text.remove_prefix(kByteOrderMark.size());
    }
    if (state.between_rows && !IsBlank(text)) {
      state.row_line = state.line;
      state.between_rows = false;
    }
    if (csv_parse(&parser, text.data(), text.size(), OnField, OnRowEnd, &state) != text.size()) {
      ok = false;
      break;
    }
  }
  std::free(line);
  if (std::ferror(file) != 0) {
    return ReportError(path_, std::string("cannot be read: ") + std::strerror(errno)), false;
  }
  if (ok && !state.stopped && csv_fini(&parser, OnField, OnRowEnd, &state) != 0) ok = false;
  if (!ok) {
    ReportError(path_, "line " + std::to_string(state.line) + ": not well-formed CSV (" +
                           csv_strerror(csv_error(&parser)) + ")");
  }
  return ok && !state.stopped;
}

}  // namespace orvane::tool
