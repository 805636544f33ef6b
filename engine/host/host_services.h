// The host services: the fixed set of fifteen entries through which the
// engine reaches its host (string sizing and assignment, substrings, search,
// number and text conversion, environment values, date and time texts, memory
// figures, the compiler's work area), plus the two pure conversions between
// reals and 32-bit integers. The engine reaches the host only through here.
//
// The default host is CppHost (cpp_host.h). Tests install a host of their own
// (a fixed clock, little memory) with InstallHost and restore the default with
// InstallHost(nullptr).
#ifndef ORVANE_ENGINE_HOST_HOST_SERVICES_H_
#define ORVANE_ENGINE_HOST_HOST_SERVICES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace orvane::host {

// The compiler's work area: a block of 16-bit words that the host hands out.
// After a successful AllocWorkArea, `words` points at `word_count` words.
struct WorkArea {
  std::unique_ptr<uint16_t[]> storage;
  uint16_t* words = nullptr;
  size_t word_count = 0;
};

// Result of CompareReals: where b stands relative to a.
enum class Order { kBelow = -1, kEqual = 0, kAbove = 1 };

class HostServices {
 public:
  virtual ~HostServices() = default;

  // 0: a work area of at least n + 1 words (indexes 0..n). Fails, without
  // touching the host, when the largest free block is below 2 * n bytes.
  virtual bool AllocWorkArea(WorkArea& area, uint16_t n) = 0;
  // 1: gives the work area back.
  virtual void FreeWorkArea(WorkArea& area) = 0;
  // 2: today's date as MM-DD-YYYY.
  virtual void DateText(std::string& var) = 0;
  // 3: an environment variable's value; empty when absent.
  virtual std::string EnvironmentValue(const std::string& name) = 0;
  // 4: where b stands relative to a.
  virtual Order CompareReals(double a, double b) = 0;
  // 5 with -1: the size in bytes of the largest block the host can still give.
  virtual uint32_t LargestFreeBlock() = 0;
  // 5 with n >= 0: whether the host has at least n bytes of string space free.
  virtual bool FreeSpace(uint32_t n) = 0;
  // 6: 1-based position of `what` in `text` at or after `start` (below 1 is 1); 0 when none.
  virtual size_t FindText(int64_t start, const std::string& text, const std::string& what) = 0;
  // 7: `length` bytes of `source` from the 1-based `start` into var (var may be source).
  virtual void Substring(const std::string& source, size_t start, size_t length,
                         std::string& var) = 0;
  // 8: var becomes exactly n NUL bytes.
  virtual void SizeString(std::string& var, size_t n) = 0;
  // 9: var grows by n NUL bytes, its old text kept in front.
  virtual void ExtendString(std::string& var, size_t n) = 0;
  // 10: the real as text; with width > 0 exactly `width` characters, the
  // text right-aligned in blanks, or its first `width` characters.
  virtual void NumberText(double value, size_t width, std::string& var) = 0;
  // 11: shrinks the far heap by n bytes and returns its size after; 0 only reports it.
  virtual uint32_t ReleaseHeap(uint32_t n) = 0;
  // 12: var cut to its first n bytes.
  virtual void TruncateString(std::string& var, size_t n) = 0;
  // 13: the time as HH:MM:SS.
  virtual void TimeText(std::string& var) = 0;
  // 14: the numeric value of a text; text that starts with no number gives 0.
  virtual double TextToReal(const std::string& text) = 0;
};

// The host in force. Never null.
HostServices& Host();
// Installs `host` (not owned); nullptr restores the default C++ host.
void InstallHost(HostServices* host);

// The integer part of x, truncated toward zero, as 32 bits: magnitudes below
// 1 and of 2^32 or more (and infinities and NaNs) give 0; a negative x gives
// the two's complement of its magnitude's 32 bits.
uint32_t RealToLong(double x);
// The unsigned 32-bit value n as a real (exact; 0 gives +0.0).
double LongToReal(uint32_t n);

}  // namespace orvane::host

#endif  // ORVANE_ENGINE_HOST_HOST_SERVICES_H_
