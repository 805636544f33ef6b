// Compiling the condition of orvane_reader_where. The compiler (CompEXP)
// knows fields only through a table the calls hold open, and the calls open
// a file for writing; a table being read is never opened so. The condition is
// compiled instead over a table made for the purpose in a fresh temporary
// directory, with the same record layout: each field the calls can define
// under its own name, type, length and decimals, and every other byte of the
// record (fields of other types or names, gaps, _NullFlags) under filler
// names no expression can name by accident. A compiled expression reads the
// record's bytes by offset, so it then runs on the real table's records.
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "c_reader.h"

namespace orvane::c_interface {
namespace {

namespace fs = std::filesystem;

constexpr int16_t kFillerLength = 254;  // the longest C field the calls define
constexpr int16_t kLongestNumber = 19;  // the longest N field of the dBASE III layout

// A directory made for the table and removed with everything in it.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "orvane-where-XXXXXX").string();
    if (!error && ::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code error;
    if (!path_.empty()) fs::remove_all(path_, error);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The table the condition is compiled over, open through the calls.
class LayoutTable {
 public:
  LayoutTable(const TableReader& source) : source_(source) {}
  ~LayoutTable() {
    int16_t status = 0;
    if (handle_ != 0) CloseDBF(handle_, status, kCloseForce);
  }
  LayoutTable(const LayoutTable&) = delete;
  LayoutTable& operator=(const LayoutTable&) = delete;

  int Make(const std::string& path);
  int16_t handle() const { return handle_; }

 private:
  bool Define(const std::string& name, char type, int16_t length, int16_t decimals);
  int Fill(int32_t length);
  int DefineField(const Field& field);

  const TableReader& source_;
  int16_t handle_ = 0;
  int filler_ = 0;
};

bool LayoutTable::Define(const std::string& name, char type, int16_t length, int16_t decimals) {
  int16_t status = 0, number = 0;
  DefineSTR(handle_, status, number, name, std::string(1, type), length, decimals);
  return status == kOk;
}

// Defines `length` bytes as filler fields, named so no field of the source
// table is named alike.
int LayoutTable::Fill(int32_t length) {
  while (length > 0) {
    std::string name;
    do {
      name = "ZQ" + std::to_string(++filler_);
    } while (source_.FindField(name) != nullptr);
    const auto part = static_cast<int16_t>(std::min<int32_t>(length, kFillerLength));
    if (!Define(name, 'C', part, 0)) return kRecordTooLong;
    length -= part;
  }
  return kOk;
}

// Defines `field` as itself when the calls can, else as filler of its length.
int LayoutTable::DefineField(const Field& field) {
  const char type = static_cast<char>(std::toupper(static_cast<unsigned char>(field.type)));
  const bool definable = (type == 'C' && field.length <= kFillerLength) ||
                         ((type == 'N' || type == 'F') && field.length <= kLongestNumber) ||
                         (type == 'D' && field.length == 8) || (type == 'L' && field.length == 1);
  const char as = type == 'F' ? 'N' : type;
  if (definable && Define(field.name, as, field.length, as == 'N' ? field.decimals : 0)) {
    return kOk;
  }
  return Fill(field.length);
}

int LayoutTable::Make(const std::string& path) {
  int16_t status = 0, layout = source_.layout();
  OpenDBF(handle_, status, path, layout, kModeCreateNew);
  if (status != kOk) return status;
  int32_t position = 1;  // after the deletion flag
  for (const Field& field : source_.fields()) {
    if (field.offset < position) return kNotATable;  // fields that overlap
    if (int s = Fill(field.offset - position); s != kOk) return s;
    if (int s = DefineField(field); s != kOk) return s;
    position = field.offset + field.length;
  }
  if (int s = Fill(source_.record_length() - position); s != kOk) return s;
  CommitSTR(handle_, status);
  return status;
}

}  // namespace

int CompileWhere(const TableReader& table, const std::string& text, std::string& code,
                 std::string& error) {
  code.clear();
  if (text.empty()) return kOk;
  ScratchDirectory directory;
  if (directory.path().empty()) {
    error = "no temporary directory for compiling the condition";
    return kDosPathNotFound;
  }
  LayoutTable layout(table);
  if (int s = layout.Make((fs::path(directory.path()) / "WHERE.DBF").string()); s != kOk) {
    error = "the condition cannot be compiled over this table's record layout";
    return s;
  }
  int16_t status = 0;
  std::string type;
  CompEXP(layout.handle(), status, text, code, type);
  if (status != kOk) {
    error = "the condition \"" + text + "\" does not compile";
    code.clear();
    return status;
  }
  if (type != "L") {
    error = "the condition \"" + text + "\" is not a logical expression";
    code.clear();
    return kTypeMismatch;
  }
  return kOk;
}

}  // namespace orvane::c_interface
