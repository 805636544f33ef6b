// BuildIndexFile: an index built at once must hold exactly the entries, in
// exactly the order, that AddKEY gives the same keys added one at a time
// (character and numeric keys, both layouts, duplicates, unique indexes);
// its header must be the one OpenNDX writes but for the root and the block
// count; its tree must pass the checker with full nodes at every size that
// shapes a tree differently; the calls must walk it and go on changing it;
// and it must refuse what OpenNDX and AddKEY refuse, leaving no file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "orvane_build.h"
#include "tests/index/index_test_support.h"

namespace orvane::testing {
namespace {

// Keys per node for the key lengths used below.
constexpr uint32_t kPerNode3Len10 = 25;  // 509 div 20
constexpr uint32_t kPerNode2Len10 = 36;  // 509 div 14

struct KeyCase {
  const char* name;
  int16_t layout;
  int16_t key_length;  // numeric: the display width
  bool numeric;
  bool unique;
};

const KeyCase kKeyCases[] = {
    // name            layout         key length numeric unique
    {"Char3",          kLayoutDbase3, 10,        false,  false},
    {"Char2",          kLayoutDbase2, 10,        false,  false},
    {"Char3Unique",    kLayoutDbase3, 10,        false,  true},
    {"Char2Unique",    kLayoutDbase2, 10,        false,  true},
    {"Short3",         kLayoutDbase3, 3,         false,  false},
    {"Long2",          kLayoutDbase2, 100,       false,  false},
    {"Number3",        kLayoutDbase3, 12,        true,   false},
    {"Number2",        kLayoutDbase2, 12,        true,   false},
    {"Number3Unique",  kLayoutDbase3, 12,        true,   true},
    {"Number2Unique",  kLayoutDbase2, 12,        true,   true},
};

class IndexBulkTest : public IndexTest {
 protected:
  static IndexDefinition Definition(const KeyCase& c) {
    return IndexDefinition{c.layout, "KEY", c.key_length, c.numeric, c.unique};
  }
  // Builds `path` of `keys`; gives the status.
  static Status Build(const std::string& path, const IndexDefinition& d,
                      const std::vector<IndexKey>& keys, IndexBuilt* built = nullptr) {
    IndexBuilt ignored;
    return BuildIndexFile(path, d, keys, built != nullptr ? *built : ignored);
  }
  // The same keys added one at a time through the calls; duplicates a unique
  // index refuses are left out, as the tool does.
  void AddOneByOne(const std::string& path, const IndexDefinition& d,
                   const std::vector<IndexKey>& keys) {
    ASSERT_EQ(Create(path, d.layout, d.key_length, d.unique, d.numeric,
                     kModeCreateReplace | kModeBuffered, d.key_expression),
              kOk);
    for (const IndexKey& k : keys) {
      const int16_t s = Add(k.key, k.record);
      ASSERT_TRUE(s == kOk || (d.unique && s == kDuplicateKey)) << s;
    }
    ASSERT_EQ(Close(), kOk);
  }
  // Keys with many repeats: character keys over a small alphabet, numeric
  // texts of every sign, zero forms and more digits than a packed number keeps.
  std::vector<IndexKey> RandomKeys(const KeyCase& c, size_t count) {
    static const char* const kNumbers[] = {"0",     "-0",   "0.0",        " 000", "-1",   "1",
                                           "12.5",  "-12.5", "99999999999", "1e3", ".001", "-.001",
                                           "123456789012", "123456789013", "-7"};
    std::vector<IndexKey> keys;
    for (size_t i = 0; i < count; ++i) {
      std::string key;
      if (c.numeric) {
        key = random_() % 3 == 0 ? kNumbers[random_() % std::size(kNumbers)]
                                 : std::to_string(static_cast<int>(random_() % 2001) - 1000);
      } else {
        key.assign(static_cast<size_t>(c.key_length), ' ');
        for (size_t k = 0; k < std::min<size_t>(3, key.size()); ++k) {
          key[k] = "AB\x01z\xe9"[random_() % 5];
        }
        if (key.size() > 8) key.back() = static_cast<char>('a' + random_() % 3);
      }
      keys.push_back({key, static_cast<uint32_t>(random_() % 60000)});
    }
    return keys;
  }
  static std::vector<IndexKey> Numbered(uint32_t count) {
    std::vector<IndexKey> keys;
    for (uint32_t k = 0; k < count; ++k) {
      char key[11];
      std::snprintf(key, sizeof key, "%010u", (k * 7919u) % count);
      keys.push_back({key, k + 1});
    }
    return keys;
  }

