// The public number text: the host in force's number-to-text service, so that
// a program outside the engine prints numbers exactly as the engine does.
#include "orvane_text.h"

#include "engine/host/host_services.h"

namespace orvane {

std::string NumberText(double value) {
  std::string text;
  host::Host().NumberText(value, 0, text);
  return text;
}

}  // namespace orvane
