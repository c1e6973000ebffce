/*
 * Obtains the ad configuration for this run and answers which entry serves a given spot.
 * Initialize starts two routines on a persistent node: one fetches the configuration, the other
 * uploads the advertising id. When the fetch ends, with or without a usable reply, Settle falls
 * back on the stored reply and then the built-in list, sets the final status and notifies
 * OnLoaded. Judge draws from the resulting AdView and gives nothing while that is absent or has no
 * entries. All of this state is static, and Reset puts the run's part of it back.
 */
#include "mg/ad/ad_manager.h"

#include <cstdlib>
#include <memory>

#include "mg/ad/ad_network.h"
#include "mg/json/json_controller.h"
#include "mg/stored_value.h"
#include "mg/url.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/scene/scene.h"
#include "platform/service.h"
#include "platform/store.h"

namespace MG::Ad {
namespace {

// Empty until Instance loads the record or SetInstance supplies one. Passing an empty optional to
// SetInstance makes the next Instance call load the record again.
std::optional<AdManager>& Slot() {
  static std::optional<AdManager> settings;
  return settings;
}

AdManager LoadBuiltIn() {
  const platform::TextFileRead file = platform::ReadResourceFile(std::string(AdManager::ResourceName) + ".json");
  AdManager settings;
  if (!file.ok()) platform::Log("MG.Ad : 設定 {} が読めません。広告設定は取りに行きません。", file.message);
  else settings = AdManager::Parse(file.text);
  // Applied after the file is read, so a local server address also takes effect when the record
  // can't be read.
  if (const std::string base = LocalServerBase(); !base.empty()) settings._url = base;
  return settings;
}

// Null when no store is registered, so each use has to test it.
platform::KeyValueStore* Store() { return platform::Service<platform::KeyValueStore>::TryGet(); }

// Reads a configuration text; false (and logged) when it is not one JSON object.
bool ReadInformation(const std::string& text, std::optional<AdInformation>& out, const char* what) {
  // Parsed into a local first, so `out` keeps its former value when the text can't be read.
  AdInformation info;
  if (!Json::FromJson(text, info)) {
    platform::Log("MG.Ad : {} の広告設定が読めません", what);
    return false;
  }
  out = std::move(info);
  return true;
}

// A configuration without entries counts as none, which lets Settle replace an empty server reply
// with a fallback.
bool Empty(const std::optional<AdInformation>& v) { return !v || v->adList.empty(); }

// Waits, a frame at a time and without a time limit, for a transfer to end.
struct Transfer {
  std::unique_ptr<platform::HttpTransfer> t;
  bool Done() {
    platform::CurrentHttp().Poll();
    return t->IsDone();
  }
};

}  // namespace

void AdThread::OnDestroy() {
  // Clears the shared pointer only while it still names this component, so destroying an older
  // thread leaves a newer one in place.
  if (AdManager::_thread == this) AdManager::_thread = nullptr;
}

void AdManager::Read(const Json::JsonReader& r) {
  r.Field("_url", _url);
  r.Field("_useLastData", _useLastData);
  r.Field("_useDefaultData", _useDefaultData);
  r.Field("_mediationBanner", _mediationBanner);
  r.Field("_mediationInterstitial", _mediationInterstitial);
  r.Field("_mediationRewardedVideo", _mediationRewardedVideo);
  r.Field("_bannerSpot", _bannerSpot);
  r.Field("_resultInterstitialSpot", _resultInterstitialSpot);
  r.Field("_rewardedVideoSpot", _rewardedVideoSpot);
}

AdManager AdManager::Parse(std::string_view text) {
  AdManager settings;
  if (!Json::FromJson(text, settings)) {
    platform::Log("MG.Ad : 設定 {} が壊れています。広告設定は取りに行きません。", ResourceName);
    // Returns fresh defaults instead of `settings`, which a failed parse may have filled in part.
    return AdManager{};
  }
  return settings;
}

// The reference points into the slot, so don't hold it across a call to SetInstance.
AdManager& AdManager::Instance() {
  auto& slot = Slot();
  if (!slot) slot = LoadBuiltIn();
  return *slot;
}

void AdManager::SetInstance(std::optional<AdManager> settings) { Slot() = std::move(settings); }

std::string AdManager::LastData() {
  platform::KeyValueStore* s = Store();
  return s ? s->GetString(LastDataKey, "") : std::string();
}

void AdManager::SetLastData(const std::string& value) {
  if (platform::KeyValueStore* s = Store()) s->SetString(LastDataKey, value);
}

bool AdManager::Initialized() { return initialized_; }

void AdManager::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  platform::Node* node = platform::Scene::Main().CreateNode(AdThread::ObjectName);
  // The routines belong to a component of this node, so it has to outlast the screen that was open
  // at start-up.
  node->SetPersistent(true);
  threadNode_ = node;
  _thread = node->AddComponent<AdThread>();
  const std::string base = Instance()._url;
  // Both routines take the address by value: they go on after this function has returned, when a
  // reference to `base` would dangle.
  _thread->Routines().Start(FetchConfiguration(base));
  _thread->Routines().Start(InsertAdvertisingId(base));
}

// Leaves the settings record and the stored reply alone; only the state of the run is cleared,
// after which Initialize works again.
void AdManager::Reset() {
  if (platform::Node* n = threadNode_.Get()) platform::Node::Destroy(n);
  threadNode_ = {};
  _thread = nullptr;
  initialized_ = false;
  AdView.reset();
  OnLoaded = nullptr;
  AdStatus = ::MG::Ad::AdStatus::Loading;
}

