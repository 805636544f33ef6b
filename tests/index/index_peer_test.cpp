// An independent reader agrees with our files: Perl XBase's XBase::Index
// module, used as a black box through its documented reading interface,
// must list the same keys with the same record numbers in the same order as
// a NEXT walk, for a three-level dBASE III index of character keys with
// duplicates, before and after deletions.
//
// Known quirk of that reader, not of our files: in trees of three or more
// levels it lists a branch entry's key once more, right after the real one,
// when it climbs back through a branch node other than the root and that
// entry's record number is not 0 (our branch entries copy the last leaf's
// record number, as the layout requires). Exactly those repeats are removed
// before comparing, and their number must match the file's such entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "orvane_build.h"
#include "tests/index/index_test_support.h"

namespace orvane::testing {
namespace {

// The reader's list: one line per entry, the key, a tab, the record number.
std::vector<Entry> ReaderList(const std::string& path, std::string& error) {
  const std::string command =
      "perl -MXBase::Index -e 'my $i = XBase::Index->new($ARGV[0]) or die XBase::Index->errstr;"
      " $i->prepare_select; while (my ($k, $v) = $i->fetch) { print \"$k\\t$v\\n\" }' '" +
      path + "' 2>&1";
  std::vector<Entry> entries;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    error = "perl did not start";
    return entries;
  }
  std::string output;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  if (::pclose(pipe) != 0) error = "reader failed: " + output.substr(0, 300);
  size_t start = 0;
  for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = output.substr(start, end - start);
    const size_t tab = line.rfind('\t');
    if (tab == std::string::npos) {
      error = "unexpected line: " + line;
      break;
    }
    entries.emplace_back(line.substr(0, tab),
                         static_cast<uint32_t>(std::stoul(line.substr(tab + 1))));
  }
  return entries;
}

// Removes the reader's repeats of inner branch entries (see above); gives
// how many it removed.
size_t RemoveQuirkRepeats(std::vector<Entry>& listed, const std::vector<Entry>& inner_copies) {
  std::vector<Entry> kept;
  size_t removed = 0;
  for (const Entry& e : listed) {
    const bool repeat = !kept.empty() && kept.back() == e &&
                        std::find(inner_copies.begin(), inner_copies.end(), e) != inner_copies.end();
    if (repeat) {
      ++removed;
    } else {
      kept.push_back(e);
    }
  }
  listed = kept;
  return removed;
}

class IndexPeerTest : public IndexTest {
 protected:
  void ExpectReaderAgrees(const std::string& what) {
    ASSERT_EQ(Close(), kOk);
    ExpectReaderAgreesWithFile(what);
  }
  // The same for the closed file P.NDX, left open afterwards.
  void ExpectReaderAgreesWithFile(const std::string& what) {
    const TreeReport tree = CheckTree("P.NDX");
    ASSERT_EQ(tree.error, "") << what;
    EXPECT_GE(tree.depth, 3) << what;
    std::string error;
    std::vector<Entry> listed = ReaderList((dir() / "P.NDX").string(), error);
    ASSERT_EQ(error, "") << what;
    EXPECT_EQ(RemoveQuirkRepeats(listed, tree.inner_copies), tree.inner_copies.size()) << what;
    ASSERT_EQ(Open("P.NDX"), kOk);
    const std::vector<Entry> walked = Walk();
    EXPECT_EQ(walked.size(), tree.entries.size()) << what;
    EXPECT_TRUE(listed == walked) << what << ": the reader lists " << listed.size()
                                  << " entries, the walk " << walked.size();
  }
};

TEST_F(IndexPeerTest, XBaseReaderListsTheSameEntries) {
  ASSERT_EQ(Create("P.NDX", 3, 12, false, false, kModeCreateReplace + kModeBuffered, "NAME"), kOk);
  // 4000 keys over 700 names: every name about six times, added in a
  // scattered order so that splits happen everywhere.
  for (uint32_t k = 0; k < 4000; ++k) {
    const uint32_t name = (k * 389) % 700;
    ASSERT_EQ(Add("NAME" + std::to_string(10000 + name) + "   ", k + 1), kOk);
  }
  ExpectReaderAgrees("after adding");
  for (uint32_t k = 0; k < 4000; k += 3) {
    ASSERT_EQ(Delete("NAME" + std::to_string(10000 + (k * 389) % 700) + "   ", k + 1), kOk);
  }
  ExpectReaderAgrees("after deleting");
}

// The same keys built at once: full nodes, three levels.
TEST_F(IndexPeerTest, XBaseReaderListsABuiltIndex) {
  std::vector<IndexKey> keys;
  for (uint32_t k = 0; k < 4000; ++k) {
    keys.push_back({"NAME" + std::to_string(10000 + (k * 389) % 700) + "   ", k + 1});
  }
  IndexBuilt built;
  ASSERT_EQ(BuildIndexFile("P.NDX", {kLayoutDbase3, "NAME", 12, false, false}, keys, built), kOk);
  ExpectReaderAgreesWithFile("built");
  for (uint32_t k = 0; k < 4000; k += 3) {
    ASSERT_EQ(Delete(keys[k].key, keys[k].record), kOk);
  }
  ExpectReaderAgrees("after deleting");
}

}  // namespace
}  // namespace orvane::testing
