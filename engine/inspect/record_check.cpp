// CheckRecords: every record of a table the reader has opened — its deletion
// flag, and each field as the reader decodes it: a value that does not read
// as its type, a date that is no calendar day, a memo pointer outside its
// file are problems; values readers take that dBASE III would not write are
// notes, one per field and kind.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/inspect/record_check.h"

namespace orvane::inspect {
namespace {

// What a value of each type must read as, for the message of one that does
// not. Types not listed (C, V, Q, I, Y) read from any bytes.
struct ValueRule {
  char type;
  const char* what;
};
constexpr ValueRule kValueRules[] = {
    {'N', "a number"},
    {'F', "a number"},
    {'D', "a date (YYYYMMDD digits, or blanks)"},
    {'L', "a logical value (T, F, Y, N, ?, or a blank)"},
    {'T', "a date-time (a day from 0001-01-01 to 9999-12-31 and a time within it)"},
    {'B', "a memo block number"},
    {'M', "a memo block number"},
    {'G', "a memo block number"},
    {'P', "a memo block number"},
    {'W', "a memo block number"},
};
constexpr std::string_view kMemoTypes = "MBGPW";

const ValueRule* RuleOf(char type) {
  for (const ValueRule& rule : kValueRules) {
    if (rule.type == type) return &rule;
  }
  return nullptr;
}

// The bytes as they can be shown on one line: printable ASCII as it is,
// anything else as \xNN.
std::string Shown(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F && c != '"' && c != '\\') {
      out.push_back(c);
    } else {
      constexpr char kDigits[] = "0123456789ABCDEF";
      out += "\\x";
      out.push_back(kDigits[u >> 4]);
      out.push_back(kDigits[u & 15]);
    }
  }
  return out;
}

std::string_view Trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number as dBASE writes it: blanks around an optional sign, digits and
// at most one point.
bool IsStrictNumber(std::string_view s) {
  s = Trimmed(s);
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  const size_t point = s.find('.');
  const std::string_view whole = s.substr(0, point);
  const std::string_view part = point == std::string_view::npos ? "" : s.substr(point + 1);
  return (!whole.empty() || !part.empty()) && std::all_of(whole.begin(), whole.end(), IsDigit) &&
         std::all_of(part.begin(), part.end(), IsDigit);
}

// Why a number the reader reads is not in dBASE's form.
const char* NumberFormOf(std::string_view s) {
  if (s.find_first_of("eE") != std::string_view::npos) return "in exponent form";
  if (s.find(',') != std::string_view::npos) return "with a decimal comma";
  if (s.find('\0') != std::string_view::npos) return "padded with NUL bytes";
  return "not in digits with a point";
}

bool IsCalendarDay(const Record& record, int16_t index) {
  const Result<std::optional<std::chrono::year_month_day>> day = record.Date(index);
  return day && day->has_value();
}

// Values of one field that one note is about: how many, the first.
struct Tally {
  uint64_t count = 0;
  int64_t first = -1;
  std::string example;
  const char* how = "";

  void Add(uint32_t record, std::string_view bytes, const char* why) {
    if (count++ == 0) first = record, example = Shown(bytes), how = why;
  }
};

class RecordCheck {
 public:
  RecordCheck(const TableReader& reader, ProblemList& findings)
      : reader_(reader), findings_(findings), numbers_(reader.fields().size()),
        zero_dates_(reader.fields().size()) {
    for (const Field& field : reader.fields()) rules_.push_back(RuleOf(field.type));
  }

  Status Check(const Record& record, uint64_t& deleted) {
    const auto number = static_cast<uint32_t>(record.number());
    const char flag = record.bytes()[0];
    if (flag == '*') {
      ++deleted;
    } else if (flag != ' ') {
      findings_.Add(ProblemKind::kDeletionFlag, number,
                    "deletion flag \"" + Shown(record.bytes().substr(0, 1)) +
                        "\" is neither \" \" nor \"*\"");
    }
    for (size_t i = 0; i < rules_.size(); ++i) {
      if (rules_[i] == nullptr) continue;
      if (Status s = CheckField(record, number, i, *rules_[i]); s != kOk) return s;
    }
    return kOk;
  }

