// Loading a table into a SQLite file: BEGIN IMMEDIATE, the table made (or
// dropped and made, or kept), one prepared INSERT whose parameters take each
// row's cells, COMMIT. A load not committed is rolled back.
#include "export_sqlite.h"

#include <sqlite3.h>

#include <mutex>

namespace orvane::tool {
namespace {

// How long a load waits for another program holding the file.
constexpr int kBusyMilliseconds = 60000;

class SqliteLoad : public TableLoad {
 public:
  // The lock is not taken here but in Begin, and the unique_lock gives it back when the load is
  // destroyed.
  SqliteLoad(sqlite3* db, std::mutex& turn) : db_(db), turn_(turn, std::defer_lock) {}
  ~SqliteLoad() override {
    // Finalizing a null statement does nothing, so this holds after Commit too.
    sqlite3_finalize(insert_);
    // open_ is true only from a successful BEGIN until a successful COMMIT, so an unfinished load
    // is rolled back before the connection closes.
    if (open_) Exec("ROLLBACK");
    sqlite3_close(db_);
  }

  bool Begin(const TablePlan& plan, Existing existing) override {
    // Loads of one target wait here for each other and keep their turn until destroyed, even past
    // a failure.
    turn_.lock();
    // IMMEDIATE takes the write lock now, not at the first write, and waits up to the busy timeout
    // for other programs.
    if (!Exec("BEGIN IMMEDIATE")) return false;
    open_ = true;
    bool exists = false;
    if (!Exists(plan.name, exists)) return false;
    const std::string table = QuoteIdentifier(plan.name);
    if (exists && existing == Existing::kRefuse) {
      error_ = "the database already has a table " + plan.name + " (use --replace or --append)";
      return false;
    }
    if (exists && existing == Existing::kReplace && !Exec("DROP TABLE " + table)) return false;
    // The table is made when it was absent or just dropped; an append to an existing table keeps
    // its columns.
    if ((!exists || existing == Existing::kReplace) && !Exec(CreateStatement(plan, table))) {
      return false;
    }
    return Prepare(InsertStatement(plan, table));
  }

  bool Row(const std::vector<SqlCell>& cells) override {
    for (size_t i = 0; i < cells.size(); ++i) {
      // Parameters count from 1, so cell i binds to ?(i+1).
      if (!Bind(static_cast<int>(i + 1), cells[i])) return Failed();
    }
    const int stepped = sqlite3_step(insert_);
    // The reset readies the statement for the next row even after a failed step; each row binds
    // every parameter again.
    sqlite3_reset(insert_);
    // Any step result other than DONE records the database's message and gives false.
    return stepped == SQLITE_DONE || Failed();
  }

  bool Commit() override {
    // The insert statement is finalized before COMMIT, and the null pointer keeps the destructor
    // from finalizing it twice.
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (!Exec("COMMIT")) return false;
    open_ = false;
    return true;
  }

 private:
  bool Failed() {
    error_ = sqlite3_errmsg(db_);
    return false;
  }

  bool Exec(const std::string& sql) {
    // Failed() always gives false, so any result other than SQLITE_OK gives false with the message
    // kept in error_.
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK || Failed();
  }

  bool Prepare(const std::string& sql) {
    return sqlite3_prepare_v2(db_, sql.c_str(), -1, &insert_, nullptr) == SQLITE_OK || Failed();
  }

