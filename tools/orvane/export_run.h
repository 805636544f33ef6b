// A whole `export`: the tables loaded by up to `jobs` loads at once, a
// progress bar on a terminal, Ctrl-C turned into a clean stop, and a summary
// line per table.
#ifndef ORVANE_TOOLS_ORVANE_EXPORT_RUN_H_
#define ORVANE_TOOLS_ORVANE_EXPORT_RUN_H_

#include <vector>

#include "export_load.h"

namespace orvane::tool {

// Loads `sources` into `target`. After the first table that fails no other
// table is started; loads under way finish. Ctrl-C (or SIGTERM) stops every
// load, committing none of those under way. Each table's outcome is printed
// on stdout ("PATH: N records into NAME", "PATH: not loaded"), each failure
// reported on stderr as "orvane: PATH: what went wrong". Gives the exit status.
int RunExport(const std::vector<Source>& sources, Target& target, const LoadSettings& settings,
              unsigned jobs);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_EXPORT_RUN_H_
