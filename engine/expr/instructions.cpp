// Decoding and listing of compiled expressions.
#include "engine/expr/instructions.h"

#include <cstdio>

#include "engine/core/bytes.h"

namespace orvane::expr {
namespace {

// Views the compiled string as unsigned bytes for the little-endian loaders. It checks no bounds,
// so callers read only inside an instruction whose size InstructionSize has measured.
const uint8_t* Bytes(std::string_view code, size_t at) {
  return reinterpret_cast<const uint8_t*>(code.data()) + at;
}

// Quotes text for the listing. Bytes 0x20 to 0x7E are kept and any other byte is written as \xNN,
// so a byte 0x0A shows as \x0A.
std::string Printable(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out + "'";
}

// The operands of a complete instruction as text.
std::string Operands(Op op, std::string_view code, size_t pc) {
  const uint8_t* p = Bytes(code, pc + 1);
  char text[64];
  switch (op) {
    case Op::kEnd:
    case Op::kDateFormat:
      return std::string(1, static_cast<char>(p[0]));
    case Op::kJump:
    case Op::kAndSkip:
    case Op::kOrSkip:
    case Op::kJumpIfFalse:
      return std::to_string(core::LoadU16(p));
    case Op::kPushText:
      // The text starts three bytes in, after the code byte and its two-byte length.
      return Printable(code.substr(pc + 3, core::LoadU16(p)));
    case Op::kPushNumber:
      std::snprintf(text, sizeof text, "%.17g", core::LoadF64(p));
      return text;
    case Op::kPushField:
    case Op::kPushNumericField:
      return std::to_string(core::LoadU16(p)) + " " + std::to_string(p[2]);
    case Op::kCall:
      // A CALL's extra byte is shown as a character. An LPAD call (function 26) with a numeric
      // fill lists as "26 N".
      return std::to_string(p[0]) + (CallHasExtraByte(p[0]) ? std::string(" ") + char(p[1]) : "");
    default:
      return "";
  }
}

}  // namespace

size_t InstructionSize(std::string_view code, size_t pc) {
  if (pc >= code.size() || static_cast<uint8_t>(code[pc]) >= kOpCount) return 0;
  const auto op = static_cast<Op>(code[pc]);
  size_t size = 1 + kOperandSize[static_cast<size_t>(op)];
  // The fixed operands are checked before the two lines below, because the PUSH_TEXT length and
  // the CALL function byte are read from them.
  if (pc + size > code.size()) return 0;
  if (op == Op::kPushText) size += core::LoadU16(Bytes(code, pc + 1));
  if (op == Op::kCall && CallHasExtraByte(static_cast<uint8_t>(code[pc + 1]))) size += 1;
  // This check adds the variable part. A PUSH_TEXT at offset 0 holding five bytes needs 1 + 2 + 5
  // = 8 bytes in code; with fewer, the size is 0.
  return pc + size <= code.size() ? size : 0;
}

std::string Disassemble(std::string_view code) {
  std::string out;
  char line[32];
  for (size_t pc = 0; pc < code.size();) {
    std::snprintf(line, sizeof line, "%04zu ", pc);
    out += line;
    const size_t size = InstructionSize(code, pc);
    // An unknown code or a cut-off instruction ends the listing, since the start of the next
    // instruction cannot be known.
    if (size == 0) {
      std::snprintf(line, sizeof line, "?? %02X\n", static_cast<uint8_t>(code[pc]));
      return out + line;
    }
    const auto op = static_cast<Op>(code[pc]);
    const std::string operands = Operands(op, code, pc);
    out += kOpNames[static_cast<size_t>(op)];
    if (!operands.empty()) out += " " + operands;
    out += "\n";
    pc += size;
  }
  return out;
}

}  // namespace orvane::expr
