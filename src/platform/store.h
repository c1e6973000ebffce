#pragma once
// The key-value settings store. Every write is durable when it returns.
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
};

// Keeps everything in memory: the command line and most tests.
std::unique_ptr<KeyValueStore> MakeMemoryStore();

struct StoreOpenResult {
  std::unique_ptr<KeyValueStore> store;  // null only when no store could be had at all
  std::string message;                   // what went wrong, for the log; empty when all was well
  std::string movedAsideTo;              // where a damaged file was moved, if one was
};

// Opens (or creates) the SQLite store at `path`. A damaged or unreadable file is moved aside
// (never emptied in place) and a new one is started; the result says so.
StoreOpenResult OpenSqliteStore(const std::string& path);

}  // namespace platform
