// ForeignTable: opening a foreign table and the memo file beside it, and
// reading records in runs of whole records.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "foreign_header.h"
#include "foreign_shape.h"
#include "memo_file.h"
#include "read_only_file.h"
#include "orvane_foreign.h"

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
  // Each directory entry is compared with stem + "." + extension by SameLetters. For example,
  // "data/Orders.dbf" with "FPT" can match "data/ORDERS.fpt".
  const fs::path path(table);
  const std::string wanted = path.stem().string() + "." + extension;
  // A bare file name has no parent, so the current directory is searched. The returned path is
  // then just the entry's name, because parent_path() is empty.
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::error_code error;
  // The error_code overloads mean an unreadable or vanished directory yields "" instead of
  // throwing.
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    if (foreign::SameLetters(it->path().filename().string(), wanted)) {
      return (path.parent_path() / it->path().filename()).string();
    }
  }
  return "";
}

// Tables without memo fields keep ForeignMemo::kNone. A memo file that cannot be found gives
// kMissing and no error, so the table still opens.
Status OpenMemo(const std::string& path, ForeignShape& shape, std::string& error) {
  if (!shape.header.has_memo_fields) return kOk;
  shape.memo_path = FindBeside(path, foreign::MemoExtension(shape.header.facts->memo));
  if (shape.memo_path.empty()) {
    shape.memo = ForeignMemo::kMissing;
    return kOk;
  }
  shape.memo_file.emplace();
  std::string why;
  const Status status = shape.memo_file->Open(shape.memo_path, shape.header.facts->memo, why);
  if (status != kOk) {
    error = shape.memo_path + ": " + why;
    return status;
  }
  // kPresent is set only after Open succeeds. ReadMemo checks exactly this value, so it never
  // reads through a memo file that failed to open.
  shape.memo = ForeignMemo::kPresent;
  return kOk;
}

}  // namespace

// Kept behind a pointer. The shape is a shared_ptr handed to every record read, so records keep
// decoding after the table is reopened or destroyed.
struct ForeignTable::State {
  foreign::ReadOnlyFile file;
  std::shared_ptr<ForeignShape> shape = std::make_shared<ForeignShape>();
  uint32_t record_count = 0;
  std::string error;
  // Cache of whole consecutive records. run_count 0 means it is empty, which makes the first Read
  // fill it.
  std::string run;  // records run_first .. run_first + run_count - 1
  uint32_t run_first = 0;
  uint32_t run_count = 0;

  const foreign::ParsedHeader& header() const { return shape->header; }
  Status ReadHeader();
  Status FillRun(uint32_t number);
};

Status ForeignTable::State::ReadHeader() {
  // The version byte decides first: a file of no kind the reader knows is
  // told so (kBadType) however short it is.
  uint8_t prefix[foreign::kFixedHeaderSize] = {};
  const size_t got = static_cast<size_t>(std::min<uint64_t>(sizeof prefix, file.size()));
  if (got == 0) {
    error = "the file is empty";
    return kBadType;
  }
  Status status = file.ReadAt(0, got, prefix);
  if (status != kOk) return status;
  // Only a short file whose version byte names a known kind stops here. Any other short file goes
  // on to ParsePrefix with its unread tail left zero.
  if (got < sizeof prefix && foreign::FindKind(prefix[foreign::kVersionOffset]) != nullptr) {
    error = "the file is " + std::to_string(file.size()) + " bytes, too short for a table header";
    return kNotATable;
  }
  status = foreign::ParsePrefix(prefix, file.size(), shape->header, error);
  if (status != kOk) return status;
  // The second read takes the whole header, whose length comes from the prefix and includes the
  // field descriptors that ParseFields needs.
  std::string bytes(shape->header.header_length, '\0');
  status = file.ReadAt(0, bytes.size(), reinterpret_cast<uint8_t*>(bytes.data()));
  if (status != kOk) return status;
  return foreign::ParseFields(reinterpret_cast<const uint8_t*>(bytes.data()), shape->header, error);
}

Status ForeignTable::State::FillRun(uint32_t number) {
  const size_t length = header().record_length;
  // fit is the number of records per 64 KiB, but at least 1, so a record longer than kReadRun is
  // still read alone. With record_length 100, fit is 655; reading record 1000 of 1200 gives
  // run_count = min(655, 201) = 201.
  const uint32_t fit = static_cast<uint32_t>(std::max<size_t>(1, kReadRun / length));
  run_first = number;
  // This needs 1 <= number <= record_count, which Read checks first; otherwise the unsigned
  // subtraction would wrap.
  run_count = std::min(fit, record_count - number + 1);
  run.resize(size_t{run_count} * length);
  // Computed in 64 bits so that (number - 1) * length cannot overflow 32 bits on large tables.
  const uint64_t offset = header().header_length + uint64_t{number - 1} * length;
  const Status status = file.ReadAt(offset, run.size(), reinterpret_cast<uint8_t*>(run.data()));
  if (status != kOk) {
    // Emptying the run makes the next Read refill it instead of serving a half-read buffer.
    run_count = 0;
    error = "record " + std::to_string(number) + " cannot be read";
  }
  return status;
}