  std::mt19937 random_{24};
};

TEST_F(IndexBulkTest, HoldsWhatAddingOneByOneHolds) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    const IndexDefinition d = Definition(c);
    const std::vector<IndexKey> keys = RandomKeys(c, 3000);
    AddOneByOne("ADDED.NDX", d, keys);
    IndexBuilt built;
    ASSERT_EQ(Build("BUILT.NDX", d, keys, &built), kOk);
    const TreeReport added = CheckTree("ADDED.NDX");
    const TreeReport bulk = CheckTree("BUILT.NDX");
    ASSERT_EQ(added.error, "");
    ASSERT_EQ(bulk.error, "");
    EXPECT_TRUE(bulk.entries == added.entries);
    EXPECT_EQ(built.keys, added.entries.size());
    EXPECT_EQ(built.keys + built.duplicates_left_out, keys.size());
    EXPECT_EQ(built.blocks, bulk.block_count);
    EXPECT_EQ(built.depth, bulk.depth);
    EXPECT_LT(bulk.block_count, added.block_count);
    // The header is OpenNDX's but for the root and the block count.
    Bytes a = ReadFile("ADDED.NDX"), b = ReadFile("BUILT.NDX");
    EXPECT_EQ(b.size(), size_t{bulk.block_count} * 512);
    // Root and block count: bytes 0-7 of the dBASE III layout, 2-5 of the dBASE II.
    const size_t from = c.layout == kLayoutDbase3 ? 0 : 2, to = c.layout == kLayoutDbase3 ? 8 : 6;
    for (size_t at = from; at < to; ++at) a[at] = b[at] = 0;
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 512, b.begin()));
    // The calls walk it in the same order.
    ASSERT_EQ(Open("BUILT.NDX"), kOk);
    const std::vector<Entry> walked = Walk();
    ASSERT_EQ(Close(), kOk);
    ASSERT_EQ(Open("ADDED.NDX"), kOk);
    EXPECT_TRUE(walked == Walk());
    ASSERT_EQ(Close(), kOk);
    std::filesystem::remove("ADDED.NDX");
    std::filesystem::remove("BUILT.NDX");
  }
}

// Entry counts at which the shape changes: none, one, a full leaf, one more,
// a full two-level tree, one more (its last branch takes a child from the
// one before, so that no branch node is left without an entry).
TEST_F(IndexBulkTest, FillsEveryNodeAtEverySize) {
  struct Size {
    int16_t layout;
    uint32_t per_node;
    uint32_t keys;
    uint32_t blocks;
    int depth;
  };
  const auto sizes = [](int16_t layout, uint32_t m) {
    return std::vector<Size>{{layout, m, 0, 2, 1},
                             {layout, m, 1, 2, 1},
                             {layout, m, m, 2, 1},
                             {layout, m, m + 1, 4, 2},
                             {layout, m, m * (m + 1), m + 3, 2},
                             {layout, m, m * (m + 1) + 1, m + 6, 3}};
  };
  std::vector<Size> all = sizes(kLayoutDbase3, kPerNode3Len10);
  for (const Size& s : sizes(kLayoutDbase2, kPerNode2Len10)) all.push_back(s);
  for (const Size& s : all) {
    SCOPED_TRACE("layout " + std::to_string(s.layout) + ", " + std::to_string(s.keys) + " keys");
    const std::vector<IndexKey> keys = Numbered(s.keys);
    IndexBuilt built;
    ASSERT_EQ(Build("SIZE.NDX", {s.layout, "KEY", 10, false, false}, keys, &built), kOk);
    const TreeReport tree = CheckTree("SIZE.NDX");
    ASSERT_EQ(tree.error, "");
    EXPECT_EQ(tree.entries.size(), s.keys);
    EXPECT_EQ(tree.block_count, s.blocks);
    EXPECT_EQ(tree.depth, s.depth);
    EXPECT_EQ(tree.root, s.blocks - 1);
    EXPECT_EQ(built.blocks, s.blocks);
    EXPECT_TRUE(std::is_sorted(tree.entries.begin(), tree.entries.end()));
    std::filesystem::remove("SIZE.NDX");
  }
}

