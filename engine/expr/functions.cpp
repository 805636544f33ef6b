// The built-in functions. Results are built in place where the function's
// Part allows it: the case functions change the top value where it lies, the
// trimming and substring functions move the kept part to the start of their
// operand, and the functions that make longer strings reserve their result
// at the top and fill it, so nothing is allocated per call beyond the host's
// own number and date texts, which go through reused scratch strings.
#include "engine/expr/functions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/core/bytes.h"
#include "engine/date/date_format.h"
#include "engine/host/host_services.h"

namespace orvane::expr {
namespace {

// Results longer than this are refused with the function's own code.
constexpr uint32_t kMaxResult = 32765;
constexpr char kBlank = ' ';

// Host texts (numbers, dates, search arguments) go through these, so that
// their capacity is reused from one evaluation to the next.
std::string& Scratch(int which) {
  static thread_local std::string scratch[2];
  return scratch[which];
}

std::string& ScratchCopy(int which, std::string_view bytes) {
  std::string& text = Scratch(which);
  text.assign(bytes.data(), bytes.size());
  return text;
}

host::HostServices& Host() { return host::Host(); }

// --- Shared bodies -----------------------------------------------------------

// Replaces the popped operand `from` by `length` bytes of itself starting
// `skip` bytes in: the kept part of a trim, LEFT, RIGHT or SUBSTR.
Status KeepPart(ValueStack& stack, const Value& from, uint32_t skip, uint32_t length) {
  if (skip != 0 && length != 0) std::memmove(stack.bytes(from.offset), stack.bytes(from.offset + skip), length);
  uint32_t offset;
  return stack.Reserve(length, offset);
}

// Numeric arguments that place or count bytes, as PopWhole holds them: a
// number too large for 32 bits lies past every bound, never wraps. A signed
// argument (a position, LEFT's count) keeps its sign; a count read unsigned
// (SPACE, SUBSTR's length) takes a negative number as past every bound too,
// as the 16-bit unsigned integer it once was would have been.
Status PopSigned(ValueStack& stack, int32_t& value) { return stack.PopWhole(value); }

Status PopCount(ValueStack& stack, uint32_t& count) {
  int32_t whole;
  if (Status s = stack.PopWhole(whole); s != kOk) return s;
  count = whole < 0 ? UINT32_MAX : static_cast<uint32_t>(whole);
  return kOk;
}

// A character code: the low byte of its whole part.
Status PopCode(ValueStack& stack, char& byte) {
  int32_t whole;
  if (Status s = stack.PopWhole(whole); s != kOk) return s;
  byte = static_cast<char>(static_cast<uint32_t>(whole) & 0xFF);
  return kOk;
}

Status PushHostText(ValueStack& stack, const std::string& text, size_t at_most) {
  return stack.Push(std::string_view(text).substr(0, at_most));
}

// n copies of one byte at the top of the stack.
Status PushCopies(ValueStack& stack, uint32_t count, char c) {
  uint32_t offset;
  if (Status s = stack.Reserve(count, offset); s != kOk) return s;
  std::memset(stack.bytes(offset), c, count);
  return kOk;
}

// The fill byte of LPAD, RPAD and STRING$: a character code, or the first
// byte of a string (`empty` when the string has none).
Status PopFill(CallContext& call, char empty, char& fill, bool& had_fill) {
  if (call.extra == 'N') {
    had_fill = true;
    return PopCode(call.stack, fill);
  }
  if (call.extra != 'C') return kBadCompiledExpression;
  Value text;
  if (Status s = call.stack.Pop(text); s != kOk) return s;
  had_fill = text.length != 0;
  fill = had_fill ? static_cast<char>(*call.stack.bytes(text.offset)) : empty;
  return kOk;
}

template <typename Change>
Status ChangeInPlace(ValueStack& stack, Change change) {
  Value value;
  if (Status s = stack.Peek(value); s != kOk) return s;
  uint8_t* bytes = stack.bytes(value.offset);
  change(bytes, value.length);
  return kOk;
}

void Upper(uint8_t* bytes, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i) {
    if (bytes[i] >= 'a' && bytes[i] <= 'z') bytes[i] = static_cast<uint8_t>(bytes[i] - 0x20);
  }
}

void Lower(uint8_t* bytes, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i) {
    if (bytes[i] >= 'A' && bytes[i] <= 'Z') bytes[i] = static_cast<uint8_t>(bytes[i] + 0x20);
  }
}

