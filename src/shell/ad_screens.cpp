/*
 * Builds the game screen's ad nodes in the scene and connects them to the game controller. Each
 * launcher gets a spot and a list of views from AdManager's settings, plus the object that
 * receives its events. The interstitial's receiver sits inside the hooks object, which a component
 * on the root node owns; the launcher and the controller hold plain pointers to it. The remaining
 * functions start the ad module and the second network.
 */
#include "shell/ad_screens.h"

#include <memory>

#include "game/ad_hooks.h"
#include "game/piece_manager.h"
#include "mg/ad/ad_launcher.h"
#include "mg/ad/ad_manager.h"
#include "mg/ad/ad_network.h"
#include "mg/ad/ad_views.h"
#include "platform/log.h"
#include "platform/ui/ui.h"

using namespace platform;
using namespace MG::Ad;

namespace {

// Keeps the game screen's hooks alive exactly as long as the screen; the controller goes with the
// same screen change, so it never calls them after this.
class GameScreenAds : public ComponentOf<GameScreenAds> {
 public:
  GameScreenAds() = default;
  // A copy starts with no hooks, so a copied node does not share ownership and extend their life.
  GameScreenAds(const GameScreenAds& o) : ComponentOf<GameScreenAds>(o) {}
  std::shared_ptr<ResultAdHooks> hooks;
};

// Works for view types that have adId and _appId, and makes a new view on each call.
template <class View>
std::shared_ptr<View> MediationView(const AdManager::ViewSettings& settings) {
  auto view = std::make_shared<View>();
  view->adId = settings.adId;
  view->_appId = settings._appId;
  return view;
}

}  // namespace

void InstallAdModule() { AdManager::Initialize(); }

void InitializeAdNetwork() { CurrentAdPlatform().Second().Initialize(); }

ResultAdHooks* AttachGameScreenAds(Scene& s, PieceManager& pm) {
  const AdManager& settings = AdManager::Instance();
  Node* root = s.CreateNode("AdManager");

  // Banner at the foot of the screen.
  Node* bannerNode = s.CreateNode("Ad Banner", root);
  auto* bannerLauncher = bannerNode->AddComponent<AdLauncher>();
  bannerLauncher->_spot = settings._bannerSpot;
  bannerLauncher->_adViewList = {MediationView<MediationBannerView>(settings._mediationBanner)};
  auto* banner = bannerNode->AddComponent<AdBanner>();
  banner->adLauncher = bannerLauncher;
  // The banner and its launcher point at each other, so they are placed on the same node.
  bannerLauncher->_adEventList = {banner};

  // Between games.
  Node* interstitialNode = s.CreateNode("Ad Result Interstitial", root);
  auto* launcher = interstitialNode->AddComponent<AdLauncher>();
  launcher->_spot = settings._resultInterstitialSpot;
  launcher->_adViewList = {MediationView<MediationInterstitialView>(settings._mediationInterstitial),
                           std::make_shared<SecondNetworkInterstitialView>()};

  // The loading overlay: a dim veil over everything with a turning mark in the middle.
  Node* canvas = s.CreateCanvas("Ad Loading Canvas", 100);
  Node* overlay = s.CreateUiNode("Ad Loading", canvas);
  overlay->Stretch();
  overlay->AddComponent<Image>()->color = Color::Rgb(0, 0, 0, 150);
  Node* mark = s.CreateUiNode("Loading Image", overlay);
  mark->Place({0, 0}, {72, 72});
  mark->AddComponent<Image>()->color = Color::Rgb(245, 240, 230);
  auto* effect = overlay->AddComponent<AdLoadingEffect>();
  effect->loadingImage = mark;
  // The overlay is hidden once it is complete, and the placement below receives it as its loading
  // object.
  overlay->SetActive(false);

  auto* holder = root->AddComponent<GameScreenAds>();
  holder->hooks = std::make_shared<ResultAdHooks>();
  // A reference into the heap object held by hooks, so its address stays fixed when the function
  // returns. A local placement would leave the launcher with a dangling pointer.
  InterstitialPlacement& placement = holder->hooks->placement;
  placement.adLancherResultIntersitital = launcher;
  placement.adloadingObject = overlay;
  launcher->_adEventList = {&placement};
  // The controller gets a borrowed pointer; the holder component remains the owner.
  pm.adHooks = holder->hooks.get();
  return holder->hooks.get();
}
