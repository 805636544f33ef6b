// The temporary-directory fixture and whole-file helpers.
#include "temp_dir.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

namespace orvane::testing {
namespace fs = std::filesystem;

// The directory name joins a random number and the process id, so test processes running at the
// same time don't share a directory. Changing into it makes the engine's relative file names land
// there.
void TempDirTest::SetUp() {
  previous_ = fs::current_path();
  std::random_device random;
  dir_ = fs::temp_directory_path() / ("orvane-test-" + std::to_string(random()) + "-" +
                                      std::to_string(::getpid()));
  fs::create_directories(dir_);
  fs::current_path(dir_);
}

// The old directory is restored before the removal. Removal errors are ignored, so leftover files
// never fail a test.
void TempDirTest::TearDown() {
  fs::current_path(previous_);
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

// A file that cannot be opened yields empty Bytes, because the stream iterator starts at its end.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Reads little-endian: bytes {0x34, 0x12} give 0x1234.
uint16_t U16At(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// The low word comes from at and the high word from at + 2.
uint32_t U32At(const Bytes& b, size_t at) {
  return U16At(b, at) | (static_cast<uint32_t>(U16At(b, at + 2)) << 16);
}

void PutU16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(Bytes& b, size_t at, uint32_t v) {
  PutU16(b, at, static_cast<uint16_t>(v));
  PutU16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

// Reads all output in 4096-byte chunks. A non-zero exit fails the test and shows the output, which
// is still returned. If the command cannot be started, the test fails and an empty string is
// returned.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return out;
  }
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command << "\n" << out;
  return out;
}

}  // namespace orvane::testing
