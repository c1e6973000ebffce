// The interstitial after a game, the banner's delayed load, the loading picture and the
// configuration listener. No ad ever holds the game up.
#include "mg/ad_fixture.h"

namespace adtest {
namespace {

using namespace MG::Ad;

// The placement listens to the launcher and drives it as well. Events come in through
// _adEventList, and Load and ShowAfterGame go out through adLancherResultIntersitital.
class PlacementTest : public AdTest {
 protected:
  PlacementTest() {
    UseConfiguration({Entry(1, 2, 0, 100)});
    overlay = platform::Scene::Main().CreateNode("Ad Loading");
    overlay->SetActive(false);
    launcher = MakeLauncher(2, {view});
    placement.adLancherResultIntersitital = launcher;
    placement.adloadingObject = overlay;
    launcher->_adEventList = {&placement};
  }
  // The game's frame: its update runs the pending action, then routines move on.
  void GameFrames(int n) {
    // Update comes before the frame, so an action left by an event runs before the waiting
    // routines advance.
    for (int i = 0; i < n; ++i) {
      placement.Update();
      Frame();
    }
  }

  // The initializers here run before the constructor body, so the view exists by the time the
  // launcher is built with it.
  std::shared_ptr<AdViewBase> view = std::make_shared<MediationInterstitialView>();
  platform::Node* overlay = nullptr;
  AdLauncher* launcher = nullptr;
  InterstitialPlacement placement;
};

TEST_F(PlacementTest, ALoadedAdIsShownAfterTheLoadingTimeAndItsCloseHidesTheOverlayFromTheFrame) {
  placement.Load();
  ads_.FireInterstitial(AdEventKind::Loaded);
  EXPECT_TRUE(placement.adReady);

  placement.ShowAfterGame();
  EXPECT_TRUE(overlay->ActiveSelf());
  GameFrames(60);  // 1.0 s of the 1.5 s
  EXPECT_FALSE(ads_.Called("interstitial.show"));
  // Forty more make 100 frames, about 1.67 s at 60 frames a second, which is past the 1.5 s wait.
  GameFrames(40);
  EXPECT_TRUE(ads_.Called("interstitial.show"));
  EXPECT_TRUE(overlay->ActiveSelf());

  ads_.FireInterstitial(AdEventKind::Closed);
  EXPECT_TRUE(overlay->ActiveSelf()) << "the event only records what to do";
  // The close event leaves an action behind instead of touching the scene. Update runs it once and
  // empties it, so the overlay changes from the game's frame.
  ASSERT_TRUE(placement.adFinishAction);
  placement.Update();
  EXPECT_FALSE(overlay->ActiveSelf());
  EXPECT_FALSE(placement.adFinishAction);

  // The next game end on this screen has no loaded ad: nothing more is shown.
  ads_.calls.clear();
  // The earlier show used up the loaded ad. The 120 frames, 2 s, outlast the waiting time, so a
  // late show would be seen.
  placement.ShowAfterGame();
  GameFrames(120);
  EXPECT_FALSE(overlay->ActiveSelf());
  EXPECT_FALSE(ads_.Called("interstitial.show"));
}

// ShowAfterGame does nothing while the load is still running: neither the overlay nor the waiting
// state begins. The failure that arrives later must leave the screen just as clear.
TEST_F(PlacementTest, WithoutALoadedAdNothingIsShownAndAFailureHidesTheOverlay) {
  placement.Load();
  placement.ShowAfterGame();
  EXPECT_FALSE(overlay->ActiveSelf());
  EXPECT_FALSE(placement.Showing());
  ads_.FireInterstitial(AdEventKind::FailedToLoad);
  EXPECT_FALSE(placement.adReady);
  GameFrames(1);
  EXPECT_FALSE(overlay->ActiveSelf());
  EXPECT_FALSE(ads_.Called("interstitial.show"));
}

TEST_F(PlacementTest, AnAdThatCannotBeShownAfterAllDoesNotLeaveTheOverlayUp) {
  view = std::make_shared<SecondNetworkInterstitialView>();
  launcher->_adViewList = {view};
  placement.Load();
  ads_.Send(SecondNetworkFormat::Interstitial, "LOADEDINTER");
  ASSERT_TRUE(placement.adReady);
  // The placement still believes the ad is ready, but the platform no longer has it. The show
  // fails after the wait, and the overlay has to come down without any Closed event to trigger it.
  ads_.preloaded[0] = false;  // gone again before the show
  placement.ShowAfterGame();
  GameFrames(100);
  EXPECT_FALSE(overlay->ActiveSelf());
  EXPECT_TRUE(log_.Contains("対局後の広告を出せませんでした"));
}

TEST_F(PlacementTest, OnTheDesktopEveryLoadFailsOnTheNextFrameAndTheGameGoesOn) {
  DesktopAdPlatform desktop;
  // Replaces the scripted platform for the rest of this test; the fixture's service lies
  // underneath.
  platform::ScopedService<AdPlatform> service(&desktop);
  Recorder screen(&heard_, "screen");
  launcher->_adEventList = {&placement, &screen};
  placement.Load();
  // The failure is not raised inside Load. A caller can finish its own work before its listeners
  // are called.
  EXPECT_TRUE(heard_.empty());
  GameFrames(2);
  EXPECT_EQ(heard_, (std::vector<std::string>{"screen:FailedToLoad"}));
  EXPECT_EQ(view->AdStatus, AdStatus::FailedToLoad);
  placement.ShowAfterGame();
  EXPECT_FALSE(overlay->ActiveSelf());

  // The second network's rewarded view goes by the same rule: no answer at once, then a failure on
  // a following frame.
  auto second = std::make_shared<SecondNetworkRewardedVideoView>();
  auto* rewarded = MakeLauncher(2, {second});
  rewarded->_adEventList = {&screen};
  heard_.clear();
  rewarded->LoadAd();
  GameFrames(2);
  EXPECT_EQ(heard_, (std::vector<std::string>{"screen:FailedToLoad"}));
}

TEST_F(AdTest, BannerLoadsThreeSecondsAfterItsScreenOpensAndShowsWhenLoaded) {
  UseConfiguration({Entry(1, 1, 0, 100)});
  auto banner = std::make_shared<MediationBannerView>();
  auto* launcher = MakeLauncher(1, {banner});
  auto* placement = launcher->GetNode().AddComponent<AdBanner>();
  placement->adLauncher = launcher;
  launcher->_adEventList = {placement};
  // At 60 frames a second 170 frames are about 2.83 s, just short of the delay. The next 20 make
  // 190, about 3.17 s, and the banner exists.
  for (int i = 0; i < 170; ++i) Frame();
  EXPECT_EQ(ads_.LiveBanners(), 0);
  for (int i = 0; i < 20; ++i) Frame();
  ASSERT_EQ(ads_.LiveBanners(), 1);
  ads_.FireBanner(AdEventKind::Loaded);
  // The test never asks for the show. The placement does so when it hears that the banner has
  // loaded.
  EXPECT_TRUE(ads_.Called("banner.show"));
  EXPECT_EQ(banner->AdStatus, AdStatus::Show);
}

// Degrees turned about the screen axis, clockwise.
float Turned(const platform::Node& n) {
  // The angle may be given as negative or wrapped into 0..360, and both forms must give the same
  // turn: -30 gives 30, and 330 gives 360 - 330 = 30.
  const float z = n.LocalEulerAngles().z;
  return z <= 0.0f ? -z : 360.0f - z;
}

TEST_F(AdTest, LoadingPictureTurnsThirtyDegreesEveryTwentiethOfASecond) {
  platform::Node* image = platform::Scene::Main().CreateNode("Loading Image");
  AdLoadingEffect effect;
  effect.loadingImage = image;
  effect.Step(0.01f);  // timer starts at 0: the first frame turns at once
  EXPECT_NEAR(Turned(*image), 30.0f, 0.01f);
  // 0.03 s after the first turn is short of the 0.05 s step, so the picture holds still. The next
  // 0.03 s makes 0.06 and turns it once more.
  effect.Step(0.03f);
  EXPECT_NEAR(Turned(*image), 30.0f, 0.01f);
  effect.Step(0.03f);
  EXPECT_NEAR(Turned(*image), 60.0f, 0.01f);
}

TEST_F(AdTest, ConfigurationListenerFiresOnceSettledAndCanRemoveItself) {
  platform::Node* n = platform::Scene::Main().CreateNode("Listener");
  auto* listener = n->AddComponent<AdManagerListener>();
  int loaded = 0, failed = 0;
  listener->_loaded = [&] { ++loaded; };
  listener->_failedToLoad = [&] { ++failed; };
  listener->_loadedDestroy = true;
  Frame();
  EXPECT_EQ(loaded + failed, 0) << "still loading";
  // The listener watches the status from its own frames, so setting it by hand is enough. The
  // extra frames would show a second call.
  AdManager::AdStatus = AdStatus::FailedToLoad;
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(loaded, 0);
  // The component removes itself after a failure too, although the flag is named for loading. Its
  // node stays.
  EXPECT_EQ(n->GetComponent<AdManagerListener>(), nullptr);
}

}  // namespace
}  // namespace adtest
