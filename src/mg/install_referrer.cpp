/*
 * Sends the install referrer and remembers in the key-value store that the server accepted it.
 * Register does not look at the stored flag itself, so a caller that wants a single registration
 * has to ask IsRegistered first.
 */
#include "mg/install_referrer.h"

#include "mg/json/json_controller.h"
#include "mg/url.h"
#include "platform/log.h"
#include "platform/service.h"
#include "platform/store.h"

namespace MG {

// Stops the build if an edit changes the key's length.
static_assert(std::char_traits<char>::length(InstallReferrer::IsRegisteredKey) == 32);

bool InstallReferrer::IsRegistered() {
  // A missing entry reads as 0, so a fresh installation counts as unregistered.
  return platform::Service<platform::KeyValueStore>::Get().GetInt(IsRegisteredKey, 0) == 1;
}

void InstallReferrer::SetIsRegistered(bool value) {
  auto& store = platform::Service<platform::KeyValueStore>::Get();
  store.SetInt(IsRegisteredKey, value ? 1 : 0);
  store.Flush();
}

void InstallReferrer::Register(const std::string& generate_id, const std::string& referrer,
                               int64_t click, int64_t begin) {
  if (generate_id.empty()) {
    platform::Log("リファラ登録 : GenerateId が空なので送りません");
    return;
  }
  Json::JsonController<Json::JsonBase>(
      Url::InstallReferrer("Register"),
      [](const Json::JsonBase& json) {
        // Success already means an empty error; the check keeps the rule in one place here too.
        if (!json.error.empty()) {
          platform::Log("リファラ登録失敗 : {}", json.error);
          return;
        }
        // Set only on an accepted reply; after a failure the flag is untouched and a later call
        // can register again.
        SetIsRegistered(true);
        platform::Log("リファラ登録成功");
      },
      [] { platform::Log("通信失敗"); },
      {"generate_id", generate_id, "referrer", referrer, "click", click, "begin", begin});
}

}  // namespace MG
