// The one-pass compiler. Every parse function opens with its grammar rule.
// The first failure is recorded and sticks: every function returns at once
// once one is recorded, and no later step overwrites it.
//
// Nesting is charged against the work area as the parser descends: each
// grammar procedure 2 bytes, a parenthesis 2 more (14 a nesting level), a
// function argument 4 more (16), the right operand of a binary operator 2,
// the branches of IIF 2. A prefix operator nests through the procedures of
// its operand, so a chain of them is charged as well. With the type stack's
// 4 bytes an entry, 50 nested parenthesised sums still compile; deeper ones
// fail with kNoRoom, and no expression can exhaust the process stack.
#include "engine/expr/compiler.h"

#include <cstring>
#include <initializer_list>

#include "engine/core/bytes.h"
#include "engine/expr/instructions.h"
#include "engine/expr/language.h"
#include "engine/expr/tokenizer.h"

namespace orvane::expr {
namespace {

constexpr uint32_t kProcedureFrame = 2;
constexpr uint32_t kParenthesisHold = 2;
constexpr uint32_t kArgumentHold = 4;
constexpr uint32_t kOperandHold = 2;
constexpr uint32_t kBranchHold = 2;
constexpr uint32_t kTypeEntry = 4;
constexpr size_t kGrowthStep = 256;
// Jump targets are 16-bit offsets: code past this cannot be addressed.
constexpr size_t kMaxCodeLength = 0xFFFF;
constexpr double kOmittedArgument = -1.0;

class Compiler {
 public:
  Compiler(std::string_view text, const FieldSource* fields, host::WorkArea& area,
           std::string& out)
      : tokens_(text, fields), area_(area), out_(out) {}

  Status Run(char& type);

 private:
  using Parse = void (Compiler::*)();

  // Holds `bytes` of the work area for the parser's nesting while alive.
  class Frame {
   public:
    Frame(Compiler& c, uint32_t bytes) : c_(c), bytes_(bytes) {
      if (c_.ok() && c_.frame_bytes_ + bytes_ + c_.type_bytes() > kWorkAreaBytes) c_.Fail(kNoRoom);
      held_ = c_.ok();
      if (held_) c_.frame_bytes_ += bytes_;
    }
    ~Frame() {
      if (held_) c_.frame_bytes_ -= bytes_;
    }
    bool held() const { return held_; }

   private:
    Compiler& c_;
    uint32_t bytes_;
    bool held_ = false;
  };

  // Grammar.
  void ParseOr();
  void ParseAnd();
  void ParseRelation();
  void ParseSum();
  void ParseTerm();
  void BinaryLevel(uint8_t level, Parse operand);
  void ParsePrimary();
  void ParsePrefix(const Token& token);
  void ParseCall(Function function);
  void ParseFixed(Function function, std::initializer_list<char> types);
  char Argument();
  void ParsePad(Function function);
  void ParseStringOf(Function function);
  void ParseOptionalCount(Function function, char first);
  void ParseIif();
  void ParseInstr();
  void ParseDate();

  // Tokens.
  bool Read(Token& token);
  bool NextIs(uint8_t op);
  void Expect(uint8_t op, Status failure);

  // Types.
  uint32_t type_bytes() const { return type_count_ * kTypeEntry; }
  void PushType(char type, const Token& from = Token{});
  char PopType();
  char TopType() const;
  void Require(bool condition, Status failure) {
    if (!condition) Fail(failure);
  }
  void BinaryOperation(const Operator& op, size_t skip);

  // Code.
  void Emit(Op op, const void* operands = nullptr, size_t size = 0, std::string_view tail = {});
  void EmitText(std::string_view literal);
  void EmitField(const Token& token);
  void EmitCall(Function function, char extra = 0);
  void EmitNumber(double value);
  size_t EmitJump(Op op);
  void PatchJump(size_t after);

  bool ok() const { return status_ == kOk; }
  void Fail(Status status) {
    if (status_ == kOk) status_ = status;
  }

