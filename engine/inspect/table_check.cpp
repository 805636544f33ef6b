// CheckTable: a table of any kind the reader reads, judged through
// orvane::TableReader — what its header says against its length, its fields
// against the strict dBASE III rules, and then every record (record_check.cpp).
// ReadTableFacts, the facts of a table the calls accept, is here too.
#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/inspect/record_check.h"
#include "engine/inspect/table_inspect.h"
#include "orvane_reader.h"

namespace orvane {
namespace {

using inspect::ProblemList;

constexpr uint8_t kTerminator = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;  // a terminator after a line-end conversion
constexpr size_t kLongestName = 10;
constexpr int kMaxMonth = 12;
constexpr int kMaxDay = 31;

std::string Hex(uint8_t byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
}

// The type letters each kind defines, and the memo mark its version byte
// carries. Letters outside every row are no type of the family.
struct KindTypes {
  TableKind kind;
  const char* letters;
  bool memo_mark;  // the version byte says a memo file goes with the table
  bool foxpro;     // the memo mark is not in the version byte (FoxPro writes it either way)
};
constexpr KindTypes kKindTypes[] = {
    {TableKind::kDbase2, "CNL", false, false},
    {TableKind::kDbase3, "CNLDM", false, false},
    {TableKind::kDbase3Memo, "CNLDM", true, false},
    {TableKind::kDbase4, "CNLDMFBGP", false, false},
    {TableKind::kDbase4Memo, "CNLDMFBGP", true, false},
    {TableKind::kFoxBase, "CNLDM", true, true},
    {TableKind::kFoxPro2Memo, "CNLDMFGP", true, true},
    {TableKind::kVisualFoxPro, "CNLDMFGPBIYTW", true, true},
    {TableKind::kVisualFoxProAutoinc, "CNLDMFGPBIYTW", true, true},
    {TableKind::kVisualFoxProVarchar, "CNLDMFGPBIYTWVQ", true, true},
};
constexpr std::string_view kFamilyTypes = "CNLDMFBGPIYTWVQ";
constexpr std::string_view kMemoTypes = "MBGPW";

const KindTypes& TypesOf(TableKind kind) {
  for (const KindTypes& k : kKindTypes) {
    if (k.kind == kind) return k;
  }
  return kKindTypes[1];
}

std::string Listed(std::string_view letters) {
  std::string out;
  for (char c : letters) {
    if (!out.empty()) out += ", ";
    out.push_back(c);
  }
  return out;
}

// The strict dBASE III shape of a type: lengths from..to, decimals at most
// `decimals` (and below the length less two, room for the point and a digit).
struct ShapeRule {
  char type;
  int shortest, longest, decimals;
};
constexpr ShapeRule kShapeRules[] = {
    {'C', 1, 254, 0}, {'N', 1, 19, 15}, {'F', 1, 19, 15}, {'L', 1, 1, 0}, {'D', 8, 8, 0},
};

void CheckShape(const Field& f, const std::string& label, ProblemList& findings) {
  for (const ShapeRule& rule : kShapeRules) {
    if (rule.type != f.type) continue;
    const bool length_ok = f.length >= rule.shortest && f.length <= rule.longest;
    const bool decimals_ok =
        f.decimals <= rule.decimals && (f.decimals == 0 || f.decimals <= f.length - 2);
    if (length_ok && decimals_ok) return;
    const std::string lengths = rule.shortest == rule.longest
                                    ? std::to_string(rule.shortest)
                                    : std::to_string(rule.shortest) + " to " +
                                          std::to_string(rule.longest);
    const std::string decimals =
        rule.decimals == 0 ? "no decimals"
                           : "at most " + std::to_string(rule.decimals) +
                                 " decimals, two fewer than the length";
    findings.Add(ProblemKind::kFieldShape, -1,
                 label + ": " + f.type + " " + std::to_string(f.length) + "." +
                     std::to_string(f.decimals) + "; dBASE III allows " + f.type +
                     " fields of length " + lengths + " with " + decimals);
  }
}

void CheckName(const Field& f, const std::string& label, ProblemList& findings) {
  const auto is = [](int (*test)(int), char c) { return test(static_cast<unsigned char>(c)) != 0; };
  if (std::any_of(f.name.begin(), f.name.end(), [&](char c) { return is(std::islower, c); })) {
    findings.Add(ProblemKind::kNameCase, -1,
                 label + ": lower-case letters; dBASE III names are upper case");
  }
  const bool form_ok =
      !f.name.empty() && f.name.size() <= kLongestName && is(std::isalpha, f.name[0]) &&
      std::all_of(f.name.begin(), f.name.end(),
                  [&](char c) { return is(std::isalnum, c) || c == '_'; });
  if (!form_ok) {
    findings.Add(ProblemKind::kNameForm, -1,
                 label + ": dBASE III names are 1 to 10 characters, a letter then letters, "
                         "digits and _");
  }
}

void CheckType(const Field& f, const KindTypes& types, const std::string& kind_name,
               uint8_t version, const std::string& label, ProblemList& findings) {
  const std::string letter(1, f.type);
  if (kFamilyTypes.find(f.type) == std::string_view::npos) {
    findings.Add(ProblemKind::kFieldType, -1,
                 label + ": type " + Hex(static_cast<uint8_t>(f.type)) +
                     " is no type of any dBASE or FoxPro table (" + Listed(kFamilyTypes) +
                     "); readers disagree on it");
  } else if (std::string_view(types.letters).find(f.type) == std::string_view::npos) {
    findings.Add(ProblemKind::kTypeForKind, -1,
                 label + ": type " + letter + " is not a type of " + kind_name + " (version " +
                     Hex(version) + ": " + Listed(types.letters) + ")");
  }
}

void CheckFields(const TableReader& reader, ProblemList& findings) {
  const KindTypes& types = TypesOf(reader.kind());
  const std::string kind_name = TableKindName(reader.kind());
  bool memo_field = false;
  for (const Field& f : reader.fields()) {
    const std::string label = "field " + std::to_string(f.number) + " (" + f.name + ")";
    const Field* first = f.name.empty() ? &f : reader.FindField(f.name);
    if (first != nullptr && first != &f) {
      findings.Add(ProblemKind::kFieldName, -1,
                   label + ": a second field of that name (letter case aside); a lookup by "
                           "name finds only the first");
    }
    CheckName(f, label, findings);
    CheckType(f, types, kind_name, reader.version(), label, findings);
    CheckShape(f, label, findings);
    memo_field = memo_field || kMemoTypes.find(f.type) != std::string_view::npos;
  }
  if (reader.fields().empty()) {
    findings.Add(ProblemKind::kNoFields, -1, "no fields; dBASE III tables have 1 to 128");
  }
  if (!types.foxpro && types.memo_mark != memo_field) {
    findings.Add(ProblemKind::kMemoMark, -1,
                 "version byte " + Hex(reader.version()) +
                     (types.memo_mark ? " marks a memo file, and no field is a memo field"
                                      : " marks no memo file, and a field is a memo field"));
  }
}

void CheckHeader(const TableReader& reader, ProblemList& findings) {
  const std::string date = reader.last_update();
  const auto two = [&](size_t at) { return (date[at] - '0') * 10 + (date[at + 1] - '0'); };
  const int month = two(4), day = two(6);
  if (month < 1 || month > kMaxMonth || day < 1 || day > kMaxDay) {
    findings.Add(ProblemKind::kLastUpdate, -1,
                 "last-update date " + date + " is no date (month 1 to 12, day 1 to 31)");
  }
  CheckFields(reader, findings);
  if (reader.layout() == kLayoutDbase2) return;
  if (reader.field_terminator() == kLineFeed) {
    findings.Add(ProblemKind::kFieldListEnd, -1,
                 "the field list ends with 0x0A; dBASE ends it with 0x0D");
  } else if (reader.field_terminator() != kTerminator) {
    findings.Add(ProblemKind::kFieldListEnd, -1,
                 "the field list runs to the header's length without its 0x0D terminator");
  }
  if (reader.header_length() > reader.header_needed()) {
    findings.Add(ProblemKind::kHeaderPadding, -1,
                 "header length " + std::to_string(reader.header_length()) +
                     " where the fields need " + std::to_string(reader.header_needed()));
  }
  if (reader.record_length() > reader.field_bytes()) {
    findings.Add(ProblemKind::kRecordPadding, -1,
                 "record length " + std::to_string(reader.record_length()) +
                     " where the deletion flag and the fields take " +
                     std::to_string(reader.field_bytes()));
  }
}

Status FillFacts(const TableReader& reader, TableFacts& facts) {
  facts.layout = reader.layout();
  facts.version = reader.version();
  facts.kind = TableKindName(reader.kind());
  facts.last_update = reader.last_update();
  facts.header_length = reader.header_length();
  facts.record_length = reader.record_length();
  facts.record_count = reader.declared_record_count();
  facts.file_size = reader.file_size();
  for (const Field& f : reader.fields()) {
    facts.fields.push_back({f.name, f.type, f.length, f.decimals, f.offset});
  }
  inspect::ReadOnlyFile file;
  if (Status st = file.OpenPath(reader.path()); st != kOk) return st;
  return inspect::MeasureRecords(file, facts);
}

void CheckLength(const TableFacts& f, ProblemList& findings) {
  const auto count = static_cast<int64_t>(f.record_count);
  const auto whole = static_cast<int64_t>(f.whole_records);
  if (whole > count) {
    findings.Add(ProblemKind::kRecordsPastCount, count + 1,
                 std::to_string(whole - count) + " whole records after the header's count of " +
                     std::to_string(count) + "; readers stop at the count");
  } else if (count > whole) {
    findings.Add(ProblemKind::kCountPastEnd, whole + 1,
                 "the header counts " + std::to_string(count) + " records; the file holds " +
                     std::to_string(whole));
  }
  if (f.partial_bytes > 0) {
    findings.Add(ProblemKind::kCutShortRecord, whole + 1,
                 "the file ends after " + std::to_string(f.partial_bytes) + " of its " +
                     std::to_string(f.record_length) + " bytes");
  } else if (!f.end_mark) {
    findings.Add(ProblemKind::kEndMark, -1,
                 "no end-of-file byte (0x1A) after the last record; dBASE writes one");
  }
  if (f.trailing_bytes > 0) {
    findings.Add(ProblemKind::kTrailingBytes, -1,
                 std::to_string(f.trailing_bytes) + " bytes after the last record" +
                     (f.end_mark ? " and its end mark" : "") +
                     " belong to no record; readers stop before them");
  }
}

}  // namespace

namespace inspect {

Status OpenForCheck(const std::string& path, TableReader& reader, TableFacts& facts,
                    std::string& refusal) {
  // The code page is fixed: the check decodes no text, and so skips the scan
  // of every text field that choosing one would take.
  const Status s = reader.Open(path, ReadOptions{"CP437"});
  if (s == kBadType) return kNotATable;
  if (s == kNotATable && reader.file_size() > 0) {
    refusal = reader.error();
    facts.file_size = reader.file_size();
    return kOk;
  }
  if (s != kOk) return s;
  return FillFacts(reader, facts);
}

}  // namespace inspect

Status ReadTableFacts(const std::string& path, TableFacts& facts) {
  inspect::TableHeader header;
  std::string resolved;
  return inspect::LoadAcceptedTable(path, header, facts, resolved);
}

Status CheckTable(const std::string& path, TableReport& report) {
  TableReader reader;
  TableReport checked;
  std::string refusal;
  if (Status s = inspect::OpenForCheck(path, reader, checked.facts, refusal); s != kOk) return s;
  ProblemList findings(checked);
  if (!refusal.empty()) {
    findings.Add(ProblemKind::kTableHeader, -1, "no reader can read it: " + refusal);
  } else {
    CheckHeader(reader, findings);
    CheckLength(checked.facts, findings);
    if (Status s = inspect::CheckRecords(reader, checked.facts, findings); s != kOk) return s;
  }
  report = std::move(checked);
  return kOk;
}

}  // namespace orvane
