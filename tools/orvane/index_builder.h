// Building an index of every record of a table: each record's key evaluated
// with the library's compiler and evaluator, then the whole index written at
// once, sorted and with full nodes (orvane_build.h), as the new file of a
// FileSwap, put in place only when complete.
#ifndef ORVANE_TOOLS_ORVANE_INDEX_BUILDER_H_
#define ORVANE_TOOLS_ORVANE_INDEX_BUILDER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "file_swap.h"
#include "orvane.hpp"
#include "orvane_build.h"

namespace orvane::tool {

// What to build.
struct KeySpec {
  std::string expression;
  bool unique = false;
  int16_t layout = kLayoutDbase3;
  // 0: from the expression (the length of its result, or a numeric key).
  // When rebuilding an index: the old index's character key length, or its
  // numeric width with `numeric` set.
  int16_t key_length = 0;
  bool numeric = false;
};

// The key expression compiled over a table, with the shape of its keys.
struct KeyPlan {
  Expression expression;
  bool numeric = false;
  int16_t key_length = 0;  // character keys: text length; numeric keys: display width
};

// Compiles `key.expression` over `table` and settles the key's shape;
// gives nullopt and says why in `error` when it cannot be an index key.
std::optional<KeyPlan> PlanKeys(const Table& table, const KeySpec& key, std::string& error);

// A character key cut or padded with blanks to the key length, as every key
// of a character index must be.
std::string FitKey(std::string text, int16_t key_length);

// The key of every record 1..count in file order, as AddKEY takes it (character keys fitted to
// the key length), the records read straight from `file`, the table file
// `table` has open (only those the file holds, should the count run past
// its end); gives false and says why in `error` when the file cannot be read
// or a key cannot be evaluated.
bool EvaluateKeys(const std::string& file, const Table& table, const KeyPlan& plan,
                  std::vector<IndexKey>& keys, std::string& error);

// What a build did.
struct BuildOutcome {
  uint64_t keys = 0;
  uint64_t duplicates_left_out = 0;  // unique index: records whose key an earlier record has
};

// Writes a new index of every record of the table `file` (open as `table`;
// reported as `table_name`) as the new file of `swap`; reports and gives an
// exit status.
int WriteIndexFile(const std::string& table_name, const std::string& file, const Table& table,
                   const FileSwap& swap, const KeySpec& key, BuildOutcome& outcome);

// Builds the index of every record of the table at `table_path` (already
// open as `table`) into `swap` and puts it in place. Gives an exit status;
// on failure the swap's target is as it was.
int BuildIndex(const std::string& table_path, const Table& table, FileSwap& swap,
               const KeySpec& key, BuildOutcome& outcome);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_INDEX_BUILDER_H_
