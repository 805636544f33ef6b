// The C interface: each orvane_* function turns its C arguments into the
// C++ call's variables, runs the call, and hands the results back into the
// caller's variables and buffers. It owns the check of every pointer of the
// seventeen calls' functions; the buffer rules are c_buffers.h's, the
// reader's functions c_reader.cpp's, and the calls' behaviour stays with the
// calls.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "c_buffers.h"
#include "orvane.h"
#include "orvane_c.h"

namespace {

using namespace orvane::c_interface;

// The key length of each index opened through orvane_open_ndx, by handle, so
// that orvane_get_key can refuse a short buffer before the index moves.
// 0 for a handle it did not open (orvane_get_key then finds a short buffer
// only after the call, as every other call here does).
std::array<int16_t, 256> key_lengths{};

// Stores a handle's key length only for handles from 1 to 255; any other handle is ignored, so
// KnownKeyLength keeps answering 0 for it.
void RememberKeyLength(int16_t handle, int16_t length) {
  if (handle > 0 && static_cast<size_t>(handle) < key_lengths.size()) key_lengths[handle] = length;
}
// Returns the length RememberKeyLength stored for the handle, or 0 when the handle is outside 1 to
// 255 or nothing was stored (the array starts value-initialized).
int16_t KnownKeyLength(int16_t handle) {
  if (handle > 0 && static_cast<size_t>(handle) < key_lengths.size()) return key_lengths[handle];
  return 0;
}

}  // namespace

