// TableReader: opening a table, the memo file beside it and the code page of
// its text, and reading records in runs of whole records.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "code_page.h"
#include "header_parse.h"
#include "memo_file.h"
#include "orvane_inspect.h"
#include "orvane_reader.h"
#include "read_only_file.h"
#include "record_shape.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Records are read in runs of about this many bytes.
constexpr size_t kReadRun = 64 * 1024;
// Two-digit years below this are taken as 20xx (FoxPro writes the year - 2000).
constexpr int kCenturyPivot = 80;

// The file beside `table` with the table's name and extension `extension`,
// in any letter case; "" when there is none.
std::string FindBeside(const std::string& table, const char* extension) {
  const fs::path path(table);
  // The wanted name is the table's stem plus `extension`. For "data/Sales.DBF" and "fpt", that is
  // "Sales.fpt", which is then matched against each entry of "data".
  const std::string wanted = path.stem().string() + "." + extension;
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::error_code error;
  // An error opening or advancing the listing ends the loop and gives "". Otherwise the first
  // matching entry in directory order wins.
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    if (reader::SameLetters(it->path().filename().string(), wanted)) {
      // The parent of a bare name is empty, so then the result is just the matched file name,
      // relative as the input was.
      return (path.parent_path() / it->path().filename()).string();
    }
  }
  return "";
}

// The file `name` names: itself when it exists, else the one the calls would
// open for it (letter case and the default extension as they resolve them).
std::string Resolve(const std::string& name) {
  std::error_code error;
  if (fs::exists(name, error)) return name;
  std::string path;
  // When ResolvePath fails, `name` is returned unchanged, so the later Open reports the real
  // failure.
  return ResolvePath(name, FileKind::kTable, true, path) == kOk ? path : name;
}

// The text of the .cpg file beside the table, when there is one.
std::optional<std::string> CpgText(const std::string& table) {
  const std::string path = FindBeside(table, "cpg");
  if (path.empty()) return std::nullopt;
  reader::ReadOnlyFile file;
  if (file.Open(path) != kOk) return std::nullopt;
  constexpr uint64_t kMostRead = 256;  // a code page's name is a line
  // Reads at most 256 bytes. An empty .cpg file gives an empty string, not nullopt.
  std::string text(static_cast<size_t>(std::min(file.size(), kMostRead)), '\0');
  if (file.ReadAt(0, text.size(), reinterpret_cast<uint8_t*>(text.data())) != kOk) return std::nullopt;
  return text;
}

bool IsTextDecoding(reader::Decoding decoding) {
  return decoding == reader::Decoding::kText || decoding == reader::Decoding::kVarText;
}

Status OpenMemo(const std::string& path, RecordShape& shape, std::string& error) {
  // A table without memo fields never looks for a memo file, and memo stays kNone.
  if (!shape.header.has_memo_fields) return kOk;
  shape.memo_path = FindBeside(path, reader::MemoExtension(shape.header.facts->memo));
  // A missing memo file is not an error. The table opens, and memo fields with a block later read
  // as kMemoMissing.
  if (shape.memo_path.empty()) {
    shape.memo = MemoState::kMissing;
    return kOk;
  }
  // The MemoFile is emplaced before Open is called. If Open fails, it stays engaged but memo is
  // not set to kPresent, and the table's Open fails with that status.
  shape.memo_file.emplace();
  std::string why;
  const Status status = shape.memo_file->Open(shape.memo_path, shape.header.facts->memo, why);
  if (status != kOk) {
    error = shape.memo_path + ": " + why;
    return status;
  }
  shape.memo = MemoState::kPresent;
  return kOk;
}

}  // namespace

struct TableReader::State {
  reader::ReadOnlyFile file;
  std::shared_ptr<RecordShape> shape = std::make_shared<RecordShape>();
  uint32_t record_count = 0;
  std::string error;
  // Holds run_count whole records. A run_count of 0 means nothing is cached, so the first read
  // always fills the run.
  std::string run;  // records run_first .. run_first + run_count - 1
  uint32_t run_first = 0;
  uint32_t run_count = 0;

  std::string path;
  reader::CodePageChoice code_page;

  const reader::ParsedHeader& header() const { return shape->header; }
  Status ReadHeader();
  Status FillRun(uint32_t number);
  Status ScanText(reader::TextEvidence& evidence);
  Status ChooseCodePage(const ReadOptions& options);
};