TEST_F(IndexBulkTest, AnEmptyBuildIsTheFileOpenNdxCreates) {
  for (const int16_t layout : kBothFormats) {
    ASSERT_EQ(Create("NEW.NDX", layout, 10, true, false, kModeCreateReplace, "UPPER(NAME)"), kOk);
    ASSERT_EQ(Close(), kOk);
    ASSERT_EQ(Build("BUILT.NDX", {layout, "UPPER(NAME)", 10, false, true}, {}), kOk);
    EXPECT_EQ(ReadFile("BUILT.NDX"), ReadFile("NEW.NDX"));
    std::filesystem::remove("BUILT.NDX");
  }
}

// Every add into a full node splits it; deletes empty nodes. The calls keep
// the tree sound and the entries those of a model.
TEST_F(IndexBulkTest, TheCallsChangeABuiltIndex) {
  for (const int16_t layout : kBothFormats) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    std::vector<IndexKey> keys = Numbered(5000);
    ASSERT_EQ(Build("CHANGE.NDX", {layout, "KEY", 10, false, false}, keys), kOk);
    std::vector<Entry> model;
    for (const IndexKey& k : keys) model.emplace_back(k.key, k.record);
    ASSERT_EQ(Open("CHANGE.NDX", kModeOpen | kModeBuffered), kOk);
    for (uint32_t i = 0; i < 3000; ++i) {
      if (random_() % 3 == 0) {
        const size_t at = random_() % model.size();
        ASSERT_EQ(Delete(model[at].first, model[at].second), kOk);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
      } else {
        char key[11];
        std::snprintf(key, sizeof key, "%010u", static_cast<uint32_t>(random_() % 6000));
        ASSERT_EQ(Add(key, 10000 + i), kOk);
        model.emplace_back(key, 10000 + i);
      }
    }
    ASSERT_EQ(Close(), kOk);
    // Equal keys: a later add goes after the ones there, so records ascend.
    std::sort(model.begin(), model.end());
    const TreeReport tree = CheckTree("CHANGE.NDX");
    ASSERT_EQ(tree.error, "");
    EXPECT_TRUE(tree.entries == model);
    std::filesystem::remove("CHANGE.NDX");
  }
}

// The issue that made this builder: a million 8-character keys need more
// than the 65,535 blocks when added one at a time, but fit in full nodes.
TEST_F(IndexBulkTest, AMillionEightCharacterKeysFit) {
  std::vector<IndexKey> keys(1000000);
  for (uint32_t k = 0; k < keys.size(); ++k) {
    char key[9];
    std::snprintf(key, sizeof key, "%08u", static_cast<uint32_t>(random_() % 100000000));
    keys[k] = {key, k + 1};
  }
  IndexBuilt built;
  ASSERT_EQ(Build("MILLION.NDX", {kLayoutDbase3, "CODE", 8, false, false}, keys, &built), kOk);
  EXPECT_EQ(built.keys, keys.size());
  const TreeReport tree = CheckTree("MILLION.NDX");
  ASSERT_EQ(tree.error, "");
  EXPECT_EQ(tree.entries.size(), keys.size());
  ASSERT_EQ(Open("MILLION.NDX"), kOk);
  EXPECT_EQ(Get(kKeyFirst).key, tree.entries.front().first);
  EXPECT_EQ(Get(kKeyLast).key, tree.entries.back().first);
  ASSERT_EQ(Close(), kOk);
}

TEST_F(IndexBulkTest, KeysNeedingMoreBlocksThanTheLayoutNamesStopWithIndexFull) {
  // 100-character keys, four to a node: 209,700 keys fill 52,425 leaves,
  // 10,485 + 2,097 + 420 + 84 + 17 + 4 + 1 branches and the header, 65,534
  // blocks; one key more needs a leaf more and 65,537 blocks.
  const IndexDefinition d{kLayoutDbase3, "KEY", 100, false, false};
  std::vector<IndexKey> keys(209701);
  for (uint32_t k = 0; k < keys.size(); ++k) {
    keys[k] = {std::string(100, 'k'), k + 1};
  }
  EXPECT_EQ(Build("FULL.NDX", d, keys), kIndexFull);
  EXPECT_FALSE(std::filesystem::exists("FULL.NDX"));
  keys.pop_back();
  IndexBuilt built;
  ASSERT_EQ(Build("FULL.NDX", d, keys, &built), kOk);
  EXPECT_EQ(built.blocks, 65534u);
  EXPECT_EQ(CheckTree("FULL.NDX").error, "");
}