  Tokenizer tokens_;
  host::WorkArea& area_;
  std::string& out_;
  size_t emitted_ = 0;
  Status status_ = kOk;
  uint32_t type_count_ = 0;
  uint32_t frame_bytes_ = 0;
};

Status Compiler::Run(char& type) {
  ParseOr();
  if (ok() && !tokens_.at_end()) Fail(kSyntaxError);
  if (ok()) {
    type = PopType();
    Emit(Op::kEnd, &type, 1);
  }
  if (!ok()) {
    type = kTypeFailed;
    Emit(Op::kBad);
  }
  host::Host().TruncateString(out_, emitted_);
  return status_;
}

// --- Grammar ----------------------------------------------------------------

// or := and { ".OR." and }
void Compiler::ParseOr() { BinaryLevel(kLevelOr, &Compiler::ParseAnd); }

// and := relation { ".AND." relation }
void Compiler::ParseAnd() { BinaryLevel(kLevelAnd, &Compiler::ParseRelation); }

// relation := sum { relational-operator sum }
void Compiler::ParseRelation() { BinaryLevel(kLevelRelation, &Compiler::ParseSum); }

// sum := term { ("+" | "-") term }
void Compiler::ParseSum() { BinaryLevel(kLevelSum, &Compiler::ParseTerm); }

// term := primary { ("*" | "/") primary }
void Compiler::ParseTerm() { BinaryLevel(kLevelTerm, &Compiler::ParsePrimary); }

// level := operand { operator-of-this-level operand }, left-associative.
void Compiler::BinaryLevel(uint8_t level, Parse operand) {
  const Frame frame(*this, kProcedureFrame);
  if (!frame.held()) return;
  (this->*operand)();
  Token token;
  while (ok() && Read(token)) {
    if (level == kLevelTerm && token.kind != TokenKind::kOperator) return Fail(kSyntaxError);
    if (token.kind != TokenKind::kOperator || token.precedence != level) {
      return tokens_.PutBack(token);
    }
    const Operator& op = kOperators[token.value];
    // .AND. and .OR. skip their right operand: the target is patched below.
    const size_t skip = op.operands == Operands::kLogicals ? EmitJump(op.text_code) : 0;
    {
      const Frame hold(*this, kOperandHold);
      if (hold.held()) (this->*operand)();
    }
    BinaryOperation(op, skip);
  }
}

// primary := field | literal | TIME$ | DATE$ | call | "(" or ")"
//          | ".NOT." relation | "-" term | "+" term | empty
void Compiler::ParsePrimary() {
  const Frame frame(*this, kProcedureFrame);
  Token token;
  if (!frame.held() || !Read(token)) return;
  const std::string_view text = tokens_.text();
  switch (token.kind) {
    case TokenKind::kField:
      return EmitField(token);
    case TokenKind::kText:
      EmitText(text.substr(token.start + 1, token.length));
      return PushType(kTypeCharacter, token);
    case TokenKind::kNumber: {
      // The host reads the literal as a double ("#" marks double precision).
      const std::string literal = std::string(text.substr(token.start, token.length)) + "#";
      EmitNumber(host::Host().TextToReal(literal));
      return PushType(kTypeNumeric, token);
    }
    case TokenKind::kReserved:
      EmitCall(static_cast<Function>(token.value));
      return PushType(kTypeCharacter, token);
    case TokenKind::kFunction:
      return ParseCall(static_cast<Function>(token.value));
    case TokenKind::kOperator:
      return ParsePrefix(token);
    default:
      tokens_.PutBack(token);
      return Fail(kSyntaxError);
  }
}

// prefix := "(" or ")" | ".NOT." relation | "-" term | "+" term | ")" (empty)
void Compiler::ParsePrefix(const Token& token) {
  if (token.end_of_text || token.value == kOpClose) {
    // The empty operand: DATE() and LEN() are told apart from DATE(x) by it.
    tokens_.PutBack(token);
    return PushType(kTypeEmpty, token);
  }
  switch (token.value) {
    case kOpOpen: {
      const Frame hold(*this, kParenthesisHold);
      if (hold.held()) ParseOr();
      return Expect(kOpClose, kMissingParenthesis);
    }
    case kOpNot:
      ParseRelation();
      Require(TopType() == kTypeLogical, kMissingParenthesis);
      return Emit(Op::kNot);
    case kOpMinus:
      ParseTerm();
      Require(TopType() == kTypeNumeric, kMissingParenthesis);
      return Emit(Op::kNegate);
    case kOpPlus:
      ParseTerm();
      return Require(TopType() == kTypeNumeric, kMissingParenthesis);
    default:
      tokens_.PutBack(token);
      return Fail(kSyntaxError);
  }
}

// call := name "(" arguments ")", the arguments by the function's form.
void Compiler::ParseCall(Function function) {
  Token open;
  if (!Read(open)) return;  // the "(" that resolving the name found
  const Signature& signature = SignatureOf(function);
  switch (signature.form) {
    case CallForm::kNone:
      return ParseFixed(function, {});
    case CallForm::kOne:
      return ParseFixed(function, {signature.last});
    case CallForm::kTwo:
      return ParseFixed(function, {signature.first, signature.last});
    case CallForm::kPad:
      return ParsePad(function);
    case CallForm::kStr:
      return ParseOptionalCount(function, kTypeNumeric);
    case CallForm::kSubstr:
      return ParseOptionalCount(function, kTypeCharacter);
    case CallForm::kStuff:
      return ParseFixed(function, {kTypeCharacter, kTypeNumeric, kTypeNumeric, kTypeCharacter});
    case CallForm::kIif:
      return ParseIif();
    case CallForm::kStringOf:
      return ParseStringOf(function);
    case CallForm::kInstr:
      return ParseInstr();
    case CallForm::kDate:
      return ParseDate();
  }
}

// fixed := [ argument { "," argument } ] ")", each of its given type.
void Compiler::ParseFixed(Function function, std::initializer_list<char> types) {
  for (const char* type = types.begin(); type != types.end(); ++type) {
    if (type != types.begin()) Expect(kOpComma, kMissingComma);
    Require(Argument() == *type, kTypeMismatch);
  }
  Expect(kOpClose, kMissingParenthesis);
  if (!ok()) return;
  EmitCall(function);
  type_count_ -= static_cast<uint32_t>(types.size());
  PushType(SignatureOf(function).result);
}

// argument := or; its type entry stays on the type stack until the call ends.
char Compiler::Argument() {
  if (!ok()) return 0;
  {
    const Frame hold(*this, kArgumentHold);
    if (hold.held()) ParseOr();
  }
  return ok() ? TopType() : 0;
}

// pad := s "," n "," p ")" with p a character code or a string; a missing
// "," is a type mismatch here.
void Compiler::ParsePad(Function function) {
  Require(Argument() == kTypeCharacter, kTypeMismatch);
  Expect(kOpComma, kTypeMismatch);
  Require(Argument() == kTypeNumeric, kTypeMismatch);
  Expect(kOpComma, kTypeMismatch);
  const char pad = Argument();
  Require(pad == kTypeNumeric || pad == kTypeCharacter, kTypeMismatch);
  Expect(kOpClose, kMissingParenthesis);
  if (!ok()) return;
  EmitCall(function, pad);
  type_count_ -= 3;
  PushType(kTypeCharacter);
}

// STRING$(n, c) := n "," c ")" with c a character code or a string.
void Compiler::ParseStringOf(Function function) {
  Require(Argument() == kTypeNumeric, kTypeMismatch);
  Expect(kOpComma, kMissingComma);
  const char fill = Argument();
  Require(fill == kTypeNumeric || fill == kTypeCharacter, kTypeMismatch);
  Expect(kOpClose, kMissingParenthesis);
  if (!ok()) return;
  EmitCall(function, fill);
  type_count_ -= 2;
  PushType(kTypeCharacter);
}

// STR(n, w [, d]) and SUBSTR(s, p [, k]) := a "," b [ "," c ] ")"; an
// omitted count is -1.
void Compiler::ParseOptionalCount(Function function, char first) {
  Require(Argument() == first, kTypeMismatch);
  Expect(kOpComma, kMissingComma);
  Require(Argument() == kTypeNumeric, kTypeMismatch);
  if (!ok()) return;
  if (NextIs(kOpComma)) {
    Require(Argument() == SignatureOf(function).last, kTypeMismatch);
  } else if (ok()) {
    EmitNumber(kOmittedArgument);
    PushType(kTypeNumeric);
  }
  Expect(kOpClose, kMissingParenthesis);
  if (!ok()) return;
  EmitCall(function);
  type_count_ -= 3;
  PushType(SignatureOf(function).result);
}

// IIF(c, a, b) := c "," a "," b ")", compiled as
//   c JUMP_IF_FALSE else; a JUMP end; else: b; end:
void Compiler::ParseIif() {
  Require(Argument() == kTypeLogical, kTypeMismatch);
  if (!ok()) return;
  PopType();
  const size_t to_else = EmitJump(Op::kJumpIfFalse);
  {
    const Frame hold(*this, kBranchHold);
    Expect(kOpComma, kMissingComma);
    Argument();
    const size_t to_end = EmitJump(Op::kJump);
    PatchJump(to_else);
    Expect(kOpComma, kMissingComma);
    Argument();
    PatchJump(to_end);
  }
  Expect(kOpClose, kMissingParenthesis);
  if (!ok()) return;
  const char b = PopType();
  const char a = PopType();
  Require(a == b && (a == kTypeCharacter || a == kTypeNumeric || a == kTypeLogical),
          kTypeMismatch);
  PushType(a);
}

// INSTR(s, t) or INSTR(p, s, t); the types are checked after the ")".
void Compiler::ParseInstr() {
  Argument();
  Expect(kOpComma, kMissingComma);
  Argument();
  char count = '2';
  if (ok() && NextIs(kOpComma)) {
    Argument();
    count = '3';
  }
  Expect(kOpClose, kMissingParenthesis);
  if (!ok()) return;
  Require(PopType() == kTypeCharacter && PopType() == kTypeCharacter, kTypeMismatch);
  if (count == '3') Require(PopType() == kTypeNumeric, kTypeMismatch);
  if (!ok()) return;
  EmitCall(Function::kInstr, count);
  PushType(kTypeNumeric);
}

// DATE(), DATE(f) or DATE(f, d): the format and the date are characters.
void Compiler::ParseDate() {
  char count = '0';
  if (Argument() == kTypeEmpty) {
    PopType();
  } else {
    Require(TopType() == kTypeCharacter, kTypeMismatch);
    count = '1';
    if (ok() && NextIs(kOpComma)) {
      Require(Argument() == kTypeCharacter, kTypeMismatch);
      count = '2';
    }
  }
  Expect(kOpClose, kMissingParenthesis);
  if (!ok()) return;
  Emit(Op::kDateFormat, &count, 1);
  type_count_ -= static_cast<uint32_t>(count - '0');
  PushType(kTypeCharacter);
}

// --- Tokens -----------------------------------------------------------------

bool Compiler::Read(Token& token) {
  if (ok()) Fail(tokens_.Next(token));
  return ok();
}

// Takes the next token when it is operator `op`, else puts it back.
bool Compiler::NextIs(uint8_t op) {
  Token token;
  if (!Read(token)) return false;
  if (token.kind == TokenKind::kOperator && !token.end_of_text && token.value == op) return true;
  tokens_.PutBack(token);
  return false;
}

void Compiler::Expect(uint8_t op, Status failure) {
  if (ok() && !NextIs(op)) Fail(failure);
}

// --- Types ------------------------------------------------------------------

void Compiler::PushType(char type, const Token& from) {
  if (!ok()) return;
  if (type_bytes() + kTypeEntry + frame_bytes_ > kWorkAreaBytes) return Fail(kNoRoom);
  uint16_t* entry = area_.words + 2 * type_count_;
  entry[0] = from.value;
  entry[1] = static_cast<uint16_t>(static_cast<uint8_t>(type) | (from.precedence << 8));
  ++type_count_;
}

char Compiler::TopType() const {
  return type_count_ == 0 ? 0 : static_cast<char>(area_.words[2 * type_count_ - 1] & 0xFF);
}

char Compiler::PopType() {
  const char type = TopType();
  if (type_count_ > 0) --type_count_;
  return type;
}

// Checks the two operand types of `op`, emits its code (or patches the skip
// of .AND./.OR.) and leaves the result type.
void Compiler::BinaryOperation(const Operator& op, size_t skip) {
  if (!ok()) return;
  const char right = PopType();
  const char left = PopType();
  char result = op.result;
  switch (op.operands) {
    case Operands::kNumbers:
      Require(left == kTypeNumeric && right == kTypeNumeric, kTypeMismatch);
      break;
    case Operands::kSameNotLogical:
      Require(left == right && left != kTypeLogical, kTypeMismatch);
      if (result == '=') result = left;
      break;
    default:
      Require(left == kTypeLogical && right == kTypeLogical, kTypeMismatch);
      break;
  }
  if (!ok()) return;
  if (skip != 0) {
    PatchJump(skip);
  } else {
    Emit(left == kTypeNumeric ? op.number_code : op.text_code);
  }
  PushType(result);
}

// --- Code -------------------------------------------------------------------

// Writes one instruction (its code, `size` operand bytes and the `tail`
// bytes) at the end of the code, lengthening the caller's string in steps
// of 256 bytes when it is too short.
void Compiler::Emit(Op op, const void* operands, size_t size, std::string_view tail) {
  const bool closing = op == Op::kEnd || op == Op::kBad;
  if (!ok() && !closing) return;
  const size_t length = 1 + size + tail.size();
  if (!closing && emitted_ + length > kMaxCodeLength) return Fail(kNoRoom);
  if (emitted_ + length >= out_.size()) {
    host::Host().ExtendString(out_, (length + kGrowthStep - 1) / kGrowthStep * kGrowthStep);
  }
  out_[emitted_] = static_cast<char>(op);
  if (size != 0) std::memcpy(out_.data() + emitted_ + 1, operands, size);
  if (!tail.empty()) std::memcpy(out_.data() + emitted_ + 1 + size, tail.data(), tail.size());
  emitted_ += length;
}

void Compiler::EmitText(std::string_view literal) {
  if (literal.size() > kMaxCodeLength) return Fail(kNoRoom);
  uint8_t length[2];
  core::StoreU16(length, static_cast<uint16_t>(literal.size()));
  Emit(Op::kPushText, length, sizeof length, literal);
}

// N and M fields are read as numbers, D fields as characters, others by
// their letter.
void Compiler::EmitField(const Token& token) {
  const FieldRef& field = token.field;
  const bool numeric = field.type == 'N' || field.type == 'M';
  uint8_t operands[3];
  core::StoreU16(operands, field.position);
  operands[2] = field.length;
  Emit(numeric ? Op::kPushNumericField : Op::kPushField, operands, sizeof operands);
  PushType(numeric ? kTypeNumeric : field.type == 'D' ? kTypeCharacter : field.type, token);
}

void Compiler::EmitCall(Function function, char extra) {
  const uint8_t operands[2] = {static_cast<uint8_t>(function), static_cast<uint8_t>(extra)};
  Emit(Op::kCall, operands, extra != 0 ? 2 : 1);
}

void Compiler::EmitNumber(double value) {
  uint8_t operands[8];
  core::StoreF64(operands, value);
  Emit(Op::kPushNumber, operands, sizeof operands);
}

// Emits a jump with a provisional target; returns the offset just after it.
size_t Compiler::EmitJump(Op op) {
  const uint8_t provisional[2] = {0, 0};
  Emit(op, provisional, sizeof provisional);
  return emitted_;
}

// Points the jump that ends at `after` to the current end of the code.
void Compiler::PatchJump(size_t after) {
  if (!ok()) return;
  core::StoreU16(reinterpret_cast<uint8_t*>(out_.data() + after - 2),
                 static_cast<uint16_t>(emitted_));
}

}  // namespace

Status Compile(std::string_view text, const FieldSource* fields, host::WorkArea& area,
               std::string& compiled, char& type) {
  Compiler compiler(text, fields, area, compiled);
  return compiler.Run(type);
}

}  // namespace orvane::expr
