// The evaluator's value stack, built inside the caller's result string.
// Values are packed from offset 0 upwards, each as its bytes followed by a
// 16-bit little-endian length; the top is the number of bytes in use. The
// string starts at 512 bytes and grows in steps of 256 (after the host
// confirms the string space) only when a push would reach its end; no push
// may take the top past 32767.
//
// Offsets, not pointers, name values: growing the string may move its
// bytes, so a pointer from bytes() is good only until the next push or
// reservation.
#ifndef ORVANE_ENGINE_EXPR_VALUE_STACK_H_
#define ORVANE_ENGINE_EXPR_VALUE_STACK_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "orvane.h"

namespace orvane::expr {

// Where a value's bytes lie in the stack.
struct Value {
  uint32_t offset = 0;
  uint16_t length = 0;
};

class ValueStack {
 public:
  static constexpr uint32_t kInitialCapacity = 512;
  static constexpr uint32_t kGrowthStep = 256;
  static constexpr uint32_t kMaxTop = 32767;
  static constexpr uint32_t kLengthWord = 2;

  // Makes `buffer` exactly 512 bytes long: its old content is lost.
  explicit ValueStack(std::string& buffer);

  bool empty() const { return top_ == 0; }
  uint32_t top() const { return top_; }
  uint8_t* bytes(uint32_t offset) { return reinterpret_cast<uint8_t*>(buffer_.data()) + offset; }
  std::string_view view(const Value& value) const {
    return std::string_view(buffer_.data() + value.offset, value.length);
  }

  // kStackEmpty when there is no value.
  [[nodiscard]] Status Peek(Value& value) const;
  [[nodiscard]] Status Pop(Value& value);
  // Conversions of a popped value: an 8-byte value is a double, any other
  // a 16-bit integer (its first two bytes); a logical is true when its first
  // byte is one of "TtYy". PopWhole gives a number's whole part, truncated
  // toward zero; a number beyond what 32 bits hold lies past every bound a
  // string or a result has, so it is held at INT32_MAX (or INT32_MIN), never
  // wrapped; NaN gives 0.
  [[nodiscard]] Status PopNumber(double& number);
  [[nodiscard]] Status PopWhole(int32_t& whole);
  [[nodiscard]] Status PopLogical(bool& truth);

  // `bytes` must not lie inside the stack.
  [[nodiscard]] Status Push(std::string_view bytes);
  [[nodiscard]] Status PushNumber(double number);
  [[nodiscard]] Status PushInteger(uint16_t integer);
  [[nodiscard]] Status PushLogical(bool truth);
  // Makes an n-byte value at the top whose bytes are left as they lie (the
  // bytes below the old top are kept): the in-place results of functions.
  [[nodiscard]] Status Reserve(uint32_t length, uint32_t& offset);

  // Ends the evaluation: the buffer becomes exactly the top value's bytes,
  // or the host's text of the top number when `as_number`.
  [[nodiscard]] Status Finish(bool as_number);

 private:
  [[nodiscard]] Status Grow(uint32_t new_top);

  std::string& buffer_;
  uint32_t capacity_;
  uint32_t top_ = 0;
};

}  // namespace orvane::expr

#endif  // ORVANE_ENGINE_EXPR_VALUE_STACK_H_