  // The memo file's absence, when a pointer names a block in it: one
  // problem for the table. Memo fields that point nowhere lose nothing.
  void AddMissingMemoFile() const {
    if (unread_memos_.count == 0) return;
    findings_.Add(ProblemKind::kMemoFileMissing, unread_memos_.first,
                  "no memo file beside the table: " + std::to_string(unread_memos_.count) +
                      " memo values name blocks in it and cannot be read, the first here");
  }

  // The notes on values, one per field and kind.
  void AddNotes() const {
    for (size_t i = 0; i < reader_.fields().size(); ++i) {
      const std::string& name = reader_.fields()[i].name;
      Note(ProblemKind::kNumberForm, name, numbers_[i],
           "; dBASE III writes digits with at most one point");
      Note(ProblemKind::kDateZeros, name, zero_dates_[i],
           "; dBASE III writes blanks for no date, and readers take zeros as none");
    }
  }

 private:
  Status CheckField(const Record& record, uint32_t number, size_t i, const ValueRule& rule) {
    const Field& field = reader_.fields()[i];
    const auto index = static_cast<int16_t>(i + 1);
    const Result<std::string_view> raw = record.Raw(index);
    if (!raw) return static_cast<Status>(raw.status().code());
    const std::string_view bytes = *raw;
    FieldValue& value = value_;
    std::string& error = error_;
    error.clear();
    const StatusValue read = record.Value(index, value, &error);
    const bool memo = kMemoTypes.find(field.type) != std::string_view::npos &&
                      value.kind != ValueKind::kNumber;
    if (read.code() == kNotATable && memo) {
      findings_.Add(ProblemKind::kMemoLength, number, error);
      return kOk;
    }
    if (!read.ok()) return static_cast<Status>(read.code());
    const auto label = [&] { return "field " + field.name + ": \"" + Shown(bytes) + "\" "; };
    if (value.unreadable || (memo && value.kind == ValueKind::kText)) {
      findings_.Add(ProblemKind::kFieldBytes, number, label() + "is not " + rule.what);
    } else if (value.kind == ValueKind::kMemoMissing && reader_.memo() == MemoState::kPresent) {
      findings_.Add(ProblemKind::kMemoPointer, number, error);
    } else if (value.kind == ValueKind::kMemoMissing) {
      unread_memos_.Add(number, bytes, "");
    } else if (value.kind == ValueKind::kDate && !IsCalendarDay(record, index)) {
      findings_.Add(ProblemKind::kFieldBytes, number, label() + "is no day of the calendar");
    } else if (value.kind == ValueKind::kNull && field.type == 'D' &&
               bytes.find('0') != std::string_view::npos) {
      zero_dates_[i].Add(number, bytes, "of zeros");
    } else if (value.kind == ValueKind::kNumber && field.type != 'B' && !IsStrictNumber(bytes)) {
      numbers_[i].Add(number, bytes, NumberFormOf(bytes));
    }
    return kOk;
  }

  void Note(ProblemKind kind, const std::string& name, const Tally& tally,
            const char* rule) const {
    if (tally.count == 0) return;
    const std::string values =
        tally.count == 1 ? "1 value" : std::to_string(tally.count) + " values";
    findings_.Add(kind, tally.first,
                  "field " + name + ": " + values + " " + tally.how + ", the first \"" +
                      tally.example + "\"" + rule);
  }

  const TableReader& reader_;
  ProblemList& findings_;
  std::vector<const ValueRule*> rules_;  // per field; nullptr: any bytes read
  std::vector<Tally> numbers_;
  std::vector<Tally> zero_dates_;
  Tally unread_memos_;
  FieldValue value_;   // reused from field to field
  std::string error_;
};

}  // namespace

Status CheckRecords(TableReader& reader, TableFacts& facts, ProblemList& findings) {
  RecordCheck check(reader, findings);
  Record record;
  for (uint32_t n = 1; n <= reader.record_count(); ++n) {
    if (const StatusValue read = reader.ReadInto(n, record); !read.ok()) {
      return static_cast<Status>(read.code());
    }
    if (Status s = check.Check(record, facts.deleted); s != kOk) return s;
  }
  check.AddMissingMemoFile();
  check.AddNotes();
  return kOk;
}

}  // namespace orvane::inspect
