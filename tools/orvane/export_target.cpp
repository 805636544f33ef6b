// Target::Make: the destination's form chooses the database.
#include "export_target.h"

#include "export_postgres.h"
#include "export_sqlite.h"

namespace orvane::tool {

std::unique_ptr<Target> Target::Make(const std::string& destination, const std::string& schema,
                                     std::string& error) {
  // Only a PostgreSQL URI goes to PostgreSQL; every other destination, whatever its form, is taken
  // as a SQLite file path.
  if (IsPostgresUri(destination)) return MakePostgresTarget(destination, schema, error);
  if (!schema.empty()) {
    error = "--schema is for PostgreSQL; a SQLite file has no schemas";
    return nullptr;
  }
  return MakeSqliteTarget(destination, error);
}

}  // namespace orvane::tool
