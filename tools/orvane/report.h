// How the tool reports: exit statuses, diagnostics on stderr in the form
// "orvane: FILE: what went wrong (115)", and the values they quote.
#ifndef ORVANE_TOOLS_ORVANE_REPORT_H_
#define ORVANE_TOOLS_ORVANE_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::tool {

// Exit statuses of every subcommand.
enum ExitStatus : int {
  kExitOk = 0,        // success
  kExitProblems = 1,  // a checker found problems
  kExitFailure = 2,   // usage error or failure
};

// `text` in double quotes as a message shows a value it did not expect: at
// most the first kQuotedLength characters (then "..." and how long it is),
// control characters as \n, \t or \xNN, so that a message stays one line.
inline constexpr size_t kQuotedLength = 40;
std::string Quoted(std::string_view text);

// "orvane: FILE: CALL: meaning (status)". Gives kExitFailure.
int ReportStatus(std::string_view file, std::string_view call, int16_t status);
// "orvane: FILE: message". Gives kExitFailure.
int ReportError(std::string_view file, std::string_view message);
// "orvane: message" (usage errors). Gives kExitFailure.
int ReportUsage(std::string_view message);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_REPORT_H_
