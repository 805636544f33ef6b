// Reading and checking a table file's header rule by rule, and measuring the
// records its length holds. The acceptance verdict is the one the calls
// use (AcceptHeader); the rules for names, types and lengths are the ones
// DefineSTR applies (BuildName, BuildShape), so a header passes here exactly
// when the library would open it and could have written it.
#include "engine/inspect/table_inspect.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "engine/table/table_define.h"
#include "engine/table/table_header.h"

namespace orvane::inspect {
namespace {

using table::Layout;

// ReadDate's only bounds: any day from 1 to 31 passes in any month, so a month of 02 with a day of
// 30 is not reported.
constexpr uint8_t kMaxMonth = 12;
constexpr uint8_t kMaxDay = 31;

// Always "0x" followed by two uppercase hex digits.
std::string Hex(uint8_t byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
}

// Reads exactly `count` bytes at `offset`; kNotATable when the file ends first.
Status ReadExactly(const ReadOnlyFile& file, uint64_t offset, uint8_t* out, size_t count) {
  size_t got = 0;
  if (Status s = file.ReadAt(offset, out, count, got); s != kOk) return s;
  // A short read becomes kNotATable; a read error from the file passes through unchanged.
  return got == count ? kOk : kNotATable;
}

// Zero-pads on the left up to width, but keeps a longer number whole: Digits(7, 2) is "07" and
// Digits(123, 2) is "123".
std::string Digits(unsigned value, int width) {
  std::string text = std::to_string(value);
  return std::string(text.size() < static_cast<size_t>(width) ? width - text.size() : 0, '0') +
         text;
}

// The year is one byte added to kYearBase; the date text is stored in facts even when its month or
// day is out of range.
void ReadDate(const uint8_t* h, const Layout& layout, TableFacts& facts, ProblemList& problems) {
  const uint8_t month = h[layout.month], day = h[layout.day];
  facts.last_update =
      Digits(table::kYearBase + h[layout.year], 4) + Digits(month, 2) + Digits(day, 2);
  if (month < 1 || month > kMaxMonth || day < 1 || day > kMaxDay) {
    problems.Add(ProblemKind::kTableHeader, -1,
                 "last-update date " + facts.last_update + " is not a date");
  }
}

// Checks one descriptor by DefineSTR's rules and adds its field to `facts`.
void ReadField(const uint8_t* d, const Layout& layout, int offset, TableFacts& facts,
               std::set<std::string>& names, ProblemList& problems) {
  TableField field;
  const auto* name = reinterpret_cast<const char*>(d);
  // strnlen stops at the first zero byte or at kFieldNameSize, so a name that fills its slot with
  // no terminator is still read whole.
  field.name.assign(name, strnlen(name, table::kFieldNameSize));
  field.type = static_cast<char>(d[table::kFieldTypeOffset]);
  field.length = d[layout.field_length];
  field.decimals = d[layout.field_decimals];
  field.offset = offset;
  // Fields are numbered from 1 in messages, by their place among those read so far.
  const std::string label =
      "field " + std::to_string(facts.fields.size() + 1) + " (" + field.name + ")";
  uint8_t built[table::kFieldNameSize];
  // The name is valid only when BuildName accepts it and rebuilds the descriptor's name slot byte
  // for byte, so the bytes after the name's end must match what BuildName writes there too.
  if (table::BuildName(field.name, layout, built) != kOk ||
      std::memcmp(built, d, table::kFieldNameSize) != 0) {
    problems.Add(ProblemKind::kTableHeader, -1, label + ": not a valid field name");
  } else if (!names.insert(field.name).second) {
    problems.Add(ProblemKind::kTableHeader, -1, label + ": a second field of that name");
  }
  table::FieldShape shape{};
  // BuildShape gets the stored type, length and decimals; the field passes only when it returns
  // kOk and gives back the same three.
  const Status s = table::BuildShape(std::string(1, field.type), static_cast<int16_t>(field.length),
                                     static_cast<int16_t>(field.decimals), layout, shape);
  // A type BuildShape rejects, or turns into another letter, is reported as a type problem; any
  // other failure or change is put on the length and decimals.
  if (s == kBadType || shape.type != field.type) {
    problems.Add(ProblemKind::kTableHeader, -1,
                 label + ": type " + Hex(d[table::kFieldTypeOffset]) + " is not one of " +
                     layout.type_letters);
  } else if (s != kOk || shape.length != field.length || shape.decimals != field.decimals) {
    problems.Add(ProblemKind::kTableHeader, -1,
                 label + ": length " + std::to_string(field.length) + " with " +
                     std::to_string(field.decimals) + " decimals is not allowed for type " +
                     field.type);
  }
  // The field is kept even with problems, so later fields keep their offsets and their numbers.
  facts.fields.push_back(std::move(field));
}

// Walks the descriptors up to the terminator; gives the sum of the lengths.
uint32_t ReadFields(const TableHeader& header, TableFacts& facts, ProblemList& problems) {
  const Layout& layout = *header.layout;
  const uint8_t* h = header.bytes.data();
  const size_t length = header.bytes.size();
  std::set<std::string> names;
  uint32_t sum = 0;
  // Descriptors are layout.field_size bytes apart from layout.first_field; the loop ends at the
  // terminator byte, at the layout's field limit, or where a descriptor would run past the header.
  for (size_t at = layout.first_field;; at += layout.field_size) {
    // The at < length test lets a terminator sit at the header's last byte, where a whole
    // descriptor would not fit.
    if (at < length && h[at] == table::kFieldTerminator) break;
    // The fields read so far stay in facts, and their sum is still returned for the record-length
    // check.
    if (facts.fields.size() == layout.max_fields || at + layout.field_size > length) {
      problems.Add(ProblemKind::kTableHeader, -1,
                   "no field terminator after " + std::to_string(facts.fields.size()) + " fields");
      return sum;
    }
    // A field's offset is the sum of the lengths before it, plus 1 for the deletion flag: lengths
    // 10 and 8 put the second field at 11.
    ReadField(h + at, layout, static_cast<int>(sum + 1), facts, names, problems);
    // The raw length byte is summed, whatever ReadField reported about it.
    sum += h[at + layout.field_length];
  }
  if (facts.fields.empty()) problems.Add(ProblemKind::kTableHeader, -1, "no fields");
  return sum;
}

// The version byte names the layout exactly, with the memo mark only when a
// memo field exists.
void CheckVersion(const TableFacts& facts, ProblemList& problems) {
  bool memo = false;
  // Only an uppercase M counts as a memo field here.
  for (const TableField& f : facts.fields) memo = memo || f.type == 'M';
  // The dBASE II layout wants its own kind byte whatever the fields are; the other layout adds the
  // memo bit only when a memo field exists.
  const uint8_t wanted =
      facts.layout == kLayoutDbase2
          ? table::kKindDbase2
          : static_cast<uint8_t>(table::kKindDbase3 | (memo ? table::kVersionMemoBit : 0));
  if (facts.version != wanted) {
    problems.Add(ProblemKind::kTableHeader, -1,
                 "version byte " + Hex(facts.version) + " where " + Hex(wanted) + " belongs");
  }
}

// The header's length: fixed in the dBASE II layout, stated in the dBASE III one.
Status HeaderLength(const ReadOnlyFile& file, uint8_t kind, uint32_t& length) {
  if (kind == table::kKindDbase2) {
    length = table::kDb2HeaderLength;
    return kOk;
  }
  // Enough bytes to hold the stated length; a file shorter than that gives kNotATable.
  uint8_t fixed[table::kDb3FirstField];
  if (Status s = ReadExactly(file, 0, fixed, sizeof fixed); s != kOk) return s;
  length = table::StatedHeaderLength(fixed);
  return kOk;
}


// MeasureRecords also uses this to tell a cut-short record from bytes that belong to no record.
bool IsDeletionFlag(uint8_t byte) {
  return byte == table::kRecordActive || byte == table::kRecordDeleted;
}

// The whole records after the header's count up to the end mark or to the
// first whose deletion flag is neither blank nor "*": what follows those is
// no record of this table (a writer's padding, or damage).
Status CountRecordsPastCount(const ReadOnlyFile& file, const TableFacts& facts, uint64_t& past) {
  constexpr size_t kReadBuffer = 64 * 1024;
  const uint64_t length = facts.record_length;
  // MeasureRecords calls this only when whole_records exceeds record_count, so this difference is
  // positive.
  const uint64_t candidates = facts.whole_records - facts.record_count;
  const uint64_t per_read = std::max<uint64_t>(1, kReadBuffer / length);
  std::vector<uint8_t> buffer(static_cast<size_t>(per_read * length));
  past = 0;
  while (past < candidates) {
    const uint64_t count = std::min(per_read, candidates - past);
    // Reading starts at the first record past the count and moves on by the records already
    // passed.
    const uint64_t at = facts.header_length + (facts.record_count + past) * length;
    if (Status s = ReadExactly(file, at, buffer.data(), static_cast<size_t>(count * length));
        s != kOk) {
      return s;
    }
    // past grows only after a record's flag passes, so on return it counts the good records before
    // the first bad one; an end mark stops it too, being no deletion flag.
    for (uint64_t i = 0; i < count; ++i, ++past) {
      if (!IsDeletionFlag(buffer[static_cast<size_t>(i * length)])) return kOk;
    }
  }
  return kOk;
}

}  // namespace

// Once kMaxListedProblems are kept, later ones only raise problems_not_listed, so the kept ones
// are the first found in file order.
void ProblemList::Add(ProblemKind kind, int64_t record, std::string message) {
  if (report_.problems.size() >= kMaxListedProblems) {
    ++report_.problems_not_listed;
    return;
  }
  report_.problems.push_back(Problem{kind, -1, -1, record, std::move(message)});
}

Status ReadTableHeader(const ReadOnlyFile& file, TableHeader& header, TableFacts& facts,
                       ProblemList& problems) {
  uint8_t version = 0;
  if (Status s = ReadExactly(file, 0, &version, 1); s != kOk) return s;
  uint8_t kind = 0;
  // An unknown version byte ends the read with a status and adds no problem.
  if (Status s = table::KindOfVersion(version, kind); s != kOk) return s;
  uint32_t length = 0;
  if (Status s = HeaderLength(file, kind, length); s != kOk) return s;
  const Layout& layout = table::LayoutOf(kind);
  header.layout = &layout;
  // Layout, version and header length go into facts before any rule is checked, so the report has
  // them even when the header is refused below.
  facts.layout = kind == table::kKindDbase2 ? kLayoutDbase2 : kLayoutDbase3;
  facts.version = version;
  facts.header_length = length;
  // An out-of-range length is a problem, not an error: kOk returns with accepted still false and
  // no fields, so callers neither measure nor check the records.
  if (length <= table::kDb3FirstField || length > layout.max_header_length) {
    problems.Add(ProblemKind::kTableHeader, -1,
                 "header length " + std::to_string(length) + " outside 33.." +
                     std::to_string(layout.max_header_length));
    return kOk;
  }
  header.bytes.assign(length, 0);
  if (Status s = ReadExactly(file, 0, header.bytes.data(), length); s != kOk) {
    // Only running out of file becomes a problem; any other read error still ends the check.
    if (s != kNotATable) return s;
    problems.Add(ProblemKind::kTableHeader, -1, "the file ends inside the header");
    return kOk;
  }
  const uint8_t* h = header.bytes.data();
  facts.record_length = table::HeaderRecordLength(h, layout);
  facts.record_count = table::HeaderRecordCount(h, layout);
  // Taken before the field rules, so that the general refusal below is added only when no rule
  // found anything, and a refused header always comes with a reason.
  const bool clean_so_far = problems.empty();
  const uint32_t sum = ReadFields(header, facts, problems);
  if (facts.record_length > layout.max_record_length) {
    problems.Add(ProblemKind::kTableHeader, -1,
                 "record length " + std::to_string(facts.record_length) + " above " +
                     std::to_string(layout.max_record_length));
  } else if (sum + 1 != facts.record_length) {
    problems.Add(ProblemKind::kTableHeader, -1,
                 "record length " + std::to_string(facts.record_length) +
                     " where the fields take " + std::to_string(sum + 1));
  }
  // The acceptance verdict comes from the library's AcceptHeader on the raw bytes, apart from the
  // rule checks above.
  header.accepted = table::AcceptHeader(h, length, layout) == kOk;
  if (!header.accepted && clean_so_far && problems.empty()) {
    problems.Add(ProblemKind::kTableHeader, -1, "a header the library does not accept");
  }
  // The version and the date are checked whether or not the header was accepted.
  CheckVersion(facts, problems);
  ReadDate(h, layout, facts, problems);
  return kOk;
}

Status MeasureRecords(const ReadOnlyFile& file, TableFacts& facts) {
  facts.file_size = file.size();
  // Every measure is reset first; a zero record length, or a file shorter than its header, leaves
  // them all zero.
  facts.whole_records = 0, facts.partial_bytes = 0, facts.trailing_bytes = 0;
  facts.end_mark = false;
  if (facts.record_length == 0 || facts.file_size < facts.header_length) return kOk;
  // For example, a 97-byte header, 19-byte records and a 193-byte file give 5 whole records with 1
  // byte left over.
  facts.whole_records = (facts.file_size - facts.header_length) / facts.record_length;
  // Whole records past the count are kept only up to the first whose flag byte is not a deletion
  // flag; from there on, the bytes are measured as what follows the last record.
  if (facts.whole_records > facts.record_count) {
    uint64_t past = 0;
    if (Status s = CountRecordsPastCount(file, facts, past); s != kOk) return s;
    facts.whole_records = facts.record_count + past;
  }
  const uint64_t end = facts.header_length + facts.whole_records * facts.record_length;
  const uint64_t rest = facts.file_size - end;
  if (rest == 0) return kOk;
  uint8_t first = 0;
  if (Status s = ReadExactly(file, end, &first, 1); s != kOk) return s;
  // In the example above, a left-over 0x1A sets end_mark and leaves no trailing bytes.
  if (first == table::kEndOfFile) {
    facts.end_mark = true;
    facts.trailing_bytes = rest - 1;
  } else if (!IsDeletionFlag(first)) {
    facts.trailing_bytes = rest;
  } else {
    // A record begun and cut short, perhaps with the end mark after it.
    uint8_t last = 0;
    if (Status s = ReadExactly(file, facts.file_size - 1, &last, 1); s != kOk) return s;
    // A single left-over byte is a record's flag, not an end mark; with more bytes, a 0x1A at the
    // end is taken as the mark, so 7 bytes ending in it give a 6-byte partial record.
    facts.end_mark = rest > 1 && last == table::kEndOfFile;
    facts.partial_bytes = static_cast<uint32_t>(rest - (facts.end_mark ? 1 : 0));
  }
  return kOk;
}

// The problems gathered are dropped; facts and path are written only on kOk.
Status LoadAcceptedTable(const std::string& name, TableHeader& header, TableFacts& facts,
                         std::string& path) {
  ReadOnlyFile file;
  if (Status s = file.Open(name, FileKind::kTable); s != kOk) return s;
  TableReport report;
  ProblemList problems(report);
  if (Status s = ReadTableHeader(file, header, report.facts, problems); s != kOk) return s;
  if (!header.accepted) return kNotATable;
  if (Status s = MeasureRecords(file, report.facts); s != kOk) return s;
  facts = std::move(report.facts);
  path = file.path();
  return kOk;
}

}  // namespace orvane::inspect
