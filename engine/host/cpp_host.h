// The default host: a C++ program whose strings are std::string.
//
// Conventions a caller sees in every numeric result:
//  - Number text is BASIC-like: a leading blank for non-negative numbers and
//    "-" otherwise; no zero before the point (" .5", "-.25"); integers without
//    a point (" 42"); the shortest digits that read back as the same double;
//    exponent form ("1E+16", "1.5E-07") when the decimal exponent is 16 or more
//    or below -5.
//  - Text to number is BASIC's VAL: leading blanks and tabs skipped, an
//    optional sign, digits, a point, more digits, an optional exponent (E or
//    D, optional sign, digits), a trailing "#" type mark ignored; text that
//    starts with no number gives 0; a magnitude too large for a double gives
//    the largest double of that sign.
//  - Date text MM-DD-YYYY and time text HH:MM:SS from the local clock.
//  - FindText is BASIC's INSTR: 1-based, 0 when not found, an empty text to
//    find is found at the start position when that lies within the text.
//  - Memory figures are fixed numbers, not the machine's: a far heap and a
//    largest free block of 512 KB and 64 KB of string space, so that the
//    engine's pool sizing gives the same results on every machine. Tests
//    change them through `figures()`.
#ifndef ORVANE_ENGINE_HOST_CPP_HOST_H_
#define ORVANE_ENGINE_HOST_CPP_HOST_H_

#include "engine/host/host_services.h"

namespace orvane::host {

struct MemoryFigures {
  uint32_t far_heap = 512 * 1024;       // what ReleaseHeap(0) reports
  uint32_t largest_block = 512 * 1024;  // what LargestFreeBlock reports
  uint32_t string_space = 64 * 1024;    // what FreeSpace tests against
};

class CppHost : public HostServices {
 public:
  bool AllocWorkArea(WorkArea& area, uint16_t n) override;
  void FreeWorkArea(WorkArea& area) override;
  void DateText(std::string& var) override;
  std::string EnvironmentValue(const std::string& name) override;
  Order CompareReals(double a, double b) override;
  uint32_t LargestFreeBlock() override;
  bool FreeSpace(uint32_t n) override;
  size_t FindText(int64_t start, const std::string& text, const std::string& what) override;
  void Substring(const std::string& source, size_t start, size_t length,
                 std::string& var) override;
  void SizeString(std::string& var, size_t n) override;
  void ExtendString(std::string& var, size_t n) override;
  void NumberText(double value, size_t width, std::string& var) override;
  uint32_t ReleaseHeap(uint32_t n) override;
  void TruncateString(std::string& var, size_t n) override;
  void TimeText(std::string& var) override;
  double TextToReal(const std::string& text) override;

  MemoryFigures& figures() { return figures_; }

 private:
  MemoryFigures figures_;
};

// BASIC-style number text of `value` (see above), without width handling.
std::string BasicNumberText(double value);
// BASIC VAL of `text` (see above).
double BasicTextToReal(const std::string& text);

}  // namespace orvane::host

#endif  // ORVANE_ENGINE_HOST_CPP_HOST_H_
