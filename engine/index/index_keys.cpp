// Index keys: text to key, key to text, and the comparisons.
#include "engine/index/index_keys.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/bytes.h"
#include "engine/host/host_services.h"
#include "engine/index/index_layout.h"

namespace orvane::index {
namespace {

constexpr int kExponentBias = 63;
constexpr int kMaxExponent = 0x7F;
constexpr uint8_t kSignBit = 0x80;
constexpr int kPackedDigits = 10;

int Digit(const uint8_t* packed, int k) {
  const uint8_t pair = packed[1 + k / 2];
  return k % 2 == 0 ? pair >> 4 : pair & 0x0F;
}

bool PackedIsZero(const uint8_t* packed) {
  return std::all_of(packed + 1, packed + kPackedSize, [](uint8_t b) { return b == 0; });
}

bool PackedIsNegative(const uint8_t* packed) {
  return (packed[0] & kSignBit) != 0 && !PackedIsZero(packed);
}

// Numeric order of two doubles decided on their bytes: the sign, then the
// magnitude (exponent and mantissa) reversed for two negative values.
int CompareDoubles(const uint8_t* a, const uint8_t* b) {
  const bool a_negative = (a[7] & kSignBit) != 0;
  const bool b_negative = (b[7] & kSignBit) != 0;
  if (a_negative != b_negative) return a_negative ? -1 : 1;
  int order = 0;
  for (int i = 7; i >= 0 && order == 0; --i) {
    const int x = i == 7 ? (a[i] & 0x7F) : a[i];
    const int y = i == 7 ? (b[i] & 0x7F) : b[i];
    order = (x > y) - (x < y);
  }
  return a_negative ? -order : order;
}

int ComparePacked(const uint8_t* a, const uint8_t* b) {
  const bool a_negative = PackedIsNegative(a);
  const bool b_negative = PackedIsNegative(b);
  if (a_negative != b_negative) return a_negative ? -1 : 1;
  int order = 0;
  for (int i = 0; i < kPackedSize && order == 0; ++i) {
    const int x = i == 0 ? (a[0] & 0x7F) : a[i];
    const int y = i == 0 ? (b[0] & 0x7F) : b[i];
    order = (x > y) - (x < y);
  }
  return a_negative ? -order : order;
}

// Eight bytes as one number, the first byte most significant: such numbers
// order as their bytes do.
uint64_t BigEndian64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

// Unsigned byte order over `length` bytes, eight at a time. Past the first
// eight, the last eight bytes finish the comparison: any bytes they share
// with an earlier group are already known to be equal.
int CompareBytes(const uint8_t* a, const uint8_t* b, uint32_t length) {
  if (length < 8) {
    for (; length > 0; --length, ++a, ++b) {
      if (*a != *b) return *a < *b ? -1 : 1;
    }
    return 0;
  }
  for (uint32_t at = 0;; at += 8) {
    if (at + 8 > length) at = length - 8;
    const uint64_t x = BigEndian64(a + at), y = BigEndian64(b + at);
    if (x != y) return x < y ? -1 : 1;
    if (at + 8 == length) return 0;
  }
}

// The order of a packed decimal number as the 49 low bits of a number: the
// sign above 48 bits of magnitude, a negative magnitude reversed.
uint64_t PackedOrder(const uint8_t* packed) {
  uint64_t magnitude = packed[0] & 0x7Fu;
  for (int i = 1; i < kPackedSize; ++i) magnitude = magnitude << 8 | packed[i];
  constexpr uint64_t kPositive = uint64_t{1} << 48;
  return PackedIsNegative(packed) ? kPositive - 1 - magnitude : kPositive | magnitude;
}

// The order of a double as an unsigned number: negative values reversed
// below the positive ones, as CompareDoubles orders their bytes.
uint64_t DoubleOrder(const uint8_t* key) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | key[i];
  constexpr uint64_t kSign = uint64_t{1} << 63;
  return (bits & kSign) != 0 ? ~bits : bits | kSign;
}

}  // namespace

