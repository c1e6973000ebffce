#pragma once
// Registers the install referrer with the maker's server once per installation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace MG {

class InstallReferrer {
 public:
  // Stored flag: 1 once the server took the referrer. The key is a setting of this module.
  static constexpr const char* IsRegisteredKey = "MG.InstallReferrer.IsRegisterKey";

  static bool IsRegistered();
  static void SetIsRegistered(bool value);

  // Sends nothing without an identity.
  static void Register(const std::string& generate_id, const std::string& referrer, int64_t click,
                       int64_t begin);

  // The referrer as the platform gave it, read once after the first registration
  // (mg/referrer.cpp). Keys are settings of this module, 32 characters like the one above.
  static constexpr const char* ReferrerKey = "MG.InstallReferrer.ReferrerValue";
  static constexpr const char* ClickKey = "MG.InstallReferrer.ClickStampKey";
  static constexpr const char* BeginKey = "MG.InstallReferrer.BeginStampKey";
  static constexpr const char* QueryKey = "MG.InstallReferrer.QueryParamKey";
  // Name and value pairs in order; a part without "=" has an empty name.
  using QueryParameters = std::vector<std::pair<std::string, std::string>>;

  static std::string Referrer();
  static void SetReferrer(std::string_view value);
  static int64_t Click();  // 0 when nothing is stored
  static void SetClick(int64_t value);
  static int64_t Begin();
  static void SetBegin(int64_t value);
  static std::optional<QueryParameters> Query();  // none when nothing is stored
  static void SetQuery(const std::optional<QueryParameters>& value);

  // Asks the platform for the referrer and registers it once it answers.
  static void Initialize(const std::string& generate_id);
  // What Initialize does with the answer "referrer,click,begin".
  static void OnAnswer(const std::string& generate_id, const std::string& answer);
};

}  // namespace MG
