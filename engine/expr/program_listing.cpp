// The public listing of compiled expressions (orvane_program.h): the
// instruction set's own disassembler, offered beside the calls.
#include "orvane_program.h"

#include "engine/expr/instructions.h"

namespace orvane {

std::string ProgramListing(std::string_view compiled) { return expr::Disassemble(compiled); }

}  // namespace orvane
