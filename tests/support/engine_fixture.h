// The fixture of every engine test: a fresh temporary directory as the
// current directory, a fresh engine (no pool, no open files, no planned
// faults, the DOS date fixed at 5 March 2026), the fixed host installed, and
// no DB* variables set. Everything is put back in TearDown.
#ifndef ORVANE_TESTS_SUPPORT_ENGINE_FIXTURE_H_
#define ORVANE_TESTS_SUPPORT_ENGINE_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fixed_host.h"

namespace orvane::testing {

using Bytes = std::vector<uint8_t>;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the engine afresh, as a new process would (the pool is made again
  // on the next call, from the environment as it is then).
  void RestartEngine();

  std::filesystem::path dir() const { return dir_; }
  FixedHost& host() { return host_; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
  FixedHost host_;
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

}  // namespace orvane::testing

#endif  // ORVANE_TESTS_SUPPORT_ENGINE_FIXTURE_H_
