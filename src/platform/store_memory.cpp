#include <map>
#include <string>
#include <variant>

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
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
  }
  void DeleteAll() override { values_.clear(); }
  void Flush() override {}

 private:
  using Value = std::variant<int32_t, float, std::string>;

  template <class T>
  T Read(std::string_view key, T defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const auto* v = std::get_if<T>(&it->second)) return *v;
    return defaultValue;
  }
  void Write(std::string_view key, Value v) {
    auto it = values_.find(key);
    if (it == values_.end())
      values_.emplace(std::string(key), std::move(v));
    else
      it->second = std::move(v);
  }

  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace

std::unique_ptr<KeyValueStore> MakeMemoryStore() { return std::make_unique<MemoryStore>(); }

}  // namespace platform
