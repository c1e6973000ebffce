// The settings store on SQLite: one file, WAL journal, synchronous=FULL, so a write is on disk when
// the call returns (inside a transaction: when the outermost commit returns). Keys and values are
// always bound as parameters.
#include <fmt/format.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/store.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int kKindInt = 1;
constexpr int kKindFloat = 2;
constexpr int kKindString = 3;
constexpr int kSchemaVersion = 1;
constexpr int kApplicationId = 0x54564c4e;  // "TVLN"
constexpr int kBusyTimeoutMs = 2000;
constexpr const char* kGetSql = "SELECT kind, value FROM kv WHERE name = ?1";
constexpr const char* kSetSql =
    "INSERT INTO kv(name, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(name) DO UPDATE SET kind = excluded.kind, value = excluded.value";

// Resets a cached statement and clears its bindings when the call is done with it.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
  ~StatementUse() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  sqlite3_stmt* get() const { return s_; }

 private:
  sqlite3_stmt* s_;
};

void BindText(sqlite3_stmt* s, int index, std::string_view text) {
  // SQLITE_TRANSIENT: SQLite copies the bytes, so a view into a temporary is fine.
  sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

class SqliteStore final : public KeyValueStore {
 public:
  SqliteStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  ~SqliteStore() override {
    for (sqlite3_stmt* s : {get_, set_, has_, delete_, deleteAll_}) sqlite3_finalize(s);
    sqlite3_close(db_);
  }

  // Prepares the cached statements; SQLITE_OK, or the code of what went wrong.
  int Prepare(std::string* error) {
    struct Item {
      sqlite3_stmt** slot;
      const char* sql;
    };
    const Item items[] = {
        {&get_, kGetSql},
        {&set_, kSetSql},
        {&has_, "SELECT 1 FROM kv WHERE name = ?1"},
        {&delete_, "DELETE FROM kv WHERE name = ?1"},
        {&deleteAll_, "DELETE FROM kv"},
    };
    for (const Item& it : items) {
      if (int rc = sqlite3_prepare_v3(db_, it.sql, -1, SQLITE_PREPARE_PERSISTENT, it.slot, nullptr);
          rc != SQLITE_OK) {
        *error = sqlite3_errmsg(db_);
        return rc;
      }
    }
    return SQLITE_OK;
  }

  int32_t GetInt(std::string_view key, int32_t defaultValue) override {
    StatementUse use(get_);
    if (!Find(use.get(), key, kKindInt)) return defaultValue;
    return static_cast<int32_t>(sqlite3_column_int64(use.get(), 1));
  }
  void SetInt(std::string_view key, int32_t value) override {
    if (Dropped("write", key)) return;
    StatementUse use(set_);
    BindText(use.get(), 1, key);
    sqlite3_bind_int(use.get(), 2, kKindInt);
    sqlite3_bind_int64(use.get(), 3, value);
    Run(use.get(), "write", key);
  }
  float GetFloat(std::string_view key, float defaultValue) override {
    StatementUse use(get_);
    if (!Find(use.get(), key, kKindFloat)) return defaultValue;
    // SQLite keeps a NaN as NULL.
    if (sqlite3_column_type(use.get(), 1) == SQLITE_NULL)
      return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(sqlite3_column_double(use.get(), 1));
  }
  void SetFloat(std::string_view key, float value) override {
    if (Dropped("write", key)) return;
    StatementUse use(set_);
    BindText(use.get(), 1, key);
    sqlite3_bind_int(use.get(), 2, kKindFloat);
    if (std::isnan(value))
      sqlite3_bind_null(use.get(), 3);
    else
      sqlite3_bind_double(use.get(), 3, static_cast<double>(value));
    Run(use.get(), "write", key);
  }
  std::string GetString(std::string_view key, std::string_view defaultValue) override {
    StatementUse use(get_);
    if (!Find(use.get(), key, kKindString)) return std::string(defaultValue);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(use.get(), 1));
    int bytes = sqlite3_column_bytes(use.get(), 1);
    return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
  }
  void SetString(std::string_view key, std::string_view value) override {
    if (Dropped("write", key)) return;
    StatementUse use(set_);
    BindText(use.get(), 1, key);
    sqlite3_bind_int(use.get(), 2, kKindString);
    BindText(use.get(), 3, value);
    Run(use.get(), "write", key);
  }
  bool HasKey(std::string_view key) override {
    StatementUse use(has_);
    BindText(use.get(), 1, key);
    int rc = sqlite3_step(use.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Report("read", key);
    return rc == SQLITE_ROW;
  }
  void DeleteKey(std::string_view key) override {
    if (Dropped("delete", key)) return;
    StatementUse use(delete_);
    BindText(use.get(), 1, key);
    Run(use.get(), "delete", key);
  }
  void DeleteAll() override {
    if (Dropped("delete all", {})) return;
    StatementUse use(deleteAll_);
    Run(use.get(), "delete all", {});
  }
  void Flush() override {
    // Every write is already synced; this only folds the journal back into the main file, which
    // waits for the outermost commit.
    if (depth_ > 0) return;
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) !=
        SQLITE_OK)
      Report("checkpoint");
  }

  void BeginTransaction() override {
    if (depth_++ > 0) return;
    // IMMEDIATE takes the write lock now, so the commit cannot fail for a reader's sake.
    if (!Exec("BEGIN IMMEDIATE")) {
      Report("begin");
      // Without a transaction the writes would land one by one, half an operation at a time.
      doomed_ = true;
    }
  }
  bool CommitTransaction() override {
    if (depth_ == 0) {
      Log("settings store {}: commit without a transaction", path_);
      return false;
    }
    if (--depth_ > 0) return !doomed_;
    if (doomed_) {
      doomed_ = false;
      Log("settings store {}: commit of a transaction that was rolled back", path_);
      return false;
    }
    if (!Exec("COMMIT")) {
      Report("commit");
      // Leaves the file as before the transaction rather than a transaction left open.
      if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
      return false;
    }
    return true;
  }
  void RollbackTransaction() override {
    if (depth_ == 0) {
      Log("settings store {}: rollback without a transaction", path_);
      return;
    }
    if (!doomed_) {
      if (!sqlite3_get_autocommit(db_) && !Exec("ROLLBACK")) Report("rollback");
      doomed_ = true;
    }
    if (--depth_ == 0) doomed_ = false;
  }

 private:
  bool Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  // A write after a rollback, before the outermost level ends, is not made.
  bool Dropped(const char* what, std::string_view key) {
    if (!doomed_) return false;
    Log("settings store {}: {} of \"{}\" dropped: its transaction was rolled back", path_, what,
        key);
    return true;
  }

  // Steps the lookup; true when the key is there with the wanted kind (row left on the statement).
  bool Find(sqlite3_stmt* s, std::string_view key, int kind) {
    BindText(s, 1, key);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return sqlite3_column_int(s, 0) == kind;
    if (rc != SQLITE_DONE) Report("read", key);
    return false;
  }
  void Run(sqlite3_stmt* s, const char* what, std::string_view key) {
    if (sqlite3_step(s) == SQLITE_DONE) return;
    Report(what, key);
    // A write that failed inside a transaction fails the whole of it: all or nothing.
    if (depth_ > 0 && !doomed_) {
      if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
      doomed_ = true;
    }
  }
  void Report(const char* what, std::string_view key) {
    Log("settings store {}: {} failed for key \"{}\": {}", path_, what, key, sqlite3_errmsg(db_));
  }
  void Report(const char* what) { Log("settings store {}: {} failed: {}", path_, what, sqlite3_errmsg(db_)); }

  sqlite3* db_;
  std::string path_;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* has_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  int depth_ = 0;
  bool doomed_ = false;  // the outermost transaction was rolled back (or never began)
};

