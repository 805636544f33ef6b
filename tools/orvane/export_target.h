// Where `export` writes: a database (a SQLite file or a PostgreSQL server)
// and, per table, one load in one transaction. What the two databases share
// as an interface; each writer lives in a file of its own.
#ifndef ORVANE_TOOLS_ORVANE_EXPORT_TARGET_H_
#define ORVANE_TOOLS_ORVANE_EXPORT_TARGET_H_

#include <memory>
#include <string>
#include <vector>

#include "export_cells.h"
#include "export_columns.h"

namespace orvane::tool {

// What to do when the database already has a table of the name.
enum class Existing : uint8_t {
  kRefuse,   // an error that changes nothing
  kReplace,  // drop it and create it anew
  kAppend,   // add the rows to it
};

// One table's load. Begin opens the transaction and makes the table; Row
// adds a row; Commit ends the transaction. A load that is not committed is
// rolled back when the object goes (or the process ends): nothing of it
// stays in the database. Each call gives false after a failure, with
// error() saying what the database said.
class TableLoad {
 public:
  virtual ~TableLoad() = default;
  virtual bool Begin(const TablePlan& plan, Existing existing) = 0;
  virtual bool Row(const std::vector<SqlCell>& cells) = 0;
  virtual bool Commit() = 0;
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

// A database to load tables into. Start may be called from several
// threads at once; each load has its own connection.
class Target {
 public:
  virtual ~Target() = default;
  // A connection for one table's load; nullptr with `error` set when the
  // database cannot be reached.
  virtual std::unique_ptr<TableLoad> Start(std::string& error) = 0;

  // `destination` names a PostgreSQL database when it is a postgresql:// or
  // postgres:// URI, else a SQLite file (made when missing). `schema`:
  // PostgreSQL's schema for the tables, empty for the default.
  static std::unique_ptr<Target> Make(const std::string& destination, const std::string& schema,
                                      std::string& error);
};

}  // namespace orvane::tool

#endif  // ORVANE_TOOLS_ORVANE_EXPORT_TARGET_H_
