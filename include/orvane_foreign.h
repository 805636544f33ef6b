// Orvane: a read-only reader for the dBASE family's other table layouts —
// Visual FoxPro, FoxPro 2 and FoxBASE, dBASE IV, and dBASE III tables with
// field types the calls do not know (F) — together with their memo files
// (.DBT of dBASE III and dBASE IV, .FPT of FoxPro).
//
// An addition beside the seventeen calls: it reads files directly, keeps no
// state outside its objects, and changes nothing the calls do (OpenDBF still
// refuses these files with 115). Nothing here throws; each fallible call
// returns a Status and leaves a sentence saying what went wrong in error().
//
// Every byte of the files is untrusted: lengths, counts, offsets and memo
// block numbers are checked against the file's size before use, so a damaged
// file gives kNotATable with a message, never a read outside a buffer or an
// allocation the size of a corrupt count.
#ifndef ORVANE_ORVANE_FOREIGN_H_
#define ORVANE_ORVANE_FOREIGN_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvane.h"
#include "orvane.hpp"

namespace orvane {

// The kinds of table the reader knows, from the version byte at offset 0.
enum class ForeignKind : uint8_t {
  kDbase3,               // 0x03: dBASE III, FoxBASE+, without memo
  kDbase3Memo,           // 0x83: dBASE III with a .DBT memo file
  kDbase4,               // 0x43, 0x63: dBASE IV without memo
  kDbase4Memo,           // 0x8B, 0xCB: dBASE IV with a .DBT memo file
  kFoxBase,              // 0xFB: FoxBASE with a .FPT memo file
  kFoxPro2Memo,          // 0xF5: FoxPro 2 with a .FPT memo file
  kVisualFoxPro,         // 0x30: Visual FoxPro
  kVisualFoxProAutoinc,  // 0x31: Visual FoxPro with an autoincrement field
  kVisualFoxProVarchar,  // 0x32: Visual FoxPro with varchar or varbinary fields
};

// The kind's name as a person knows it ("Visual FoxPro", "dBASE IV with memo").
const char* ForeignKindName(ForeignKind kind);

// One field of a foreign table, in record order, numbered from 1 as the
// calls number fields. System fields (the hidden _NullFlags of Visual
// FoxPro) are not listed; the reader uses them itself.
struct ForeignField {
  int16_t number = 0;
  std::string name;       // as stored, up to the first NUL
  char type = 'C';        // the type letter as stored
  int16_t length = 0;     // bytes in the record
  int16_t decimals = 0;   // decimal places (N, F, B)
  int32_t offset = 0;     // of the field's first byte in the record (the deletion flag is byte 0)
  bool nullable = false;  // Visual FoxPro: the value may be null
};

// What a value decoded from one field is.
enum class ForeignValueKind : uint8_t {
  kNull,         // empty, blank, or marked null
  kText,         // text: C, V, and undecodable bytes of text-like types, as stored
  kNumber,       // N, F, B (double): `number`, and `text` the digits as stored (N, F)
  kInteger,      // I: `integer`
  kCurrency,     // Y: `integer` in ten-thousandths, `text` its exact decimal form
  kLogical,      // L: `logical`
  kDate,         // D: `text` as YYYYMMDD
  kDateTime,     // T: `text` as YYYY-MM-DDTHH:MM:SS, with .mmm when there are milliseconds
  kMemo,         // M: `text` the memo's bytes as stored
  kBinary,       // G, P, W, Q, dBASE's binary memo B, and undecodable binary values: raw bytes
  kMemoMissing,  // a memo field whose memo file is not beside the table: `integer` the block
};

struct ForeignValue {
  ForeignValueKind kind = ForeignValueKind::kNull;
  std::string text;
  double number = 0;
  int64_t integer = 0;
  bool logical = false;
};

// What a table's fields are and how to decode them; shared by the table and
// every record read from it.
struct ForeignShape;

// One record: its own copy of the bytes, and the shape to decode them with,
// so it outlives the table it came from.
class ForeignRecord {
 public:
  ForeignRecord() = default;

  uint32_t number() const { return number_; }  // counted from 1
  const std::string& bytes() const { return bytes_; }  // deletion flag first
  bool deleted() const { return !bytes_.empty() && bytes_[0] == '*'; }

  // The field's stored bytes (field number from 1, or name); empty for no such field.
  std::string_view Raw(int16_t number) const;
  std::string_view Raw(std::string_view name) const;
  // Decodes the field, reading the memo file for memo fields. kNoSuchField
  // for no such field, kNotATable when a memo block lies outside the memo
  // file or its length runs past it (`error`, when given, says which).
  [[nodiscard]] Status Value(int16_t number, ForeignValue& value, std::string* error = nullptr) const;
  [[nodiscard]] Status Value(std::string_view name, ForeignValue& value,
                             std::string* error = nullptr) const;

