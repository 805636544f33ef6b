// The fixture of every test that works on real files: a fresh temporary
// directory as the current directory, removed again in TearDown; and
// whole-file helpers. It needs nothing of the engine, so the tests of the
// programs outside it (the demonstration) use it as well.
#ifndef ORVANE_TESTS_SUPPORT_TEMP_DIR_H_
#define ORVANE_TESTS_SUPPORT_TEMP_DIR_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvane::testing {

using Bytes = std::vector<uint8_t>;

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

// Whole-file helpers, on real files.
Bytes ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
Bytes ToBytes(const std::string& text);

// Little-endian numbers in a file's bytes, for building and patching files.
uint16_t U16At(const Bytes& bytes, size_t at);
uint32_t U32At(const Bytes& bytes, size_t at);
void PutU16(Bytes& bytes, size_t at, uint16_t value);
void PutU32(Bytes& bytes, size_t at, uint32_t value);

// Runs `command` through the shell and gives its standard output; fails the
// test on a non-zero exit. For driving the independent peers.
std::string RunCommand(const std::string& command);

}  // namespace orvane::testing

#endif  // ORVANE_TESTS_SUPPORT_TEMP_DIR_H_
