/*
 * Keeps settings in a map that lasts as long as the object, with nested transactions that can be
 * undone. Writes and deletes first ask whether the current transaction was already rolled back,
 * then journal the key's old value, and only then touch the map. Nesting is just a counter: a
 * rollback at any depth restores the state from before the outermost begin, and later changes are
 * dropped until that level ends. Reads go straight to the map, so they see uncommitted changes.
 */
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/log.h"
#include "platform/store.h"

namespace platform {
namespace {

class MemoryStore final : public KeyValueStore {
 public:
  int32_t GetInt(std::string_view key, int32_t defaultValue) override {
    return Read<int32_t>(key, defaultValue);
  }
  void SetInt(std::string_view key, int32_t value) override { Write(key, value); }
  float GetFloat(std::string_view key, float defaultValue) override {
    return Read<float>(key, defaultValue);
  }
  void SetFloat(std::string_view key, float value) override { Write(key, value); }
  std::string GetString(std::string_view key, std::string_view defaultValue) override {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::string(defaultValue);
  }
  void SetString(std::string_view key, std::string_view value) override {
    Write(key, std::string(value));
  }
  bool HasKey(std::string_view key) override { return values_.find(key) != values_.end(); }
  void DeleteKey(std::string_view key) override {
    if (Dropped("delete", key)) return;
    auto it = values_.find(key);
    if (it == values_.end()) return;
    // Must come before the erase: both arguments refer into the entry that is about to go.
    Remember(it->first, it->second);
    values_.erase(it);
  }
  void DeleteAll() override {
    if (Dropped("delete all", {})) return;
    if (depth_ > 0)
      for (auto& [k, v] : values_) Remember(k, v);
    values_.clear();
  }
  void Flush() override {}

  void BeginTransaction() override { ++depth_; }
  bool CommitTransaction() override {
    if (depth_ == 0) {
      Log("memory store: commit without a transaction");
      return false;
    }
    // An inner commit keeps the journal, since an outer rollback may still need it. Begin, begin,
    // rollback, commit: the rollback leaves depth 1 and doomed_ set, so the last commit reaches 0
    // and returns false.
    if (--depth_ > 0) return !doomed_;
    const bool stored = !doomed_;
    if (!stored) Log("memory store: commit of a transaction that was rolled back");
    doomed_ = false;
    undo_.clear();
    return stored;
  }
  void RollbackTransaction() override {
    if (depth_ == 0) {
      Log("memory store: rollback without a transaction");
      return;
    }
    if (!doomed_) {
      for (auto& [key, old] : undo_) {
        // An empty optional marks a key that the transaction created, so undoing it means erasing
        // it.
        if (old)
          values_.insert_or_assign(key, std::move(*old));
        else
          values_.erase(key);
      }
      undo_.clear();
      doomed_ = true;
    }
    if (--depth_ == 0) doomed_ = false;
  }

 private:
  using Value = std::variant<int32_t, float, std::string>;

  template <class T>
  T Read(std::string_view key, T defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // A value of another type counts as missing and is not converted: after SetInt("a", 1),
    // GetFloat("a", 2.5f) returns 2.5.
    if (const auto* v = std::get_if<T>(&it->second)) return *v;
    return defaultValue;
  }
  void Write(std::string_view key, Value v) {
    if (Dropped("write", key)) return;
    auto it = values_.find(key);
    if (it == values_.end()) {
      // Only the first change is journaled: a key set to 1 and then 2 in one transaction must
      // still go back to absent.
      if (depth_ > 0 && undo_.find(key) == undo_.end()) undo_.emplace(std::string(key), std::nullopt);
      values_.emplace(std::string(key), std::move(v));
    } else {
      Remember(it->first, it->second);
      it->second = std::move(v);
    }
  }
  // Inside a transaction, keeps the value a key had before its first change.
  void Remember(const std::string& key, const Value& old) {
    if (depth_ > 0 && undo_.find(key) == undo_.end()) undo_.emplace(key, old);
  }
  // A write after a rollback, before the outermost level ends, is not made.
  bool Dropped(const char* what, std::string_view key) {
    if (!doomed_) return false;
    Log("memory store: {} of \"{}\" dropped: its transaction was rolled back", what, key);
    return true;
  }

  // std::less<> lets find take a string_view without building a std::string.
  std::map<std::string, Value, std::less<>> values_;
  // Outermost-transaction undo journal: key -> value before the transaction (nullopt: absent).
  std::map<std::string, std::optional<Value>, std::less<>> undo_;
  int depth_ = 0;
  // True only while depth_ is above 0; the call that ends the outermost level clears it.
  bool doomed_ = false;
};

}  // namespace

std::unique_ptr<KeyValueStore> MakeMemoryStore() { return std::make_unique<MemoryStore>(); }

}  // namespace platform
