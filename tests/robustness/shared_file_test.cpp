// Another process cuts and rewrites a table or an index while this one has
// it open: every later call gives a clean status, or bytes that the file
// held at some time (old, new, or zeros past its new end), and the process
// neither crashes nor hangs. The reading side runs in a child process, so a
// crash shows as a failed test rather than a lost one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "orvane.h"
#include "tests/support/engine_fixture.h"

namespace orvane::testing {
namespace {

class SharedFileTest : public EngineTest {};

constexpr int kRecords = 3000;
constexpr int16_t kFieldLength = 120;

// Runs `body` in a child process with a time limit; its exit status, or -1
// when it died of a signal (a crash, or the limit).
template <typename Body>
int InChild(Body&& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(60);
    _exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A table of `count` records of one character field, every byte `fill`.
void MakeTable(const char* name, int count, char fill) {
  int16_t handle = 0, status = 0, type = kLayoutDbase3, number = 0;
  OpenDBF(handle, status, name, type, kModeCreateReplace);
  ASSERT_EQ(status, kOk);
  DefineSTR(handle, status, number, "TEXT", "C", kFieldLength, 0);
  CommitSTR(handle, status);
  ASSERT_EQ(status, kOk);
  const std::string record = " " + std::string(kFieldLength, fill);
  for (int i = 0; i < count; ++i) {
    double n = 0;
    PutREC(handle, status, n, record);
    ASSERT_EQ(status, kOk);
  }
  CloseDBF(handle, status, kCloseNormal);
  ASSERT_EQ(status, kOk);
}

// Whether every byte of a record is the old one, the new one or zero.
bool FromSomeVersion(const std::string& record) {
  for (size_t i = 1; i < record.size(); ++i) {
    if (record[i] != 'o' && record[i] != 'n' && record[i] != '\0') return false;
  }
  return true;
}

// Replaces `name`'s bytes from another process: cut to nothing, then
// written anew with `bytes`.
bool RewriteFromAnotherProcess(const char* name, const Bytes& bytes) {
  return InChild([&] {
    if (::truncate(name, 0) != 0) return 1;
    WriteFile(name, bytes);
    return 0;
  }) == 0;
}

TEST_F(SharedFileTest, ATableCutAndRewrittenWhileOpenReadsCleanly) {
  MakeTable("NEW.DBF", kRecords / 3, 'n');
  const Bytes rewritten = ReadFile("NEW.DBF");
  for (const int16_t mode : {kModeOpen, kModeBuffered}) {
    SCOPED_TRACE(mode);
    MakeTable("SHARED.DBF", kRecords, 'o');
    const int result = InChild([&] {
      int16_t handle = 0, status = 0, type = 0;
      OpenDBF(handle, status, "SHARED.DBF", type, mode);
      if (status != kOk) return 10;
      std::string record;
      for (double n = 1; n <= kRecords; n += 97) GetREC(handle, status, n, record);
      if (!RewriteFromAnotherProcess("SHARED.DBF", rewritten)) return 11;
      for (double n = 1; n <= kRecords; ++n) {
        GetREC(handle, status, n, record);
        if (status == kOk && !FromSomeVersion(record)) return 12;
      }
      CloseDBF(handle, status, kCloseNormal);
      return 0;
    });
    EXPECT_EQ(result, 0);
  }
}

// The key of record n of an index: `prefix` and the number.
std::string KeyOf(char prefix, int n) {
  std::string key = prefix + std::to_string(n);
  key.resize(10, ' ');
  return key;
}

void MakeIndex(const char* name, int count, char prefix) {
  int16_t handle = 0, status = 0, format = kLayoutDbase3, unique = 0, length = 10, numeric = 0;
  std::string expression = "TEXT";
  OpenNDX(handle, status, name, format, unique, expression, length, numeric, kModeCreateReplace);
  ASSERT_EQ(status, kOk);
  for (int n = 1; n <= count; ++n) {
    AddKEY(handle, status, KeyOf(prefix, n), n);
    ASSERT_EQ(status, kOk);
  }
  CloseNDX(handle, status);
  ASSERT_EQ(status, kOk);
}

TEST_F(SharedFileTest, AnIndexCutAndRewrittenWhileOpenAnswersCleanly) {
  MakeIndex("NEW.NDX", kRecords / 3, 'N');
  const Bytes whole = ReadFile("NEW.NDX");
  const Bytes half(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
  for (const Bytes& rewritten : {whole, half}) {
    for (const int16_t mode : {kModeOpen, kModeBuffered}) {
      SCOPED_TRACE(std::to_string(rewritten.size()) + " bytes, mode " + std::to_string(mode));
      MakeIndex("SHARED.NDX", kRecords, 'O');
      const int result = InChild([&] {
        int16_t handle = 0, status = 0, format = 0, unique = 0, length = 0, numeric = 0;
        std::string expression;
        OpenNDX(handle, status, "SHARED.NDX", format, unique, expression, length, numeric, mode);
        if (status != kOk) return 10;
        std::string key;
        double record = 0;
        for (int n = 1; n <= kRecords; n += 89) {
          key = KeyOf('O', n);
          GetKEY(handle, status, key, record, kKeyFind);
          if (status != kOk) return 11;
        }
        if (!RewriteFromAnotherProcess("SHARED.NDX", rewritten)) return 12;
        for (int n = 1; n <= kRecords; ++n) {
          key = KeyOf('O', n);
          GetKEY(handle, status, key, record, kKeyFind);
          if (status == kOk && key != KeyOf('O', static_cast<int>(record)) &&
              key != KeyOf('N', static_cast<int>(record))) {
            return 13;
          }
        }
        for (GetKEY(handle, status, key, record, kKeyFirst); status == kOk;
             GetKEY(handle, status, key, record, kKeyNext)) {
        }
        CloseNDX(handle, status);
        return 0;
      });
      EXPECT_EQ(result, 0);
    }
  }
}

}  // namespace
}  // namespace orvane::testing
