// Orvane: the one way to read a table of any kind the dBASE family wrote —
// dBASE II, dBASE III with or without memo, dBASE IV, FoxBASE, FoxPro 2 and
// Visual FoxPro — with its memo file (.DBT of dBASE III and IV, .FPT of
// FoxPro), every field type decoded as its type, and text in UTF-8 from the
// table's code page.
//
// An addition beside the seventeen calls: it reads files directly and only
// reads them (a file is never opened for writing), keeps no state outside
// its objects, and changes nothing the calls do (OpenDBF still refuses the
// kinds it does not write with 115). Records come as orvane::Record, the
// same record the C++ layer's Table reads. Nothing here throws; each
// fallible call returns a status and leaves a sentence saying what went
// wrong in error().
//
// Every byte of the files is untrusted: lengths, counts, offsets and memo
// block numbers are checked against the file's size before use, so a damaged
// file gives kNotATable with a message, never a read outside a buffer or an
// allocation the size of a corrupt count.
#ifndef ORVANE_ORVANE_READER_H_
#define ORVANE_ORVANE_READER_H_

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
enum class TableKind : uint8_t {
  kDbase2,               // 0x02: dBASE II
  kDbase3,               // 0x03: dBASE III, FoxBASE+, without memo
  kDbase3Memo,           // 0x83: dBASE III with a .DBT memo file
  kDbase4,               // 0x43, 0x63: dBASE IV without memo
  kDbase4Memo,           // 0x8B, 0xCB, 0x84: dBASE IV with a .DBT memo file
  kFoxBase,              // 0xFB: FoxBASE with a .FPT memo file
  kFoxPro2Memo,          // 0xF5: FoxPro 2 with a .FPT memo file
  kVisualFoxPro,         // 0x30: Visual FoxPro
  kVisualFoxProAutoinc,  // 0x31: Visual FoxPro with an autoincrement field
  kVisualFoxProVarchar,  // 0x32: Visual FoxPro with varchar or varbinary fields
};

// The kind's name as a person knows it ("Visual FoxPro", "dBASE IV with memo").
const char* TableKindName(TableKind kind);

// Whether a table's memo text can be read.
enum class MemoState : uint8_t {
  kNone,     // the table has no memo field
  kPresent,  // the memo file is beside the table and its header is sound
  kMissing,  // a memo field, and no memo file beside the table
};

// Where the code page a table's text is read in came from, in the order
// they are tried.
enum class CodePageSource : uint8_t {
  kOption,          // the caller named it (ReadOptions::encoding)
  kCpgFile,         // the .cpg file beside the table
  kLanguageDriver,  // the header's language driver byte
  kContent,         // the text itself: valid UTF-8, against or without a label
  kDefault,         // nothing said otherwise: CP437, the DOS code page
};

// The source's name as `orvane info` shows it ("option", "cpg file",
// "language driver", "content", "default").
const char* CodePageSourceName(CodePageSource source);

// The iconv name for what a person or a .cpg file calls a code page: any
// name iconv knows, bare numbers ("1252" -> "CP1252", "65001" -> "UTF-8"),
// and the forms map software writes in .cpg files ("ANSI 1251", "88591",
// "OEM", "UTF8"), a byte order mark, blanks and line ends around the name
// ignored. "" when it names none.
std::string CodePageName(std::string_view name);

// How to open a table for reading.
struct ReadOptions {
  // The code page of the table's text: any name iconv knows ("cp1252",
  // "ISO-8859-2", "utf-8") or a bare code page number ("1250", "850");
  // empty: resolve it from the .cpg file, the language driver or the text.
  std::string encoding;
};

class TableReader {
 public:
  TableReader();
  ~TableReader();
  TableReader(TableReader&&) noexcept;
  TableReader& operator=(TableReader&&) noexcept;

  // Opens `path` read-only — the file of that name, or else the one the calls
  // would open for it — and the memo file beside it (the table's name with
  // .FPT or .DBT, in any letter case) when the table has memo fields, and
  // resolves the code page of its text. kDosFileNotFound / kDosAccessDenied
  // when the file cannot be opened, kBadType when its version byte names no
  // kind the reader knows, kNotATable when it is too short for a header or
  // its header or its memo file's header is damaged, kBadMode when
  // options.encoding names no code page.
  [[nodiscard]] Status Open(const std::string& path, const ReadOptions& options = {});

  // Reads record `number` (1 .. record_count()) into `record`, reusing its
  // storage. kRecordOutOfRange outside that range; a file error's code otherwise.
  StatusValue ReadInto(double number, Record& record);
  Result<Record> Read(double number);
  RecordRangeOf<TableReader> Records() { return RecordRangeOf<TableReader>(this, 1, record_count()); }

  // What went wrong in the last call that failed.
  const std::string& error() const;

  const std::string& path() const;          // the file opened
  TableKind kind() const;
  uint8_t version() const;                  // the version byte
  // 2 for the dBASE II layout, 3 for every other kind (the 32-byte header).
  int16_t layout() const;
  uint32_t record_count() const;            // whole records the file holds, up to the header's count
  uint32_t declared_record_count() const;   // records the header claims
  uint16_t header_length() const;
  uint16_t record_length() const;
  uint64_t file_size() const;
  std::string last_update() const;          // YYYYMMDD from the header's date bytes
  uint8_t language_driver() const;          // byte 29 (0 in the dBASE II layout)
  // The code page the text is read in (an iconv name such as "CP1252" or
  // "UTF-8"), where that came from, and a sentence when a clue was set aside
  // ("" otherwise): the bytes contradicted a label and were believed, or the
  // .cpg file named no code page and was ignored.
  const std::string& code_page() const;
  CodePageSource code_page_source() const;
  const std::string& code_page_note() const;
  const std::vector<Field>& fields() const;
  // The field called `name` (see orvane::FindField), or nullptr.
  const Field* FindField(std::string_view name) const;
  MemoState memo() const;
  const std::string& memo_path() const;     // the memo file read, when kPresent
  // What records of this table are decoded with.
  Record::Shape shape() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// What a file is, as the library reads it.
enum class FileIs : uint8_t {
  kCallsTable,  // a table the calls open (OpenDBF accepts its header)
  kOtherTable,  // a table TableReader reads and the calls refuse (115)
  kIndex,       // an index the calls open
  kNeither,     // none of these; `why` says what was found
};

struct FileProbe {
  FileIs is = FileIs::kNeither;
  Status status = kOk;  // kOk, or why it is neither (a file-system code, 115, 120)
  std::string why;      // for kOtherTable, why the calls refuse it; for kNeither, what is wrong
};

// Reads as much of the file at `path` (resolved as TableReader::Open resolves
// it) as it takes to say what it is. `index_first` tries the index reading
// first (for a name ending in .NDX, say), so that a damaged index is reported
// as one.
FileProbe ProbeFile(const std::string& path, bool index_first = false);

}  // namespace orvane

#endif  // ORVANE_ORVANE_READER_H_
