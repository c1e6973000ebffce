/*
 * Builds server request addresses from one settings record shared by the whole process. The first
 * Instance() call loads that record from the JSON resource, puts the TAVELON_SERVER base over it
 * when there is one, and keeps the result for later calls. An address joins a base, a fixed path
 * and the caller's suffix, and an empty base yields an empty string, not a bare path.
 * SetInstance(nullopt) destroys the held record, so a reference from Instance() must not be kept
 * across it.
 */
#include "mg/url.h"

#include <cstdlib>

#include "platform/log.h"
#include "platform/paths.h"

namespace MG {
namespace {

// nullopt means "not loaded yet"; an empty Url is a loaded record with no addresses.
std::optional<Url>& Slot() {
  static std::optional<Url> url;
  return url;
}

Url LoadBuiltIn() {
  const platform::TextFileRead file = platform::ReadResourceFile("Url.json");
  Url url;
  if (!file.ok()) platform::Log("MG.Url : 設定 {} が読めません。サーバーには何も送りません。", file.message);
  else url = Url::Parse(file.text);
  // One local server for every service.
  if (const std::string base = LocalServerBase(); !base.empty()) {
    // Both fields are set so that _testMode makes no difference. _ios can stay as it is, because
    // Environment::Url() reads _android alone.
    for (Url::Environment* e : {&url._feedBack, &url._installReferrer, &url._default, &url._account,
                                &url._general, &url._incentive, &url._referrer, &url._user}) {
      e->_android._production = base;
      e->_android._testing = base;
    }
    url._gameServer = base;
  }
  return url;
}

}  // namespace

std::string LocalServerBase() {
  const char* s = std::getenv("TAVELON_SERVER");
  // Unset and set-but-empty count the same. The paths added later begin with '/', so every
  // trailing one is stripped: "base//" becomes "base".
  std::string base = s ? s : "";
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

void Url::Read(const Json::JsonReader& r) {
  r.Field("_feedBack", _feedBack);
  r.Field("_installReferrer", _installReferrer);
  r.Field("_default", _default);
  r.Field("_account", _account);
  r.Field("_general", _general);
  r.Field("_incentive", _incentive);
  r.Field("_referrer", _referrer);
  r.Field("_user", _user);
  r.Field("_gameServer", _gameServer);
}

Url Url::Parse(std::string_view text) {
  Url url;
  if (!Json::FromJson(text, url)) {
    platform::Log("MG.Url : 設定が壊れています。サーバーには何も送りません。");
    // A new record instead of `url`, so that fields read before the failure cannot get out.
    return Url{};
  }
  return url;
}

const Url& Url::Instance() {
  auto& slot = Slot();
  if (!slot) slot = LoadBuiltIn();
  return *slot;
}

void Url::SetInstance(std::optional<Url> url) { Slot() = std::move(url); }

std::string Url::Address(const Environment& service, std::string_view path,
                         std::string_view add) const {
  std::string base = service.Url().empty() ? _default.Url() : service.Url();
  if (base.empty()) return {};
  base += path;
  base += add;
  return base;
}

std::string Url::Account(std::string_view add) { return Instance().Address(Instance()._account, "/Account/", add); }
std::string Url::FeedBack(std::string_view add) { return Instance().Address(Instance()._feedBack, "/FeedBack/", add); }
std::string Url::General(std::string_view add) { return Instance().Address(Instance()._general, "/General/", add); }
std::string Url::Incentive(std::string_view add) { return Instance().Address(Instance()._incentive, "/Incentive/", add); }
std::string Url::InstallReferrer(std::string_view add) {
  return Instance().Address(Instance()._installReferrer, "/InstallReferrer/", add);
}
std::string Url::Referrer(std::string_view add) { return Instance().Address(Instance()._referrer, "/Referrer/", add); }
std::string Url::User(std::string_view add) { return Instance().Address(Instance()._user, "/User/", add); }

}  // namespace MG

std::string URL::AWSMain() {
  // Unlike Address(), this does not fall back to _default.
  const std::string& base = MG::Url::Instance()._gameServer;
  return base.empty() ? std::string() : base + "/Tavelon";
}
std::string URL::InsertKifu() {
  std::string main = AWSMain();
  return main.empty() ? main : main + "/History/InsertKifu";
}
std::string URL::UpdateTutorial() {
  std::string main = AWSMain();
  return main.empty() ? main : main + "/History/UpdateTutorial";
}
