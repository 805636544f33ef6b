// The C interface's reading functions (orvane_reader_*): each checks its
// pointers, asks the reader (orvane_reader.h) and hands the answer back under
// the buffer rules of orvane_c.h. Filling columns is c_columns.cpp's
// business, compiling a condition c_where.cpp's.
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "c_buffers.h"
#include "c_reader.h"

namespace orvane::c_interface {
namespace {

// The sentence orvane_reader_error hands back; being thread_local, each thread sees only its own
// calls' failures. Begin clears it and Fail sets it.
thread_local std::string last_error;

// The texts orvane_reader_text gives, by their ORVANE_READER_* number.
using TextOf = std::string (*)(const TableReader&);
// Indexed by orvane_reader_text's what argument, so the order must follow the ORVANE_READER_*
// numbers; the static_assert below checks only the count.
constexpr TextOf kTexts[] = {
    [](const TableReader& t) { return std::string(TableKindName(t.kind())); },
    [](const TableReader& t) { return t.path(); },
    [](const TableReader& t) { return t.code_page(); },
    [](const TableReader& t) { return std::string(CodePageSourceName(t.code_page_source())); },
    [](const TableReader& t) { return t.code_page_note(); },
    [](const TableReader& t) { return t.memo_path(); },
    [](const TableReader& t) { return t.last_update(); },
};
static_assert(std::size(kTexts) == ORVANE_READER_LAST_UPDATE + 1);

}  // namespace

// Called first by most reader calls so an earlier message does not outlive them;
// orvane_reader_table, orvane_reader_text, orvane_reader_close and orvane_reader_error do not call
// it and leave the message as it was.
void Begin() { last_error.clear(); }

// Keeps the sentence and returns the status unchanged, so a call can end with return Fail(...).
int Fail(int status, std::string sentence) {
  last_error = std::move(sentence);
  return status;
}

}  // namespace orvane::c_interface

using namespace orvane::c_interface;

