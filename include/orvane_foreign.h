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

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orvane.h"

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

// One field of a foreign table, in record order. System fields (the hidden
// _NullFlags of Visual FoxPro) are not listed; the reader uses them itself.
struct ForeignField {
  std::string name;       // as stored, up to the first NUL
  char type = 'C';        // the type letter as stored
  uint16_t length = 0;    // bytes in the record
  uint8_t decimals = 0;   // decimal places (N, F, B)
  bool nullable = false;  // Visual FoxPro: the value may be null
  uint32_t offset = 0;    // of the field's first byte in the record (the deletion flag is byte 0)
};

// What a value decoded from one field is.
enum class ForeignValueKind : uint8_t {
  kNull,         // empty, blank, or marked null
  kText,         // text: C, V, and undecodable bytes of other types, as stored
  kNumber,       // N, F, B (double): `number`, and `text` the digits as stored (N, F)
  kInteger,      // I: `integer`
  kCurrency,     // Y: `integer` in ten-thousandths, `text` its exact decimal form
  kLogical,      // L: `logical`
  kDate,         // D: `text` as YYYYMMDD
  kDateTime,     // T: `text` as YYYY-MM-DDTHH:MM:SS, with .mmm when there are milliseconds
  kMemo,         // M: `text` the memo's bytes as stored
  kBinary,       // G, P, W, Q, and dBASE's binary memo B: `text` the raw bytes
  kMemoMissing,  // a memo field whose memo file is not beside the table: `integer` the block
};

struct ForeignValue {
  ForeignValueKind kind = ForeignValueKind::kNull;
  std::string text;
  double number = 0;
  int64_t integer = 0;
  bool logical = false;
};

// One record's bytes, as read; reuse one object across reads.
struct ForeignRecord {
  uint32_t number = 0;  // counted from 1
  std::string bytes;    // the whole record, deletion flag first
  bool deleted() const { return !bytes.empty() && bytes[0] == '*'; }
};

// Whether a table's memo text can be read.
enum class ForeignMemo : uint8_t {
  kNone,     // the table has no memo field
  kPresent,  // the memo file is beside the table and its header is sound
  kMissing,  // a memo field, and no memo file beside the table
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
  // kNotATable when it is no table of a known kind or its header is damaged.
  [[nodiscard]] Status Open(const std::string& path);

  // Reads record `number` (1 .. record_count()) into `record`.
  // kRecordOutOfRange outside that range; a file error's code otherwise.
  [[nodiscard]] Status Read(uint32_t number, ForeignRecord& record);

  // Decodes field `field` (an index into fields()) of `record`, reading the
  // memo file for memo fields. kNoSuchField for a bad index, kNotATable when
  // a memo block lies outside the memo file or its length runs past it.
  [[nodiscard]] Status Value(const ForeignRecord& record, size_t field, ForeignValue& value);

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
  // The index of the field called `name` (letter case ignored), or -1.
  int FieldIndex(std::string_view name) const;
  ForeignMemo memo() const;
  const std::string& memo_path() const;     // the memo file read, when kPresent

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace orvane

#endif  // ORVANE_ORVANE_FOREIGN_H_
