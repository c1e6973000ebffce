#pragma once
// The server-side ad configuration: which network and format serves each placement ("spot").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mg/json/json_reader.h"

namespace MG::Ad {

class AdParameter {
 public:
  int32_t id = 0;      // not read by the app
  int32_t spot = 0;    // the placement served
  int32_t type = 0;    // index into the placement's list of ad views
  bool active = false;
  int32_t percent = 0; // chance weight, in percent of the share still left
  int32_t reward = 0;  // not read by the app
  std::string language;  // comma-separated filter; empty: every language
  std::optional<bool> _judgeLanguage;

  void Read(const Json::JsonReader& r) {
    r.Field("id", id);
    r.Field("spot", spot);
    r.Field("type", type);
    r.Field("active", active);
    r.Field("percent", percent);
    r.Field("reward", reward);
    r.Field("language", language);
  }

  // Whether the entry serves the device's language; worked out once and kept.
  bool JudgeLanguage();
  // The rule itself, for a language given as its English name ("Japanese").
  static bool JudgeLanguage(std::string_view filter, std::string_view systemLanguage);
};

class AdInformation {
 public:
  std::vector<AdParameter> adList;
  void Read(const Json::JsonReader& r) { r.Field("adList", adList); }
};

// One ad unit id per platform; this build runs the Android value.
class AdId {
 public:
  std::string android;
  std::string iOS;
  const std::string& Id() const { return android; }
  void Read(const Json::JsonReader& r) {
    r.Field("android", android);
    r.Field("iOS", iOS);
  }
};

}  // namespace MG::Ad
