#pragma once
// Fills a record's fields by name from a JSON object. A field that is missing, null or of another
// type keeps the value it had, so a reply from an older or newer server still reads.
//
//   struct Dto { int id = 0; void Read(const JsonReader& r) { r.Field("id", id); } };
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace MG::Json {

class JsonReader {
 public:
  explicit JsonReader(const nlohmann::json& object) : object_(object) {}

  void Field(const char* name, bool& v) const {
    if (const auto* j = Find(name); j && j->is_boolean()) v = j->get<bool>();
  }
  void Field(const char* name, int32_t& v) const {
    const auto* j = Find(name);
    if (!j || !j->is_number_integer()) return;
    if (j->is_number_unsigned()) {
      auto u = j->get<uint64_t>();
      if (u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) v = static_cast<int32_t>(u);
      return;
    }
    auto i = j->get<int64_t>();
    if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
      v = static_cast<int32_t>(i);
  }
  void Field(const char* name, std::string& v) const {
    if (const auto* j = Find(name); j && j->is_string()) v = j->get<std::string>();
  }
  // A nested record.
  template <class T>
    requires requires(T& t, const JsonReader& r) { t.Read(r); }
  void Field(const char* name, T& v) const {
    if (const auto* j = Find(name); j && j->is_object()) v.Read(JsonReader(*j));
  }
  // A list of records; elements that are not objects keep their defaults.
  template <class T>
  void Field(const char* name, std::vector<T>& v) const {
    const auto* j = Find(name);
    if (!j || !j->is_array()) return;
    std::vector<T> out;
    out.reserve(j->size());
    for (const auto& e : *j) {
      T item{};
      if (e.is_object()) item.Read(JsonReader(e));
      out.push_back(std::move(item));
    }
    v = std::move(out);
  }

 private:
  const nlohmann::json* Find(const char* name) const {
    if (!object_.is_object()) return nullptr;
    auto it = object_.find(name);
    return it == object_.end() ? nullptr : &*it;
  }
  const nlohmann::json& object_;
};

// Reads `text` into `out`; false when the text is not one well-formed JSON object.
template <class T>
bool FromJson(std::string_view text, T& out) {
  nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  out.Read(JsonReader(j));
  return true;
}

}  // namespace MG::Json
