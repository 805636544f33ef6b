// The tree checker: the invariants listed in index_test_support.h, read from
// the file's bytes with nothing of the engine.
#include "tests/index/index_test_support.h"

#include <set>

namespace orvane::testing {
namespace {

struct Shape {
  bool dbase3 = true;
  size_t key_length = 0, entry_size = 0, keys_per_node = 0;
  size_t count_width() const { return dbase3 ? 4 : 1; }
  size_t pointer_width() const { return dbase3 ? 4 : 2; }
};

class Checker {
 public:
  Checker(const Bytes& file, const Shape& shape, TreeReport& report)
      : file_(file), shape_(shape), report_(report) {}

  // Walks the subtree of `block`; `last` receives its last leaf entry.
  bool Visit(uint16_t block, int depth, bool is_root, Entry& last) {
    if (block == 0 || block >= report_.block_count) return Fail("block out of range", block);
    if (!seen_.insert(block).second) return Fail("block reached twice", block);
    if ((block + 1u) * 512 > file_.size()) return Fail("block past the end of the file", block);
    report_.depth = std::max(report_.depth, depth);
    const uint8_t* node = file_.data() + 512 * block;
    const size_t count = node[0];
    if (count > shape_.keys_per_node) return Fail("count above keys per node", block);
    if (count == 0 && !is_root) return Fail("empty node below the root", block);
    bool have_last = false;
    for (size_t i = 0; i <= count; ++i) {
      const uint8_t* e = node + shape_.count_width() + shape_.entry_size * i;
      const uint16_t child = static_cast<uint16_t>(e[0] | (e[1] << 8));
      if (i == count) {
        if (child != 0) {
          Entry sub_last;
          const size_t before = report_.entries.size();
          if (!Visit(child, depth + 1, false, sub_last)) return false;
          if (have_last && before < report_.entries.size() &&
              report_.entries[before].first < last.first) {
            return Fail("trailing subtree holds a key below the node's last key", block);
          }
          last = sub_last, have_last = true;
        }
        break;
      }
      const uint8_t* rec = e + shape_.pointer_width();
      const uint32_t record = shape_.dbase3 ? (rec[0] | rec[1] << 8 | rec[2] << 16 | uint32_t(rec[3]) << 24)
                                            : static_cast<uint32_t>(rec[0] | rec[1] << 8);
      Entry entry{std::string(reinterpret_cast<const char*>(rec + shape_.pointer_width()),
                              shape_.key_length), record};
      if (child == 0) {
        if (!report_.entries.empty() && entry.first < report_.entries.back().first) {
          return Fail("leaf keys out of order", block);
        }
        report_.entries.push_back(entry);
      } else {
        Entry sub_last;
        const size_t before = report_.entries.size();
        if (!Visit(child, depth + 1, false, sub_last)) return false;
        if (before == report_.entries.size()) return Fail("empty subtree under an entry", block);
        if (sub_last != entry) return Fail("separator differs from its subtree's last entry", block);
        if (!is_root && record != 0) report_.inner_copies.push_back(entry);
      }
      last = entry, have_last = true;
    }
    return true;
  }

 private:
  bool Fail(const char* what, uint16_t block) {
    report_.error = std::string(what) + " at block " + std::to_string(block);
    return false;
  }
  const Bytes& file_;
  Shape shape_;
  TreeReport& report_;
  std::set<uint16_t> seen_;
};

}  // namespace

TreeReport CheckTree(const std::filesystem::path& path) {
  TreeReport report;
  const Bytes file = ReadFile(path);
  if (file.size() < 1024) {
    report.error = "file shorter than two blocks";
    return report;
  }
  Shape shape;
  // The dBASE II layout has a zero first word and its sizes in bytes 6-8.
  const size_t es3 = U16At(file, 18), kl3 = U16At(file, 12);
  shape.dbase3 = es3 >= 9 && es3 <= 109 && kl3 >= 1 && kl3 <= 100 && U16At(file, 14) == 509 / es3;
  if (shape.dbase3) {
    shape.key_length = kl3, shape.entry_size = es3, shape.keys_per_node = U16At(file, 14);
    report.root = U16At(file, 0), report.block_count = U16At(file, 4);
  } else {
    shape.key_length = file[6] - 2u, shape.entry_size = file[7], shape.keys_per_node = file[8];
    report.root = U16At(file, 2), report.block_count = U16At(file, 4);
  }
  Entry last;
  Checker(file, shape, report).Visit(report.root, 1, true, last);
  return report;
}

}  // namespace orvane::testing