// Lower case, then a capital at the start of each word. States:
//  1. between words: a letter is capitalised and starts a word; an
//     apostrophe starts a word and takes the next byte into it whatever it
//     is (capitalised when a letter); anything else stays between words;
//  2. in a word: a letter or an apostrophe continues it; anything else ends it.
void Capitalise(uint8_t* bytes, uint16_t length) {
  Lower(bytes, length);
  bool in_word = false;
  for (uint16_t i = 0; i < length; ++i) {
    const bool letter = bytes[i] >= 'a' && bytes[i] <= 'z';
    if (in_word) {
      in_word = letter || bytes[i] == '\'';
    } else if (letter) {
      bytes[i] = static_cast<uint8_t>(bytes[i] - 0x20);
      in_word = true;
    } else if (bytes[i] == '\'') {
      in_word = true;
      if (i + 1 < length) {
        ++i;
        if (bytes[i] >= 'a' && bytes[i] <= 'z') bytes[i] = static_cast<uint8_t>(bytes[i] - 0x20);
      }
    }
  }
}

enum class TrimSide { kLeft = 1, kRight = 2, kBoth = 3 };

Status Trim(ValueStack& stack, TrimSide side) {
  Value s;
  if (Status st = stack.Pop(s); st != kOk) return st;
  const uint8_t* bytes = stack.bytes(s.offset);
  uint32_t begin = 0;
  uint32_t end = s.length;
  if (static_cast<int>(side) & static_cast<int>(TrimSide::kLeft)) {
    while (begin < end && bytes[begin] == kBlank) ++begin;
  }
  if (static_cast<int>(side) & static_cast<int>(TrimSide::kRight)) {
    while (end > begin && bytes[end - 1] == kBlank) --end;
  }
  return KeepPart(stack, s, begin, end - begin);
}

// LEFT and RIGHT: a count above the length keeps all; a negative one none.
Status Side(ValueStack& stack, bool right) {
  int32_t count;
  Value s;
  if (Status st = PopSigned(stack, count); st != kOk) return st;
  if (Status st = stack.Pop(s); st != kOk) return st;
  const uint32_t keep = count < 0 ? 0 : std::min<uint32_t>(static_cast<uint32_t>(count), s.length);
  return KeepPart(stack, s, right ? s.length - keep : 0, keep);
}

// LPAD and RPAD: pad to n bytes, or cut to n.
Status Pad(CallContext& call, bool left, Status too_long) {
  ValueStack& stack = call.stack;
  char fill;
  bool had_fill;
  uint32_t n;
  Value s;
  if (Status st = PopFill(call, kBlank, fill, had_fill); st != kOk) return st;
  if (Status st = PopCount(stack, n); st != kOk) return st;
  if (Status st = stack.Pop(s); st != kOk) return st;
  if (n > kMaxResult) return too_long;
  if (n <= s.length) return KeepPart(stack, s, 0, n);
  uint32_t offset;
  if (Status st = stack.Reserve(n, offset); st != kOk) return st;
  const uint32_t pad = n - s.length;
  if (left) {
    std::memmove(stack.bytes(offset + pad), stack.bytes(offset), s.length);
    std::memset(stack.bytes(offset), fill, pad);
  } else {
    std::memset(stack.bytes(offset + s.length), fill, pad);
  }
  return kOk;
}

// --- The functions, by number -------------------------------------------------

Status Len(CallContext& call) {
  Value s;
  if (Status st = call.stack.Pop(s); st != kOk) return st;
  return call.stack.PushInteger(s.length);
}

Status Recno(CallContext& call) { return call.stack.PushNumber(call.record_number); }

