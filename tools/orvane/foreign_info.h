// What `info` shows about a foreign table (Visual FoxPro, FoxPro, dBASE IV,
// dBASE III with F fields): its kind, version byte, code page and memo file
// beside the facts every table has.
#ifndef ORVANE_TOOLS_ORVANE_FOREIGN_INFO_H_
#define ORVANE_TOOLS_ORVANE_FOREIGN_INFO_H_

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace orvane::tool {

// Opens `path`, which the calls refused with 115, through the foreign reader
// and gives its facts; reports and sets `exit_status` when it cannot, or when
// a record cannot be read while deleted records are counted.
std::optional<nlohmann::ordered_json> ForeignFacts(const std::string& path, int& exit_status);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_FOREIGN_INFO_H_
