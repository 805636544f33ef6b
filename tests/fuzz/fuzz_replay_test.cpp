// Replays each fuzz target's seed corpus and kept regression inputs: every
// input that once crashed (or might) must now run to the end, under the
// sanitizers in the sanitizer build. A target with no inputs at all fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/targets/fuzz_targets.h"

namespace orvane::fuzz {
namespace {
namespace fs = std::filesystem;

using Target = void (*)(const uint8_t*, size_t);

std::vector<fs::path> Inputs(const std::string& target) {
  const char* source = std::getenv("ORVANE_SOURCE_DIR");
  const fs::path root = source != nullptr ? fs::path(source) : fs::current_path();
  std::vector<fs::path> inputs;
  for (const char* kind : {"corpus", "regressions"}) {
    const fs::path dir = root / "fuzz" / kind / target;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
  }
  return inputs;
}

void Replay(const std::string& target, Target run) {
  const fs::path start = fs::current_path();
  const std::vector<fs::path> inputs = Inputs(target);
  // A replay that finds nothing to replay checks nothing: a moved corpus or
  // an unset source directory must fail here rather than pass.
  ASSERT_FALSE(inputs.empty()) << "no inputs found for " << target;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.string());
    std::ifstream in(input, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    run(bytes.data(), bytes.size());
  }
  FreshEngine();
  fs::current_path(start);
}

TEST(FuzzReplay, TableFiles) { Replay("tablefile", TableFile); }
TEST(FuzzReplay, IndexFiles) { Replay("indexfile", IndexFile); }
TEST(FuzzReplay, Expressions) { Replay("expression", Expression); }
TEST(FuzzReplay, CompiledExpressions) { Replay("eval", Eval); }
TEST(FuzzReplay, TableReaders) { Replay("foreigntablefile", TableReaderFile); }
TEST(FuzzReplay, MemoStates) { Replay("foreignmemofile", MemoStateFile); }

}  // namespace
}  // namespace orvane::fuzz
