// Events from the networks through the views and the launcher to the screen's listeners.
#include "mg/ad_fixture.h"

#include <stdexcept>

namespace adtest {
namespace {

using namespace MG::Ad;

// Records the event before it throws, so the test can tell a listener that was reached and failed
// from one that was skipped.
class Thrower : public Recorder {
 public:
  using Recorder::Recorder;
  void OnAdClosed(const AdArgs& a) override {
    Recorder::OnAdClosed(a);
    throw std::runtime_error("listener broke");
  }
};

// The list has five entries: three living listeners, one destroyed before the event and one null.
// The walk goes from the back, and the throw from b must not keep a from hearing the event.
TEST_F(AdTest, EventsVisitListenersLastFirstDropTheGoneAndSurviveAThrow) {
  Recorder a(&heard_, "a");
  Thrower b(&heard_, "b");
  auto gone = std::make_unique<Recorder>(&heard_, "gone");
  Recorder c(&heard_, "c");
  AdEventList list{&a, &b, gone.get(), &c, nullptr};
  // The listener dies while the list still names it. RaiseAll has to notice this instead of
  // calling through the old pointer.
  gone.reset();
  RaiseAll(list, AdEventKind::Closed, {});
  EXPECT_EQ(heard_, (std::vector<std::string>{"c:Closed", "b:Closed", "a:Closed"}));
  // The null entry and the destroyed one are removed, 5 - 2 = 3. The listener that threw keeps its
  // place.
  EXPECT_EQ(list.size(), 3u);
  EXPECT_TRUE(log_.Contains("listener broke"));
}

// Follows one interstitial from load to close. The entry's type is used as an index into the
// launcher's view list, so type 1 picks the second view and the banner is left alone.
TEST_F(AdTest, LauncherLoadsTheViewOfTheChosenTypeAndRelaysItsEvents) {
  UseConfiguration({Entry(1, 5, 1, 100)});
  auto banner = std::make_shared<MediationBannerView>();
  auto interstitial = std::make_shared<MediationInterstitialView>();
  interstitial->adId.android = "unit-inter";
  auto* launcher = MakeLauncher(5, {banner, interstitial});
  Recorder screen(&heard_, "screen"), extra(&heard_, "extra");
  launcher->_adEventList = {&screen};

  // A listener given to LoadAd joins those set on the launcher. It is heard before the screen
  // here, in keeping with the last-first walk.
  launcher->LoadAd({&extra});
  EXPECT_EQ(launcher->CurrenrtAdView(), interstitial.get());
  EXPECT_EQ(ads_.calls, (std::vector<std::string>{"interstitial.create unit-inter", "interstitial.load"}));
  EXPECT_EQ(interstitial->AdStatus, AdStatus::Loading);
  ASSERT_TRUE(ads_.FireInterstitial(AdEventKind::Loaded));
  EXPECT_EQ(interstitial->AdStatus, AdStatus::Loaded);
  EXPECT_EQ(heard_, (std::vector<std::string>{"extra:Loaded", "screen:Loaded"}));

  launcher->ShowAd();
  EXPECT_TRUE(ads_.Called("interstitial.show"));
  EXPECT_TRUE(interstitial->IsShowing());
  heard_.clear();
  ads_.FireInterstitial(AdEventKind::Closed);
  // Closing returns the view to None and frees the network's object, so another show needs a new
  // load first.
  EXPECT_EQ(interstitial->AdStatus, AdStatus::None);
  EXPECT_EQ(ads_.LiveInterstitials(), 0) << "a shown interstitial is destroyed when closed";
  EXPECT_THAT(heard_, ::testing::Contains("screen:Closed"));
}

// With a single view in the launcher, index 0 is the one valid type. An empty list, type 3 and
// type -1 must all end quietly: no current view, no event and no platform call.
TEST_F(AdTest, NoEntryOrAnEntryForAMissingViewDoesNothing) {
  Recorder screen(&heard_, "screen");
  for (auto list : {std::vector<AdParameter>{}, std::vector<AdParameter>{Entry(1, 5, 3, 100)},
                    std::vector<AdParameter>{Entry(1, 5, -1, 100)}}) {
    UseConfiguration(list);
    auto* launcher = MakeLauncher(5, {std::make_shared<MediationInterstitialView>()});
    launcher->_adEventList = {&screen};
    launcher->LoadAd();
    launcher->ShowAd();
    EXPECT_EQ(launcher->CurrenrtAdView(), nullptr);
  }
  EXPECT_TRUE(heard_.empty());
  EXPECT_TRUE(ads_.calls.empty());
}

TEST_F(AdTest, OpenOnShowLoadsWhenShownAndShowsAsSoonAsLoaded) {
  UseConfiguration({Entry(1, 5, 0, 100)});
  auto view = std::make_shared<MediationInterstitialView>();
  platform::Node* n = platform::Scene::Main().CreateNode("Placement");
  // The node is inactive while the launcher is filled in. Activation is what starts the load, so
  // the spot and the views have to be set before it.
  n->SetActive(false);
  auto* launcher = n->AddComponent<AdLauncher>();
  launcher->_spot = 5;
  launcher->_openOnShow = true;
  launcher->_closeOnHide = true;
  launcher->_adViewList = {view};
  n->SetActive(true);
  EXPECT_TRUE(ads_.Called("interstitial.load"));
  // ShowAd is never called in this test. The Loaded event alone leads to the show, because
  // _openOnShow is set.
  ads_.FireInterstitial(AdEventKind::Loaded);
  EXPECT_TRUE(ads_.Called("interstitial.show"));
  EXPECT_EQ(view->AdStatus, AdStatus::Show);
  n->SetActive(false);
  EXPECT_EQ(view->AdStatus, AdStatus::None) << "closed on hide";
}

// Width in density pixels is the safe area's width divided by the scale: 1080 / 3 = 360. With an
// empty safe area the device width is used instead: 720 / 2 = 360.
TEST_F(AdTest, BannerIsAsWideAsTheSafeAreaInDensityPixelsAndAReloadClosesTheOldOne) {
  UseConfiguration({Entry(1, 1, 0, 100)});
  device_.safeArea = {0, 40, 1080, 2000};
  ads_.densityScale = 3.0f;
  auto banner = std::make_shared<MediationBannerView>();
  banner->adId.android = "unit-banner";
  auto* launcher = MakeLauncher(1, {banner});
  Recorder screen(&heard_, "screen");
  launcher->_adEventList = {&screen};
  launcher->LoadAd();
  EXPECT_EQ(ads_.calls.front(), "banner.create unit-banner 360 bottom");
  // The new banner is hidden at once, so it does not appear on screen before ShowAd.
  EXPECT_TRUE(ads_.Called("banner.hide"));
  // Loading again while a banner exists closes the old one first. The screen hears that close, and
  // one live banner remains rather than two.
  launcher->LoadAd();
  EXPECT_EQ(ads_.LiveBanners(), 1);
  EXPECT_EQ(heard_, (std::vector<std::string>{"screen:Closed"}));
  ads_.FireBanner(AdEventKind::Loaded);
  launcher->ShowAd();
  EXPECT_EQ(banner->AdStatus, AdStatus::Show);
  heard_.clear();
  ads_.FireBanner(AdEventKind::Opening);
  EXPECT_TRUE(heard_.empty()) << "a shown banner's own events are not followed";

  device_.safeArea = {0, 0, 0, 0};
  device_.width = 720;
  ads_.densityScale = 2.0f;
  // The second width comes out as the same 360, so the earlier create call has to be cleared or it
  // would satisfy the next check by itself.
  ads_.calls.clear();
  launcher->LoadAd();
  EXPECT_THAT(ads_.calls, ::testing::Contains("banner.create unit-banner 360 bottom"));
  // This banner was loaded anew and not yet shown, so its events are followed again. The failure
  // reaches the view, which gives up the banner.
  ads_.FireBanner(AdEventKind::FailedToLoad);
  EXPECT_EQ(banner->AdStatus, AdStatus::FailedToLoad);
  EXPECT_EQ(ads_.LiveBanners(), 0);
}

TEST_F(AdTest, RewardedVideoOfTheFirstNetworkPassesItsRewardRecord) {
  UseConfiguration({Entry(1, 3, 0, 100)});
  auto view = std::make_shared<MediationRewardedVideoView>();
  view->adId.android = "unit-rv";
  // A test device counts when it has an id for this platform. The second entry has none for
  // Android, so the load call names dev-1 alone.
  view->_testDeviceId = {AdId{"dev-1", ""}, AdId{"", "ios-only"}};
  auto* launcher = MakeLauncher(3, {view});
  Recorder screen(&heard_, "screen");
  launcher->_adEventList = {&screen};
  launcher->LoadAd();
  EXPECT_TRUE(ads_.Called("rewarded.load unit-rv dev-1"));
  ads_.FireRewardedVideo(AdEventKind::Loaded);
  launcher->ShowAd();
  ads_.FireRewardedVideo(AdEventKind::Rewarded, {Reward{"coin", 5}});
  ASSERT_EQ(screen.rewardArgs.size(), 1u);
  // The reward travels as a std::any holding the network's own Reward record. A listener must cast
  // to that exact type, since any_cast throws on another one.
  EXPECT_EQ(std::any_cast<Reward>(screen.rewardArgs[0]).amount, 5);
  ads_.FireRewardedVideo(AdEventKind::Closed);
  EXPECT_EQ(view->AdStatus, AdStatus::None);
}

// The second network speaks in text messages sent to a named node. It approves the reward before
// the ad is hidden, and the view holds the reward back so that listeners hear Closed first.
TEST_F(AdTest, SecondNetworkRewardApprovedBeforeHiddenGivesClosedThenRewarded) {
  UseConfiguration({Entry(1, 3, 0, 100)});
  auto* launcher = MakeLauncher(3, {std::make_shared<SecondNetworkRewardedVideoView>()});
  Recorder screen(&heard_, "screen");
  launcher->_adEventList = {&screen};
  launcher->LoadAd();
  launcher->LoadAd();
  // Two loads register one receiver. Its node is persistent, so messages still find it after a
  // change of scene.
  EXPECT_EQ(std::count(ads_.calls.begin(), ads_.calls.end(), "second.receiver _____SecondNetworkRewardedVideoReceiver"), 1);
  platform::Node* receiver = platform::Scene::Main().Find("_____SecondNetworkRewardedVideoReceiver");
  ASSERT_NE(receiver, nullptr);
  EXPECT_TRUE(receiver->Persistent());

  for (const char* m : {"LOADEDREWARDED", "DISPLAYEDREWARDED", "REWARDAPPROVEDINFO|2.5|Gems", "HIDDENREWARDED", "HIDDENREWARDED"})
    ASSERT_TRUE(ads_.Send(SecondNetworkFormat::RewardedVideo, m));
  // Five messages give five events, but not one for one. The approval raises nothing by itself,
  // the first HIDDENREWARDED gives Closed and then Rewarded, and the second gives just Closed
  // because the reward has already been handed out.
  EXPECT_EQ(heard_, (std::vector<std::string>{"screen:Loaded", "screen:Opening", "screen:Closed", "screen:Rewarded",
                                              "screen:Closed"}));
  // This network passes two values, the amount as a double and then the name as a string, where
  // the first network passes one record.
  ASSERT_EQ(screen.rewardArgs.size(), 2u);
  EXPECT_DOUBLE_EQ(std::any_cast<double>(screen.rewardArgs[0]), 2.5);
  EXPECT_EQ(std::any_cast<std::string>(screen.rewardArgs[1]), "Gems");

  heard_.clear();
  // An amount that is not a number is logged and dropped, so the hide that follows reports a plain
  // close without a reward.
  ads_.Send(SecondNetworkFormat::RewardedVideo, "REWARDAPPROVEDINFO|lots|Gems");
  ads_.Send(SecondNetworkFormat::RewardedVideo, "HIDDENREWARDED");
  EXPECT_EQ(heard_, (std::vector<std::string>{"screen:Closed"}));
  EXPECT_TRUE(log_.Contains("報酬のメッセージが読めません"));
}

TEST_F(AdTest, SecondNetworkInterstitialMessagesAndAPreloadedAdReportLoadedAtOnce) {
  UseConfiguration({Entry(1, 2, 0, 100)});
  auto view = std::make_shared<SecondNetworkInterstitialView>();
  auto* launcher = MakeLauncher(2, {view});
  Recorder screen(&heard_, "screen");
  launcher->_adEventList = {&screen};
  launcher->LoadAd();
  EXPECT_TRUE(ads_.Called("second.preload interstitial"));
  // Six messages give five events. DISPLAYEDINTER and VIDEOBEGAN both count as Opening, and the
  // unknown last one is ignored.
  for (const char* m : {"LOADEDINTER", "LOADINTERFAILED", "DISPLAYEDINTER", "VIDEOBEGAN", "HIDDENINTER", "SOMETHINGELSE"})
    ads_.Send(SecondNetworkFormat::Interstitial, m);
  EXPECT_EQ(heard_, (std::vector<std::string>{"screen:Loaded", "screen:FailedToLoad", "screen:Opening",
                                              "screen:Opening", "screen:Closed"}));
  launcher->ShowAd();
  EXPECT_FALSE(view->IsShowing()) << "nothing preloaded, nothing shown";

  // A later screen's launcher is heard too, and a preloaded ad is reported without a preload.
  heard_.clear();
  ads_.calls.clear();
  // Slot 0 stands for the interstitial here. With an ad already waiting, LoadAd reports Loaded
  // before it returns and sends no preload.
  ads_.preloaded[0] = true;
  // The view is shared by two launchers. After this load the new screen alone is told, although
  // the first launcher still exists.
  auto* next = MakeLauncher(2, {view});
  Recorder later(&heard_, "later");
  next->_adEventList = {&later};
  next->LoadAd();
  EXPECT_EQ(heard_, (std::vector<std::string>{"later:Loaded"}));
  EXPECT_FALSE(ads_.Called("second.preload interstitial"));
  next->ShowAd();
  EXPECT_TRUE(ads_.Called("second.show interstitial"));
  EXPECT_TRUE(view->IsShowing());
}

}  // namespace
}  // namespace adtest