Status Abs(CallContext& call) {
  double x;
  if (Status st = call.stack.PopNumber(x); st != kOk) return st;
  return call.stack.PushNumber(std::fabs(x));
}

Status NeverCalled(CallContext&) { return kBadCompiledExpression; }

// MAX and MIN: x when it is at least (at most) y.
Status Extreme(CallContext& call, host::Order keep_x_when_y) {
  double x;
  double y;
  if (Status st = call.stack.PopNumber(y); st != kOk) return st;
  if (Status st = call.stack.PopNumber(x); st != kOk) return st;
  const host::Order order = Host().CompareReals(x, y);
  return call.stack.PushNumber(order == host::Order::kEqual || order == keep_x_when_y ? x : y);
}
Status Max(CallContext& call) { return Extreme(call, host::Order::kBelow); }
Status Min(CallContext& call) { return Extreme(call, host::Order::kAbove); }

Status Val(CallContext& call) {
  Value s;
  if (Status st = call.stack.Pop(s); st != kOk) return st;
  return call.stack.PushNumber(Host().TextToReal(ScratchCopy(0, call.stack.view(s))));
}

Status Asc(CallContext& call) {
  Value s;
  if (Status st = call.stack.Pop(s); st != kOk) return st;
  if (s.length == 0) return kAscOfEmpty;
  return call.stack.PushInteger(*call.stack.bytes(s.offset));
}

// The position of `what` in `text` from `start`, by the host's search.
Status Find(CallContext& call, int32_t start, const Value& text, const Value& what) {
  const std::string& in = ScratchCopy(0, call.stack.view(text));
  const std::string& find = ScratchCopy(1, call.stack.view(what));
  return call.stack.PushInteger(static_cast<uint16_t>(Host().FindText(start, in, find)));
}

Status At(CallContext& call) {
  Value s;
  Value t;
  if (Status st = call.stack.Pop(t); st != kOk) return st;
  if (Status st = call.stack.Pop(s); st != kOk) return st;
  return Find(call, 1, t, s);
}

Status Deleted(CallContext& call) {
  return call.stack.PushLogical(call.record.empty() || call.record[0] == '*');
}

// STR(x, w, d): exactly w characters, the decimals cut, never rounded.
Status Str(CallContext& call) {
  int32_t decimals;
  int32_t width;
  double x;
  if (Status st = PopSigned(call.stack, decimals); st != kOk) return st;
  if (Status st = PopSigned(call.stack, width); st != kOk) return st;
  if (Status st = call.stack.PopNumber(x); st != kOk) return st;
  if (width < 0 || width > static_cast<int32_t>(kMaxResult)) return kBadStrWidth;
  if (width == 0) return call.stack.Push("");
  // The decimal part's width, the point included; d = -1 (omitted) gives 0.
  const int64_t decimal_width = decimals != 0 ? int64_t{decimals} + 1 : 0;
  if (decimal_width < 0 || width < decimal_width) return kBadStrWidth;
  std::string& text = Scratch(0);
  Host().NumberText(x, 0, text);
  const size_t point = text.find('.');
  if (decimal_width == 0 && point == 1) text[0] = '0';
  const std::string_view whole = std::string_view(text).substr(0, point);
  const std::string_view fraction =
      point == std::string::npos ? std::string_view() : std::string_view(text).substr(point + 1);

  uint32_t offset;
  if (Status st = call.stack.Reserve(static_cast<uint32_t>(width), offset); st != kOk) return st;
  char* out = reinterpret_cast<char*>(call.stack.bytes(offset));
  const size_t room = static_cast<size_t>(width - decimal_width);
  const size_t kept = std::min(room, whole.size());
  std::memset(out, kBlank, room - kept);
  std::memcpy(out + room - kept, whole.data() + whole.size() - kept, kept);
  if (decimal_width != 0) {
    char* decimal = out + room;
    decimal[0] = '.';
    for (size_t i = 0; i < static_cast<size_t>(decimals); ++i) {
      decimal[1 + i] = i < fraction.size() ? fraction[i] : '0';
    }
  }
  return kOk;
}