  // Table names in SQLite match without regard to letter case.
  bool Exists(const std::string& name, bool& exists) {
    sqlite3_stmt* query = nullptr;
    const char* sql =
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE";
    if (sqlite3_prepare_v2(db_, sql, -1, &query, nullptr) != SQLITE_OK) return Failed();
    // SQLITE_STATIC is enough here: `name` outlives the step and finalize below.
    sqlite3_bind_text(query, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    const int stepped = sqlite3_step(query);
    sqlite3_finalize(query);
    exists = stepped == SQLITE_ROW;
    // ROW means a table of the name exists, DONE means none does; anything else is a failure.
    return stepped == SQLITE_ROW || stepped == SQLITE_DONE || Failed();
  }

  bool Bind(int n, const SqlCell& cell) {
    // SQLITE_STATIC does not copy: the cells must stay unchanged until the step in Row.
    const int length = static_cast<int>(cell.text.size());
    switch (cell.kind) {
      case SqlCell::Kind::kNull: return sqlite3_bind_null(insert_, n) == SQLITE_OK;
      case SqlCell::Kind::kText:
        return sqlite3_bind_text(insert_, n, cell.text.data(), length, SQLITE_STATIC) == SQLITE_OK;
      case SqlCell::Kind::kInteger: return sqlite3_bind_int64(insert_, n, cell.integer) == SQLITE_OK;
      case SqlCell::Kind::kReal: return sqlite3_bind_double(insert_, n, cell.real) == SQLITE_OK;
      case SqlCell::Kind::kBoolean:
        return sqlite3_bind_int(insert_, n, cell.logical ? 1 : 0) == SQLITE_OK;
      case SqlCell::Kind::kBytes:
        return sqlite3_bind_blob(insert_, n, cell.text.data(), length, SQLITE_STATIC) == SQLITE_OK;
    }
    // Reached only for a kind not listed above; the bind fails and Row reports it.
    return false;
  }

  static std::string CreateStatement(const TablePlan& plan, const std::string& table) {
    std::string sql = "CREATE TABLE " + table + " (";
    for (size_t i = 0; i < plan.columns.size(); ++i) {
      if (i > 0) sql += ", ";
      sql += QuoteIdentifier(plan.columns[i].name) + " " +
             ColumnTypeName(plan.columns[i], Dialect::kSqlite);
    }
    return sql + ")";
  }

  static std::string InsertStatement(const TablePlan& plan, const std::string& table) {
    std::string names, places;
    for (size_t i = 0; i < plan.columns.size(); ++i) {
      if (i > 0) names += ", ", places += ", ";
      names += QuoteIdentifier(plan.columns[i].name);
      // Numbered to match Bind: three columns give "?1, ?2, ?3".
      places.append("?").append(std::to_string(i + 1));
    }
    return "INSERT INTO " + table + " (" + names + ") VALUES (" + places + ")";
  }

  sqlite3* db_;
  std::unique_lock<std::mutex> turn_;
  sqlite3_stmt* insert_ = nullptr;
  bool open_ = false;
};

class SqliteTarget : public Target {
 public:
  explicit SqliteTarget(std::string path) : path_(std::move(path)) {}

  std::unique_ptr<TableLoad> Start(std::string& error) override {
    sqlite3* db = nullptr;
    // NOMUTEX: SQLite does not serialize this connection, as each load uses its own from one
    // thread at a time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path_.c_str(), &db, flags, nullptr) != SQLITE_OK) {
      // Without a handle there is no message to read; closing a null handle does nothing.
      error = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
      sqlite3_close(db);
      return nullptr;
    }
    // BEGIN IMMEDIATE then waits up to a minute for another program's lock before it fails.
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    return std::make_unique<SqliteLoad>(db, turn_);
  }

 private:
  std::string path_;
  // Shared by every load this target starts, so only one of them writes the file at a time.
  std::mutex turn_;
};

}  // namespace

std::unique_ptr<Target> MakeSqliteTarget(const std::string& path, std::string& error) {
  // No count of the library's memory: it takes a lock around every allocation.
  // (Refused, harmlessly, when the library has already started.)
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  sqlite3* db = nullptr;  // made now, so that a path that cannot be a database fails first
  const int opened =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Reading sqlite_master makes SQLite read the file, so a file that is not a database fails here.
  const bool ok = opened == SQLITE_OK && sqlite3_exec(db, "SELECT count(*) FROM sqlite_master",
                                                      nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) error = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
  // This connection only checks the file; each load opens its own in Start.
  sqlite3_close(db);
  if (!ok) return nullptr;
  return std::make_unique<SqliteTarget>(path);
}

}  // namespace orvane::tool
