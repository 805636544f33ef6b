// The index builder: keys evaluated per record (the records read from the
// table file in runs, the keys through EvalEXP), then the index written at
// once by the library's bulk builder into the FileSwap's new file.
#include "index_builder.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "orvane_inspect.h"
#include "progress.h"
#include "report.h"

namespace orvane::tool {
namespace {

// The longest key PlanKeys accepts. The measured length of a character key is capped at one more
// than this, so a longer result still fails the range check instead of wrapping when it is
// narrowed to int16_t.
constexpr int16_t kMaxKeyLength = 100;
// Bytes of records read at a time.
constexpr size_t kReadBuffer = 64 * 1024;
// The display width of a numeric key whose expression is not one N field.
constexpr int16_t kDefaultNumericWidth = 10;
// What the layout's 16-bit block numbers allow, for the index-full message.
constexpr const char* kBlockLimitText =
    "the index would need more than the 65535 blocks its 16-bit block numbers can name";

// "meaning (status)".
std::string Meaning(int16_t status) {
  // Gives the library's text for the status followed by its code, which every error from this
  // builder uses.
  return std::string(StatusValue(status).text()) + " (" + std::to_string(status) + ")";
}

}  // namespace

// `resize` cuts a longer text and pads a shorter one with blanks. For example, "AB" at length 4
// gives "AB  ", and "ABCDEF" gives "ABCD".
std::string FitKey(std::string text, int16_t key_length) {
  text.resize(static_cast<size_t>(key_length), ' ');
  return text;
}

// Compiles over the table's fields and accepts only character ('C') or numeric ('N') results. A
// key_length of 0 is worked out from the expression. A given length, as from a rebuilt index, is
// only range-checked.
std::optional<KeyPlan> PlanKeys(const Table& table, const KeySpec& key, std::string& error) {
  const std::string named = "key expression " + Quoted(key.expression);
  Result<Expression> compiled = Expression::Compile(key.expression, &table);
  if (!compiled) {
    error = named + ": " + Meaning(compiled.status().code());
    return std::nullopt;
  }
  KeyPlan plan{*compiled, compiled->type() == 'N', key.key_length};
  if (compiled->type() != 'C' && compiled->type() != 'N') {
    error = named + " gives neither text nor a number";
    return std::nullopt;
  }
  // A numeric key without a length takes the field's width only when the whole expression is the
  // name of an N field. For example, SALARY as N(8) gives 8, while SALARY*2 gives the default of
  // 10.
  if (plan.key_length == 0 && plan.numeric) {
    const Field* field = table.FindField(key.expression);
    plan.key_length = field != nullptr && field->type == 'N' ? field->length : kDefaultNumericWidth;
  } else if (plan.key_length == 0) {
    // A character key's length is the length of its value over a blank record. An expression whose
    // result length depends on the data is therefore measured on blanks.
    Result<std::string> blank = compiled->Evaluate(table.Blank());
    if (!blank) {
      error = named + ": " + Meaning(blank.status().code());
      return std::nullopt;
    }
    // A result of, say, 40000 characters becomes 101 here rather than a wrapped int16_t value, so
    // the check below rejects it.
    plan.key_length = static_cast<int16_t>(std::min<size_t>(blank->size(), kMaxKeyLength + 1));
  }
  // This also rejects negative or too-large lengths passed in through KeySpec.
  if (plan.key_length < 1 || plan.key_length > kMaxKeyLength) {
    error = named + " gives keys of " + std::to_string(plan.key_length) +
            " characters; an index key holds 1 to 100";
    return std::nullopt;
  }
  return plan;
}

bool EvaluateKeys(const std::string& file, const Table& table, const KeyPlan& plan,
                  std::vector<IndexKey>& keys, std::string& error) {
  // Records are read from the file itself, starting from the header's own facts, rather than
  // through `table`.
  TableFacts facts;
  std::string path;
  Status s = ResolvePath(file, FileKind::kTable, true, path);
  if (s == kOk) s = ReadTableFacts(file, facts);
  if (s != kOk) {
    error = "reading its records: " + Meaning(s);
    return false;
  }
  // The smaller of the table's count and the whole records the file holds. With this cap, a header
  // that claims more records does not drive reads past the end.
  const auto count = static_cast<uint64_t>(
      std::min<double>(table.record_count(), static_cast<double>(facts.whole_records)));
  keys.clear();
  keys.reserve(static_cast<size_t>(count));
  std::ifstream in(path, std::ios::binary);
  // Records begin right after the header, so the first read starts at header_length.
  in.seekg(static_cast<std::streamoff>(facts.header_length));
  // Records per 64 KiB read, but at least one, so a record longer than the buffer is still read
  // whole. For example, a record length of 100 gives 655 records in a 65500-byte buffer.
  const size_t per_read = std::max<size_t>(1, kReadBuffer / facts.record_length);
  std::string buffer(per_read * facts.record_length, '\0'), record, key;
  Progress progress("evaluating keys", static_cast<double>(count));
  // `first` is the 1-based number of each run's first record. With count 1000 and per_read 655,
  // the runs are 655 and 345 records.
  for (uint64_t first = 1; first <= count; first += per_read) {
    const size_t run = static_cast<size_t>(std::min<uint64_t>(per_read, count - first + 1));
    // A short read means the file ended before `count` records even though the facts said they
    // were there.
    if (!in.read(buffer.data(), static_cast<std::streamsize>(run * facts.record_length))) {
      error = "reading its records: the file ended early";
      return false;
    }
    for (size_t i = 0; i < run; ++i) {
      const double n = static_cast<double>(first + i);
      record.assign(buffer, i * facts.record_length, facts.record_length);
      int16_t status = 0;
      // EvalEXP receives the record number and the record's stored bytes, and writes the key into
      // `key`.
      EvalEXP(status, plan.expression.code(), n, record, key);
      if (status != kOk) {
        error = "key of record " + std::to_string(first + i) + ": EvalEXP: " + Meaning(status);
        return false;
      }
      // Numeric keys stay as EvalEXP gives them. Character keys are fitted to the planned length.
      keys.push_back({plan.numeric ? key : FitKey(key, plan.key_length),
                      static_cast<uint32_t>(first + i)});
      progress.Update(n);
    }
  }
  return true;
}

// Plans and evaluates every key first, then hands them all to the bulk builder. This function
// never seals or commits the swap; BuildIndex does that.
int WriteIndexFile(const std::string& table_name, const std::string& file, const Table& table,
                   const FileSwap& swap, const KeySpec& key, BuildOutcome& outcome) {
  std::string error;
  std::optional<KeyPlan> plan = PlanKeys(table, key, error);
  if (!plan) return ReportError(table_name, error);
  std::vector<IndexKey> keys;
  if (!EvaluateKeys(file, table, *plan, keys, error)) return ReportError(table_name, error);
  const IndexDefinition definition{key.layout, key.expression, plan->key_length, plan->numeric,
                                   key.unique};
  IndexBuilt built;
  const Status status =
      BuildIndexFile(swap.new_file(), definition, keys, built, IndexFileMode::kFillExisting);
  if (status == kOk) {
    // `outcome` is written only when the build succeeds.
    outcome = BuildOutcome{built.keys, built.duplicates_left_out};
    return kExitOk;
  }
  if (status == kIndexFull) {
    return ReportError(swap.shown(), std::string(kBlockLimitText) + " (150)");
  }
  return ReportStatus(swap.shown(), "BuildIndexFile", status);
}

// The table path serves both as the name in reports and as the file read. Commit runs only if Seal
// succeeds, so a failed seal leaves the target untouched.
int BuildIndex(const std::string& table_path, const Table& table, FileSwap& swap,
               const KeySpec& key, BuildOutcome& outcome) {
  if (const int status = WriteIndexFile(table_path, table_path, table, swap, key, outcome);
      status != kExitOk) {
    return status;
  }
  return swap.Seal() && swap.Commit() ? kExitOk : kExitFailure;
}

}  // namespace orvane::tool
