// Reading a table file's header as the calls read it, with their verdict on
// it (AcceptHeader), and measuring the records its length holds: the facts
// of a table the calls accept. And the list the checks gather findings in.
#include "engine/inspect/table_inspect.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/table/table_header.h"

namespace orvane::inspect {
namespace {

using table::Layout;

// Reads exactly `count` bytes at `offset`; kNotATable when the file ends first.
Status ReadExactly(const ReadOnlyFile& file, uint64_t offset, uint8_t* out, size_t count) {
  size_t got = 0;
  if (Status s = file.ReadAt(offset, out, count, got); s != kOk) return s;
  return got == count ? kOk : kNotATable;
}

// The fields up to the terminator, each at its place in the record.
void ReadFields(const TableHeader& header, TableFacts& facts) {
  const Layout& layout = *header.layout;
  const uint8_t* h = header.bytes.data();
  int offset = 1;
  for (size_t at = layout.first_field;
       at + layout.field_size <= header.bytes.size() && h[at] != table::kFieldTerminator &&
       facts.fields.size() < layout.max_fields;
       at += layout.field_size) {
    TableField field;
    const auto* name = reinterpret_cast<const char*>(h + at);
    field.name.assign(name, strnlen(name, table::kFieldNameSize));
    field.type = static_cast<char>(h[at + table::kFieldTypeOffset]);
    field.length = h[at + layout.field_length];
    field.decimals = h[at + layout.field_decimals];
    field.offset = offset;
    offset += field.length;
    facts.fields.push_back(std::move(field));
  }
}

// The header's length: fixed in the dBASE II layout, stated in the dBASE III one.
Status HeaderLength(const ReadOnlyFile& file, uint8_t kind, uint32_t& length) {
  if (kind == table::kKindDbase2) {
    length = table::kDb2HeaderLength;
    return kOk;
  }
  uint8_t fixed[table::kDb3FirstField];
  if (Status s = ReadExactly(file, 0, fixed, sizeof fixed); s != kOk) return s;
  length = table::StatedHeaderLength(fixed);
  return kOk;
}


bool IsDeletionFlag(uint8_t byte) {
  return byte == table::kRecordActive || byte == table::kRecordDeleted;
}

// The whole records after the header's count up to the end mark or to the
// first whose deletion flag is neither blank nor "*": what follows those is
// no record of this table (a writer's padding, or damage).
Status CountRecordsPastCount(const ReadOnlyFile& file, const TableFacts& facts, uint64_t& past) {
  constexpr size_t kReadBuffer = 64 * 1024;
  const uint64_t length = facts.record_length;
  const uint64_t candidates = facts.whole_records - facts.record_count;
  const uint64_t per_read = std::max<uint64_t>(1, kReadBuffer / length);
  std::vector<uint8_t> buffer(static_cast<size_t>(per_read * length));
  past = 0;
  while (past < candidates) {
    const uint64_t count = std::min(per_read, candidates - past);
    const uint64_t at = facts.header_length + (facts.record_count + past) * length;
    if (Status s = ReadExactly(file, at, buffer.data(), static_cast<size_t>(count * length));
        s != kOk) {
      return s;
    }
    for (uint64_t i = 0; i < count; ++i, ++past) {
      if (!IsDeletionFlag(buffer[static_cast<size_t>(i * length)])) return kOk;
    }
  }
  return kOk;
}

}  // namespace

void ProblemList::Add(ProblemKind kind, int64_t record, std::string message) {
  if (report_.problems.size() >= kMaxListedProblems) {
    ++report_.problems_not_listed;
    return;
  }
  report_.problems.push_back(Problem{kind, -1, -1, record, std::move(message)});
}

Status ReadTableHeader(const ReadOnlyFile& file, TableHeader& header, TableFacts& facts) {
  uint8_t version = 0;
  if (Status s = ReadExactly(file, 0, &version, 1); s != kOk) return s;
  uint8_t kind = 0;
  if (Status s = table::KindOfVersion(version, kind); s != kOk) return s;
  uint32_t length = 0;
  if (Status s = HeaderLength(file, kind, length); s != kOk) return s;
  const Layout& layout = table::LayoutOf(kind);
  header.layout = &layout;
  facts.layout = kind == table::kKindDbase2 ? kLayoutDbase2 : kLayoutDbase3;
  facts.version = version;
  facts.kind = kind == table::kKindDbase2 ? "dBASE II" : "dBASE III";
  facts.header_length = length;
  if (length <= table::kDb3FirstField || length > layout.max_header_length) return kOk;
  header.bytes.assign(length, 0);
  if (Status s = ReadExactly(file, 0, header.bytes.data(), length); s != kOk) {
    header.bytes.clear();
    return s == kNotATable ? kOk : s;
  }
  const uint8_t* h = header.bytes.data();
  facts.record_length = table::HeaderRecordLength(h, layout);
  facts.record_count = table::HeaderRecordCount(h, layout);
  ReadFields(header, facts);
  header.accepted = table::AcceptHeader(h, length, layout) == kOk;
  return kOk;
}

Status MeasureRecords(const ReadOnlyFile& file, TableFacts& facts) {
  facts.file_size = file.size();
  facts.whole_records = 0, facts.partial_bytes = 0, facts.trailing_bytes = 0;
  facts.end_mark = false;
  if (facts.record_length == 0 || facts.file_size < facts.header_length) return kOk;
  facts.whole_records = (facts.file_size - facts.header_length) / facts.record_length;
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
  if (first == table::kEndOfFile) {
    facts.end_mark = true;
    facts.trailing_bytes = rest - 1;
  } else if (!IsDeletionFlag(first)) {
    facts.trailing_bytes = rest;
  } else {
    // A record begun and cut short, perhaps with the end mark after it.
    uint8_t last = 0;
    if (Status s = ReadExactly(file, facts.file_size - 1, &last, 1); s != kOk) return s;
    facts.end_mark = rest > 1 && last == table::kEndOfFile;
    facts.partial_bytes = static_cast<uint32_t>(rest - (facts.end_mark ? 1 : 0));
  }
  return kOk;
}

Status LoadAcceptedTable(const std::string& name, TableHeader& header, TableFacts& facts,
                         std::string& path) {
  ReadOnlyFile file;
  if (Status s = file.Open(name, FileKind::kTable); s != kOk) return s;
  TableFacts read;
  if (Status s = ReadTableHeader(file, header, read); s != kOk) return s;
  if (!header.accepted) return kNotATable;
  if (Status s = MeasureRecords(file, read); s != kOk) return s;
  facts = std::move(read);
  path = file.path();
  return kOk;
}

}  // namespace orvane::inspect