  // The typed reads of the C++ layer's Record, over every foreign type. Each
  // gives kNoSuchField for no such field and kNotATable for a damaged memo.
  // Text: C, V and memo text (trimmed on the right, memos as stored); of any
  // other type, its stored bytes trimmed on the right; "" for null.
  Result<std::string> Text(int16_t number) const;
  Result<std::string> Text(std::string_view name) const;
  // The number of an N, F, I, Y or B field; nullopt for null or unreadable.
  Result<std::optional<double>> Number(int16_t number) const;
  Result<std::optional<double>> Number(std::string_view name) const;
  // The date of a D field, or of a T field's day; nullopt for null or unreadable.
  Result<std::optional<std::chrono::year_month_day>> Date(int16_t number) const;
  Result<std::optional<std::chrono::year_month_day>> Date(std::string_view name) const;
  // An L field's truth; nullopt for null or unreadable.
  Result<std::optional<bool>> Logical(int16_t number) const;
  Result<std::optional<bool>> Logical(std::string_view name) const;

 private:
  friend class ForeignTable;
  uint32_t number_ = 0;
  std::string bytes_;
  std::shared_ptr<const ForeignShape> shape_;
};

// Whether a table's memo text can be read.
enum class ForeignMemo : uint8_t {
  kNone,     // the table has no memo field
  kPresent,  // the memo file is beside the table and its header is sound
  kMissing,  // a memo field, and no memo file beside the table
};

class ForeignTable;

// Records 1 .. the record count, in file order; a failed read ends the walk
// and leaves its status in status() and its sentence in the table's error().
class ForeignRecordRange {
 public:
  class Iterator {
   public:
    using value_type = ForeignRecord;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    Iterator(ForeignRecordRange* range, uint32_t number) : range_(range), number_(number) { Load(); }
    const ForeignRecord& operator*() const { return record_; }
    const ForeignRecord* operator->() const { return &record_; }
    Iterator& operator++() {
      ++number_;
      Load();
      return *this;
    }
    bool operator==(const Iterator& other) const { return AtEnd() == other.AtEnd(); }

   private:
    void Load();
    bool AtEnd() const { return range_ == nullptr || done_; }
    ForeignRecordRange* range_ = nullptr;
    uint32_t number_ = 0;
    bool done_ = true;
    ForeignRecord record_;
  };

  explicit ForeignRecordRange(ForeignTable* table) : table_(table) {}
  Iterator begin() { return Iterator(this, 1); }
  Iterator end() { return Iterator(); }
  Status status() const { return status_; }

 private:
  ForeignTable* table_;
  Status status_ = kOk;
};

class ForeignTable {
 public:
  ForeignTable();
  ~ForeignTable();
  ForeignTable(ForeignTable&&) noexcept;
  ForeignTable& operator=(ForeignTable&&) noexcept;

  // Opens `path` read-only, and the memo file beside it (the table's name
  // with .FPT or .DBT, in any letter case) when the table has memo fields.
  // kDosFileNotFound / kDosAccessDenied when the file cannot be opened,
  // kBadType when its version byte names no kind the reader knows,
  // kNotATable when it is too short for a header, or its header or its memo
  // file's header is damaged.
  [[nodiscard]] Status Open(const std::string& path);

  // Reads record `number` (1 .. record_count()) into `record`.
  // kRecordOutOfRange outside that range; a file error's code otherwise.
  [[nodiscard]] Status Read(uint32_t number, ForeignRecord& record);
  ForeignRecordRange Records() { return ForeignRecordRange(this); }

  // What went wrong in the last call that failed.
  const std::string& error() const;

  ForeignKind kind() const;
  uint8_t version() const;                  // the version byte
  uint32_t record_count() const;            // records the file holds
  uint32_t declared_record_count() const;   // records the header claims (more when cut short)
  uint16_t header_length() const;
  uint16_t record_length() const;
  std::string last_update() const;          // YYYYMMDD from the header's date bytes
  uint8_t language_driver() const;          // byte 29
  // The code page the language driver names (an iconv name such as "CP437"),
  // or "" when the byte is 0 or not one the reader knows.
  const char* code_page() const;
  const std::vector<ForeignField>& fields() const;
  // The field called `name` (letter case ignored), or nullptr.
  const ForeignField* FindField(std::string_view name) const;
  ForeignMemo memo() const;
  const std::string& memo_path() const;     // the memo file read, when kPresent

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace orvane

#endif  // ORVANE_ORVANE_FOREIGN_H_