extern "C" {

// The handle and table-type pointers and the name are checked before Guard runs; the caller's
// *handle and *table_type go straight to OpenDBF as its arguments.
int orvane_open_dbf(int16_t* handle, const char* file_name, size_t file_name_length,
                    int16_t* table_type, int16_t open_mode) {
  if (!handle || !table_type || !ValidIn(file_name, file_name_length)) return ORVANE_BAD_ARGUMENT;
  return Guard([&]() -> int {
    int16_t status = 0;
    orvane::OpenDBF(*handle, status, InText(file_name, file_name_length), *table_type, open_mode);
    return int{status};
  });
}

// Runs CloseDBF directly on the caller's *handle, without Guard, and returns its status as the
// result.
int orvane_close_dbf(int16_t* handle, int16_t close_mode) {
  if (!handle) return ORVANE_BAD_ARGUMENT;
  int16_t status = 0;
  orvane::CloseDBF(*handle, status, close_mode);
  return int{status};
}

int orvane_status_dbf(int16_t handle, int16_t* table_type, int16_t* memo_flag,
                      double* record_count, int16_t* field_count, int16_t* record_length,
                      char* last_update, size_t last_update_capacity,
                      size_t* last_update_length) {
  // The numeric outputs are assigned only after StatusDBF succeeds and the date passes CheckFits,
  // so on any failure the caller's table_type, memo_flag, record_count, field_count and
  // record_length keep what they held.
  const OutText update{last_update, last_update_capacity, last_update_length};
  if (!table_type || !memo_flag || !record_count || !field_count || !record_length ||
      !update.valid()) {
    return ORVANE_BAD_ARGUMENT;
  }
  return Guard([&]() -> int {
    int16_t status = 0, type = 0, memo = 0, fields = 0, length = 0;
    double count = 0;
    std::string date;
    orvane::StatusDBF(handle, status, type, memo, count, fields, length, date);
    if (status != orvane::kOk) return int{status};
    if (int s = CheckFits(Out(update, date)); s != ORVANE_OK) return s;
    *table_type = type;
    *memo_flag = memo;
    *record_count = count;
    *field_count = fields;
    *record_length = length;
    update.Store(date);
    return ORVANE_OK;
  });
}

// The name and type go in as InText copies, and the caller's *field_number is passed to DefineSTR
// itself rather than through a local.
int orvane_define_str(int16_t handle, int16_t* field_number, const char* field_name,
                      size_t field_name_length, const char* field_type,
                      size_t field_type_length, int16_t field_length, int16_t decimals) {
  if (!field_number || !ValidIn(field_name, field_name_length) ||
      !ValidIn(field_type, field_type_length)) {
    return ORVANE_BAD_ARGUMENT;
  }
  return Guard([&]() -> int {
    int16_t status = 0;
    orvane::DefineSTR(handle, status, *field_number, InText(field_name, field_name_length),
                      InText(field_type, field_type_length), field_length, decimals);
    return int{status};
  });
}

// Takes no pointers, so there is nothing to check; DefineSTR's fields are committed by handle
// alone and the status comes back as it is.
int orvane_commit_str(int16_t handle) {
  int16_t status = 0;
  orvane::CommitSTR(handle, status);
  return int{status};
}

int orvane_return_str(int16_t handle, int16_t* field_number, char* field_name,
                      size_t field_name_capacity, size_t* field_name_length,
                      char* field_type, int16_t* field_length, int16_t* decimals) {
  const OutText name_out{field_name, field_name_capacity, field_name_length};
  std::string name;
  if (!field_number || !field_type || !field_length || !decimals) return ORVANE_BAD_ARGUMENT;
  return Guard([&]() -> int {
    // When *field_number is 0 the caller's field_name buffer is read in as ReturnSTR's name;
    // otherwise it is output only. A failing ReadInOut gives ORVANE_BAD_ARGUMENT.
    if (!ReadInOut(name_out, *field_number == 0, name)) return ORVANE_BAD_ARGUMENT;
    int16_t status = 0, number = *field_number, length = 0, places = 0;
    std::string type;
    orvane::ReturnSTR(handle, status, number, name, type, length, places);
    if (status != orvane::kOk) return int{status};
    // The name is the only output that can be too long, and it is checked before anything is
    // written; the type goes back as its first character, or NUL when ReturnSTR gives an empty
    // type.
    if (int s = CheckFits(Out(name_out, name)); s != ORVANE_OK) return s;
    *field_number = number;
    name_out.Store(name);
    *field_type = type.empty() ? '\0' : type[0];
    *field_length = length;
    *decimals = places;
    return ORVANE_OK;
  });
}

// The record text reaches the caller only after CheckFits passes, so a short buffer leaves the
// caller's record untouched.
int orvane_get_rec(int16_t handle, double record_number, char* record, size_t record_capacity,
                   size_t* record_length) {
  const OutText out{record, record_capacity, record_length};
  if (!out.valid()) return ORVANE_BAD_ARGUMENT;
  return Guard([&]() -> int {
    int16_t status = 0;
    std::string text;
    orvane::GetREC(handle, status, record_number, text);
    if (status != orvane::kOk) return int{status};
    if (int s = CheckFits(Out(out, text)); s != ORVANE_OK) return s;
    out.Store(text);
    return ORVANE_OK;
  });
}

// Copies count consecutive records into one flat buffer at a stride of the record length, with no
// separators; *records_read is zeroed first and raised after each copy, so after a mid-run failure
// it tells how many leading records are in the buffer.
int orvane_get_records(int16_t handle, double first_record, size_t count, char* records,
                       size_t records_capacity, size_t* records_read) {
  if (!records_read || (!records && records_capacity > 0)) return ORVANE_BAD_ARGUMENT;
  *records_read = 0;
  return Guard([&]() -> int {
    int16_t status = 0, type = 0, memo = 0, fields = 0, length = 0;
    double count_in_table = 0;
    std::string text;
    // StatusDBF is called here only for the record length; its other results are not used.
    orvane::StatusDBF(handle, status, type, memo, count_in_table, fields, length, text);
    if (status != orvane::kOk) return int{status};
    const auto record_length = static_cast<size_t>(length);
    // The room is checked by division so count times length cannot overflow; e.g. length 50 and
    // capacity 120 allow 2 records, so count 3 is refused before any read. A zero length skips the
    // check.
    if (record_length != 0 && count > records_capacity / record_length) {
      return ORVANE_BUFFER_TOO_SMALL;
    }
    for (size_t i = 0; i < count; ++i) {
      orvane::GetREC(handle, status, first_record + static_cast<double>(i), text);
      if (status != orvane::kOk) return int{status};
      // Every record must be exactly the length StatusDBF reported, because the buffer is laid out
      // at that fixed stride.
      if (text.size() != record_length) return ORVANE_BAD_RECORD_LENGTH;
      std::memcpy(records + i * record_length, text.data(), record_length);
      *records_read = i + 1;
    }
    return ORVANE_OK;
  });
}

// The caller's *record_number is passed to PutREC directly, along with an InText copy of the
// record bytes.
int orvane_put_rec(int16_t handle, double* record_number, const char* record,
                   size_t record_length) {
  if (!record_number || !ValidIn(record, record_length)) return ORVANE_BAD_ARGUMENT;
  return Guard([&]() -> int {
    int16_t status = 0;
    orvane::PutREC(handle, status, *record_number, InText(record, record_length));
    return int{status};
  });
}

int orvane_get_fld(int16_t handle, int16_t* field_number, char* field_name,
                   size_t field_name_capacity, size_t* field_name_length, char* field_data,
                   size_t field_data_capacity, size_t* field_data_length, const char* record,
                   size_t record_length) {
  const OutText name_out{field_name, field_name_capacity, field_name_length};
  const OutText data_out{field_data, field_data_capacity, field_data_length};
  // The data buffer is checked up front, the name buffer only through ReadInOut below; the record
  // is input only.
  if (!field_number || !data_out.valid() || !ValidIn(record, record_length)) {
    return ORVANE_BAD_ARGUMENT;
  }
  return Guard([&]() -> int {
    std::string name, data;
    if (!ReadInOut(name_out, *field_number == 0, name)) return ORVANE_BAD_ARGUMENT;
    int16_t status = 0, number = *field_number;
    orvane::GetFLD(handle, status, number, name, data, InText(record, record_length));
    if (status != orvane::kOk) return int{status};
    // Both outputs are checked together before either is stored, so when the data does not fit the
    // name buffer and *field_number stay unchanged as well.
    if (int s = CheckFits(Out(name_out, name), Out(data_out, data)); s != ORVANE_OK) return s;
    *field_number = number;
    name_out.Store(name);
    data_out.Store(data);
    return ORVANE_OK;
  });
}

int orvane_put_fld(int16_t handle, int16_t* field_number, char* field_name,
                   size_t field_name_capacity, size_t* field_name_length,
                   const char* field_data, size_t field_data_length, char* record,
                   size_t record_capacity, size_t* record_length) {
  const OutText name_out{field_name, field_name_capacity, field_name_length};
  const OutText record_out{record, record_capacity, record_length};
  if (!field_number || !ValidIn(field_data, field_data_length)) return ORVANE_BAD_ARGUMENT;
  return Guard([&]() -> int {
    std::string name, text;
    // The record buffer is read in as PutFLD's record and, after PutFLD changes it, written back
    // into the same buffer; nothing goes back unless both the name and the record fit.
    if (!ReadInOut(name_out, *field_number == 0, name) || !ReadInOut(record_out, true, text)) {
      return ORVANE_BAD_ARGUMENT;
    }
    int16_t status = 0, number = *field_number;
    orvane::PutFLD(handle, status, number, name, InText(field_data, field_data_length), text);
    if (status != orvane::kOk) return int{status};
    if (int s = CheckFits(Out(name_out, name), Out(record_out, text)); s != ORVANE_OK) return s;
    *field_number = number;
    name_out.Store(name);
    record_out.Store(text);
    return ORVANE_OK;
  });
}

int orvane_open_ndx(int16_t* handle, const char* file_name, size_t file_name_length,
                    int16_t* format, int16_t* unique_flag, char* key_expression,
                    size_t key_expression_capacity, size_t* key_expression_length,
                    int16_t* key_length, int16_t* numeric_flag, int16_t open_mode) {
  const OutText expression_out{key_expression, key_expression_capacity, key_expression_length};
  if (!handle || !format || !unique_flag || !key_length || !numeric_flag ||
      !ValidIn(file_name, file_name_length)) {
    return ORVANE_BAD_ARGUMENT;
  }
  return Guard([&]() -> int {
    std::string expression;
    // The low two bits of open_mode choose the action; the full open_mode is still passed to
    // OpenNDX.
    const int action = open_mode & 3;
    // For kModeOpen and kModeOpenEmpty the expression comes out of the index, so the caller's
    // buffer is output only; for any other action it is read in as the expression to use.
    const bool reads_expression = action == orvane::kModeOpen || action == orvane::kModeOpenEmpty;
    if (!ReadInOut(expression_out, !reads_expression, expression)) return ORVANE_BAD_ARGUMENT;
    // For those actions the buffer must offer ORVANE_KEY_EXPRESSION_MAX bytes before OpenNDX runs,
    // so a short buffer is refused without opening anything, and *key_expression_length reports
    // that room.
    if (reads_expression && key_expression_capacity < ORVANE_KEY_EXPRESSION_MAX) {
      *key_expression_length = ORVANE_KEY_EXPRESSION_MAX;
      return ORVANE_BUFFER_TOO_SMALL;
    }
    int16_t status = 0;
    orvane::OpenNDX(*handle, status, InText(file_name, file_name_length), *format, *unique_flag,
                    expression, *key_length, *numeric_flag, open_mode);
    if (status != orvane::kOk) return int{status};
    // No index holds a longer expression than the room checked above; should
    // one, the index is closed again rather than its expression cut short.
    if (!expression_out.fits(expression)) {
      int16_t ignored = 0;
      // The close's own status is dropped; the caller is told ORVANE_BUFFER_TOO_SMALL with the
      // expression's real size.
      orvane::CloseNDX(*handle, ignored);
      *key_expression_length = expression.size();
      return ORVANE_BUFFER_TOO_SMALL;
    }
    // The remembered length is the larger of key length and numeric flag; e.g. key length 8 with
    // numeric flag 12 remembers 12.
    expression_out.Store(expression);
    // GetKEY hands a numeric key back as text of the display width, which
    // the numeric flag holds.
    RememberKeyLength(*handle, std::max(*key_length, *numeric_flag));
    return ORVANE_OK;
  });
}

int orvane_close_ndx(int16_t* handle) {
  if (!handle) return ORVANE_BAD_ARGUMENT;
  // The handle is saved before CloseNDX because the check afterwards reads *handle as CloseNDX
  // left it; the remembered key length is cleared only when that is 0.
  const int16_t closing = *handle;
  int16_t status = 0;
  orvane::CloseNDX(*handle, status);
  if (*handle == 0) RememberKeyLength(closing, 0);
  return int{status};
}

// The key goes to AddKEY as an InText copy; the key length is checked only as part of ValidIn.
int orvane_add_key(int16_t handle, const char* key, size_t key_length, double record_number) {
  if (!ValidIn(key, key_length)) return ORVANE_BAD_ARGUMENT;
  return Guard([&]() -> int {
    int16_t status = 0;
    orvane::AddKEY(handle, status, InText(key, key_length), record_number);
    return int{status};
  });
}

// Mirrors orvane_add_key, passing the key and record number to DeleteKEY instead.
int orvane_delete_key(int16_t handle, const char* key, size_t key_length,
                      double record_number) {
  if (!ValidIn(key, key_length)) return ORVANE_BAD_ARGUMENT;
  return Guard([&]() -> int {
    int16_t status = 0;
    orvane::DeleteKEY(handle, status, InText(key, key_length), record_number);
    return int{status};
  });
}

int orvane_get_key(int16_t handle, char* key, size_t key_capacity, size_t* key_length,
                   double* record_number, int16_t mode) {
  const OutText key_out{key, key_capacity, key_length};
  if (!record_number) return ORVANE_BAD_ARGUMENT;
  return Guard([&]() -> int {
    std::string text;
    const bool searches = mode == orvane::kKeyFind || mode == orvane::kKeyGreater;
    // In kKeyFind and kKeyGreater modes the caller's key buffer is read in as the key to search
    // for; in every other mode it is output only.
    if (!ReadInOut(key_out, searches, text)) return ORVANE_BAD_ARGUMENT;
    const int16_t known = KnownKeyLength(handle);
    // With a remembered length the buffer is refused before GetKEY runs; e.g. remembered 12 and
    // capacity 10 return ORVANE_BUFFER_TOO_SMALL with *key_length set to 12.
    if (known > 0 && key_capacity < static_cast<size_t>(known)) {
      *key_length = static_cast<size_t>(known);
      return ORVANE_BUFFER_TOO_SMALL;
    }
    int16_t status = 0;
    // *record_number is GetKEY's input and, on success, its output; it is written back only after
    // the key has been stored.
    double number = *record_number;
    orvane::GetKEY(handle, status, text, number, mode);
    if (status != orvane::kOk) return int{status};
    if (int s = CheckFits(Out(key_out, text)); s != ORVANE_OK) return s;
    key_out.Store(text);
    *record_number = number;
    return ORVANE_OK;
  });
}

int orvane_comp_exp(int16_t handle, const char* expression, size_t expression_length,
                    char* compiled, size_t compiled_capacity, size_t* compiled_length,
                    char* result_type) {
  const OutText out{compiled, compiled_capacity, compiled_length};
  if (!out.valid() || !result_type || !ValidIn(expression, expression_length)) {
    return ORVANE_BAD_ARGUMENT;
  }
  return Guard([&]() -> int {
    int16_t status = 0;
    std::string code, type;
    orvane::CompEXP(handle, status, InText(expression, expression_length), code, type);
    // Compiled code is stored only on success, but result_type is set whenever CompEXP gives a
    // one-character type, even when the status returned is a failure.
    if (status == orvane::kOk) {
      if (int s = CheckFits(Out(out, code)); s != ORVANE_OK) return s;
      out.Store(code);
    }
    if (type.size() == 1) *result_type = type[0];
    return int{status};
  });
}

// Takes no handle: EvalEXP gets only the compiled text, the record number and the record bytes,
// and its result text goes back under the usual fit check.
int orvane_eval_exp(const char* compiled, size_t compiled_length, double record_number,
                    const char* record, size_t record_length, char* result,
                    size_t result_capacity, size_t* result_length) {
  const OutText out{result, result_capacity, result_length};
  if (!out.valid() || !ValidIn(compiled, compiled_length) || !ValidIn(record, record_length)) {
    return ORVANE_BAD_ARGUMENT;
  }
  return Guard([&]() -> int {
    int16_t status = 0;
    std::string value;
    orvane::EvalEXP(status, InText(compiled, compiled_length), record_number,
                    InText(record, record_length), value);
    if (status != orvane::kOk) return int{status};
    if (int s = CheckFits(Out(out, value)); s != ORVANE_OK) return s;
    out.Store(value);
    return ORVANE_OK;
  });
}

// Needs no checks and writes nothing; it returns ORVANE_VERSION_STRING itself.
const char* orvane_version(void) { return ORVANE_VERSION_STRING; }

}  // extern "C"
