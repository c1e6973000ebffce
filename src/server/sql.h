#pragma once
// The server's two database engines behind one small interface: a statement with `?` placeholders
// and bound text parameters, rows of text back. SQLite reads `?` as it is; PostgreSQL gets them
// numbered ($1, $2, ...). Nothing from outside is ever put into the statement's text.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// One bound value: absent (NULL), an integer or a text.
class SqlValue {
 public:
  SqlValue() = default;
  SqlValue(std::nullopt_t) {}
  SqlValue(int64_t v) : text_(std::to_string(v)), isInt_(true) {}
  SqlValue(int v) : SqlValue(static_cast<int64_t>(v)) {}
  SqlValue(std::string v) : text_(std::move(v)) {}
  SqlValue(std::string_view v) : text_(std::string(v)) {}
  SqlValue(const char* v) : text_(std::string(v)) {}
  bool IsNull() const { return !text_.has_value(); }
  bool IsInt() const { return isInt_; }
  const std::string& Text() const { return *text_; }

 private:
  std::optional<std::string> text_;
  bool isInt_ = false;
};

using SqlParams = std::vector<SqlValue>;

struct SqlRow {
  std::vector<std::optional<std::string>> cells;
  std::string Text(size_t i) const { return i < cells.size() && cells[i] ? *cells[i] : std::string(); }
  int64_t Int(size_t i) const;
  bool Null(size_t i) const { return i >= cells.size() || !cells[i]; }
};

using SqlRows = std::vector<SqlRow>;

// A failed statement or a lost connection; the request that met it answers 500 and stores nothing.
class SqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class SqlEngine { Sqlite, Postgres };

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  virtual SqlEngine Engine() const = 0;
  virtual SqlRows Query(std::string_view sql, const SqlParams& params = {}) = 0;
  void Exec(std::string_view sql, const SqlParams& params = {}) { Query(sql, params); }
  // A transaction that takes the write lock at once (SQLite: BEGIN IMMEDIATE).
  virtual void Begin() = 0;
  // Returns once the transaction is durable.
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // False once the connection is broken (it is then dropped, not put back in the pool).
  virtual bool Healthy() = 0;
};

// Opens `data`/tavelon.sqlite3 (WAL, full sync: a commit is on disk when it returns).
std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path);
// A libpq connection string, e.g. postgresql://user@host:5432/db.
std::unique_ptr<SqlConnection> OpenPostgres(const std::string& conninfo);

// Connections are made on demand and kept for the next request; a broken one is dropped.
class SqlPool {
 public:
  using Factory = std::function<std::unique_ptr<SqlConnection>()>;
  SqlPool(Factory factory, SqlEngine engine) : factory_(std::move(factory)), engine_(engine) {}

  class Lease {
   public:
    Lease(SqlPool& pool, std::unique_ptr<SqlConnection> c) : pool_(&pool), c_(std::move(c)) {}
    Lease(Lease&& o) noexcept : pool_(o.pool_), c_(std::move(o.c_)) {}
    Lease& operator=(Lease&&) = delete;
    ~Lease() {
      if (c_) pool_->Return(std::move(c_));
    }
    SqlConnection* operator->() { return c_.get(); }
    SqlConnection& operator*() { return *c_; }

   private:
    SqlPool* pool_;
    std::unique_ptr<SqlConnection> c_;
  };

  Lease Get();
  SqlEngine Engine() const { return engine_; }

 private:
  void Return(std::unique_ptr<SqlConnection> c);
  Factory factory_;
  SqlEngine engine_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<SqlConnection>> idle_;
};

// Runs `f` in one transaction; rolled back when it throws.
template <class F>
auto InTransaction(SqlConnection& c, F&& f) {
  c.Begin();
  try {
    if constexpr (std::is_void_v<decltype(f())>) {
      f();
      c.Commit();
    } else {
      auto r = f();
      c.Commit();
      return r;
    }
  } catch (...) {
    try {
      c.Rollback();
    } catch (...) {
    }
    throw;
  }
}

}  // namespace server
