// The PostgreSQL writer of `export`, through libpq: a table's rows sent with
// COPY in one transaction, each load on a connection of its own.
#ifndef ORVANE_TOOLS_ORVANE_EXPORT_POSTGRES_H_
#define ORVANE_TOOLS_ORVANE_EXPORT_POSTGRES_H_

#include <memory>
#include <string>

#include "export_target.h"

namespace orvane::tool {

// Whether `destination` is a PostgreSQL connection URI.
bool IsPostgresUri(const std::string& destination);

// The database `uri` names; tables go into `schema` (empty: the connection's
// current schema). Connects once now, so that a server that cannot be
// reached fails before any table is read.
std::unique_ptr<Target> MakePostgresTarget(const std::string& uri, const std::string& schema,
                                           std::string& error);

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_EXPORT_POSTGRES_H_