enum class Outcome { Ok, Damaged, Busy, ReadOnly, Failed };

struct Attempt {
  std::unique_ptr<SqliteStore> store;
  Outcome outcome = Outcome::Failed;
  std::string reason;
};

bool IsBusy(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Only these say that the bytes of the file are bad. A full disk, an I/O error or a permission
// problem says nothing about them: such a file is left exactly as it is.
bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Runs one statement and hands back its first text column (or "" when it gives no row).
int QueryText(sqlite3* db, const char* sql, std::string* out) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(s);
    return rc;
  }
  rc = sqlite3_step(s);
  out->clear();
  if (rc == SQLITE_ROW) {
    if (const unsigned char* t = sqlite3_column_text(s, 0)) *out = reinterpret_cast<const char*>(t);
    rc = SQLITE_OK;
  } else if (rc == SQLITE_DONE) {
    rc = SQLITE_OK;
  }
  sqlite3_finalize(s);
  return rc;
}

// Opens the file and checks that it is a healthy store of ours before anything is written to it.
// `existing` says whether the file was there before: only then can a failure mean damage.
Attempt TryOpen(const std::string& path, bool existing) {
  Attempt a;
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | (existing ? 0 : SQLITE_OPEN_CREATE);
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  auto fail = [&](int code, std::string why) {
    a.reason = std::move(why);
    if (IsBusy(code))
      a.outcome = Outcome::Busy;
    else
      a.outcome = existing && IsDamage(code) ? Outcome::Damaged : Outcome::Failed;
    sqlite3_close(db);
    return std::move(a);
  };
  if (rc != SQLITE_OK) return fail(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // While checking, closing must not fold a journal into a file we may still move aside.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  // SQLite quietly opens a file it may not write read-only; every later write would fail.
  if (sqlite3_db_readonly(db, "main") == 1) {
    a.reason = "the file cannot be written";
    a.outcome = Outcome::ReadOnly;
    sqlite3_close(db);
    return a;
  }
  std::string text;
  rc = QueryText(db, "PRAGMA quick_check(1)", &text);
  if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
  if (text != "ok") return fail(SQLITE_CORRUPT, "integrity check failed: " + text);

  rc = QueryText(db,
                 "SELECT count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'", &text);
  if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
  bool empty = text == "0";
  if (!empty) {
    rc = QueryText(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'kv'",
                   &text);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    if (text != "1")
      return fail(SQLITE_NOTADB, "the file is an SQLite database but not a settings store");
    // The table must take our reads and our upsert (which needs the key to be unique).
    for (const char* sql : {kGetSql, kSetSql}) {
      sqlite3_stmt* probe = nullptr;
      rc = sqlite3_prepare_v2(db, sql, -1, &probe, nullptr);
      sqlite3_finalize(probe);
      if (rc != SQLITE_OK)
        return fail(SQLITE_NOTADB, std::string("the settings table has another shape: ") +
                                       sqlite3_errmsg(db));
    }
  }

  rc = QueryText(db, "PRAGMA journal_mode=WAL", &text);
  if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
  if (text != "wal") Log("settings store {}: WAL journal not available, using \"{}\"", path, text);
  rc = QueryText(db, "PRAGMA synchronous=FULL", &text);
  if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
  if (empty) {
    const std::string create = fmt::format(
        "BEGIN;"
        "CREATE TABLE IF NOT EXISTS kv(name TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
        "value) WITHOUT ROWID;"
        "PRAGMA user_version={};"
        "PRAGMA application_id={};"
        "COMMIT;",
        kSchemaVersion, kApplicationId);
    char* err = nullptr;
    rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
      std::string why = err ? err : sqlite3_errstr(rc);
      sqlite3_free(err);
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return fail(rc, why);
    }
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  auto store = std::make_unique<SqliteStore>(db, path);
  db = nullptr;  // owned by the store now
  std::string why;
  if (int code = store->Prepare(&why); code != SQLITE_OK) {
    a.reason = "the file is not a settings store of this game: " + why;
    a.outcome = existing && IsDamage(code) ? Outcome::Damaged : Outcome::Failed;
    return a;
  }
  a.store = std::move(store);
  a.outcome = Outcome::Ok;
  return a;
}

std::string DamagedName(const std::string& path) {
  LocalDateTime t = CurrentClock().Now();
  std::string base = fmt::format("{}.damaged-{:04}{:02}{:02}-{:02}{:02}{:02}", path, t.year,
                                 t.month, t.day, t.hour, t.minute, t.second);
  std::string name = base;
  std::error_code ec;
  for (int n = 2; fs::exists(name, ec) || fs::exists(name + "-wal", ec); ++n)
    name = fmt::format("{}-{}", base, n);
  return name;
}

// Moves the file and its journal files aside, bytes untouched. Returns "" or what went wrong.
std::string MoveAside(const std::string& path, const std::string& target) {
  std::error_code ec;
  fs::rename(path, target, ec);
  if (ec) return fmt::format("could not move it to {}: {}", target, ec.message());
  for (const char* suffix : {"-wal", "-shm"}) {
    std::string from = path + suffix;
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, target + suffix, ec);
    // A journal left behind would be replayed into the new file.
    if (ec) return fmt::format("could not move {} aside: {}", from, ec.message());
  }
  return {};
}