Status Time(CallContext& call) {
  std::string& text = Scratch(0);
  Host().TimeText(text);
  return PushHostText(call.stack, text, 8);
}

Status DateText(CallContext& call) {
  std::string& text = Scratch(0);
  Host().DateText(text);
  return PushHostText(call.stack, text, 10);
}

Status Chr(CallContext& call) {
  char byte;
  if (Status st = PopCode(call.stack, byte); st != kOk) return st;
  return call.stack.Push(std::string_view(&byte, 1));
}

Status Right(CallContext& call) { return Side(call.stack, true); }
Status Left(CallContext& call) { return Side(call.stack, false); }
Status UpperCase(CallContext& call) { return ChangeInPlace(call.stack, Upper); }
Status LowerCase(CallContext& call) { return ChangeInPlace(call.stack, Lower); }
Status Caps(CallContext& call) { return ChangeInPlace(call.stack, Capitalise); }
Status TrimBoth(CallContext& call) { return Trim(call.stack, TrimSide::kBoth); }
Status Rtrim(CallContext& call) { return Trim(call.stack, TrimSide::kRight); }
Status Ltrim(CallContext& call) { return Trim(call.stack, TrimSide::kLeft); }

// REPLICATE(s, n): the first copy already lies where the result begins.
Status Replicate(CallContext& call) {
  uint32_t count;
  Value s;
  if (Status st = PopCount(call.stack, count); st != kOk) return st;
  if (Status st = call.stack.Pop(s); st != kOk) return st;
  if (count == 0 || s.length == 0) return call.stack.Push("");
  if (uint64_t{count} * s.length > kMaxResult) return kReplicateTooLong;
  const uint32_t total = count * s.length;
  uint32_t offset;
  if (Status st = call.stack.Reserve(total, offset); st != kOk) return st;
  for (uint32_t at = s.length; at < total; at += s.length) {
    std::memcpy(call.stack.bytes(offset + at), call.stack.bytes(offset), s.length);
  }
  return kOk;
}

Status Space(CallContext& call) {
  uint32_t count;
  if (Status st = PopCount(call.stack, count); st != kOk) return st;
  if (count > kMaxResult) return kSpaceTooLong;
  return PushCopies(call.stack, count, kBlank);
}

// SUBSTR(s, p, k): k (unsigned) bytes from position p; -1 means to the end.
Status Substr(CallContext& call) {
  uint32_t count;
  int32_t position;
  Value s;
  if (Status st = PopCount(call.stack, count); st != kOk) return st;
  if (Status st = PopSigned(call.stack, position); st != kOk) return st;
  if (Status st = call.stack.Pop(s); st != kOk) return st;
  if (position < 1) position = 1;
  if (static_cast<uint32_t>(position) > s.length) return KeepPart(call.stack, s, 0, 0);
  const uint32_t start = static_cast<uint32_t>(position) - 1;
  return KeepPart(call.stack, s, start, std::min<uint32_t>(count, s.length - start));
}

// STUFF(s, p, k, r): r is first moved to lie right after s, then the k bytes
// are dropped and r is rotated in front of the rest of s.
Status Stuff(CallContext& call) {
  ValueStack& stack = call.stack;
  Value r;
  int32_t count;
  int32_t position;
  Value s;
  if (Status st = stack.Pop(r); st != kOk) return st;
  if (Status st = PopSigned(stack, count); st != kOk) return st;
  if (Status st = PopSigned(stack, position); st != kOk) return st;
  if (Status st = stack.Pop(s); st != kOk) return st;
  if (r.length != 0) std::memmove(stack.bytes(s.offset + s.length), stack.bytes(r.offset), r.length);
  uint32_t length = s.length + r.length;
  if (position < 1) position = 1;
  if (s.length != 0 && static_cast<uint32_t>(position) <= s.length) {
    const uint32_t head = static_cast<uint32_t>(position) - 1;
    const uint32_t cut = std::min<uint32_t>(count < 0 ? 0 : static_cast<uint32_t>(count),
                                            s.length - head);
    const uint32_t tail = s.length - head - cut;
    uint8_t* at = stack.bytes(s.offset + head);
    std::memmove(at, at + cut, tail + r.length);
    std::rotate(at, at + tail, at + tail + r.length);
    length -= cut;
  }
  uint32_t offset;
  return stack.Reserve(length, offset);
}