ForeignTable::ForeignTable() : state_(std::make_unique<State>()) {}
ForeignTable::~ForeignTable() = default;
ForeignTable::ForeignTable(ForeignTable&&) noexcept = default;
ForeignTable& ForeignTable::operator=(ForeignTable&&) noexcept = default;

Status ForeignTable::Open(const std::string& path) {
  // A fresh State on every call, so a failed Open leaves nothing of the previous table and its
  // error belongs to the new state.
  state_ = std::make_unique<State>();
  State& s = *state_;
  Status status = s.file.Open(path);
  if (status != kOk) {
    s.error = status == kNotATable ? "not a regular file" : "cannot be opened";
    return status;
  }
  status = s.ReadHeader();
  if (status != kOk) return status;
  // Only whole records that fit in the file are counted, capped by the declared count. For
  // example, a 1000-byte file with a 200-byte header and 50-byte records fits 16, so a declared
  // count of 20 gives 16.
  const uint64_t fit = (s.file.size() - s.header().header_length) / s.header().record_length;
  s.record_count = static_cast<uint32_t>(std::min<uint64_t>(fit, s.header().declared_count));
  // The memo file is opened last. Its failure makes Open fail even though the header parsed.
  return OpenMemo(path, *s.shape, s.error);
}

Status ForeignTable::Read(uint32_t number, ForeignRecord& record) {
  State& s = *state_;
  if (number < 1 || number > s.record_count) {
    s.error = "record " + std::to_string(number) + " is not in the table";
    return kRecordOutOfRange;
  }
  // Refills when number lies outside run_first .. run_first + run_count - 1. Runs always start at
  // the requested record: with a run of records 1..655, reading 656 gives 656 - 1 = 655 >= 655, so
  // a new run starts at 656.
  if (number < s.run_first || number - s.run_first >= s.run_count) {
    const Status status = s.FillRun(number);
    if (status != kOk) return status;
  }
  const size_t length = s.header().record_length;
  record.number_ = number;
  record.bytes_.assign(s.run, size_t{number - s.run_first} * length, length);
  // Sharing the shape lets the record decode its fields without the table.
  record.shape_ = s.shape;
  return kOk;
}

void ForeignRecordRange::Iterator::Load() {
  // done_ starts true so that every early return ends the iteration.
  done_ = true;
  if (range_ == nullptr || range_->status_ != kOk) return;
  if (number_ > range_->table_->record_count()) return;
  const Status status = range_->table_->Read(number_, record_);
  if (status != kOk) {
    // The failure is kept in the range, so later loads stop at once and the caller can read the
    // status.
    range_->status_ = status;
    return;
  }
  done_ = false;
}

const std::string& ForeignTable::error() const { return state_->error; }
ForeignKind ForeignTable::kind() const { return state_->header().facts->kind; }
uint8_t ForeignTable::version() const { return state_->header().facts->version; }
uint32_t ForeignTable::record_count() const { return state_->record_count; }
uint32_t ForeignTable::declared_record_count() const { return state_->header().declared_count; }
uint16_t ForeignTable::header_length() const { return state_->header().header_length; }
uint16_t ForeignTable::record_length() const { return state_->header().record_length; }
uint8_t ForeignTable::language_driver() const { return state_->header().language_driver; }
const char* ForeignTable::code_page() const { return foreign::CodePageOf(language_driver()); }
const std::vector<ForeignField>& ForeignTable::fields() const { return state_->header().fields; }
ForeignMemo ForeignTable::memo() const { return state_->shape->memo; }
const std::string& ForeignTable::memo_path() const { return state_->shape->memo_path; }

const ForeignField* ForeignTable::FindField(std::string_view name) const {
  return foreign::FindField(state_->header(), name);
}

std::string ForeignTable::last_update() const {
  const foreign::ParsedHeader& h = state_->header();
  // Two-digit years below 80 are 20xx, and other values are added to 1900. So 24 gives 2024, 95
  // gives 1995, and 124 also gives 2024.
  const int year = h.year + (h.year < kCenturyPivot ? 2000 : 1900);
  char text[16];
  // % 100 keeps month and day to two digits so the text always fits in 16 bytes.
  std::snprintf(text, sizeof text, "%04d%02d%02d", year, h.month % 100, h.day % 100);
  return text;
}

}  // namespace orvane
