// The tokenizer of the expression language: cuts the text into tokens one at
// a time and resolves names to functions, reserved words and the fields a
// field source describes (field_source.h). The grammar (compiler.h) reads
// through it with one token of look-ahead, putting a token back by returning to its start.
#ifndef ORVANE_ENGINE_EXPR_TOKENIZER_H_
#define ORVANE_ENGINE_EXPR_TOKENIZER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/expr/field_source.h"
#include "orvane.h"

namespace orvane::expr {

enum class TokenKind : char {
  kOperator = 'O',  // also the end of the text
  kText = 'C',      // character literal
  kNumber = 'N',    // numeric literal
  kFunction = 'F',
  kReserved = 'R',  // TIME$, DATE$
  kField = 'I',
  kUnknown = '?',
};

struct Token {
  TokenKind kind = TokenKind::kUnknown;
  // Operator number, function number, reserved-word value, or the position
  // of a literal's first character.
  uint16_t value = 0;
  uint8_t precedence = 0;
  bool end_of_text = false;
  size_t start = 0;      // where the token begins, blanks skipped
  size_t length = 0;     // literal characters (a number's point included)
  size_t decimals = 0;   // digits after a numeric literal's point
  FieldRef field;  // the field of a kField token
};

class Tokenizer {
 public:
  // `fields` may be null: then every name that is no function or reserved
  // word is unknown (kBadFieldName).
  Tokenizer(std::string_view text, const FieldSource* fields) : text_(text), fields_(fields) {}

  // Reads the token at the current position and moves past it. Fails with
  // kUnclosedString, kNameTooLong or kBadFieldName.
  [[nodiscard]] Status Next(Token& token);
  void PutBack(const Token& token) { position_ = token.start; }

  size_t position() const { return position_; }
  bool at_end() const;
  std::string_view text() const { return text_; }

 private:
  [[nodiscard]] Status ReadText(Token& token);
  [[nodiscard]] Status ReadName(Token& token);
  [[nodiscard]] Status Resolve(std::string_view name, Token& token);
  void ReadNumber(Token& token);
  void ReadOperator(Token& token);
  bool StartsNumber(size_t at) const;
  char At(size_t at) const { return at < text_.size() ? text_[at] : '\0'; }

  std::string_view text_;
  const FieldSource* fields_;
  size_t position_ = 0;
};

}  // namespace orvane::expr

#endif  // ORVANE_ENGINE_EXPR_TOKENIZER_H_
