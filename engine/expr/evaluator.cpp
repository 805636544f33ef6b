// The dispatch loop of the stack machine.
#include "engine/expr/evaluator.h"

#include <algorithm>
#include <cstring>

#include "engine/core/bytes.h"
#include "engine/expr/functions.h"
#include "engine/expr/instructions.h"
#include "engine/expr/value_stack.h"
#include "engine/host/host_services.h"

namespace orvane::expr {
namespace {

// The byte that CONCAT_TRIM treats as a blank; only a run of it at the end of the left operand is
// moved.
constexpr char kTrailingBlank = ' ';

// Byte order (unsigned), a proper prefix first.
int CompareExact(std::string_view a, std::string_view b) { return a.compare(b); }

// Case-insensitive over the length of the shorter operand.
int CompareLoose(std::string_view a, std::string_view b) {
  // Only the first m bytes are compared, and a match there gives 0, so "abc" and "ABCD" compare
  // equal: m is 3 and A, B, C match after folding. Unlike CompareExact, a shorter operand is never
  // ordered first.
  const size_t m = std::min(a.size(), b.size());
  for (size_t i = 0; i < m; ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    // Only ASCII a to z are folded to upper case, by subtracting 0x20; every other byte compares
    // by its unsigned value.
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 0x20);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 0x20);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// The relation each comparison code tests, as an order of a against b.
enum class Relation { kEq, kLt, kGt, kNe, kLe, kGe };
// Turns the sign of a three-way order into the truth of one relation; kGe is the default arm, so
// every enumerator gets an answer.
bool Holds(Relation relation, int order) {
  switch (relation) {
    case Relation::kEq: return order == 0;
    case Relation::kLt: return order < 0;
    case Relation::kGt: return order > 0;
    case Relation::kNe: return order != 0;
    case Relation::kLe: return order <= 0;
    default: return order >= 0;
  }
}

// Chooses how Compare reads its operands: kNumber pops two reals, and the other two pop text
// values and pick CompareExact or CompareLoose.
enum class Comparison { kText, kNumber, kLoose };

// Runs one compiled string against one record; code and record are views held for the run, and the
// value stack is built over the caller's result string, so the final value is left there.
class Machine {
 public:
  Machine(std::string_view code, double record_number, std::string_view record,
          std::string& result)
      : code_(code), record_number_(record_number), record_(record), stack_(result) {}

  Status Run();

 private:
  // Operand readers: `at` is the offset after the code byte.
  uint8_t Byte(size_t at) const { return static_cast<uint8_t>(code_[at]); }
  // Reads the 16-bit operands: jump targets, text lengths and field positions.
  uint16_t Word(size_t at) const {
    return core::LoadU16(reinterpret_cast<const uint8_t*>(code_.data()) + at);
  }
  double Number(size_t at) const {
    return core::LoadF64(reinterpret_cast<const uint8_t*>(code_.data()) + at);
  }

  Status JumpTo(uint16_t target);
  Status PushField(size_t at, bool numeric);
  Status Arithmetic(Op op);
  Status Concat(bool move_blanks);
  Status Compare(Comparison kind, Relation relation);
  Status Skip(bool skip_when, size_t at);
  Status Call(size_t at);

