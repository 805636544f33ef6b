// Orvane: inspecting index and table files from their bytes, without the
// limits of the seventeen calls: an index's facts (layout, key, sizes, number
// of keys, depth, the damage mark), a walk of its tree that checks every rule
// a sound tree keeps, the checks of a table's header, length and records,
// and the mending of a table's record count and end mark.
//
// Files are named as the calls name them: blanks dropped, matched without
// regard to case, .NDX or .DBF added to a name without a dot, at most 127
// characters (kBadFileName otherwise).
//
// An addition beside the seventeen calls: it keeps no state and changes
// nothing the calls do. Every function but RepairTable, MarkIndexDamaged and
// ClearIndexMark opens files for reading only. Every function reads the file
// afresh; a file changed by an open handle is seen as it is on disk.
#ifndef ORVANE_ORVANE_INSPECT_H_
#define ORVANE_ORVANE_INSPECT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "orvane.h"

namespace orvane {

// --- Problems -----------------------------------------------------------

// Every kind of problem a check reports. The names (ProblemKindName) are
// stable and used in machine-readable output.
enum class ProblemKind : int16_t {
  // Indexes.
  kIndexDamaged,        // the mark a failed write leaves: the tree may be half-changed
  kRootOutOfRange,      // the header's root is not a node block below its block count
  kBlockOutOfRange,     // a child pointer names the header or a block past the block count
  kBlockPastEnd,        // a block below the block count lies past the end of the file
  kBlockReachedTwice,   // two pointers name the same block
  kTreeTooDeep,         // a path from the root is longer than any sound tree
  kCountTooLarge,       // a node's count exceeds what the node can hold
  kEmptyNode,           // a node other than the root holds no entry
  kEmptySubtree,        // a branch entry's subtree holds no key
  kMixedNode,           // a node whose entries are not all leaf entries or all branch entries
  kKeyOrder,            // a key below the one before it
  kDuplicateKey,        // two equal keys in a unique index
  kSeparator,           // a branch entry differs from its subtree's last entry
  // Tables.
  kTableHeader,         // a header rule broken (version, sizes, descriptors, terminator)
  kRecordsPastCount,    // whole records past the header's record count
  kCountPastEnd,        // the record count names records the file does not hold
  kCutShortRecord,      // the file ends part-way through a record
  kEndMark,             // the end-of-file byte missing or wrong, or bytes after it
  kDeletionFlag,        // a deletion flag other than " " or "*"
  kFieldBytes,          // field bytes that are not what the field's type allows
  // An index against its table (for programs that compare the two, such as
  // `orvane check`).
  kKeyExpression,       // the index's key expression does not compile over the table
  kMissingKey,          // a record's key is not in the index with its record number
  kExtraEntry,          // an entry that no record's key accounts for
  kNoSuchRecord,        // an entry naming a record the table does not have
};
constexpr int kProblemKindCount = 24;

// The stable name of a kind ("index-damaged", "key-order", ...).
const char* ProblemKindName(ProblemKind kind);

// One problem. Numbers that do not apply are -1.
struct Problem {
  ProblemKind kind = ProblemKind::kIndexDamaged;
  int64_t block = -1;       // index block number
  int64_t entry = -1;       // entry number within the block (from 0)
  int64_t record = -1;      // record number (from 1)
  std::string message;      // one line saying what is wrong, without the location
};

// --- Indexes ------------------------------------------------------------

// What an index file says about itself, and what a walk of its tree found.
struct IndexFacts {
  int16_t layout = 0;          // kLayoutDbase3 or kLayoutDbase2
  std::string key_expression;
  int key_length = 0;          // key bytes per entry (numeric keys: 8 dBASE III, 6 dBASE II)
  int key_type = 0;            // 0 character keys; otherwise numeric (dBASE II: display width)
  bool numeric = false;
  bool unique = false;         // dBASE III header's unique mark (the dBASE II layout has none)
  int entry_size = 0;
  int keys_per_node = 0;
  uint32_t root = 0;           // root block as the header names it
  uint32_t block_count = 0;    // blocks in use by the header's count, header included
  uint64_t file_blocks = 0;    // whole 512-byte blocks the file holds
  uint64_t key_count = 0;      // leaf entries reached from the root
  int depth = 0;               // levels on the longest path from the root (an empty index: 1)
  bool damaged = false;        // carries the mark a failed write leaves
};

// One leaf entry: the key's bytes as stored (key_length bytes) and its
// record number.
struct IndexEntry {
  std::string key;
  uint32_t record = 0;
  bool operator==(const IndexEntry&) const = default;
};

// What a walk of an index's tree found.
struct IndexTree {
  IndexFacts facts;
  std::vector<IndexEntry> entries;       // leaf entries in tree order
  // Entries of branch nodes below the root whose record number is not 0:
  // some readers list these a second time.
  std::vector<IndexEntry> inner_copies;
  std::vector<Problem> problems;         // empty when every rule holds
};

// Reads the header of the index at `path` and walks its tree.
//  - kOk: `facts` holds the header's facts and the walk's figures (counted
//    over the blocks the walk could reach, so trust them only when
//    CheckIndexTree finds no problem). A damaged index is kOk with
//    facts.damaged set and no tree figures.
//  - kNotAnIndex: the file's first block is not an index header of either
//    layout; `facts` is as it was given.
//  - a DOS code (2 not found, 5 access denied, ...) when the file cannot be read.
[[nodiscard]] Status ReadIndexFacts(const std::string& path, IndexFacts& facts);

// As ReadIndexFacts, and checks every rule of the tree: the header names a
// root; each node is reached once, lies within the block count and the
// file, and holds no more entries than it can; no node but the root is
// empty; a node's entries are all leaf entries (and its trailing pointer 0)
// or all branch entries; keys never go down along the leaves
// (and never repeat in a unique index); each branch entry holds its
// subtree's last key and its record number. `tree` is filled on kOk;
// tree.problems lists what is wrong, in the order the walk met it.
[[nodiscard]] Status CheckIndexTree(const std::string& path, IndexTree& tree);

// The text of a key as GetKEY gives it: character keys as they are, numeric
// keys as numbers.
std::string IndexKeyText(const IndexFacts& facts, const std::string& key);
// The key bytes (facts.key_length of them) AddKEY stores for `text`:
// character keys cut or padded with 0 bytes, numeric keys as the layout's
// number. Comparable with IndexEntry::key.
std::string IndexKeyBytes(const IndexFacts& facts, const std::string& text);

// Sets the mark a failed write leaves on the index at `path` (a root of 0:
// ReadIndexFacts then gives facts.damaged, CheckIndexTree reports
// kIndexDamaged and OpenNDX refuses the file with kNotAnIndex), durably, and
// gives in `root` the root it replaced. A program that replaces a table and
// its indexes puts the indexes in place marked so, and takes the mark off
// (ClearIndexMark) only once the table is in place too: stopped between the
// two, it leaves indexes that nobody answers from until they are rebuilt.
// kNotAnIndex when the file is no index; a DOS code when it cannot be
// written.
[[nodiscard]] Status MarkIndexDamaged(const std::string& path, uint32_t& root);
// Writes `root`, as MarkIndexDamaged gave it, back as the index's root, durably.
[[nodiscard]] Status ClearIndexMark(const std::string& path, uint32_t root);

// --- Names --------------------------------------------------------------

enum class FileKind { kTable, kIndex };

// The path of this system that `name` stands for as the calls resolve it
// (see above): the existing file's path, or, when `must_exist` is false and
// there is none, the path the calls would create. kBadFileName, or a DOS
// code (2 no such file, 3 no such directory).
[[nodiscard]] Status ResolvePath(const std::string& name, FileKind kind, bool must_exist,
                                 std::string& path);

// --- Tables -------------------------------------------------------------

// One field as its descriptor gives it.
struct TableField {
  std::string name;
  char type = 0;           // the type letter as stored
  int length = 0;
  int decimals = 0;
  int offset = 0;          // in the record, after the deletion flag at 0
};

// What a table file says about itself and what its length shows.
struct TableFacts {
  int16_t layout = 0;            // kLayoutDbase3 or kLayoutDbase2
  uint8_t version = 0;           // the version byte as stored
  std::string last_update;       // YYYYMMDD as stored (year - 1900 + 1900)
  uint32_t header_length = 0;    // where record 1 starts
  uint32_t record_length = 0;    // deletion flag included
  uint64_t record_count = 0;     // as the header says
  uint64_t file_size = 0;
  // The records the file holds: the whole records after the header, but
  // past the header's count only up to the end mark or to the first record
  // whose deletion flag is neither " " nor "*".
  uint64_t whole_records = 0;
  uint32_t partial_bytes = 0;    // bytes of a cut-short record after them (0: none)
  bool end_mark = false;         // the end-of-file byte follows the whole records
  uint64_t trailing_bytes = 0;   // bytes after those (and the end mark) that are no record
  uint64_t deleted = 0;          // whole records marked deleted
  std::vector<TableField> fields;
};

// The most problems a table check lists; the rest are only counted.
constexpr size_t kMaxListedProblems = 1000;

struct TableReport {
  TableFacts facts;
  std::vector<Problem> problems;     // in file order, at most kMaxListedProblems
  uint64_t problems_not_listed = 0;  // found beyond those
};

// Checks the table at `path`: the header's rules (version byte, last-update
// date, record length and field lengths, field names, types, lengths and
// decimal places, the terminator), the record count against the file's
// length (records past the count, a count past the file's end, a cut-short
// last record, the end mark), and every whole record: its deletion flag and
// its fields' bytes against their types (N a number or blanks, D a valid
// YYYYMMDD date or blanks, L one of YyNnTtFf? or a blank, M a block number
// or blanks; C anything).
//  - kOk: `report` holds the facts and the problems (none for a clean table).
//    A header the calls would refuse is one kTableHeader problem, and the
//    records are not looked at.
//  - kNotATable: the first byte names neither layout, or the file ends
//    inside the header's fixed part; `report` is as it was given.
//  - a DOS code when the file cannot be read.
[[nodiscard]] Status CheckTable(const std::string& path, TableReport& report);

// The facts of the table at `path` from its header and its length, without
// looking at the records: kOk when the calls would accept its header;
// kNotATable when they would not (or the first byte names neither layout);
// a DOS code when the file cannot be read. `facts` is filled on kOk only.
[[nodiscard]] Status ReadTableFacts(const std::string& path, TableFacts& facts);

// Whether RepairTable would change a table of these facts: its count is not
// the records the file holds, or the end mark is not the file's last byte
// right after them.
bool TableNeedsRepair(const TableFacts& facts);

// Mends the table at `path` in place: the header's record count becomes the
// number of records the file holds (TableFacts::whole_records), and the end
// mark is written right after them; a cut-short last record and anything
// after it are cut off. `before` receives the table's facts as they were.
// Nothing is written when TableNeedsRepair is false. kNotATable for a header the
// calls would refuse; kRecordOutOfRange when the whole records are more than
// the layout's count can hold (dBASE II: 65535); a DOS code when the file
// cannot be read or written.
[[nodiscard]] Status RepairTable(const std::string& path, TableFacts& before);

}  // namespace orvane

#endif  // ORVANE_ORVANE_INSPECT_H_