Status TableReader::State::ReadHeader() {
  // The version byte decides first: a file of no kind the reader knows is
  // told so (kBadType) however short it is.
  uint8_t prefix[reader::kFixedHeaderSize] = {};
  // At most 32 bytes are read first. The unread tail of `prefix` stays zero, so ParsePrefix still
  // sees the version byte of a short file whose kind is unknown.
  const size_t got = static_cast<size_t>(std::min<uint64_t>(sizeof prefix, file.size()));
  if (got == 0) {
    error = "the file is empty";
    return kBadType;
  }
  Status status = file.ReadAt(0, got, prefix);
  if (status != kOk) return status;
  if (got < sizeof prefix && reader::FindKind(prefix[reader::kVersionOffset]) != nullptr) {
    error = "the file is " + std::to_string(file.size()) + " bytes, too short for a table header";
    return kNotATable;
  }
  status = reader::ParsePrefix(prefix, file.size(), shape->header, error);
  if (status != kOk) return status;
  // header_length comes from ParsePrefix, which was given the file size. ReadAt still refuses a
  // range past the end.
  std::string bytes(shape->header.header_length, '\0');
  status = file.ReadAt(0, bytes.size(), reinterpret_cast<uint8_t*>(bytes.data()));
  if (status != kOk) return status;
  return reader::ParseFields(reinterpret_cast<const uint8_t*>(bytes.data()), shape->header, error);
}

// What the text fields of every record show about their code page; stops
// at the first byte that cannot be UTF-8.
Status TableReader::State::ScanText(reader::TextEvidence& evidence) {
  std::vector<const Field*> text;
  for (size_t i = 0; i < header().fields.size(); ++i) {
    if (IsTextDecoding(header().plans[i].decoding)) text.push_back(&header().fields[i]);
  }
  if (text.empty()) return kOk;
  const size_t length = header().record_length;
  // Advances by whole runs, jumping to one past the run just filled, and stops early once the
  // evidence rules out UTF-8. With 100-byte records, each run holds 655 records, so 1000 records
  // take runs starting at records 1 and 656.
  for (uint32_t number = 1; number <= record_count && evidence.valid_utf8;
       number = run_first + run_count) {
    const Status status = FillRun(number);
    if (status != kOk) return status;
    for (size_t at = 0; at < run.size() && evidence.valid_utf8; at += length) {
      for (const Field* field : text) {
        // This overwrites the run cache, which ReadInto then reuses when the run holds the records
        // it asks for.
        evidence.Add(std::string_view(run).substr(at + static_cast<size_t>(field->offset),
                                                  static_cast<size_t>(field->length)));
      }
    }
  }
  return kOk;
}

Status TableReader::State::ChooseCodePage(const ReadOptions& options) {
  reader::CodePageClues clues;
  clues.option = options.encoding;
  // When an encoding option is given, only the option is passed, and no .cpg text, driver byte or
  // scan is gathered.
  if (clues.option.empty()) {
    clues.cpg = CpgText(path);
    clues.language_driver = header().language_driver;
    // The scan is passed as a callback, so records are read for it only if ChooseCodePage calls
    // it.
    clues.scan_text = [this](reader::TextEvidence& evidence) { return ScanText(evidence); };
  }
  Status status = reader::ChooseCodePage(clues, code_page, error);
  if (status != kOk) return status;
  status = shape->text.Open(code_page.name);
  if (status != kOk) error = "code page " + code_page.name + " cannot be decoded here";
  return status;
}

Status TableReader::State::FillRun(uint32_t number) {
  const size_t length = header().record_length;
  // At least one record per run, even when a record is longer than 64 KiB. With 100-byte records,
  // the run holds 65536 / 100 = 655 records.
  const uint32_t fit = static_cast<uint32_t>(std::max<size_t>(1, kReadRun / length));
  run_first = number;
  // `number` must lie in 1..record_count. The count is clamped to the records left, so number 1000
  // of 1000 gives a run of 1.
  run_count = std::min(fit, record_count - number + 1);
  run.resize(size_t{run_count} * length);
  // Computed in 64 bits so that record index times length cannot overflow 32 bits.
  const uint64_t offset = header().header_length + uint64_t{number - 1} * length;
  const Status status = file.ReadAt(offset, run.size(), reinterpret_cast<uint8_t*>(run.data()));
  if (status != kOk) {
    // On failure the cache is emptied, so a later read cannot be served partial bytes.
    run_count = 0;
    error = "record " + std::to_string(number) + " cannot be read";
  }
  return status;
}

