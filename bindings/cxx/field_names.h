// How the C++ layer finds a field by the name a caller wrote: spaces removed
// and a-z raised to A-Z, then compared with the stored names in order, as
// the engine's own field access does.
#ifndef ORVANE_BINDINGS_CXX_FIELD_NAMES_H_
#define ORVANE_BINDINGS_CXX_FIELD_NAMES_H_

#include <string_view>
#include <vector>

#include "orvane.hpp"

namespace orvane {

// The first field whose stored name equals `name` normalised, or nullptr.
const Field* FindFieldByName(const std::vector<Field>& fields, std::string_view name);

}  // namespace orvane

#endif  // ORVANE_BINDINGS_CXX_FIELD_NAMES_H_