extern "C" {

// *reader is nulled before opening; the new reader is released to the caller only after Open
// succeeds, otherwise the unique_ptr deletes it. The message reads as the path, a colon and the
// table's error.
int orvane_reader_open(const char* path, size_t path_length, const char* encoding,
                       size_t encoding_length, orvane_reader** reader) {
  Begin();
  if (!reader || !ValidIn(path, path_length) || !ValidIn(encoding, encoding_length)) {
    return ORVANE_BAD_ARGUMENT;
  }
  *reader = nullptr;
  return Guard([&]() -> int {
    auto opened = std::make_unique<orvane_reader>();
    orvane::ReadOptions options;
    options.encoding = InText(encoding, encoding_length);
    const std::string name = InText(path, path_length);
    const orvane::Status status = opened->table.Open(name, options);
    if (status != orvane::kOk) return Fail(status, name + ": " + opened->table.error());
    *reader = opened.release();
    return ORVANE_OK;
  });
}

// *reader is nulled after the delete, so a second close of the same variable deletes a null
// pointer, which does nothing.
int orvane_reader_close(orvane_reader** reader) {
  if (!reader) return ORVANE_BAD_ARGUMENT;
  delete *reader;
  *reader = nullptr;
  return ORVANE_OK;
}

// Does not call Begin, so reading the message leaves it in place for a later read.
int orvane_reader_error(char* text, size_t text_capacity, size_t* text_length) {
  const OutText out{text, text_capacity, text_length};
  if (!out.valid()) return ORVANE_BAD_ARGUMENT;
  if (int s = CheckFits(Out(out, last_error)); s != ORVANE_OK) return s;
  out.Store(last_error);
  return ORVANE_OK;
}

int orvane_reader_table(const orvane_reader* reader, int16_t* layout, int16_t* version,
                        double* record_count, int16_t* field_count, int16_t* record_length,
                        int16_t* memo_state) {
  if (!reader || !layout || !version || !record_count || !field_count || !record_length ||
      !memo_state) {
    return ORVANE_BAD_ARGUMENT;
  }
  // Read without Guard; the field count and record length are narrowed to int16_t.
  const orvane::TableReader& table = reader->table;
  *layout = table.layout();
  *version = table.version();
  *record_count = table.record_count();
  *field_count = static_cast<int16_t>(table.fields().size());
  *record_length = static_cast<int16_t>(table.record_length());
  *memo_state = static_cast<int16_t>(table.memo());
  return ORVANE_OK;
}

int orvane_reader_text(const orvane_reader* reader, int16_t what, char* text,
                       size_t text_capacity, size_t* text_length) {
  const OutText out{text, text_capacity, text_length};
  if (!reader || !out.valid() || what < 0 || static_cast<size_t>(what) >= std::size(kTexts)) {
    return ORVANE_BAD_ARGUMENT;
  }
  return Guard([&]() -> int {
    const std::string value = kTexts[what](reader->table);
    if (int s = CheckFits(Out(out, value)); s != ORVANE_OK) return s;
    out.Store(value);
    return ORVANE_OK;
  });
}

// Field numbers run from 1; e.g. a table of 3 fields accepts 1 to 3, and field 1 is fields[0]. The
// name is checked to fit before any output is written.
int orvane_reader_field(const orvane_reader* reader, int16_t field_number, char* name,
                        size_t name_capacity, size_t* name_length, char* type,
                        int16_t* length, int16_t* decimals, int16_t* nullable,
                        int16_t* value_kind) {
  Begin();
  const OutText name_out{name, name_capacity, name_length};
  if (!reader || !name_out.valid() || !type || !length || !decimals || !nullable ||
      !value_kind) {
    return ORVANE_BAD_ARGUMENT;
  }
  const std::vector<orvane::Field>& fields = reader->table.fields();
  if (field_number < 1 || static_cast<size_t>(field_number) > fields.size()) {
    return Fail(ORVANE_BAD_FIELD_NUMBER, "no field " + std::to_string(field_number));
  }
  const orvane::Field& field = fields[static_cast<size_t>(field_number - 1)];
  if (int s = CheckFits(Out(name_out, field.name)); s != ORVANE_OK) return s;
  name_out.Store(field.name);
  *type = field.type;
  *length = field.length;
  *decimals = field.decimals;
  *nullable = field.nullable ? 1 : 0;
  *value_kind = static_cast<int16_t>(reader->table.FieldValueKind(field_number));
  return ORVANE_OK;
}

int orvane_reader_records(orvane_reader* reader, double first_record, size_t count,
                          char* records, size_t records_capacity, size_t* records_read) {
  Begin();
  if (!reader || !records_read || (!records && records_capacity > 0)) return ORVANE_BAD_ARGUMENT;
  *records_read = 0;
  const size_t length = reader->table.record_length();
  // The whole count must fit before any read, yet the loop stops quietly at the last record; e.g.
  // 10 records, first 8 and count 5 give *records_read 3 with ORVANE_OK.
  if (count > records_capacity / length) return ORVANE_BUFFER_TOO_SMALL;
  return Guard([&]() -> int {
    orvane::Record record;
    const double last = reader->table.record_count();
    for (double number = first_record; *records_read < count && number <= last; ++number) {
      const orvane::StatusValue status = reader->table.ReadInto(number, record);
      if (!status.ok()) return Fail(status.code(), reader->table.error());
      std::memcpy(records + *records_read * length, record.bytes().data(), length);
      ++*records_read;
    }
    return ORVANE_OK;
  });
}

int orvane_reader_where(orvane_reader* reader, const char* where, size_t where_length) {
  Begin();
  if (!reader || !ValidIn(where, where_length)) return ORVANE_BAD_ARGUMENT;
  return Guard([&]() -> int {
    std::string code, error;
    // The condition is compiled against this reader's table and replaces reader->where only on
    // success; FillColumns then evaluates it for each record it takes.
    const int status = CompileWhere(reader->table, InText(where, where_length), code, error);
    if (status != ORVANE_OK) return Fail(status, error);
    reader->where = std::move(code);
    return ORVANE_OK;
  });
}

int orvane_reader_columns(orvane_reader* reader, double first_record, size_t count,
                          int16_t deleted, const char* records, size_t records_length,
                          orvane_column* columns, size_t column_count, int64_t* record_numbers,
                          int8_t* deleted_flags, size_t* rows, double* next_record) {
  // *rows and *next_record are reset first; FillColumns moves next_record past each record it
  // examines but not past one whose text did not fit, so passing *next_record back as first_record
  // resumes the run.
  Begin();
  if (!reader || !rows || !next_record || (!columns && column_count > 0) ||
      (!records && records_length > 0)) {
    return ORVANE_BAD_ARGUMENT;
  }
  *rows = 0;
  *next_record = first_record;
  return Guard([&]() -> int {
    return FillColumns(*reader, first_record, count, deleted, records, records_length, columns,
                       column_count, record_numbers, deleted_flags, *rows, *next_record);
  });
}

}  // extern "C"
