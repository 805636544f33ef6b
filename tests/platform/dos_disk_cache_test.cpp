// The disk cache below the DOS reads: every read gives the bytes a plain
// read of the file would, whatever writes, cuts and holes came before and
// however few chunks it may keep; writes reach the file at once; every
// handle on a file sees the same bytes; a file cut short by another process
// reads short, never fails or crashes.
#include "engine/platform/dos_disk_cache.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/dos.h"
#include "engine/platform/dos_faults.h"
#include "tests/support/engine_fixture.h"

namespace orvane::testing {
namespace {

class DiskCacheTest : public EngineTest {
 protected:
  void TearDown() override {
    dos::SetChunkLimit(0);
    EngineTest::TearDown();
  }
};

// What the file holds, kept beside it: writes past the end leave zeros.
struct Model {
  Bytes bytes;
  void Write(uint32_t at, const Bytes& data) {
    if (bytes.size() < at + data.size()) bytes.resize(at + data.size(), 0);
    std::copy(data.begin(), data.end(), bytes.begin() + at);
  }
  Bytes Read(uint32_t at, uint32_t count) const {
    if (at >= bytes.size()) return {};
    const auto end = std::min<size_t>(bytes.size(), size_t{at} + count);
    return Bytes(bytes.begin() + at, bytes.begin() + static_cast<std::ptrdiff_t>(end));
  }
};

Bytes ReadAt(uint8_t handle, uint32_t at, uint16_t count) {
  EXPECT_EQ(dos::Seek(handle, at), dos::kSuccess);
  Bytes out(count, 0xEE);
  uint16_t done = 0;
  EXPECT_EQ(dos::Read(handle, out.data(), count, done), dos::kSuccess);
  out.resize(done);
  return out;
}

void WriteAt(uint8_t handle, uint32_t at, const Bytes& data) {
  ASSERT_EQ(dos::Seek(handle, at), dos::kSuccess);
  uint16_t done = 0;
  ASSERT_EQ(dos::Write(handle, data.data(), static_cast<uint16_t>(data.size()), done),
            dos::kSuccess);
  ASSERT_EQ(done, data.size());
}

// Random writes (some far past the end), cuts and reads over a file of a
// few chunks, through two handles, with room for only `chunks` chunks:
// every read matches the model, and so does the file at the end. Each
// handle reads up to the length it last made or saw itself.
void RunRandomWorkload(uint32_t chunks) {
  dos::SetChunkLimit(chunks);
  uint8_t handles[2] = {};
  ASSERT_EQ(dos::Create("DATA.BIN", handles[0]), dos::kSuccess);
  ASSERT_EQ(dos::Open("DATA.BIN", handles[1]), dos::kSuccess);
  size_t lengths[2] = {0, 0};
  Model model;
  std::mt19937 random(chunks);
  const uint32_t span = 5 * dos::kChunkSize;
  for (int step = 0; step < 3000; ++step) {
    const int which = static_cast<int>(random() % 2);
    const uint8_t handle = handles[which];
    const auto at = static_cast<uint32_t>(random() % span);
    const auto count = static_cast<uint16_t>(1 + random() % 9000);
    switch (random() % 8) {
      case 0: {  // a cut, or an extension by a cut past the end
        ASSERT_EQ(dos::Seek(handle, at), dos::kSuccess);
        uint16_t done = 0;
        ASSERT_EQ(dos::Write(handle, nullptr, 0, done), dos::kSuccess);
        model.bytes.resize(at, 0);
        lengths[which] = at;
        break;
      }
      case 1:
      case 2:
      case 3: {
        Bytes data(count);
        for (uint8_t& byte : data) byte = static_cast<uint8_t>(random());
        WriteAt(handle, at, data);
        model.Write(at, data);
        lengths[which] = std::max<size_t>(lengths[which], at + data.size());
        break;
      }
      default: {
        const size_t seen = at >= lengths[which] ? 0 : std::min<size_t>(count, lengths[which] - at);
        ASSERT_EQ(ReadAt(handle, at, count), model.Read(at, static_cast<uint32_t>(seen)))
            << "step " << step;
      }
    }
  }
  for (const uint8_t handle : handles) ASSERT_EQ(dos::Close(handle), dos::kSuccess);
  EXPECT_EQ(ReadFile("DATA.BIN"), model.bytes);
}

TEST_F(DiskCacheTest, ReadsMatchAModelOfTheFileWithFewChunksOrMany) {
  for (const uint32_t chunks : {1u, 2u, 3u, dos::kChunkLimit}) {
    SCOPED_TRACE(chunks);
    RunRandomWorkload(chunks);
  }
}

TEST_F(DiskCacheTest, WritesReachTheFileAtOnce) {
  uint8_t h = 0;
  ASSERT_EQ(dos::Create("DATA.BIN", h), dos::kSuccess);
  WriteAt(h, 0, Bytes(1000, 'a'));
  EXPECT_EQ(ReadAt(h, 0, 1000), Bytes(1000, 'a'));  // now held by the cache
  WriteAt(h, 10, ToBytes("written"));
  Bytes expected(1000, 'a');
  std::copy_n("written", 7, expected.begin() + 10);
  EXPECT_EQ(ReadFile("DATA.BIN"), expected);  // before any close
  EXPECT_EQ(ReadAt(h, 0, 1000), expected);
  ASSERT_EQ(dos::Close(h), dos::kSuccess);
}

TEST_F(DiskCacheTest, AFileMadeAfreshOverAnOpenOneReadsAsNew) {
  WriteFile("DATA.BIN", Bytes(3000, 'o'));
  uint8_t old_handle = 0, new_handle = 0;
  ASSERT_EQ(dos::Open("DATA.BIN", old_handle), dos::kSuccess);
  EXPECT_EQ(ReadAt(old_handle, 0, 3000), Bytes(3000, 'o'));
  ASSERT_EQ(dos::Create("DATA.BIN", new_handle), dos::kSuccess);
  WriteAt(new_handle, 0, Bytes(100, 'n'));
  EXPECT_EQ(ReadAt(old_handle, 0, 3000), Bytes(100, 'n'));
  ASSERT_EQ(dos::Close(old_handle), dos::kSuccess);
  ASSERT_EQ(dos::Close(new_handle), dos::kSuccess);
}

TEST_F(DiskCacheTest, EveryReadStillCountsAndCanBeFailed) {
  WriteFile("DATA.BIN", Bytes(2048, 'x'));
  uint8_t h = 0;
  ASSERT_EQ(dos::Open("DATA.BIN", h), dos::kSuccess);
  const uint32_t before = dos::CallCount(dos::Service::kRead);
  EXPECT_EQ(ReadAt(h, 0, 512), Bytes(512, 'x'));
  dos::FailNthCall(dos::Service::kRead, 1, dos::kGeneralFailure);
  ASSERT_EQ(dos::Seek(h, 512), dos::kSuccess);
  uint8_t buffer[512];
  uint16_t done = 7;
  EXPECT_EQ(dos::Read(h, buffer, 512, done), dos::kGeneralFailure);  // served from memory or not
  EXPECT_EQ(done, 0);
  EXPECT_EQ(ReadAt(h, 512, 512), Bytes(512, 'x'));  // the position did not move
  EXPECT_EQ(dos::CallCount(dos::Service::kRead), before + 3);
  ASSERT_EQ(dos::Close(h), dos::kSuccess);
}

// Runs `body` in a child process; the child's exit status, or -1 when it
// died of a signal.
template <typename Body>
int InChild(Body&& body) {
  const pid_t child = ::fork();
  if (child == 0) _exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DiskCacheTest, AFileCutAndRewrittenByAnotherProcessReadsCleanly) {
  // The old content: 'o' in every byte; the new: shorter, then 'n'.
  constexpr uint32_t kOld = 3 * dos::kChunkSize + 100;
  constexpr uint32_t kNew = dos::kChunkSize / 2;
  WriteFile("DATA.BIN", Bytes(kOld, 'o'));
  const int result = InChild([&] {
    uint8_t h = 0;
    if (dos::Open("DATA.BIN", h) != dos::kSuccess) return 10;
    if (ReadAt(h, 0, 512) != Bytes(512, 'o')) return 11;  // chunk 0 is held now
    const int writer = InChild([&] {
      if (::truncate("DATA.BIN", 0) != 0) return 1;
      WriteFile("DATA.BIN", Bytes(kNew, 'n'));
      return 0;
    });
    if (writer != 0) return 12;
    // Every read succeeds, short or whole, with old or new bytes only.
    for (uint32_t at = 0; at < kOld; at += 4096) {
      if (dos::Seek(h, at) != dos::kSuccess) return 13;
      uint8_t buffer[4096];
      uint16_t done = 0;
      if (dos::Read(h, buffer, sizeof buffer, done) != dos::kSuccess) return 14;
      for (uint16_t i = 0; i < done; ++i) {
        if (buffer[i] != 'o' && buffer[i] != 'n') return 15;
      }
      if (at >= dos::kChunkSize && done != 0) return 16;  // past the new end: nothing
    }
    return dos::Close(h) == dos::kSuccess ? 0 : 17;
  });
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace orvane::testing