Status Lpad(CallContext& call) { return Pad(call, true, kLpadTooLong); }
Status Rpad(CallContext& call) { return Pad(call, false, kRpadTooLong); }

Status StrDollar(CallContext& call) {
  double x;
  if (Status st = call.stack.PopNumber(x); st != kOk) return st;
  std::string& text = Scratch(0);
  Host().NumberText(x, 0, text);
  return call.stack.Push(text);
}

Status StringDollar(CallContext& call) {
  char fill;
  bool had_fill;
  uint32_t count;
  if (Status st = PopFill(call, 0, fill, had_fill); st != kOk) return st;
  if (Status st = PopCount(call.stack, count); st != kOk) return st;
  if (!had_fill || count > kMaxResult) return kStringTooLong;
  return PushCopies(call.stack, count, fill);
}

Status Instr(CallContext& call) {
  if (call.extra != '2' && call.extra != '3') return kBadCompiledExpression;
  Value t;
  Value s;
  int32_t start = 1;
  if (Status st = call.stack.Pop(t); st != kOk) return st;
  if (Status st = call.stack.Pop(s); st != kOk) return st;
  if (call.extra == '3') {
    if (Status st = PopSigned(call.stack, start); st != kOk) return st;
    if (start < 1) start = 1;
  }
  return Find(call, start, s, t);
}

Status Int(CallContext& call) {
  double x;
  if (Status st = call.stack.PopNumber(x); st != kOk) return st;
  return call.stack.PushNumber(std::floor(x));
}

Status Record(CallContext& call) { return call.stack.Push(call.record); }

}  // namespace

// In Function order; IIF compiles to jumps and is never called.
const FunctionHandler kFunctionHandlers[kFunctionCount] = {
    Len,       Recno,     Abs,       NeverCalled, Max,          // kLen .. kMax
    Min,       Val,       Asc,       At,          Deleted,      // kMin .. kDeleted
    Str,       Time,      DateText,  Chr,         Right,        // kStr .. kRight
    Left,      UpperCase, LowerCase, Caps,        TrimBoth,     // kLeft .. kTrim
    Rtrim,     Ltrim,     Replicate, Space,       Substr,       // kRtrim .. kSubstr
    Stuff,     Lpad,      Rpad,      StrDollar,   StringDollar, // kStuff .. kStringDollar
    Instr,     Int,       Record,                               // kInstr .. kRecord
};
static_assert(std::size(kFunctionHandlers) == kFunctionCount);

// DATE: the date (two arguments) is checked before the format.
Status DateFunction(ValueStack& stack, char arguments) {
  if (arguments < '0' || arguments > '2') return kBadCompiledExpression;
  char digits[date::kDateDigits];
  if (arguments == '2') {
    Value given;
    if (Status st = stack.Pop(given); st != kOk) return st;
    if (!date::IsValidDate(stack.view(given))) return kBadDate;
    std::memcpy(digits, stack.bytes(given.offset), date::kDateDigits);
  } else {
    std::string& today = Scratch(0);
    Host().DateText(today);
    if (Status st = date::HostDateToDigits(today, digits); st != kOk) return st;
  }
  date::DateFormat format = date::DefaultFormat();
  if (arguments != '0') {
    Value descriptor;
    if (Status st = stack.Pop(descriptor); st != kOk) return st;
    if (Status st = date::DecodeFormat(stack.view(descriptor), format); st != kOk) return st;
  }
  char text[date::kMaxDateText];
  const size_t length = date::FormatDate(std::string_view(digits, date::kDateDigits), format, text);
  return stack.Push(std::string_view(text, length));
}

}  // namespace orvane::expr