  std::string_view code_;
  double record_number_;
  std::string_view record_;
  ValueStack stack_;
  size_t pc_ = 0;      // the instruction being run
  size_t next_ = 0;    // the instruction after it
  // Set only by END, after which the loop stops once END's Finish has run; any failure returns
  // earlier.
  bool finished_ = false;
};

Status Machine::Run() {
  if (code_.empty()) return kBadCompiledExpression;
  while (!finished_) {
    // A size of 0 means InstructionSize rejected the instruction at pc_. next_ is set before
    // dispatch so that a jump can overwrite it.
    const size_t size = InstructionSize(code_, pc_);
    if (size == 0) return kBadCompiledExpression;
    next_ = pc_ + size;
    const size_t at = pc_ + 1;
    Status s = kOk;
    switch (static_cast<Op>(code_[pc_])) {
      case Op::kBad: return kBadCompiledExpression;
      case Op::kEnd:
        finished_ = true;
        // END's operand byte tells Finish whether the result is numeric ('N').
        s = stack_.Finish(Byte(at) == 'N');
        break;
      case Op::kJump: s = JumpTo(Word(at)); break;
      case Op::kNop: break;
      // A text literal is a 16-bit length followed by that many bytes, pushed straight from the
      // code.
      case Op::kPushText: s = stack_.Push(code_.substr(at + 2, Word(at))); break;
      case Op::kPushNumber: s = stack_.PushNumber(Number(at)); break;
      case Op::kPushField: s = PushField(at, false); break;
      case Op::kPushNumericField: s = PushField(at, true); break;
      case Op::kMul:
      case Op::kDiv:
      case Op::kAdd:
      case Op::kSub: s = Arithmetic(static_cast<Op>(code_[pc_])); break;
      case Op::kConcat: s = Concat(false); break;
      case Op::kConcatTrim: s = Concat(true); break;
      case Op::kEqText: s = Compare(Comparison::kText, Relation::kEq); break;
      case Op::kEqNumber: s = Compare(Comparison::kNumber, Relation::kEq); break;
      case Op::kLtText: s = Compare(Comparison::kText, Relation::kLt); break;
      case Op::kLtNumber: s = Compare(Comparison::kNumber, Relation::kLt); break;
      case Op::kGtText: s = Compare(Comparison::kText, Relation::kGt); break;
      case Op::kGtNumber: s = Compare(Comparison::kNumber, Relation::kGt); break;
      case Op::kNeText: s = Compare(Comparison::kText, Relation::kNe); break;
      case Op::kNeNumber: s = Compare(Comparison::kNumber, Relation::kNe); break;
      case Op::kLeText: s = Compare(Comparison::kText, Relation::kLe); break;
      case Op::kLeNumber: s = Compare(Comparison::kNumber, Relation::kLe); break;
      case Op::kGeText: s = Compare(Comparison::kText, Relation::kGe); break;
      case Op::kGeNumber: s = Compare(Comparison::kNumber, Relation::kGe); break;
      case Op::kEqLoose: s = Compare(Comparison::kLoose, Relation::kEq); break;
      case Op::kLtLoose: s = Compare(Comparison::kLoose, Relation::kLt); break;
      case Op::kGtLoose: s = Compare(Comparison::kLoose, Relation::kGt); break;
      case Op::kNeLoose: s = Compare(Comparison::kLoose, Relation::kNe); break;
      case Op::kLeLoose: s = Compare(Comparison::kLoose, Relation::kLe); break;
      case Op::kGeLoose: s = Compare(Comparison::kLoose, Relation::kGe); break;
      // Exact equality shares the byte-order comparison used by EQ on text.
      case Op::kEqExact: s = Compare(Comparison::kText, Relation::kEq); break;
      case Op::kAndSkip: s = Skip(false, at); break;
      case Op::kOrSkip: s = Skip(true, at); break;
      case Op::kNot: {
        bool truth = false;
        s = stack_.PopLogical(truth);
        if (s == kOk) s = stack_.PushLogical(!truth);
        break;
      }
      case Op::kNegate: {
        double x = 0;
        s = stack_.PopNumber(x);
        if (s == kOk) s = stack_.PushNumber(-x);
        break;
      }
      case Op::kCall: s = Call(at); break;
      // Pops the condition; when it is false the target replaces next_, and when it is true
      // execution falls through.
      case Op::kJumpIfFalse: {
        bool truth = false;
        s = stack_.PopLogical(truth);
        if (s == kOk && !truth) s = JumpTo(Word(at));
        break;
      }
      case Op::kDateFormat: s = DateFunction(stack_, static_cast<char>(Byte(at))); break;
    }
    if (s != kOk) return s;
    pc_ = next_;
  }
  return kOk;
}

// Only forward jumps exist: anything else is a damaged string.
Status Machine::JumpTo(uint16_t target) {
  // Refusing targets at or behind pc_ keeps pc_ strictly growing, so a damaged string cannot loop.
  if (target <= pc_) return kBadCompiledExpression;
  next_ = target;
  return kOk;
}

Status Machine::PushField(size_t at, bool numeric) {
  // The operand is a 16-bit position and an 8-bit length. For example, position 10 with length 5
  // reads bytes 10 to 14 and needs a record of at least 15 bytes.
  const size_t position = Word(at);
  const size_t length = Byte(at + 2);
  if (position + length > record_.size()) return kBadRecordLength;
  const std::string_view bytes = record_.substr(position, length);
  if (!numeric) return stack_.Push(bytes);
  // The field bytes are copied into a per-thread string reused across calls, which is what
  // TextToReal is given.
  static thread_local std::string text;
  text.assign(bytes.data(), bytes.size());
  return stack_.PushNumber(host::Host().TextToReal(text));
}

Status Machine::Arithmetic(Op op) {
  double a = 0;
  double b = 0;
  // b, the right operand, is on top and is popped first. A zero divisor is refused before a is
  // popped, so 7 0 DIV gives kDivisionByZero, while 8 2 SUB pushes 6.
  if (Status s = stack_.PopNumber(b); s != kOk) return s;
  if (op == Op::kDiv && b == 0) return kDivisionByZero;
  if (Status s = stack_.PopNumber(a); s != kOk) return s;
  switch (op) {
    case Op::kMul: return stack_.PushNumber(a * b);
    case Op::kDiv: return stack_.PushNumber(a / b);
    case Op::kAdd: return stack_.PushNumber(a + b);
    default: return stack_.PushNumber(a - b);
  }
}

// a b, or with the blanks at the end of a moved after b. Both lie at the
// top already, so the result is made where a begins.
Status Machine::Concat(bool move_blanks) {
  Value a;
  Value b;
  if (Status s = stack_.Pop(b); s != kOk) return s;
  if (Status s = stack_.Pop(a); s != kOk) return s;
  // b's bytes are moved to follow a's directly, and Reserve then claims the combined length as the
  // one result.
  uint8_t* bytes = stack_.bytes(a.offset);
  std::memmove(bytes + a.length, stack_.bytes(b.offset), b.length);
  if (move_blanks) {
    // Example: with a = "AB  " and b = "C", kept drops to 2, and rotating "  C" brings "C"
    // forward, giving "ABC  " with the blanks at the end.
    uint32_t kept = a.length;
    while (kept > 0 && bytes[kept - 1] == kTrailingBlank) --kept;
    std::rotate(bytes + kept, bytes + a.length, bytes + a.length + b.length);
  }
  uint32_t offset;
  return stack_.Reserve(static_cast<uint32_t>(a.length) + b.length, offset);
}

Status Machine::Compare(Comparison kind, Relation relation) {
  int order = 0;
  if (kind == Comparison::kNumber) {
    double a = 0;
    double b = 0;
    if (Status s = stack_.PopNumber(b); s != kOk) return s;
    if (Status s = stack_.PopNumber(a); s != kOk) return s;
    // CompareReals tells where b stands relative to a.
    order = -static_cast<int>(host::Host().CompareReals(a, b));
  } else {
    Value a;
    Value b;
    if (Status s = stack_.Pop(b); s != kOk) return s;
    if (Status s = stack_.Pop(a); s != kOk) return s;
    // Both text kinds compare the operands' bytes in place on the stack.
    order = kind == Comparison::kText ? CompareExact(stack_.view(a), stack_.view(b))
                                      : CompareLoose(stack_.view(a), stack_.view(b));
  }
  return stack_.PushLogical(Holds(relation, order));
}

// AND_SKIP and OR_SKIP: a left operand that decides the result is replaced
// by "F" or "T" and the right operand is skipped.
Status Machine::Skip(bool skip_when, size_t at) {
  bool truth = false;
  if (Status s = stack_.PopLogical(truth); s != kOk) return s;
  // AND_SKIP skips on false and OR_SKIP on true. When the left operand does not decide the result,
  // it is dropped and the right operand's value becomes the result.
  if (truth != skip_when) return kOk;
  if (Status s = JumpTo(Word(at)); s != kOk) return s;
  // The deciding value is pushed back as the result; for example, false AND_SKIP jumps past the
  // right operand and leaves "F".
  return stack_.PushLogical(truth);
}

Status Machine::Call(size_t at) {
  const uint8_t byte = Byte(at);
  // The function byte is checked against kFunctionCount before it is cast to Function.
  if (byte >= kFunctionCount) return kBadCompiledExpression;
  const auto function = static_cast<Function>(byte);
  // Only functions for which CallHasExtraByte holds read a second operand byte; the others get
  // '\0'.
  CallContext call{stack_, record_, record_number_,
                   CallHasExtraByte(function) ? static_cast<char>(Byte(at + 1)) : '\0'};
  return HandlerOf(function)(call);
}

}  // namespace

Status Evaluate(std::string_view code, double record_number, std::string_view record,
                std::string& result) {
  // A fresh machine for each call starts at pc_ 0 with an empty run state.
  Machine machine(code, record_number, record, result);
  return machine.Run();
}

}  // namespace orvane::expr
