// The host in force and the two real/integer conversions.
#include "engine/host/host_services.h"

#include <cmath>

#include "engine/host/cpp_host.h"

namespace orvane::host {
namespace {

// The default host is a function-local static, so it is built on first use and exists whenever
// Host() falls back to it.
CppHost& DefaultHost() {
  static CppHost host;
  return host;
}

HostServices* g_host = nullptr;

}  // namespace

// While no host is installed, or after InstallHost(nullptr), this falls back to the default host,
// so the result is never null.
HostServices& Host() { return g_host != nullptr ? *g_host : DefaultHost(); }

void InstallHost(HostServices* host) { g_host = host; }

uint32_t RealToLong(double x) {
  if (!std::isfinite(x)) return 0;
  const double magnitude = std::fabs(x);
  if (magnitude < 1.0 || magnitude >= 4294967296.0) return 0;
  const auto bits = static_cast<uint32_t>(magnitude);
  // Negating in unsigned 32 bits gives the two's complement: -3.7 truncates to 3 and gives
  // 0xFFFFFFFD.
  return x < 0 ? 0u - bits : bits;
}

double LongToReal(uint32_t n) { return static_cast<double>(n); }

}  // namespace orvane::host
