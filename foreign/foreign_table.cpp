// ForeignTable: opening a foreign table and its memo file, reading records in
// runs of whole records, and decoding fields (the memo file for memo fields).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>

#include "foreign_header.h"
#include "foreign_values.h"
#include "memo_file.h"
#include "read_only_file.h"
#include "orvane_foreign.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using foreign::Decoding;

// Records are read in runs of about this many bytes.
constexpr size_t kReadRun = 64 * 1024;
// Two-digit years below this are taken as 20xx (FoxPro writes the year - 2000).
constexpr int kCenturyPivot = 80;

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The file beside `table` with the table's name and extension `extension`,
// in any letter case; "" when there is none.
std::string FindBeside(const std::string& table, const char* extension) {
  const fs::path path(table);
  const std::string wanted = path.stem().string() + "." + extension;
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    if (SameLetters(it->path().filename().string(), wanted)) return it->path().string();
  }
  return "";
}

}  // namespace

struct ForeignTable::State {
  foreign::ReadOnlyFile file;
  foreign::ParsedHeader header;
  uint32_t record_count = 0;
  std::string error;
  ForeignMemo memo = ForeignMemo::kNone;
  std::string memo_path;
  std::optional<foreign::MemoFile> memo_file;
  std::string run;             // records run_first .. run_first + run_count - 1
  uint32_t run_first = 0;
  uint32_t run_count = 0;

  Status OpenMemo(const std::string& path);
  Status FillRun(uint32_t number);
  Status ReadMemo(const ForeignField& field, Decoding decoding, std::string_view bytes,
                  ForeignValue& value);
};

Status ForeignTable::State::OpenMemo(const std::string& path) {
  if (!header.has_memo_fields) return kOk;
  memo_path = FindBeside(path, foreign::MemoExtension(header.facts->memo));
  if (memo_path.empty()) {
    memo = ForeignMemo::kMissing;
    return kOk;
  }
  memo_file.emplace();
  std::string why;
  const Status status = memo_file->Open(memo_path, header.facts->memo, why);
  if (status != kOk) {
    error = memo_path + ": " + why;
    return status;
  }
  memo = ForeignMemo::kPresent;
  return kOk;
}

Status ForeignTable::State::FillRun(uint32_t number) {
  const size_t length = header.record_length;
  const uint32_t fit = static_cast<uint32_t>(std::max<size_t>(1, kReadRun / length));
  run_first = number;
  run_count = std::min(fit, record_count - number + 1);
  run.resize(size_t{run_count} * length);
  const uint64_t offset = header.header_length + uint64_t{number - 1} * length;
  const Status status = file.ReadAt(offset, run.size(), reinterpret_cast<uint8_t*>(run.data()));
  if (status != kOk) {
    run_count = 0;
    error = "record " + std::to_string(number) + " cannot be read";
  }
  return status;
}

Status ForeignTable::State::ReadMemo(const ForeignField& field, Decoding decoding,
                                     std::string_view bytes, ForeignValue& value) {
  uint64_t block = 0;
  if (!foreign::MemoBlock(bytes, block)) return kOk;  // not a pointer: kept as text
  value.text.clear();
  if (block == 0) {
    value.kind = ForeignValueKind::kNull;
    return kOk;
  }
  if (memo != ForeignMemo::kPresent) {
    value.kind = ForeignValueKind::kMemoMissing;
    value.integer = static_cast<int64_t>(block);
    return kOk;
  }
  std::string why;
  const Status status = memo_file->Read(block, value.text, why);
  if (status != kOk) {
    error = memo_path + ": field " + field.name + ": " + why;
    return status;
  }
  value.kind = decoding == Decoding::kMemoText ? ForeignValueKind::kMemo : ForeignValueKind::kBinary;
  return kOk;
}

ForeignTable::ForeignTable() : state_(std::make_unique<State>()) {}
ForeignTable::~ForeignTable() = default;
ForeignTable::ForeignTable(ForeignTable&&) noexcept = default;
ForeignTable& ForeignTable::operator=(ForeignTable&&) noexcept = default;

