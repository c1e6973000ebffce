/*
 * Runs SQL on SQLite through sqlite3 and on PostgreSQL through libpq, turning results into rows of
 * optional text and failures into SqlError. SqlPool hands out connections as leases; a lease gives
 * its connection back when it ends, and only a healthy one outside a transaction is kept. SQLite
 * writers also share one process-wide mutex, held for a single statement or from Begin() to the
 * end of the transaction. That mutex is not recursive and belongs to a thread, so a thread inside
 * a SQLite transaction must not write through a second connection, and must end the transaction
 * itself.
 */
#include "server/sql.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <chrono>
#include <thread>

namespace server {

// NULL and a missing cell read as 0, and so does text that does not start with a number or does
// not fit 64 bits. Parsing stops at the first character that is not a digit: "12abc" gives 12.
int64_t SqlRow::Int(size_t i) const {
  if (Null(i)) return 0;
  const std::string& s = *cells[i];
  int64_t v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

namespace {

// SQLite takes one writer at a time; writers of this process queue here instead of sleeping and
// retrying in the busy handler (which made the slowest requests wait seconds under load). Other
// processes on the same file still meet the busy timeout.
std::mutex& SqliteWriter() {
  static std::mutex m;
  return m;
}

// Decides by the first six characters, in capitals. Anything else, a WITH query included, counts
// as a write, which costs no more than a wait for the mutex.
bool Reads(std::string_view sql) {
  while (!sql.empty() && (sql.front() == ' ' || sql.front() == '\n')) sql.remove_prefix(1);
  return sql.size() >= 6 && (sql.substr(0, 6) == "SELECT" || sql.substr(0, 6) == "PRAGMA");
}

class SqliteConnection final : public SqlConnection {
 public:
  explicit SqliteConnection(const std::string& path) {
    // NOMUTEX leaves out SQLite's own locking of the connection, so it may serve only one thread
    // at a time; the pool's leases see to that.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      // A failed open can still leave a handle behind, which must be closed after its message has
      // been read.
      sqlite3_close(db_);
      db_ = nullptr;
      throw SqlError("cannot open " + path + ": " + why);
    }
    // Writers of other processes (a migration, set-password) wait instead of failing.
    sqlite3_busy_timeout(db_, 10000);
    Run("PRAGMA journal_mode=WAL", {});
    Run("PRAGMA synchronous=FULL", {});
    // SQLite checks REFERENCES clauses only when this is on, and it is a setting of the
    // connection, so each new one needs it.
    Run("PRAGMA foreign_keys=ON", {});
  }
  ~SqliteConnection() override { sqlite3_close_v2(db_); }

  SqlEngine Engine() const override { return SqlEngine::Sqlite; }

  SqlRows Query(std::string_view sql, const SqlParams& params) override {
    std::unique_lock<std::mutex> writer;
    // Inside a transaction Begin() already holds the mutex, and locking it again would hang the
    // thread. Plain reads skip it, as WAL lets them run beside a writer.
    if (!inTransaction_ && !Reads(sql)) writer = std::unique_lock(SqliteWriter());
    return Run(sql, params);
  }
  void Begin() override {
    SqliteWriter().lock();
    try {
      // IMMEDIATE takes the file's write lock now, so a transaction that reads first cannot fail
      // later when it goes on to write.
      Run("BEGIN IMMEDIATE", {});
    } catch (...) {
      SqliteWriter().unlock();
      throw;
    }
    inTransaction_ = true;
  }
  void Commit() override { End("COMMIT"); }
  void Rollback() override {
    // A failed COMMIT has already been cleaned up by End(), so the Rollback() that InTransaction()
    // then calls must do nothing, or the mutex would be unlocked twice.
    if (!inTransaction_) return;
    try {
      End("ROLLBACK");
    } catch (...) {
    }
  }
  bool Healthy() override { return healthy_ && !inTransaction_ && sqlite3_get_autocommit(db_); }

 private:
  // Ends the transaction; the write lock goes with it whatever happens.
  void End(const char* sql) {
    struct Release {
      SqliteConnection* c;
      ~Release() {
        // A COMMIT that fails, for example on a busy file, can leave the transaction open; it is
        // rolled back here, before the next writer gets the mutex.
        if (!sqlite3_get_autocommit(c->db_)) {
          sqlite3_exec(c->db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        c->inTransaction_ = false;
        SqliteWriter().unlock();
      }
    } release{this};
    Run(sql, {});
  }

  SqlRows Run(std::string_view sql, const SqlParams& params) {
    sqlite3_stmt* st = nullptr;
    // The length is passed because a string_view need not end in a zero byte. Only the first
    // statement of the text is compiled, which is why migrations are split beforehand.
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK)
      throw SqlError(std::string("sqlite: ") + sqlite3_errmsg(db_));
    struct Finalize {
      sqlite3_stmt* s;
      ~Finalize() { sqlite3_finalize(s); }
    } finalize{st};
    for (size_t i = 0; i < params.size(); ++i) {
      const int n = static_cast<int>(i + 1);
      // Placeholders count from 1. Integers travel as decimal text in SqlValue and are bound as
      // 64-bit numbers again; TRANSIENT makes SQLite keep its own copy of a text.
      const SqlValue& p = params[i];
      int rc;
      if (p.IsNull()) rc = sqlite3_bind_null(st, n);
      else if (p.IsInt()) rc = sqlite3_bind_int64(st, n, std::stoll(p.Text()));
      else rc = sqlite3_bind_text(st, n, p.Text().data(), static_cast<int>(p.Text().size()), SQLITE_TRANSIENT);
      if (rc != SQLITE_OK) throw SqlError(std::string("sqlite bind: ") + sqlite3_errmsg(db_));
    }
    SqlRows rows;
    for (;;) {
      const int rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        // These errors concern the file itself, so the connection is not reused; after others,
        // such as a broken constraint, it stays in service.
        if (rc == SQLITE_CORRUPT || rc == SQLITE_IOERR || rc == SQLITE_NOTADB) healthy_ = false;
        throw SqlError(std::string("sqlite: ") + sqlite3_errmsg(db_));
      }
      SqlRow row;
      const int cols = sqlite3_column_count(st);
      for (int c = 0; c < cols; ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_NULL) {
          row.cells.emplace_back(std::nullopt);
        } else {
          // The text is fetched before its length, since the conversion to text can change the
          // byte count.
          const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
          row.cells.emplace_back(std::string(t, static_cast<size_t>(sqlite3_column_bytes(st, c))));
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  sqlite3* db_ = nullptr;
  bool healthy_ = true;
  bool inTransaction_ = false;
};

class PostgresConnection final : public SqlConnection {
 public:
  explicit PostgresConnection(const std::string& conninfo) {
    conn_ = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
      // The message names the host and the user, never the password.
      std::string why = PQerrorMessage(conn_);
      PQfinish(conn_);
      conn_ = nullptr;
      while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
      throw SqlError("cannot connect to PostgreSQL: " + why);
    }
    Exec("SET client_min_messages TO warning");
  }
  ~PostgresConnection() override { PQfinish(conn_); }

  SqlEngine Engine() const override { return SqlEngine::Postgres; }

  SqlRows Query(std::string_view sql, const SqlParams& params) override {
    // `?` becomes $n; the statements of this program hold no `?` inside a literal.
    std::string text;
    text.reserve(sql.size() + 16);
    int n = 0;
    // "a = ? AND b = ?" becomes "a = $1 AND b = $2", so the order of the parameters is the order
    // of the question marks.
    for (char c : sql) {
      if (c == '?') {
        text += '$';
        text += std::to_string(++n);
      } else {
        text += c;
      }
    }
    std::vector<const char*> values;
    values.reserve(params.size());
    // These pointers lead into the strings of `params`, which outlive the call. A null pointer
    // stands for NULL, and the server works out each parameter's type from the statement.
    for (const SqlValue& p : params) values.push_back(p.IsNull() ? nullptr : p.Text().c_str());
    PGresult* r = PQexecParams(conn_, text.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0);
    struct Clear {
      PGresult* r;
      ~Clear() { PQclear(r); }
    } clear{r};
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
      // Only the primary message: the detail of a constraint names the values (an identity).
      const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
      std::string why = primary ? primary : PQerrorMessage(conn_);
      while (!why.empty() && why.back() == '\n') why.pop_back();
      throw SqlError("postgresql: " + why);
    }
    SqlRows rows;
    const int nrows = PQntuples(r), ncols = PQnfields(r);
    rows.reserve(static_cast<size_t>(nrows));
    for (int i = 0; i < nrows; ++i) {
      SqlRow row;
      for (int c = 0; c < ncols; ++c) {
        if (PQgetisnull(r, i, c)) row.cells.emplace_back(std::nullopt);
        else row.cells.emplace_back(std::string(PQgetvalue(r, i, c), static_cast<size_t>(PQgetlength(r, i, c))));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }
  void Begin() override { Exec("BEGIN"); }
  void Commit() override { Exec("COMMIT"); }
  void Rollback() override {
    // After a failed statement PostgreSQL refuses further work until a ROLLBACK; when no
    // transaction is open there is nothing to send.
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) Exec("ROLLBACK");
  }
  bool Healthy() override { return PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE; }

 private:
  PGconn* conn_ = nullptr;
};

}  // namespace

std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path) { return std::make_unique<SqliteConnection>(path); }
std::unique_ptr<SqlConnection> OpenPostgres(const std::string& conninfo) {
  return std::make_unique<PostgresConnection>(conninfo);
}

SqlPool::Lease SqlPool::Get() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(c));
    }
  }
  // Connecting can be slow, so it happens after the mutex is released and does not hold up other
  // requests.
  return Lease(*this, factory_());
}

void SqlPool::Return(std::unique_ptr<SqlConnection> c) {
  // A connection not put back is closed when `c` goes out of scope; the same happens to a healthy
  // one once 64 are idle.
  if (!c->Healthy()) return;
  std::lock_guard lock(mutex_);
  if (idle_.size() < 64) idle_.push_back(std::move(c));
}

}  // namespace server
