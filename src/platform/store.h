#pragma once
// The key-value settings store. Every write is durable when it returns; inside a transaction,
// when the outermost commit returns.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  // A key written with another type reads as absent for this type (the default is returned).
  virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) = 0;
  virtual void SetInt(std::string_view key, int32_t value) = 0;
  virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual bool HasKey(std::string_view key) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  virtual void Flush() = 0;

  // Groups writes so that they land together or not at all. Transactions nest by count: only the
  // outermost begin and commit reach the backend. A rollback at any depth undoes the whole
  // outermost transaction; writes made after it, until the outermost level ends, are dropped.
  // A commit that cannot be made (a full disk, an I/O error, a write in it that failed) is rolled
  // back, logged and answered with false: nothing of it was stored. An inner commit answers
  // false once the transaction is lost already, else true (the outermost one decides). Use
  // StoreTransaction below.
  virtual void BeginTransaction() = 0;
  [[nodiscard]] virtual bool CommitTransaction() = 0;
  virtual void RollbackTransaction() = 0;
};

// Scoped transaction: rolls back when it goes out of scope without Commit (a failure or an
// exception half-way through a logical write leaves the store as it was).
class StoreTransaction {
 public:
  explicit StoreTransaction(KeyValueStore& store) : store_(&store) { store_->BeginTransaction(); }
  ~StoreTransaction() {
    if (store_) store_->RollbackTransaction();
  }
  StoreTransaction(const StoreTransaction&) = delete;
  StoreTransaction& operator=(const StoreTransaction&) = delete;

  // False when nothing of the transaction was stored.
  bool Commit() {
    if (!store_) return false;
    KeyValueStore* s = store_;
    store_ = nullptr;
    return s->CommitTransaction();
  }
  void Rollback() {
    if (!store_) return;
    KeyValueStore* s = store_;
    store_ = nullptr;
    s->RollbackTransaction();
  }

 private:
  KeyValueStore* store_;
};

// Keeps everything in memory: the command line and most tests.
std::unique_ptr<KeyValueStore> MakeMemoryStore();

struct StoreOpenResult {
  std::unique_ptr<KeyValueStore> store;  // null only when no store could be had at all
  std::string message;                   // what went wrong, for the log; empty when all was well
  std::string movedAsideTo;              // where a damaged file was moved, if one was
  // The file could not be used: `store` only keeps this run's settings in memory. `path` names
  // the file asked for.
  bool inMemory = false;
  std::string path;
};

// Opens (or creates) the SQLite store at `path`. A damaged file (corrupt, not a database, failing
// its integrity check) is moved aside, never emptied in place, and a new one is started; when no
// new one can be made it is put back. A file that cannot be used now (full disk, I/O error, no
// permission, in use) is left exactly as it is and the run keeps its settings in memory. The
// result says which.
StoreOpenResult OpenSqliteStore(const std::string& path);

// A copy in memory of the SQLite store at `path`, read without writing to it (read-only tools).
// `store` is null, and `message` says why, when there is no such file or it does not read.
StoreOpenResult ReadSqliteStoreCopy(const std::string& path);

}  // namespace platform