// Removes what a failed create left behind at `path`: an empty file, and with `journals` (when
// the old ones were moved away with their file) the journal files it made.
void RemoveCreated(const std::string& path, bool journals) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0 && !ec) fs::remove(path, ec);
  if (!journals) return;
  for (const char* suffix : {"-wal", "-shm"}) fs::remove(path + suffix, ec);
}

StoreOpenResult InMemory(std::string message, std::string movedAsideTo = {}) {
  StoreOpenResult r;
  r.store = MakeMemoryStore();
  r.inMemory = true;
  r.message = std::move(message) + "; settings are kept in memory for this run only";
  r.movedAsideTo = std::move(movedAsideTo);
  return r;
}

}  // namespace

static StoreOpenResult OpenSqliteStoreAt(const std::string& path);

StoreOpenResult OpenSqliteStore(const std::string& path) {
  StoreOpenResult r = OpenSqliteStoreAt(path);
  r.path = path;
  return r;
}

static StoreOpenResult OpenSqliteStoreAt(const std::string& path) {
  if (path.empty()) return InMemory("settings store: no file name given");
  std::error_code ec;
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    fs::create_directories(parent, ec);
    if (ec)
      return InMemory(fmt::format("settings store {}: cannot create folder {}: {}", path,
                                  parent.string(), ec.message()));
  }
  fs::file_status st = fs::status(path, ec);
  bool existing = fs::exists(st);
  if (existing && !fs::is_regular_file(st))
    return InMemory(fmt::format("settings store {}: the path exists but is not a file", path));

  Attempt a = TryOpen(path, existing);
  if (a.outcome == Outcome::Ok) return {std::move(a.store), {}, {}, false, {}};
  if (a.outcome == Outcome::Busy)
    return InMemory(fmt::format("settings store {}: in use by another program ({})", path, a.reason));
  if (a.outcome == Outcome::ReadOnly)
    return InMemory(fmt::format("settings store {}: {}; it was left as it is", path, a.reason));
  if (a.outcome == Outcome::Failed && existing)
    return InMemory(fmt::format(
        "settings store {}: cannot be opened ({}); it was left as it is, nothing was moved or "
        "emptied", path, a.reason));
  if (a.outcome == Outcome::Failed) {
    RemoveCreated(path, false);
    return InMemory(fmt::format("settings store {}: cannot be created: {}", path, a.reason));
  }

  std::string target = DamagedName(path);
  std::string moveError = MoveAside(path, target);
  if (!moveError.empty())
    return InMemory(fmt::format("settings store {} is damaged ({}) and {}; it was left as it is",
                                path, a.reason, moveError));
  std::string message = fmt::format(
      "settings store {} was damaged or unreadable ({}); it was moved to {} and a new store was "
      "started",
      path, a.reason, target);
  Attempt fresh = TryOpen(path, false);
  if (fresh.outcome != Outcome::Ok) {
    // No empty file may take the old one's place: put the old one back, so that the next start
    // finds it (and tries again) instead of an empty store.
    RemoveCreated(path, true);
    std::string back = MoveAside(target, path);
    if (!back.empty())
      return InMemory(fmt::format("{}, but the new store cannot be created ({}); the damaged file "
                                  "stays at {} ({})",
                                  message, fresh.reason, target, back),
                      target);
    return InMemory(fmt::format("settings store {} is damaged ({}) and no new store can be made "
                                "({}); it was left as it is",
                                path, a.reason, fresh.reason));
  }
  return {std::move(fresh.store), message, target, false, {}};
}