// The parse reads the text once from the start:
//  1. blanks are skipped until a significant digit, after which one ends it;
//  2. zeros before the first significant digit only count, after a point,
//     toward the exponent;
//  3. a minus marks the number negative unless anything came before it;
//  4. a second point, or any other character, ends the number;
//  5. the first ten significant digits are kept, the rest dropped.
void PackDecimal(const std::string& text, uint8_t* packed) {
  std::memset(packed, 0, kPackedSize);
  int digits = 0;
  int exponent = 0;
  bool significant = false, zero_seen = false, point = false, minus = false;
  for (const char c : text) {
    if (c == ' ') {
      if (significant) break;
    } else if (c == '0' && !significant) {
      zero_seen = true;
      if (point) --exponent;
    } else if (c == '-') {
      if (significant || zero_seen || point || minus) break;
      minus = true;
    } else if (c == '.') {
      if (point) break;
      point = true;
    } else if (c >= '0' && c <= '9') {
      significant = true;
      if (!point) ++exponent;
      if (digits < kPackedDigits) {
        const int value = c - '0';
        packed[1 + digits / 2] |= static_cast<uint8_t>(digits % 2 == 0 ? value << 4 : value);
      }
      ++digits;
    } else {
      break;
    }
  }
  if (!significant) {
    std::memset(packed, 0, kPackedSize);
    return;
  }
  // The exponent has seven bits: a number too small for it is zero, and one
  // too large keeps the largest exponent rather than spill into the sign.
  const int biased = kExponentBias + exponent;
  if (biased < 0) {
    std::memset(packed, 0, kPackedSize);
    return;
  }
  packed[0] = static_cast<uint8_t>(std::min(biased, kMaxExponent) | (minus ? kSignBit : 0));
}

std::string PackedText(const uint8_t* packed, uint8_t width) {
  std::string text;
  auto put = [&](char c) {
    if (text.size() < width) text.push_back(c);
  };
  const bool zero = PackedIsZero(packed);
  if (PackedIsNegative(packed)) put('-');
  const int e = zero ? 1 : (packed[0] & 0x7F) - kExponentBias;
  auto digit = [&](int k) { return static_cast<char>('0' + (k < kPackedDigits ? Digit(packed, k) : 0)); };
  if (e >= 1) {
    for (int k = 0; k < e; ++k) put(digit(k));
    put('.');
    for (int k = e; k < kPackedDigits; ++k) put(digit(k));
  } else {
    put('.');
    for (int k = 0; k < -e; ++k) put('0');
    for (int k = 0; k < kPackedDigits; ++k) put(digit(k));
  }
  while (text.size() < width) text.push_back('0');
  return text;
}

uint8_t KeyFromText(const KeyShape& shape, const std::string& text, uint8_t* key) {
  std::memset(key, 0, kMaxKeyLength);
  if (!shape.numeric) {
    const size_t length = std::min<size_t>(text.size(), kMaxKeyLength);
    std::memcpy(key, text.data(), length);
    return static_cast<uint8_t>(length);
  }
  if (shape.dbase3) {
    core::StoreF64(key, host::Host().TextToReal(text));
    return kH3NumericKeyLength;
  }
  PackDecimal(text, key);
  return kH2NumericKeyLength;
}

void EntryKeyFromText(const KeyShape& shape, const std::string& text, uint8_t* key) {
  if (shape.numeric) {
    uint8_t full[kMaxKeyLength];
    (void)KeyFromText(shape, text, full);
    std::memcpy(key, full, shape.key_length);
    return;
  }
  // A character key is its text, cut or followed by 0 bytes.
  const size_t length = std::min<size_t>(text.size(), shape.key_length);
  std::memcpy(key, text.data(), length);
  std::memset(key + length, 0, shape.key_length - length);
}

void TextFromKey(const KeyShape& shape, const uint8_t* key, std::string& text) {
  if (shape.numeric && shape.dbase3) {
    host::Host().NumberText(core::LoadF64(key), 0, text);
    return;
  }
  const std::string packed = shape.numeric ? PackedText(key, shape.key_type) : std::string();
  const uint8_t* bytes = shape.numeric ? reinterpret_cast<const uint8_t*>(packed.data()) : key;
  const size_t length = shape.numeric ? packed.size() : shape.key_length;
  if (text.size() != length) host::Host().SizeString(text, length);
  std::copy_n(bytes, length, text.begin());
}

std::string TextFromKey(const KeyShape& shape, const uint8_t* key) {
  std::string text;
  TextFromKey(shape, key, text);
  return text;
}

int CompareKeys(const KeyShape& shape, const uint8_t* search, uint8_t length, const uint8_t* entry) {
  if (!shape.numeric) return CompareBytes(search, entry, length);
  return shape.dbase3 ? CompareDoubles(search, entry) : ComparePacked(search, entry);
}

uint64_t KeyOrder(const KeyShape& shape, const uint8_t* key) {
  if (shape.numeric) return shape.dbase3 ? DoubleOrder(key) : PackedOrder(key);
  if (shape.key_length >= 8) return BigEndian64(key);
  uint8_t first[8] = {};
  std::memcpy(first, key, shape.key_length);
  return BigEndian64(first);
}

}  // namespace orvane::index
