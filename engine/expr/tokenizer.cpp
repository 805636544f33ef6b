// Reading tokens and resolving names.
#include "engine/expr/tokenizer.h"

#include <span>

#include "engine/expr/language.h"

namespace orvane::expr {
namespace {

constexpr char kBlank = ' ';

// The closing delimiter of a character literal, or 0 when `c` opens none.
char ClosingDelimiter(char c) {
  // The bracket is the one delimiter that closes with a different character, "]". Any other
  // character opens no literal.
  switch (c) {
    case '"': return '"';
    case '\'': return '\'';
    case '[': return ']';
    default: return 0;
  }
}

// A linear scan in table order, so the first entry spelled exactly like `name` wins.
const Name* FindExact(std::span<const Name> names, std::string_view name) {
  for (const Name& entry : names) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// dBASE names also match by a prefix of four or more characters.
const Name* FindDbase(std::string_view name) {
  // Each entry is tried for an exact match first, then for a strictly longer name that `name`
  // begins. So the first entry in table order that matches either way wins: "SUBS" resolves to the
  // first entry starting with SUBS.
  for (const Name& entry : kDbaseNames) {
    if (entry.name == name) return &entry;
    if (name.size() >= kMinAbbreviation && entry.name.size() > name.size() &&
        entry.name.substr(0, name.size()) == name) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace

// Looks past blanks without moving `position_`, so a following Next still starts from the same
// place.
bool Tokenizer::at_end() const {
  size_t at = position_;
  while (at < text_.size() && text_[at] == kBlank) ++at;
  return at >= text_.size();
}

// Blanks are skipped before `start` is recorded, so PutBack lands on the token itself. The end of
// the text is an operator with level 6, looser than every grammar level, so each level's loop
// stops at it.
Status Tokenizer::Next(Token& token) {
  while (position_ < text_.size() && text_[position_] == kBlank) ++position_;
  token = Token{};
  token.start = position_;
  if (position_ >= text_.size()) {
    token.kind = TokenKind::kOperator;
    token.precedence = kLevelEndOfText;
    token.end_of_text = true;
    return kOk;
  }
  const char c = text_[position_];
  // The delimiter and letter tests come first, so names never start with a digit and literals take
  // precedence over operators.
  if (ClosingDelimiter(c) != 0) return ReadText(token);
  if (IsLetter(c)) return ReadName(token);
  if (StartsNumber(position_)) {
    ReadNumber(token);
  } else {
    ReadOperator(token);
  }
  return kOk;
}

// There is no escape: a literal cannot hold its own closing delimiter. For example, 'ab' opening
// at 3 gives first 4, close 6, value 4, length 2, and leaves position 7.
Status Tokenizer::ReadText(Token& token) {
  const size_t first = position_ + 1;
  const size_t close = text_.find(ClosingDelimiter(text_[position_]), first);
  if (close == std::string_view::npos) return kUnclosedString;
  token.kind = TokenKind::kText;
  token.value = static_cast<uint16_t>(first);
  token.length = close - first;
  position_ = close + 1;
  return kOk;
}

// Letters are upper-cased into a 10-byte buffer. An 11th name character fails with kNameTooLong.
Status Tokenizer::ReadName(Token& token) {
  char name[kMaxNameLength];
  size_t length = 0;
  while (position_ < text_.size()) {
    const char c = text_[position_];
    if (!(ClassOf(c) & kClassName) && c != '$') break;
    if (length == kMaxNameLength) return kNameTooLong;
    name[length++] = ToUpper(c);
    ++position_;
    // A '$' is kept as the name's last character and ends it, as in STRING$ or TIME$.
    if (c == '$') break;
  }
  return Resolve(std::string_view(name, length), token);
}

// Functions need a "(" after the name; reserved words and fields do not.
Status Tokenizer::Resolve(std::string_view name, Token& token) {
  // BASIC names are tried exactly before dBASE abbreviations. On a match, position moves to the
  // "(" so the next token is the opening parenthesis. A function name without "(" falls through to
  // reserved words and then fields.
  size_t look = position_;
  while (look < text_.size() && text_[look] == kBlank) ++look;
  if (At(look) == '(' && look < text_.size()) {
    const Name* function = FindExact(kBasicNames, name);
    if (function == nullptr) function = FindDbase(name);
    if (function != nullptr) {
      token.kind = TokenKind::kFunction;
      token.value = static_cast<uint16_t>(function->function);
      position_ = look;
      return kOk;
    }
  }
  if (const Name* word = FindExact(kReservedWords, name)) {
    token.kind = TokenKind::kReserved;
    token.value = static_cast<uint16_t>(word->function);
    return kOk;
  }
  if (fields_ != nullptr && fields_->Find(name, token.field)) {
    token.kind = TokenKind::kField;
    return kOk;
  }
  return kBadFieldName;
}

bool Tokenizer::StartsNumber(size_t at) const {
  // ".5" starts a number, but ".AND." does not, because a letter follows the point.
  return IsDigit(At(at)) || (At(at) == '.' && at + 1 < text_.size() && IsDigit(text_[at + 1]));
}

// Digits, a point unless a letter follows it, digits.
void Tokenizer::ReadNumber(Token& token) {
  size_t at = position_;
  while (at < text_.size() && IsDigit(text_[at])) ++at;
  // In "1.AND.", the point is left for the operator, so the number is "1". In "12.50", length is 5
  // and decimals 2. In "3.", the point is taken with 0 decimals.
  if (at < text_.size() && text_[at] == '.' && !IsLetter(At(at + 1))) {
    ++at;
    const size_t fraction = at;
    while (at < text_.size() && IsDigit(text_[at])) ++at;
    token.decimals = at - fraction;
  }
  token.kind = TokenKind::kNumber;
  token.value = static_cast<uint16_t>(position_);
  token.length = at - position_;
  position_ = at;
}

void Tokenizer::ReadOperator(Token& token) {
  // Five blanks plus the terminator: the table's spellings are padded to five, so ".OR." compares
  // as ".OR. ".
  char spelling[6] = "     ";
  size_t length = 1;
  const char c = text_[position_];
  spelling[0] = c;
  token.kind = TokenKind::kUnknown;
  // A character outside the operator class is consumed alone and returned as kUnknown.
  if (!(ClassOf(c) & kClassOperator)) {
    ++position_;
    return;
  }
  if (c == '.') {
    // A point, letters, and a closing point: .AND., .or.
    while (length < 5 && position_ + length < text_.size()) {
      const char next = text_[position_ + length];
      if (!IsLetter(next) && next != '.') break;
      spelling[length++] = ToUpper(next);
      if (next == '.') break;
    }
  } else if ((c == '<' && (At(position_ + 1) == '=' || At(position_ + 1) == '>')) ||
             ((c == '>' || c == '=') && At(position_ + 1) == '=')) {
    // The two-character operators are "<=", "<>", ">=" and "==".
    if (position_ + 1 < text_.size()) spelling[length++] = text_[position_ + 1];
  }
  position_ += length;
  // A spelling matching no entry leaves kind kUnknown with position already past it.
  for (uint8_t number = 0; number < kOperatorCount; ++number) {
    const std::string_view candidate = kOperators[number].spelling;
    if (candidate[0] == spelling[0] && candidate == std::string_view(spelling, 5)) {
      token.kind = TokenKind::kOperator;
      token.value = number;
      token.precedence = kOperators[number].precedence;
      return;
    }
  }
}

}  // namespace orvane::expr
