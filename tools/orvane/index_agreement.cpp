// The index-against-table check: both sides as sorted (key bytes, record)
// lists, walked together.
#include "index_agreement.h"

#include <algorithm>
#include <string>
#include <utility>

namespace orvane::tool {
namespace {

using KeyAndRecord = std::pair<std::string, uint32_t>;

// The table's side: each record's key in the index's stored form.
bool TableSide(const std::string& file, const Table& table, const IndexTree& tree,
               std::vector<KeyAndRecord>& side, std::vector<Problem>& problems) {
  // A key expression that cannot be planned or evaluated is recorded as a single kKeyExpression
  // problem, and the comparison is skipped.
  std::string error;
  const std::optional<KeyPlan> plan = PlanKeys(table, SpecOf(tree.facts), error);
  std::vector<IndexKey> keys;
  if (!plan || !EvaluateKeys(file, table, *plan, keys, error)) {
    problems.push_back({ProblemKind::kKeyExpression, -1, -1, -1, error});
    return false;
  }
  side.reserve(keys.size());
  for (const IndexKey& k : keys) {
    side.emplace_back(IndexKeyBytes(tree.facts, k.key), k.record);
  }
  // Pairs sort by key bytes, then by record number, so for a unique index the erase keeps the
  // lowest record number of each key.
  std::sort(side.begin(), side.end());
  if (tree.facts.unique) {
    // Keep the first record of each key.
    side.erase(std::unique(
                   side.begin(), side.end(),
                   [](const KeyAndRecord& a, const KeyAndRecord& b) { return a.first == b.first; }),
               side.end());
  }
  return true;
}

std::string Quoted(const IndexFacts& facts, const std::string& key) {
  std::string quoted(1, '"');
  quoted += IndexKeyText(facts, key);
  quoted += '"';
  return quoted;
}

}  // namespace

KeySpec SpecOf(const IndexFacts& facts) {
  KeySpec key;
  key.expression = facts.key_expression;
  key.unique = facts.unique;
  key.layout = facts.layout;
  key.numeric = facts.numeric;
  key.key_length = static_cast<int16_t>(facts.numeric ? facts.key_type : facts.key_length);
  return key;
}

// Both sides are sorted and walked like a merge: a pair only the table has is a missing key, a
// pair only the index has is an entry naming record 0, a record past the count or an extra entry,
// and equal pairs are consumed together. With wanted (A,1),(B,2) and held (A,1),(A,3), (A,1)
// matches, (A,3) is reported extra and (B,2) missing. A duplicated index entry matches once and is
// reported extra after that.
void CheckAgreement(const std::string& file, const Table& table, const IndexTree& tree,
                    std::vector<Problem>& problems) {
  std::vector<KeyAndRecord> wanted;
  if (!TableSide(file, table, tree, wanted, problems)) return;
  std::vector<KeyAndRecord> held;
  held.reserve(tree.entries.size());
  for (const IndexEntry& e : tree.entries) held.emplace_back(e.key, e.record);
  std::sort(held.begin(), held.end());
  const auto count = static_cast<uint64_t>(table.record_count());
  size_t w = 0, h = 0;
  while (w < wanted.size() || h < held.size()) {
    // The loop condition guarantees that when held is used up, w still names a wanted pair.
    if (h == held.size() || (w < wanted.size() && wanted[w] < held[h])) {
      problems.push_back(
          {ProblemKind::kMissingKey, -1, -1, wanted[w].second,
           "key " + Quoted(tree.facts, wanted[w].first) + " of the record is not in the index"});
      ++w;
    } else if (w == wanted.size() || held[h] < wanted[w]) {
      const auto& [key, record] = held[h];
      if (record == 0 || record > count) {
        problems.push_back({ProblemKind::kNoSuchRecord, -1, -1, record,
                            "an entry of key " + Quoted(tree.facts, key) + " names record " +
                                std::to_string(record) + "; the table has " +
                                std::to_string(count)});
      } else {
        problems.push_back({ProblemKind::kExtraEntry, -1, -1, record,
                            "an entry of key " + Quoted(tree.facts, key) +
                                " that the record's key does not account for"});
      }
      ++h;
    } else {
      ++w, ++h;
    }
  }
}

}  // namespace orvane::tool