TEST_F(IndexBulkTest, RefusesWhatTheCallsRefuseAndLeavesNoFile) {
  const std::vector<IndexKey> ten = {{"ABCDEFGHIJ", 1}};
  struct Refused {
    const char* what;
    IndexDefinition definition;
    std::vector<IndexKey> keys;
    Status status;
  };
  const Refused cases[] = {
      {"layout", {4, "KEY", 10, false, false}, ten, kBadType},
      {"expression", {kLayoutDbase3, std::string(101, 'K'), 10, false, false}, ten,
       kKeyExpressionTooLong},
      {"key length 0", {kLayoutDbase3, "KEY", 0, false, false}, ten, kBadKeyLength},
      {"key length 101", {kLayoutDbase3, "KEY", 101, false, false}, ten, kBadKeyLength},
      {"short key", {kLayoutDbase3, "KEY", 10, false, false}, {{"ABC", 1}}, kBadKeyLength},
      {"record", {kLayoutDbase2, "KEY", 10, false, false}, {{"ABCDEFGHIJ", 65536}},
       kRecordOutOfRange},
  };
  for (const Refused& c : cases) {
    EXPECT_EQ(Build("NO.NDX", c.definition, c.keys), c.status) << c.what;
    EXPECT_FALSE(std::filesystem::exists("NO.NDX")) << c.what;
  }
  EXPECT_NE(Build("missing/NO.NDX", {kLayoutDbase3, "KEY", 10, false, false}, ten), kOk);
}

TEST_F(IndexBulkTest, NeverWritesOverAFile) {
  WriteFile("THERE.NDX", ToBytes("not to be touched"));
  IndexBuilt built;
  built.keys = 7;
  EXPECT_EQ(Build("THERE.NDX", {kLayoutDbase3, "KEY", 3, false, false}, {{"ABC", 1}}, &built),
            kFileExists);
  EXPECT_EQ(ReadFile("THERE.NDX"), ToBytes("not to be touched"));
  EXPECT_EQ(built.keys, 7u);
}

// The way a caller replaces a file safely: the new file made first (here
// an unnamed one in the directory), the index written into it by its name
// under /proc, then given a name.
TEST_F(IndexBulkTest, FillsAFileTheCallerMade) {
  const int fd = ::open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) GTEST_SKIP() << "no unnamed files on this file system";
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const std::vector<IndexKey> keys = Numbered(100);
  const IndexDefinition d{kLayoutDbase3, "KEY", 10, false, false};
  IndexBuilt built;
  EXPECT_EQ(Build(path, d, keys, &built), kFileExists);
  ASSERT_EQ(BuildIndexFile(path, d, keys, built, IndexFileMode::kFillExisting), kOk);
  ASSERT_EQ(::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, "NAMED.NDX", AT_SYMLINK_FOLLOW), 0);
  ::close(fd);
  const TreeReport tree = CheckTree("NAMED.NDX");
  EXPECT_EQ(tree.error, "");
  EXPECT_EQ(tree.entries.size(), 100u);
}

TEST_F(IndexBulkTest, FillingCutsWhatWasThereAndNeedsAFile) {
  const IndexDefinition d{kLayoutDbase3, "KEY", 10, false, false};
  IndexBuilt built;
  Bytes old(300000, 'x');
  WriteFile("OLD.NDX", old);
  ASSERT_EQ(BuildIndexFile("OLD.NDX", d, Numbered(10), built, IndexFileMode::kFillExisting), kOk);
  EXPECT_EQ(ReadFile("OLD.NDX").size(), 1024u);
  EXPECT_EQ(CheckTree("OLD.NDX").error, "");
  EXPECT_EQ(BuildIndexFile("NONE.NDX", d, Numbered(10), built, IndexFileMode::kFillExisting),
            kDosFileNotFound);
  EXPECT_FALSE(std::filesystem::exists("NONE.NDX"));
}

}  // namespace
}  // namespace orvane::testing