Status ForeignTable::Open(const std::string& path) {
  state_ = std::make_unique<State>();
  State& s = *state_;
  Status status = s.file.Open(path);
  if (status != kOk) {
    s.error = status == kNotATable ? "not a regular file" : "cannot be opened";
    return status;
  }
  uint8_t prefix[foreign::kFixedHeaderSize];
  if (s.file.size() < sizeof prefix) {
    s.error = "the file is " + std::to_string(s.file.size()) + " bytes, too short for a table header";
    return kNotATable;
  }
  status = s.file.ReadAt(0, sizeof prefix, prefix);
  if (status == kOk) status = foreign::ParsePrefix(prefix, s.file.size(), s.header, s.error);
  if (status != kOk) return status;
  std::string bytes(s.header.header_length, '\0');
  status = s.file.ReadAt(0, bytes.size(), reinterpret_cast<uint8_t*>(bytes.data()));
  if (status == kOk) {
    status = foreign::ParseFields(reinterpret_cast<const uint8_t*>(bytes.data()), s.header, s.error);
  }
  if (status != kOk) return status;
  const uint64_t fit = (s.file.size() - s.header.header_length) / s.header.record_length;
  s.record_count = static_cast<uint32_t>(std::min<uint64_t>(fit, s.header.declared_count));
  return s.OpenMemo(path);
}

Status ForeignTable::Read(uint32_t number, ForeignRecord& record) {
  State& s = *state_;
  if (number < 1 || number > s.record_count) {
    s.error = "record " + std::to_string(number) + " is not in the table";
    return kRecordOutOfRange;
  }
  if (number < s.run_first || number - s.run_first >= s.run_count) {
    const Status status = s.FillRun(number);
    if (status != kOk) return status;
  }
  const size_t length = s.header.record_length;
  record.number = number;
  record.bytes.assign(s.run, size_t{number - s.run_first} * length, length);
  return kOk;
}

Status ForeignTable::Value(const ForeignRecord& record, size_t field, ForeignValue& value) {
  State& s = *state_;
  if (field >= s.header.fields.size()) {
    s.error = "no field " + std::to_string(field + 1);
    return kNoSuchField;
  }
  if (record.bytes.size() != s.header.record_length) {
    s.error = "a record of " + std::to_string(record.bytes.size()) + " bytes, not " +
              std::to_string(s.header.record_length);
    return kBadRecordLength;
  }
  const ForeignField& f = s.header.fields[field];
  const foreign::FieldPlan& plan = s.header.plans[field];
  const auto bit = [&](int n) {
    if (n < 0) return false;
    const auto flags = static_cast<uint8_t>(record.bytes[s.header.null_flags_offset + size_t(n / 8)]);
    return ((flags >> (n % 8)) & 1) != 0;
  };
  const std::string_view bytes = std::string_view(record.bytes).substr(f.offset, f.length);
  foreign::DecodeValue(plan.decoding, bytes, bit(plan.varlength_bit), value);
  if (bit(plan.null_bit)) {
    value.kind = ForeignValueKind::kNull;
    value.text.clear();
    return kOk;
  }
  if (plan.decoding == Decoding::kMemoText || plan.decoding == Decoding::kMemoBinary) {
    return s.ReadMemo(f, plan.decoding, bytes, value);
  }
  return kOk;
}

const std::string& ForeignTable::error() const { return state_->error; }
ForeignKind ForeignTable::kind() const { return state_->header.facts->kind; }
uint8_t ForeignTable::version() const { return state_->header.facts->version; }
uint32_t ForeignTable::record_count() const { return state_->record_count; }
uint32_t ForeignTable::declared_record_count() const { return state_->header.declared_count; }
uint16_t ForeignTable::header_length() const { return state_->header.header_length; }
uint16_t ForeignTable::record_length() const { return state_->header.record_length; }
uint8_t ForeignTable::language_driver() const { return state_->header.language_driver; }
const char* ForeignTable::code_page() const { return foreign::CodePageOf(language_driver()); }
const std::vector<ForeignField>& ForeignTable::fields() const { return state_->header.fields; }
ForeignMemo ForeignTable::memo() const { return state_->memo; }
const std::string& ForeignTable::memo_path() const { return state_->memo_path; }

std::string ForeignTable::last_update() const {
  const foreign::ParsedHeader& h = state_->header;
  const int year = h.year + (h.year < kCenturyPivot ? 2000 : 1900);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", year, h.month % 100, h.day % 100);
  return text;
}

int ForeignTable::FieldIndex(std::string_view name) const {
  const std::vector<ForeignField>& all = state_->header.fields;
  for (size_t i = 0; i < all.size(); ++i) {
    if (SameLetters(all[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace orvane