StoreOpenResult ReadSqliteStoreCopy(const std::string& path) {
  StoreOpenResult r;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    r.message = fmt::format("settings store {}: no such file", path);
    return r;
  }
  // Without a journal beside it the file holds everything: read it as unchanging, so that not
  // even SQLite's shared-memory and journal files appear. With one (the game running, or a run
  // that stopped) the journal is read too.
  std::string uri = "file:";
  for (char c : fs::absolute(path, ec).string()) {
    if (c == '%' || c == '?' || c == '#') uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    else uri += c;
  }
  if (!fs::exists(path + "-wal", ec)) uri += "?immutable=1";
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  auto fail = [&](const std::string& why) {
    r.message = fmt::format("settings store {}: {}", path, why);
    sqlite3_close(db);
    r.store.reset();
    return std::move(r);
  };
  if (rc != SQLITE_OK) return fail(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // Closing must not fold the journal into the file or remove it: the folder stays as it was.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_stmt* s = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT name, kind, value FROM kv", -1, &s, nullptr);
  if (rc != SQLITE_OK) return fail(std::string("not a settings store of this game: ") + sqlite3_errmsg(db));
  r.store = MakeMemoryStore();
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    if (!name) continue;
    switch (sqlite3_column_int(s, 1)) {
      case kKindInt: r.store->SetInt(name, sqlite3_column_int(s, 2)); break;
      case kKindFloat: r.store->SetFloat(name, static_cast<float>(sqlite3_column_double(s, 2))); break;
      case kKindString: {
        const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        r.store->SetString(name, std::string_view(v ? v : "", static_cast<size_t>(sqlite3_column_bytes(s, 2))));
        break;
      }
      default: break;
    }
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) return fail(sqlite3_errmsg(db));
  sqlite3_close(db);
  return r;
}

}  // namespace platform
