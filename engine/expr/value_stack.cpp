// The value stack inside the result string.
#include "engine/expr/value_stack.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/bytes.h"
#include "engine/host/host_services.h"

namespace orvane::expr {
namespace {

constexpr uint16_t kNumberSize = 8;

// A value of other than 8 bytes: a 16-bit integer, its first two bytes.
uint16_t SmallInteger(std::string_view bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  return bytes.size() >= 2 ? core::LoadU16(p) : bytes.empty() ? 0 : p[0];
}

double AsNumber(std::string_view bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  if (bytes.size() == kNumberSize) return core::LoadF64(p);
  return host::LongToReal(SmallInteger(bytes));
}

int32_t AsWhole(std::string_view bytes) {
  if (bytes.size() != kNumberSize) return SmallInteger(bytes);
  const double x = std::trunc(core::LoadF64(reinterpret_cast<const uint8_t*>(bytes.data())));
  if (std::isnan(x)) return 0;
  // Both bounds are exact as doubles, so a value equal to a bound returns it unchanged.
  if (x >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (x <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(x);
}

}  // namespace

ValueStack::ValueStack(std::string& buffer) : buffer_(buffer) {
  host::Host().SizeString(buffer_, kInitialCapacity);
  // The capacity is read back from the string's actual size after the host has sized it.
  capacity_ = static_cast<uint32_t>(buffer_.size());
}

// The length word occupies the two bytes just below the top. For a 5-byte value with top 7, the
// word is at 5-6 and the offset is 0. A length larger than the bytes beneath it is reported as
// kStackEmpty.
Status ValueStack::Peek(Value& value) const {
  if (top_ < kLengthWord) return kStackEmpty;
  value.length = core::LoadU16(reinterpret_cast<const uint8_t*>(buffer_.data()) + top_ - kLengthWord);
  if (value.length > top_ - kLengthWord) return kStackEmpty;
  value.offset = top_ - kLengthWord - value.length;
  return kOk;
}

Status ValueStack::Pop(Value& value) {
  if (Status s = Peek(value); s != kOk) return s;
  // Dropping the value leaves its bytes in the buffer, so view() of it stays readable until the
  // next push.
  top_ = value.offset;
  return kOk;
}

Status ValueStack::PopNumber(double& number) {
  Value value;
  if (Status s = Pop(value); s != kOk) return s;
  number = AsNumber(view(value));
  return kOk;
}

Status ValueStack::PopWhole(int32_t& whole) {
  Value value;
  if (Status s = Pop(value); s != kOk) return s;
  whole = AsWhole(view(value));
  return kOk;
}

Status ValueStack::PopLogical(bool& truth) {
  Value value;
  if (Status s = Pop(value); s != kOk) return s;
  // An empty value is false.
  const char first = value.length == 0 ? '\0' : buffer_[value.offset];
  truth = first == 'T' || first == 't' || first == 'Y' || first == 'y';
  return kOk;
}

Status ValueStack::Push(std::string_view data) {
  if (data.size() > kMaxTop) return kNoRoom;
  uint32_t offset;
  // Reserve may grow and move the string before the copy, which is why `data` must lie outside it.
  if (Status s = Reserve(static_cast<uint32_t>(data.size()), offset); s != kOk) return s;
  if (!data.empty()) std::memcpy(bytes(offset), data.data(), data.size());
  return kOk;
}

Status ValueStack::PushNumber(double number) {
  uint32_t offset;
  if (Status s = Reserve(kNumberSize, offset); s != kOk) return s;
  core::StoreF64(bytes(offset), number);
  return kOk;
}

Status ValueStack::PushInteger(uint16_t integer) {
  uint32_t offset;
  if (Status s = Reserve(2, offset); s != kOk) return s;
  core::StoreU16(bytes(offset), integer);
  return kOk;
}

// A logical is a one-byte character value, "T" or "F", read back by PopLogical's first-byte test.
Status ValueStack::PushLogical(bool truth) { return Push(truth ? "T" : "F"); }

Status ValueStack::Reserve(uint32_t length, uint32_t& offset) {
  const uint32_t new_top = top_ + length + kLengthWord;
  // Testing `length` alone first keeps the sum from wrapping past the 32-bit range. For example,
  // at top 0 an 8-byte value gives new top 10, with its length word at 8-9.
  if (length > kMaxTop || new_top > kMaxTop) return kNoRoom;
  if (Status s = Grow(new_top); s != kOk) return s;
  offset = top_;
  core::StoreU16(bytes(offset + length), static_cast<uint16_t>(length));
  top_ = new_top;
  return kOk;
}

// Raises the capacity to the next multiple of 256 above `new_top` when the
// top would reach the end of the string.
Status ValueStack::Grow(uint32_t new_top) {
  // A top equal to the capacity also grows. For example, new top 512 at capacity 512 gives
  // (2+1)*256 = 768, an extension of 256.
  if (new_top < capacity_) return kOk;
  const uint32_t capacity = (new_top / kGrowthStep + 1) * kGrowthStep;
  if (!host::Host().FreeSpace(capacity)) return kNoRoom;
  host::Host().ExtendString(buffer_, capacity - capacity_);
  // The size check confirms that the host actually lengthened the string before the new capacity
  // is recorded.
  if (buffer_.size() < capacity) return kNoRoom;
  capacity_ = capacity;
  return kOk;
}

Status ValueStack::Finish(bool as_number) {
  if (as_number) {
    double number;
    // Popping before NumberText is called with width 0 lets the host's text replace the whole
    // buffer.
    if (Status s = PopNumber(number); s != kOk) return s;
    host::Host().NumberText(number, 0, buffer_);
    return kOk;
  }
  Value value;
  // An empty stack or an empty top value leaves an empty buffer and still returns kOk.
  if (Peek(value) != kOk || value.length == 0) {
    host::Host().SizeString(buffer_, 0);
    return kOk;
  }
  // The source and destination can overlap, hence memmove.
  std::memmove(buffer_.data(), buffer_.data() + value.offset, value.length);
  host::Host().TruncateString(buffer_, value.length);
  return kOk;
}

}  // namespace orvane::expr