TableReader::TableReader() : state_(std::make_unique<State>()) {}
TableReader::~TableReader() = default;
TableReader::TableReader(TableReader&&) noexcept = default;
TableReader& TableReader::operator=(TableReader&&) noexcept = default;

Status TableReader::Open(const std::string& name, const ReadOptions& options) {
  // Each Open starts from a fresh State, so no error, run or shape of a previous table carries
  // over. Records read earlier keep their own shared pointer to the old shape.
  state_ = std::make_unique<State>();
  State& s = *state_;
  s.path = Resolve(name);
  Status status = s.file.Open(s.path);
  if (status != kOk) {
    s.error = status == kNotATable ? "not a regular file" : "cannot be opened";
    return status;
  }
  status = s.ReadHeader();
  if (status != kOk) return status;
  // The record count is the smaller of the whole records that fit after the header and the
  // declared count, so trailing partial bytes are ignored. With a 1000-byte file, a 200-byte
  // header and 100-byte records, 8 fit; a declared count of 10 then gives 8.
  const uint64_t fit = (s.file.size() - s.header().header_length) / s.header().record_length;
  s.record_count = static_cast<uint32_t>(std::min<uint64_t>(fit, s.header().declared_count));
  // The code page is chosen after record_count is set, because the scan reads records through
  // FillRun.
  status = s.ChooseCodePage(options);
  if (status != kOk) return status;
  return OpenMemo(s.path, *s.shape, s.error);
}

StatusValue TableReader::ReadInto(double number, Record& record) {
  State& s = *state_;
  // The range test is negated so that NaN fails too. A fractional number passes and is truncated,
  // so 2.7 reads record 2.
  if (!(number >= 1 && number <= s.record_count)) {
    s.error = "record " + std::to_string(number) + " is not in the table";
    return kRecordOutOfRange;
  }
  const auto n = static_cast<uint32_t>(number);
  // The cached run serves `n` when it lies inside it. The unsigned subtraction is evaluated only
  // once n >= run_first holds.
  if (n < s.run_first || n - s.run_first >= s.run_count) {
    const Status status = s.FillRun(n);
    if (status != kOk) return status;
  }
  const size_t length = s.header().record_length;
  record.number_ = n;
  record.bytes_.assign(s.run, size_t{n - s.run_first} * length, length);
  // The shape is assigned only when it differs, so a Record reused across reads keeps its pointer
  // without touching the count.
  if (record.shape_ != s.shape) record.shape_ = s.shape;
  return kOk;
}

Result<Record> TableReader::Read(double number) {
  Record record;
  const StatusValue status = ReadInto(number, record);
  if (!status.ok()) return status;
  return record;
}

const std::string& TableReader::error() const { return state_->error; }
TableKind TableReader::kind() const { return state_->header().facts->kind; }
uint8_t TableReader::version() const { return state_->header().facts->version; }
uint32_t TableReader::record_count() const { return state_->record_count; }
uint32_t TableReader::declared_record_count() const { return state_->header().declared_count; }
uint16_t TableReader::header_length() const { return state_->header().header_length; }
uint16_t TableReader::record_length() const { return state_->header().record_length; }
uint8_t TableReader::language_driver() const { return state_->header().language_driver; }
const std::string& TableReader::code_page() const { return state_->code_page.name; }
CodePageSource TableReader::code_page_source() const { return state_->code_page.source; }
const std::string& TableReader::code_page_note() const { return state_->code_page.note; }
const std::string& TableReader::path() const { return state_->path; }
int16_t TableReader::layout() const {
  return state_->header().facts->dbase2 ? kLayoutDbase2 : kLayoutDbase3;
}
uint64_t TableReader::file_size() const { return state_->file.size(); }
Record::Shape TableReader::shape() const { return state_->shape; }
const std::vector<Field>& TableReader::fields() const { return state_->header().fields; }
MemoState TableReader::memo() const { return state_->shape->memo; }
const std::string& TableReader::memo_path() const { return state_->shape->memo_path; }

const Field* TableReader::FindField(std::string_view name) const {
  return orvane::FindField(state_->header().fields, name);
}

std::string TableReader::last_update() const {
  const reader::ParsedHeader& h = state_->header();
  // Stored years below 80 become 20xx and the rest 19xx: 5 gives 2005, 99 gives 1999 and 123 gives
  // 2023. The % 100 keeps month and day to two digits each.
  const int year = h.year + (h.year < kCenturyPivot ? 2000 : 1900);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", year, h.month % 100, h.day % 100);
  return text;
}

}  // namespace orvane
