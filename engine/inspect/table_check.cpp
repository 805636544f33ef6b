// CheckTable: a table's header, its record count against the file's length,
// and every whole record's deletion flag and field bytes, read in runs of
// records through a fixed buffer; and ReadTableFacts, the same without the
// records.
#include <algorithm>
#include <iterator>
#include <string_view>

#include "engine/date/date_format.h"
#include "engine/inspect/table_inspect.h"
#include "engine/table/table_layout.h"

namespace orvane {
namespace {

using inspect::ProblemList;

// Records are read in runs that fit in this many bytes; a record longer than this is still read,
// one record per run.
constexpr size_t kReadBuffer = 64 * 1024;

// Cuts only leading and trailing blanks; an empty or all-blank view gives an empty one.
std::string_view Trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Blanks, or a number: an optional sign, digits with at most one point.
bool IsNumberText(std::string_view s) {
  // Trimmed first, so " -12.5 " passes; a lone sign or point has no digit and fails, and "1.2.3"
  // fails at its second point.
  s = Trimmed(s);
  if (s.empty()) return true;
  if (s[0] == '-' || s[0] == '+') s.remove_prefix(1);
  bool digit = false, point = false;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// Only the blank test trims; IsValidDate is given the field's bytes as they are.
bool IsDateText(std::string_view s) { return Trimmed(s).empty() || date::IsValidDate(s); }

bool IsLogicalText(std::string_view s) {
  // Passes only a field exactly one byte long whose byte is Y, N, T or F in either case, ? or a
  // blank.
  return s.size() == 1 && std::string_view("YyNnTtFf? ").find(s[0]) != std::string_view::npos;
}

// Blanks, or a memo block number: digits with blanks only around them.
bool IsMemoText(std::string_view s) {
  s = Trimmed(s);
  // all_of is true over an empty range, so an all-blank field passes as well as " 12 ".
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What each type's bytes must be; types not listed (C) hold anything.
struct TypeRule {
  char type;
  bool (*valid)(std::string_view);
  const char* what;
};
// Looked up by RuleOf; a field whose type has no entry gets no rule, and its bytes are never
// checked.
constexpr TypeRule kTypeRules[] = {
    {'N', IsNumberText, "a number"},
    {'D', IsDateText, "a date (YYYYMMDD)"},
    {'L', IsLogicalText, "a logical value (Y, N, T, F, ? or blank)"},
    {'M', IsMemoText, "a memo block number"},
};

const TypeRule* RuleOf(char type) {
  // Clearing bit 0x20 folds ASCII lowercase onto uppercase, so a 'n' type finds the 'N' rule.
  const auto upper = static_cast<char>(type & ~0x20);
  for (const TypeRule& rule : kTypeRules) {
    if (rule.type == upper) return &rule;
  }
  return nullptr;
}

// The bytes as they can be shown on one line: printable ASCII as it is,
// anything else as \xNN.
std::string Shown(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    // Quote and backslash are escaped too, so the text reads unambiguously inside the quotes the
    // messages put around it; a byte 0x0A is shown as \x0A.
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

// Checks one record at a time; the constructor looks up one rule per field in the same order, so
// rules_[i] belongs to facts_.fields[i]. Both references must outlive it.
class RecordCheck {
 public:
  RecordCheck(const TableFacts& facts, ProblemList& problems) : facts_(facts), problems_(problems) {
    for (const TableField& f : facts.fields) rules_.push_back(RuleOf(f.type));
  }

  void Check(uint64_t number, std::string_view record, uint64_t& deleted) {
    // Byte 0 of each record is its deletion flag, which is why field offsets count from 1. Deleted
    // records are counted and still checked field by field.
    const char flag = record[0];
    if (flag == static_cast<char>(table::kRecordDeleted)) {
      ++deleted;
    } else if (flag != static_cast<char>(table::kRecordActive)) {
      problems_.Add(
          ProblemKind::kDeletionFlag, static_cast<int64_t>(number),
          "deletion flag \"" + Shown(record.substr(0, 1)) + "\" is neither \" \" nor \"*\"");
    }
    for (size_t i = 0; i < rules_.size(); ++i) {
      // Fields whose type has no rule, such as C, are skipped.
      if (rules_[i] == nullptr) continue;
      const TableField& f = facts_.fields[i];
      const std::string_view bytes =
          record.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.length));
      if (rules_[i]->valid(bytes)) continue;
      // Each bad field adds its own problem, so one record can add several; past
      // kMaxListedProblems they are only counted.
      problems_.Add(ProblemKind::kFieldBytes, static_cast<int64_t>(number),
                    "field " + f.name + ": \"" + Shown(bytes) + "\" is not " + rules_[i]->what);
    }
  }

 private:
  const TableFacts& facts_;
  ProblemList& problems_;
  std::vector<const TypeRule*> rules_;
};

Status CheckRecords(const inspect::ReadOnlyFile& file, TableFacts& facts, ProblemList& problems) {
  const uint32_t length = facts.record_length;
  // For example, 100-byte records are read 655 at a time into a 65,500-byte buffer.
  const size_t per_read = std::max<size_t>(1, kReadBuffer / length);
  std::string buffer(per_read * length, '\0');
  RecordCheck check(facts, problems);
  // Only whole records are checked, up to whole_records, which MeasureRecords has already limited
  // to the count plus the well-flagged records after it.
  for (uint64_t first = 0; first < facts.whole_records; first += per_read) {
    const auto count =
        static_cast<size_t>(std::min<uint64_t>(per_read, facts.whole_records - first));
    size_t got = 0;
    if (Status s =
            file.ReadAt(facts.header_length + first * length, buffer.data(), count * length, got);
        s != kOk) {
      return s;
    }
    // A short read means the file no longer holds what was measured, so the whole check fails
    // instead of reporting part of it.
    if (got != count * length) return kNotATable;  // the file shrank while it was read
    for (size_t i = 0; i < count; ++i) {
      // Record numbers in problems are 1-based: in the run starting at first = 655, the first
      // record is number 656.
      check.Check(first + i + 1, std::string_view(buffer).substr(i * length, length),
                  facts.deleted);
    }
  }
  return kOk;
}

// Turns the measure into problems, each tied to the record where it starts, or to -1 when it
// belongs to none.
void CheckLength(const TableFacts& f, ProblemList& problems) {
  const auto count = static_cast<int64_t>(f.record_count);
  const auto whole = static_cast<int64_t>(f.whole_records);
  // With a count of 10 and 12 whole records, the problem at record 11 reports 2 records after the
  // count; with a count of 10 and 8 whole records, the problem at record 9 reports the count
  // running past the file.
  if (whole > count) {
    problems.Add(ProblemKind::kRecordsPastCount, count + 1,
                 std::to_string(whole - count) + " whole records after the header's count of " +
                     std::to_string(count));
  } else if (count > whole) {
    problems.Add(ProblemKind::kCountPastEnd, whole + 1,
                 "the header counts " + std::to_string(count) + " records; the file holds " +
                     std::to_string(whole));
  }
  // A cut-short record is numbered as the one after the last whole record.
  if (f.partial_bytes > 0) {
    problems.Add(ProblemKind::kCutShortRecord, whole + 1,
                 "the file ends after " + std::to_string(f.partial_bytes) + " of its " +
                     std::to_string(f.record_length) + " bytes");
  }
  if (!f.end_mark) {
    problems.Add(ProblemKind::kEndMark, -1, "no end-of-file byte (0x1A) after the last record");
  }
  // A missing end mark and trailing bytes share kEndMark, and one file can get both.
  if (f.trailing_bytes > 0) {
    problems.Add(ProblemKind::kEndMark, -1,
                 std::to_string(f.trailing_bytes) + " bytes after the last record" +
                     (f.end_mark ? " and its end mark" : "") + " belong to no record");
  }
}

}  // namespace

// Reads and measures the table as CheckTable does, but drops the problems; a header the library
// refuses gives kNotATable.
Status ReadTableFacts(const std::string& path, TableFacts& facts) {
  inspect::TableHeader header;
  std::string resolved;
  return inspect::LoadAcceptedTable(path, header, facts, resolved);
}

// The report is built in a local and moved out only on kOk, so on any error the caller's report is
// left as it was.
Status CheckTable(const std::string& path, TableReport& report) {
  inspect::ReadOnlyFile file;
  if (Status s = file.Open(path, FileKind::kTable); s != kOk) return s;
  TableReport checked;
  ProblemList problems(checked);
  inspect::TableHeader header;
  if (Status s = inspect::ReadTableHeader(file, header, checked.facts, problems); s != kOk)
    return s;
  // A refused header still yields its header problems, but its records are neither measured nor
  // checked.
  if (header.accepted) {
    if (Status s = inspect::MeasureRecords(file, checked.facts); s != kOk) return s;
    CheckLength(checked.facts, problems);
    if (Status s = CheckRecords(file, checked.facts, problems); s != kOk) return s;
  }
  report = std::move(checked);
  return kOk;
}

}  // namespace orvane
