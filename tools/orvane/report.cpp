// Diagnostics on stderr and the exit status they lead to.
#include "report.h"

#include <cstdio>
#include <string>

#include "orvane_status.h"

namespace orvane::tool {
namespace {

void WriteLine(const std::string& line) {
  std::fflush(stdout);  // keep data already written ahead of the message
  std::fputs(line.c_str(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace

int ReportStatus(std::string_view file, std::string_view call, int16_t status) {
  WriteLine("orvane: " + std::string(file) + ": " + std::string(call) + ": " +
            std::string(StatusText(status)) + " (" + std::to_string(status) + ")");
  return kExitFailure;
}

int ReportError(std::string_view file, std::string_view message) {
  WriteLine("orvane: " + std::string(file) + ": " + std::string(message));
  return kExitFailure;
}

int ReportUsage(std::string_view message) {
  WriteLine("orvane: " + std::string(message));
  return kExitFailure;
}

}  // namespace orvane::tool
