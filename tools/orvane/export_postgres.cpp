// Loading a table into PostgreSQL: BEGIN, the table made in its schema (or
// dropped and made, or kept), COPY ... FROM STDIN in COPY's binary form (the
// server parses no text, so the load is faster than in the text form), sent
// in large pieces, COMMIT. Identifiers are quoted by libpq; values travel
// only inside the COPY stream. A load not committed ends its COPY with an
// error and rolls back; a process killed outright loses its connection,
// which rolls back too.
#include "export_postgres.h"

#include <libpq-fe.h>

#include <memory>
#include <string_view>

#include "export_copy_binary.h"

namespace orvane::tool {
namespace {

// How many bytes of COPY text gather before they are sent.
constexpr size_t kCopyChunk = 1 << 18;

using ResultHolder = std::unique_ptr<PGresult, decltype(&PQclear)>;

std::string ConnectionError(PGconn* conn) {
  std::string message = conn != nullptr ? PQerrorMessage(conn) : "out of memory";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return message;
}

// A connection in UTF-8, or nullptr with `error` set.
PGconn* Connect(const std::string& uri, std::string& error) {
  PGconn* conn = PQconnectdb(uri.c_str());
  if (conn == nullptr || PQstatus(conn) != CONNECTION_OK ||
      PQsetClientEncoding(conn, "UTF8") != 0) {
    error = ConnectionError(conn);
    PQfinish(conn);
    return nullptr;
  }
  return conn;
}

class PostgresLoad : public TableLoad {
 public:
  PostgresLoad(PGconn* conn, std::string schema) : conn_(conn), schema_(std::move(schema)) {}
  ~PostgresLoad() override {
    if (copying_ && PQputCopyEnd(conn_, "the load was abandoned") == 1) Drain();
    if (open_) Exec("ROLLBACK");
    PQfinish(conn_);
  }

  bool Begin(const TablePlan& plan, Existing existing) override {
    if (!Exec("BEGIN")) return false;
    open_ = true;
    if (schema_.empty() && !CurrentSchema()) return false;
    bool exists = false;
    std::string table;
    if (!Exists(plan.name, exists) || !QualifiedName(plan.name, table)) return false;
    if (exists && existing == Existing::kRefuse) {
      error_ = "the database already has a table " + schema_ + "." + plan.name +
               " (use --replace or --append)";
      return false;
    }
    if (exists && existing == Existing::kReplace && !Exec("DROP TABLE " + table)) return false;
    std::string columns, create;
    for (const SqlColumn& column : plan.columns) {
      std::string name;
      if (!Identifier(column.name, name)) return false;
      if (!columns.empty()) columns += ", ", create += ", ";
      columns += name;
      create += name + " " + ColumnTypeName(column, Dialect::kPostgres);
    }
    if ((!exists || existing == Existing::kReplace) &&
        !Exec("CREATE TABLE " + table + " (" + create + ")")) {
      return false;
    }
    plan_ = &plan;
    AppendBinaryHeader(buffer_);
    return StartCopy("COPY " + table + " (" + columns + ") FROM STDIN (FORMAT binary)");
  }

  bool Row(const std::vector<SqlCell>& cells) override {
    if (!AppendBinaryRow(*plan_, cells, buffer_, error_)) return false;
    return buffer_.size() < kCopyChunk || Send();
  }

  bool Commit() override {
    AppendBinaryTrailer(buffer_);
    if (!Send()) return false;
    copying_ = false;
    if (PQputCopyEnd(conn_, nullptr) != 1) return Failed();
    if (!Drain()) return false;
    if (!Exec("COMMIT")) return false;
    open_ = false;
    return true;
  }

 private:
  bool Failed() {
    error_ = ConnectionError(conn_);
    return false;
  }

  bool Exec(const std::string& sql) {
    const ResultHolder result(PQexec(conn_, sql.c_str()), &PQclear);
    return PQresultStatus(result.get()) == PGRES_COMMAND_OK || Failed();
  }

  bool StartCopy(const std::string& sql) {
    const ResultHolder result(PQexec(conn_, sql.c_str()), &PQclear);
    if (PQresultStatus(result.get()) != PGRES_COPY_IN) return Failed();
    copying_ = true;
    return true;
  }

  bool Send() {
    if (buffer_.empty()) return true;
    const int sent = PQputCopyData(conn_, buffer_.data(), static_cast<int>(buffer_.size()));
    buffer_.clear();
    return sent == 1 || Failed();
  }

  // Reads the results that follow a COPY's end; false when one is a failure.
  bool Drain() {
    bool ok = true;
    while (PGresult* result = PQgetResult(conn_)) {
      if (PQresultStatus(result) != PGRES_COMMAND_OK && ok) ok = Failed();
      PQclear(result);
    }
    return ok;
  }

  bool Identifier(const std::string& name, std::string& quoted) {
    char* escaped = PQescapeIdentifier(conn_, name.data(), name.size());
    if (escaped == nullptr) return Failed();
    quoted = escaped;
    PQfreemem(escaped);
    return true;
  }

  // Always the schema's name before the table's: an unqualified name could
  // find a table of another schema on the search path, even of the catalog.
  bool QualifiedName(const std::string& name, std::string& qualified) {
    std::string schema, table;
    if (!Identifier(schema_, schema) || !Identifier(name, table)) return false;
    qualified = schema + "." + table;
    return true;
  }

  bool CurrentSchema() {
    const ResultHolder result(PQexec(conn_, "SELECT current_schema()"), &PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) return Failed();
    if (PQntuples(result.get()) != 1 || PQgetisnull(result.get(), 0, 0)) {
      error_ = "the connection has no current schema to create tables in (use --schema)";
      return false;
    }
    schema_ = PQgetvalue(result.get(), 0, 0);
    return true;
  }

  bool Exists(const std::string& name, bool& exists) {
    const char* values[] = {schema_.c_str(), name.c_str()};
    const ResultHolder result(
        PQexecParams(conn_,
                     "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = $1 AND tablename = $2",
                     2, nullptr, values, nullptr, nullptr, 0),
        &PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) return Failed();
    exists = PQntuples(result.get()) > 0;
    return true;
  }

  PGconn* conn_;
  std::string schema_;
  const TablePlan* plan_ = nullptr;
  std::string buffer_;
  bool open_ = false;
  bool copying_ = false;
};

class PostgresTarget : public Target {
 public:
  PostgresTarget(std::string uri, std::string schema)
      : uri_(std::move(uri)), schema_(std::move(schema)) {}

  std::unique_ptr<TableLoad> Start(std::string& error) override {
    PGconn* conn = Connect(uri_, error);
    if (conn == nullptr) return nullptr;
    return std::make_unique<PostgresLoad>(conn, schema_);
  }

 private:
  std::string uri_;
  std::string schema_;
};

}  // namespace

bool IsPostgresUri(const std::string& destination) {
  const std::string_view text(destination);
  return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

std::unique_ptr<Target> MakePostgresTarget(const std::string& uri, const std::string& schema,
                                           std::string& error) {
  PGconn* conn = Connect(uri, error);
  if (conn == nullptr) return nullptr;
  PQfinish(conn);
  return std::make_unique<PostgresTarget>(uri, schema);
}

}  // namespace orvane::tool