// Every outcome, including a missing address, runs on to Settle, so the status doesn't stay at
// Loading once this routine ends.
platform::Routine AdManager::FetchConfiguration(std::string base) {
  if (base.empty()) {
    platform::Log("MG.Ad : 広告設定の url が設定されていません");
  } else {
    const std::string url = base + "/Ad/GetAdList";
    Transfer transfer{platform::CurrentHttp().Start(platform::HttpRequest{.url = url, .form = {}})};
    while (!transfer.Done()) co_await platform::NextFrame{};
    const platform::HttpTransfer& t = *transfer.t;
    if (!t.Error().empty()) {
      platform::Log("MG.Ad : 広告設定の取得に失敗 : {} : {}", Json::detail::RedactedUrl(url), t.Error());
    } else if (!FitsStore("MG.Ad : 広告設定", t.Body(), MaxAdConfigurationBytes)) {
      // Neither kept nor used: the last good configuration, or the built-in one, serves.
    } else if (ReadInformation(t.Body(), AdView, "サーバー")) {
      // Only a reply that reads is kept: a damaged one must not replace the last good one.
      if (!t.Body().empty()) SetLastData(t.Body());
    }
  }
  Settle();
}

// Tries the sources in order: server reply, stored reply, built-in list. If the server sends an
// empty list and the stored reply holds three entries, those three are used; if the stored one is
// empty as well, the built-in list is next.
void AdManager::Settle() {
  const AdManager& settings = Instance();
  if (Empty(AdView) && settings._useLastData) {
    const std::string last = LastData();
    if (!last.empty()) {
      std::optional<AdInformation> stored;
      if (ReadInformation(last, stored, "保存済み")) AdView = std::move(stored);
    }
  }
  if (Empty(AdView) && !settings._useDefaultData.empty()) {
    AdView = AdInformation{settings._useDefaultData};
    platform::Log("MG.Ad : 組み込みの広告設定を使います");
  }
  // Depends on a configuration being present, not on its entries: an empty reply with no fallback
  // to replace it gives Loaded with 0 entries. The status is set before OnLoaded runs, so the
  // callback already sees the final value.
  AdStatus = AdView ? ::MG::Ad::AdStatus::Loaded : ::MG::Ad::AdStatus::FailedToLoad;
  platform::Log("MG.Ad : 広告設定 {} ({} 件)", AdStatusName(AdStatus), AdView ? AdView->adList.size() : 0);
  if (AdView && OnLoaded) OnLoaded(*AdView);
}

// Sends the id until one upload succeeds. The stored flag is written only after a transfer without
// an error, so a failed attempt is repeated the next time Initialize starts this routine.
platform::Routine AdManager::InsertAdvertisingId(std::string base) {
  const std::optional<std::string> id = CurrentAdPlatform().AdvertisingIdentifier();
  if (!id) {
    platform::Log("MG.Ad : 広告 ID が取れないので送りません");
    co_return;
  }
  platform::KeyValueStore* store = Store();
  if (id->empty() || (store && store->GetInt(InsertAdvertisingIdKey, 0) == 1)) {
    platform::Log("MG.Ad : 広告 ID は空か送信済みです");
    co_return;
  }
  if (base.empty() || !store) {
    platform::Log("MG.Ad : 広告 ID の送り先がありません");
    co_return;
  }
  const std::string url = base + "/Ad/InsertAdvertisingId";
  platform::HttpRequest request;
  request.url = url;
  request.post = true;
  request.form = {{"advertisingId", *id}};
  Transfer transfer{platform::CurrentHttp().Start(request)};
  while (!transfer.Done()) co_await platform::NextFrame{};
  if (!transfer.t->Error().empty()) {
    platform::Log("MG.Ad : 広告 ID の送信に失敗 : {}", transfer.t->Error());
    co_return;
  }
  // The store may have been swapped while the request ran; take the current one.
  if (platform::KeyValueStore* s = Store()) {
    s->SetInt(InsertAdvertisingIdKey, 1);
    // Flushed at once so that the record of the upload doesn't wait for a later write.
    s->Flush();
  }
  platform::Log("MG.Ad : 広告 ID を送りました");
}

// Walks the entries in list order, drawing for each one that is active, belongs to the spot and
// passes the language test. Entries skipped by these tests use up none of the share.
std::optional<AdParameter> AdManager::Judge(int spot) {
  if (Empty(AdView)) return std::nullopt;
  int share = 100;
  for (AdParameter& entry : AdView->adList) {
    if (!entry.active || entry.spot != spot || !entry.JudgeLanguage()) continue;
    if (entry.percent < 0 || entry.percent > share) {
      // The weights of one spot should add up to 100 at most; say so, and draw as written.
      platform::Log("MG.Ad : spot {} の percent が 0..100 に収まっていません (id {}, percent {})", spot,
                    entry.id, entry.percent);
    }
    const int r = platform::CurrentRandom().Range(0, share);
    if (r <= entry.percent) return entry;
    // Later entries draw only from what is left. With percents 60 and 40, the first draws over 100
    // and the second over the remaining 40, so if the first loses, the second is certain to win.
    share -= entry.percent;
  }
  // Reached when no entry fits the spot or every draw lost, as can happen with a single entry of
  // percent 30.
  return std::nullopt;
}

}  // namespace MG::Ad
