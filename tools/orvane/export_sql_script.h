// `cat --format sql`: what `export` would load into PostgreSQL, as a script
// psql runs (BEGIN, CREATE TABLE, a COPY ... FROM stdin block in COPY's
// text form, COMMIT), for piping into psql as people do with pgdbf.
#ifndef ORVANE_TOOLS_ORVANE_EXPORT_SQL_SCRIPT_H_
#define ORVANE_TOOLS_ORVANE_EXPORT_SQL_SCRIPT_H_

#include <string>

#include "listing.h"

namespace orvane::tool {

// Writes the script for the table at `path` on stdout, with the columns of
// --fields (all by default), the records --deleted keeps (with a _deleted
// column unless it is skip) and the text read in --encoding; with --strict
// text that does not decode is a failure. --where, --raw and --order
// (`order` not empty) are refused. Gives the exit status.
int CatSqlScript(const std::string& path, const std::string& order, const ListingOptions& options);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_EXPORT_SQL_SCRIPT_H_
