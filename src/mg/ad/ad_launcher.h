#pragma once
// One ad placement on a screen, and the small components around it.
//
//   auto* launcher = node->AddComponent<MG::Ad::AdLauncher>();
//   launcher->_spot = 2;
//   launcher->_adViewList = {std::make_shared<MG::Ad::MediationInterstitialView>(), ...};
//   launcher->_adEventList = {listener};
//   launcher->LoadAd();   // the listeners hear OnAdLoaded or OnAdFailedToLoad
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "mg/ad/ad_event.h"
#include "mg/ad/ad_parameter.h"
#include "mg/ad/ad_views.h"
#include "platform/routine.h"
#include "platform/scene/node.h"

namespace MG::Ad {

class AdLauncher : public platform::ComponentOf<AdLauncher>, public IAdEvent {
 public:
  int _spot = 0;
  bool _openOnShow = false;
  bool _closeOnHide = false;
  // Indexed by AdParameter::type. Views are shared by the copies of a launcher.
  std::vector<std::shared_ptr<AdViewBase>> _adViewList;
  // The placement's listeners.
  AdEventList _adEventList;
  AdViewBase* _adViewBase = nullptr;
  std::optional<AdParameter> _adParameter;

  AdLauncher() = default;
  AdLauncher(const AdLauncher& o);

  // The chosen view; chosen on first use once the configuration has settled. Null while none.
  AdViewBase* CurrenrtAdView();

  virtual void LoadAd(const AdEventList& extra = {});
  virtual void ShowAd(const AdEventList& extra = {});
  virtual void CloseAd(const AdEventList& extra = {});

  void OnAdLoaded(const AdArgs& args) override;
  void OnAdFailedToLoad(const AdArgs& args) override;
  void OnAdOpening(const AdArgs& args) override;
  void OnAdClosed(const AdArgs& args) override;
  void OnAdLeavingApplication(const AdArgs& args) override;
  void OnAdRewarded(const AdArgs& args) override;
  virtual void ExecuteEvent(AdEventKind kind, const AdArgs& args);

  void OnShow() override;
  void OnHide() override;

 private:
  bool ConfigurationUnusable() const;
  bool Choose();
  AdEventList With(const AdEventList& extra);
};

// The banner placement: loads 3 seconds after its screen opens and shows once loaded.
class AdBanner : public AdEventBaseOf<AdBanner> {
 public:
  static constexpr double LoadDelaySeconds = 3.0;
  AdLauncher* adLauncher = nullptr;

  AdBanner() = default;
  AdBanner(const AdBanner& o) : AdEventBaseOf<AdBanner>(o), adLauncher(o.adLauncher) {}
  void Remap(const platform::CopyContext& ctx) override;
  void Start() override;
  void OnAdLoaded(const AdArgs&) override;
  void OnAdFailedToLoad(const AdArgs&) override {}
  void OnAdOpening(const AdArgs&) override {}
  void OnAdClosed(const AdArgs&) override {}
  void OnAdLeavingApplication(const AdArgs&) override {}
  void OnAdRewarded(const AdArgs&) override {}

 private:
  platform::Routine DelayedLoad();
  platform::RoutineScope routines_;
};

// Turns the loading picture in steps while an ad is on its way.
class AdLoadingEffect : public platform::ComponentOf<AdLoadingEffect> {
 public:
  static constexpr float StepSeconds = 0.05f;
  platform::Node* loadingImage = nullptr;
  float rotateTimer = 0.0f;
  float angle = 30.0f;

  void Remap(const platform::CopyContext& ctx) override;
  void Update() override;
  // One frame of `deltaTime` seconds.
  void Step(float deltaTime);
};

// Fires one of two actions once the configuration has settled.
class AdManagerListener : public platform::ComponentOf<AdManagerListener> {
 public:
  std::function<void()> _loaded;
  std::function<void()> _failedToLoad;
  bool _loadedDestroy = false;
  void Update() override;
};

// The interstitial between games: loaded when the game screen opens, shown after a game that has
// ended while one is loaded, behind a short loading overlay. The ad's events only record what to
// do (adFinishAction); Update, called from the game's frame, does it.
class InterstitialPlacement : public IAdEvent {
 public:
  AdLauncher* adLancherResultIntersitital = nullptr;
  platform::NodeRef adloadingObject;
  bool adReady = false;
  float loadingTime = 1.5f;
  std::function<void()> adFinishAction;

  InterstitialPlacement() = default;
  InterstitialPlacement(const InterstitialPlacement&) = delete;
  InterstitialPlacement& operator=(const InterstitialPlacement&) = delete;

  void Load();
  void ShowAfterGame();
  void Update();
  bool Showing() const { return routines_.RunningCount() > 0; }

  void OnAdLoaded(const AdArgs&) override;
  void OnAdFailedToLoad(const AdArgs&) override;
  void OnAdOpening(const AdArgs&) override {}
  void OnAdClosed(const AdArgs&) override;
  void OnAdLeavingApplication(const AdArgs&) override {}
  void OnAdRewarded(const AdArgs&) override {}

 private:
  platform::Routine ShowRoutine();
  void HideLater();
  platform::RoutineScope routines_;
};

}  // namespace MG::Ad
