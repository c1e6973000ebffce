/*
 * Connects screens to ad views. A launcher asks AdManager which ad its spot gets, keeps the
 * matching view, and relays that view's events to its own listener list. Loading, showing and
 * closing are refused while the shared configuration is loading or has failed. The banner and the
 * interstitial build on a launcher: load first, show once OnAdLoaded has come. The interstitial
 * also covers the wait with an overlay, which is taken down in Update after a close or a failure.
 */
#include "mg/ad/ad_launcher.h"

#include "mg/ad/ad_manager.h"
#include "platform/log.h"
#include "platform/scene/scene.h"

namespace MG::Ad {

// --- launcher --------------------------------------------------------------------------------

AdLauncher::AdLauncher(const AdLauncher& o)
    : platform::ComponentOf<AdLauncher>(o),
      IAdEvent(o),
      _spot(o._spot),
      _openOnShow(o._openOnShow),
      _closeOnHide(o._closeOnHide),
      _adViewList(o._adViewList),
      _adEventList(o._adEventList) {}

bool AdLauncher::ConfigurationUnusable() const {
  return AdManager::AdStatus == AdStatus::Loading || AdManager::AdStatus == AdStatus::FailedToLoad;
}

// Asks Judge afresh on each call, so a new LoadAd can switch to another view, while CurrenrtAdView
// keeps the one already chosen.
bool AdLauncher::Choose() {
  _adParameter = AdManager::Judge(_spot);
  if (!_adParameter) return false;
  const int type = _adParameter->type;
  // The type is an index into _adViewList: with two views, 0 and 1 can match, while 2, a negative
  // type or an empty slot is logged and refused.
  if (type < 0 || type >= static_cast<int>(_adViewList.size()) || !_adViewList[static_cast<size_t>(type)]) {
    platform::Log("MG.Ad : spot {} の type {} に当たる広告がありません", _spot, type);
    return false;
  }
  _adViewBase = _adViewList[static_cast<size_t>(type)].get();
  return true;
}

AdViewBase* AdLauncher::CurrenrtAdView() {
  if (!_adViewBase && !ConfigurationUnusable()) Choose();
  return _adViewBase;
}

// MG::Ad::ExecuteEvent visits a list from its end, so on such a list the extra listeners come
// before the launcher.
AdEventList AdLauncher::With(const AdEventList& extra) {
  AdEventList list{AdEventRef(this)};
  list.insert(list.end(), extra.begin(), extra.end());
  return list;
}

void AdLauncher::LoadAd(const AdEventList& extra) {
  if (ConfigurationUnusable()) {
    // No view takes part here, so the launcher calls its own handler, which passes the failure on
    // to _adEventList.
    OnAdFailedToLoad({});
    return;
  }
  if (!Choose()) return;
  _adViewBase->LoadAd(With(extra));
}

void AdLauncher::ShowAd(const AdEventList& extra) {
  if (ConfigurationUnusable()) {
    OnAdFailedToLoad({});
    return;
  }
  if (AdViewBase* view = CurrenrtAdView()) view->ShowAd(With(extra));
}

void AdLauncher::CloseAd(const AdEventList& extra) {
  if (ConfigurationUnusable()) {
    OnAdFailedToLoad({});
    return;
  }
  if (AdViewBase* view = CurrenrtAdView()) view->CloseAd(With(extra));
}

void AdLauncher::ExecuteEvent(AdEventKind kind, const AdArgs& args) { RaiseAll(_adEventList, kind, args); }

void AdLauncher::OnAdLoaded(const AdArgs& args) {
  // The show is requested before the listeners in _adEventList hear that the ad has loaded.
  if (_openOnShow) ShowAd();
  ExecuteEvent(AdEventKind::Loaded, args);
}
void AdLauncher::OnAdFailedToLoad(const AdArgs& args) { ExecuteEvent(AdEventKind::FailedToLoad, args); }
void AdLauncher::OnAdOpening(const AdArgs& args) { ExecuteEvent(AdEventKind::Opening, args); }
void AdLauncher::OnAdClosed(const AdArgs& args) { ExecuteEvent(AdEventKind::Closed, args); }
void AdLauncher::OnAdLeavingApplication(const AdArgs& args) {
  ExecuteEvent(AdEventKind::LeavingApplication, args);
}
void AdLauncher::OnAdRewarded(const AdArgs& args) { ExecuteEvent(AdEventKind::Rewarded, args); }

void AdLauncher::OnShow() {
  if (!_openOnShow) return;
  AdViewBase* view = CurrenrtAdView();
  if (!view) return;
  // An ad not yet loaded is requested here and shown later by OnAdLoaded. One that is loading or
  // already showing is left alone, which avoids a second request.
  switch (view->AdStatus) {
    case AdStatus::None:
    case AdStatus::FailedToLoad: LoadAd(_adEventList); break;
    case AdStatus::Loaded: ShowAd(_adEventList); break;
    default: break;
  }
}

void AdLauncher::OnHide() {
  if (_closeOnHide) CloseAd();
}

// --- banner ----------------------------------------------------------------------------------

void AdBanner::Remap(const platform::CopyContext& ctx) {
  // A target with no counterpart in the copy keeps its old pointer.
  if (AdLauncher* mapped = ctx.Map(adLauncher)) adLauncher = mapped;
}

void AdBanner::Start() { routines_.Start(DelayedLoad()); }

platform::Routine AdBanner::DelayedLoad() {
  // Gives the configuration fetch time to answer.
  co_await platform::WaitForSeconds{LoadDelaySeconds};
  if (adLauncher) adLauncher->LoadAd();
}

// DelayedLoad passes no extra listeners, so the banner has to be in the launcher's own event list
// to be called after that load.
void AdBanner::OnAdLoaded(const AdArgs&) {
  if (adLauncher) adLauncher->ShowAd();
}

// --- loading picture -------------------------------------------------------------------------

void AdLoadingEffect::Remap(const platform::CopyContext& ctx) {
  if (platform::Node* mapped = ctx.Map(loadingImage)) loadingImage = mapped;
}

void AdLoadingEffect::Update() {
  // Unscaled: the picture keeps turning whatever the game's time does.
  Step(static_cast<float>(platform::FrameLoop::Main().DeltaTime()));
}

void AdLoadingEffect::Step(float deltaTime) {
  rotateTimer -= deltaTime;
  if (rotateTimer >= 0.0f) return;
  rotateTimer = StepSeconds;
  if (loadingImage) loadingImage->Rotate({0.0f, 0.0f, -angle});
}

// --- configuration listener ------------------------------------------------------------------

void AdManagerListener::Update() {
  bool fired = false;
  if (AdManager::AdStatus == AdStatus::FailedToLoad) {
    if (_failedToLoad) _failedToLoad();
    fired = true;
  } else if (AdManager::AdStatus == AdStatus::Loaded) {
    if (_loaded) _loaded();
    fired = true;
  }
  if (fired && _loadedDestroy) {
    SetEnabled(false);
    // Stays the last step, since the component may no longer exist once its node has removed it.
    GetNode().RemoveComponent(this);
  }
}

// --- between games ---------------------------------------------------------------------------

void InterstitialPlacement::Load() {
  if (adLancherResultIntersitital) adLancherResultIntersitital->LoadAd();
}

void InterstitialPlacement::ShowAfterGame() {
  if (!adReady) {
    platform::Log("MG.Ad : 対局後の広告は読み込まれていません");
    return;
  }
  // One show per loaded ad: a shown interstitial is gone once closed.
  adReady = false;
  routines_.Start(ShowRoutine());
}

platform::Routine InterstitialPlacement::ShowRoutine() {
  if (platform::Node* overlay = adloadingObject.Get()) overlay->SetActive(true);
  co_await platform::WaitForSeconds{loadingTime};
  AdLauncher* launcher = adLancherResultIntersitital;
  if (launcher) launcher->ShowAd();
  // A network that had nothing to show after all sends no event; the overlay must not stay.
  AdViewBase* view = launcher ? launcher->CurrenrtAdView() : nullptr;
  if (!view || !view->IsShowing()) {
    platform::Log("MG.Ad : 対局後の広告を出せませんでした");
    HideLater();
  }
}

void InterstitialPlacement::HideLater() {
  // The action captures the node reference and not this component, and looks the node up again
  // when it runs.
  platform::NodeRef overlay = adloadingObject;
  adFinishAction = [overlay] {
    if (platform::Node* n = overlay.Get()) n->SetActive(false);
  };
}

void InterstitialPlacement::Update() {
  if (!adFinishAction) return;
  // Taken out and cleared before it runs, so an action set during the call is kept for the next
  // update.
  std::function<void()> action = std::move(adFinishAction);
  adFinishAction = nullptr;
  action();
}

void InterstitialPlacement::OnAdLoaded(const AdArgs&) { adReady = true; }
void InterstitialPlacement::OnAdFailedToLoad(const AdArgs&) { HideLater(); }
void InterstitialPlacement::OnAdClosed(const AdArgs&) { HideLater(); }

}  // namespace MG::Ad
