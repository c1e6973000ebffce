/*
 * Turns the callbacks and text messages of two ad networks into one set of listener events, and
 * drives loading, showing and closing of each ad. For the first network a view hands over a sink;
 * an event passes through it to the view's own handler, which updates status and ownership before
 * telling the listeners. For the second network the text goes to a persistent scene object shared
 * by the views of a format, which tells its own copy of the listeners directly, without passing
 * through a view. A load must come before a show, because it sets the listeners and requests the
 * ad.
 */
#include "mg/ad/ad_views.h"

#include <charconv>

#include "platform/charconv.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/scene/scene.h"
#include "platform/split.h"

namespace MG::Ad {

// --- base ------------------------------------------------------------------------------------

AdViewBase::AdViewBase() = default;
AdViewBase::~AdViewBase() = default;

// The sink holds a reference that yields null once the view is gone, so a late network callback
// does nothing. The downcast holds because the reference is only ever made from an AdViewBase.
AdEventSink AdViewBase::Sink() {
  return [view = AdEventRef(this)](AdEventKind kind, const AdArgs& args) {
    if (IAdEvent* v = view.Get()) static_cast<AdViewBase*>(v)->OnNetworkEvent(kind, args);
  };
}

void AdViewBase::LoadAd(const AdEventList& events) { iAdEventList = events; }

void AdViewBase::ShowAd(const AdEventList& events) {
  iAdEventList.insert(iAdEventList.end(), events.begin(), events.end());
}

void AdViewBase::CloseAd(const AdEventList& events) {
  iAdEventList.insert(iAdEventList.end(), events.begin(), events.end());
  // This call is virtual: a derived view first releases its ad and resets its status, then the
  // listeners are told. The list is cleared only afterwards, or nobody would hear of the closing.
  OnAdClosed({});
  iAdEventList.clear();
}

// These base handlers only pass the event on. Overrides change AdStatus first and call them last,
// so a listener that asks the view sees the new state.
void AdViewBase::OnAdLoaded(const AdArgs& a) { RaiseAll(iAdEventList, AdEventKind::Loaded, a); }
void AdViewBase::OnAdFailedToLoad(const AdArgs& a) { RaiseAll(iAdEventList, AdEventKind::FailedToLoad, a); }
void AdViewBase::OnAdOpening(const AdArgs& a) { RaiseAll(iAdEventList, AdEventKind::Opening, a); }
void AdViewBase::OnAdClosed(const AdArgs& a) { RaiseAll(iAdEventList, AdEventKind::Closed, a); }
void AdViewBase::OnAdLeavingApplication(const AdArgs& a) {
  RaiseAll(iAdEventList, AdEventKind::LeavingApplication, a);
}
void AdViewBase::OnAdRewarded(const AdArgs& a) { RaiseAll(iAdEventList, AdEventKind::Rewarded, a); }

// --- first network: banner -------------------------------------------------------------------

void MediationBannerView::DestroyBanner() {
  banner_.reset();
  // listening_ is true only while a banner exists, so both are reset together.
  listening_ = false;
}

void MediationBannerView::LoadAd(const AdEventList& events) {
  if (banner_) {
    // The listeners of the old banner hear that it went.
    DestroyBanner();
    AdStatus = ::MG::Ad::AdStatus::None;
    // Must run before the base LoadAd below, which replaces the listeners the old banner reported
    // to.
    AdViewBase::OnAdClosed({});
  }
  AdViewBase::LoadAd(events);
  AdStatus = ::MG::Ad::AdStatus::Loading;
  platform::Device& device = platform::CurrentDevice();
  const platform::SafeArea safe = device.ScreenSafeArea();
  const int pixels = safe.width > 0 ? safe.width : device.ScreenWidth();
  const float density = CurrentAdPlatform().DensityScale();
  // The network wants density-independent pixels, so 1080 pixels at density 2.5 give 432;
  // fractions are cut off. A density of zero or less counts as 1, which avoids dividing by zero.
  const int width = static_cast<int>(static_cast<float>(pixels) / (density > 0.0f ? density : 1.0f));
  banner_ = CurrentAdPlatform().First().CreateBanner(adId.Id(), width, adPosition, Sink());
  // Set before Load, so that an event raised during that call already gets through.
  listening_ = true;
  banner_->Hide();
  banner_->Load();
}

void MediationBannerView::ShowAd(const AdEventList& events) {
  AdViewBase::ShowAd(events);
  AdStatus = ::MG::Ad::AdStatus::Show;
  if (banner_) banner_->Show();
  // From here on network events are dropped: a later load event can neither set the status back to
  // Loaded nor destroy the banner on screen. Closing still works, as CloseAd and LoadAd do not go
  // through OnNetworkEvent.
  listening_ = false;
}

void MediationBannerView::OnNetworkEvent(AdEventKind kind, const AdArgs& args) {
  if (!listening_) return;
  AdViewBase::OnNetworkEvent(kind, args);
}

void MediationBannerView::OnAdLoaded(const AdArgs& args) {
  AdStatus = ::MG::Ad::AdStatus::Loaded;
  AdViewBase::OnAdLoaded(args);
}

void MediationBannerView::OnAdFailedToLoad(const AdArgs& args) {
  DestroyBanner();
  AdStatus = ::MG::Ad::AdStatus::FailedToLoad;
  AdViewBase::OnAdFailedToLoad(args);
}

void MediationBannerView::OnAdClosed(const AdArgs& args) {
  DestroyBanner();
  AdStatus = ::MG::Ad::AdStatus::None;
  AdViewBase::OnAdClosed(args);
}

// --- first network: interstitial -------------------------------------------------------------

void MediationInterstitialView::LoadAd(const AdEventList& events) {
  AdViewBase::LoadAd(events);
  AdStatus = ::MG::Ad::AdStatus::Loading;
  // The old ad is destroyed before the new one is created. Unlike with the banner, its listeners
  // get no Closed event; they were already replaced above.
  interstitial_.reset();
  interstitial_ = CurrentAdPlatform().First().CreateInterstitial(adId.Id(), Sink());
  interstitial_->Load();
}

void MediationInterstitialView::ShowAd(const AdEventList& events) {
  AdViewBase::ShowAd(events);
  // Set before Show, so that a Closed event raised during that call leaves None as the final
  // status.
  AdStatus = ::MG::Ad::AdStatus::Show;
  if (interstitial_) interstitial_->Show();
}

void MediationInterstitialView::OnAdLoaded(const AdArgs& args) {
  AdStatus = ::MG::Ad::AdStatus::Loaded;
  AdViewBase::OnAdLoaded(args);
}

void MediationInterstitialView::OnAdFailedToLoad(const AdArgs& args) {
  // IsShowing also tests this pointer, so releasing the ad ends the showing state as well.
  interstitial_.reset();
  AdStatus = ::MG::Ad::AdStatus::FailedToLoad;
  AdViewBase::OnAdFailedToLoad(args);
}

void MediationInterstitialView::OnAdClosed(const AdArgs& args) {
  interstitial_.reset();
  AdStatus = ::MG::Ad::AdStatus::None;
  AdViewBase::OnAdClosed(args);
}

// --- first network: rewarded video -----------------------------------------------------------

void MediationRewardedVideoView::LoadAd(const AdEventList& events) {
  AdViewBase::LoadAd(events);
  AdStatus = ::MG::Ad::AdStatus::Loading;
  std::vector<std::string> devices;
  for (const AdId& d : _testDeviceId)
    if (!d.Id().empty()) devices.push_back(d.Id());
  // The network owns the single rewarded video, so this view has nothing to release. A load by
  // another view replaces this sink, and later events go there.
  CurrentAdPlatform().First().LoadRewardedVideo(adId.Id(), _appId, devices, Sink());
}

void MediationRewardedVideoView::ShowAd(const AdEventList& events) {
  AdViewBase::ShowAd(events);
  AdStatus = ::MG::Ad::AdStatus::Show;
  CurrentAdPlatform().First().ShowRewardedVideo();
}

void MediationRewardedVideoView::OnAdLoaded(const AdArgs& args) {
  AdStatus = ::MG::Ad::AdStatus::Loaded;
  AdViewBase::OnAdLoaded(args);
}

void MediationRewardedVideoView::OnAdFailedToLoad(const AdArgs& args) {
  AdStatus = ::MG::Ad::AdStatus::FailedToLoad;
  AdViewBase::OnAdFailedToLoad(args);
}

void MediationRewardedVideoView::OnAdClosed(const AdArgs& args) {
  AdStatus = ::MG::Ad::AdStatus::None;
  AdViewBase::OnAdClosed(args);
}

// --- second network --------------------------------------------------------------------------

std::string SecondNetworkReceiver::ObjectName(SecondNetworkFormat format) {
  // One fixed name per format makes every view of that format find the same receiver.
  return format == SecondNetworkFormat::Interstitial ? "_____SecondNetworkInterstitialReceiver"
                                                     : "_____SecondNetworkRewardedVideoReceiver";
}

namespace {

bool Has(const std::string& message, const char* word) { return message.find(word) != std::string::npos; }

// "REWARDAPPROVEDINFO|<amount>|<currency>"
bool ParseReward(const std::string& message, double& amount, std::string& currency) {
  const std::vector<std::string_view> parts = platform::Split(message, '|');
  if (parts.size() < 3) return false;
  currency = parts[2];
  const std::string_view amountText = parts[1];
  const char* first = amountText.data();
  const char* last = first + amountText.size();
  auto [ptr, ec] = platform::FromChars(first, last, amount);
  // The whole amount must be a number: "REWARDAPPROVEDINFO|10|Coins" gives 10 and "Coins", while
  // "10x" fails because parsing stops at the x. The outputs count only when this returns true.
  return ec == std::errc() && ptr == last;
}

}  // namespace

void SecondNetworkReceiver::OnMessage(const std::string& message) {
  if (format == SecondNetworkFormat::Interstitial) {
    // Words are searched anywhere in the text, and a message that matches none is ignored.
    if (Has(message, "LOADEDINTER") || Has(message, "LOADEDREWARDED")) {
      RaiseAll(iAdEventList, AdEventKind::Loaded, {});
    } else if (Has(message, "LOADINTERFAILED") || Has(message, "LOADREWARDEDFAILED")) {
      RaiseAll(iAdEventList, AdEventKind::FailedToLoad, {message});
    } else if (Has(message, "DISPLAYEDINTER") || Has(message, "DISPLAYEDREWARDED") || Has(message, "VIDEOBEGAN")) {
      RaiseAll(iAdEventList, AdEventKind::Opening, {});
    } else if (Has(message, "HIDDENINTER")) {
      RaiseAll(iAdEventList, AdEventKind::Closed, {});
    }
    return;
  }
  if (Has(message, "REWARDAPPROVEDINFO")) {
    // Held until the video is hidden, so listeners hear Closed before Rewarded. A second approval
    // before then replaces the first.
    rewardApproved_ = message;
  } else if (Has(message, "LOADREWARDEDFAILED")) {
    RaiseAll(iAdEventList, AdEventKind::FailedToLoad, {message});
  } else if (Has(message, "LOADEDREWARDED")) {
    RaiseAll(iAdEventList, AdEventKind::Loaded, {});
  } else if (Has(message, "DISPLAYEDREWARDED")) {
    RaiseAll(iAdEventList, AdEventKind::Opening, {});
  } else if (Has(message, "HIDDENREWARDED")) {
    RaiseAll(iAdEventList, AdEventKind::Closed, {});
    if (rewardApproved_) {
      const std::string kept = std::move(*rewardApproved_);
      // Moving the string out leaves the optional engaged; without the reset the next close would
      // handle a reward again.
      rewardApproved_.reset();
      double amount = 0.0;
      std::string currency;
      if (ParseReward(kept, amount, currency)) {
        RaiseAll(iAdEventList, AdEventKind::Rewarded, {amount, currency});
      } else {
        platform::Log("MG.Ad : 報酬のメッセージが読めません : {}", kept);
      }
    }
  }
}

void SecondNetworkViewBase::LoadAd(const AdEventList& events) {
  AdViewBase::LoadAd(events);
  AdStatus = ::MG::Ad::AdStatus::Loading;
  shown_ = false;
  SecondNetwork& network = CurrentAdPlatform().Second();
  const SecondNetworkFormat format = Format();
  const std::string name = SecondNetworkReceiver::ObjectName(format);
  platform::Node* node = platform::Scene::Main().Find(name);
  SecondNetworkReceiver* receiver = node ? node->GetComponent<SecondNetworkReceiver>() : nullptr;
  if (!receiver) {
    node = platform::Scene::Main().CreateNode(name);
    node->SetPersistent(true);
    receiver = node->AddComponent<SecondNetworkReceiver>();
    // OnMessage picks its set of messages by this field, so it is set before the network learns
    // the receiver's name.
    receiver->format = format;
    network.SetEventReceiver(format, name);
  }
  // Every load hands over its own listeners: those of an earlier screen are gone by now.
  receiver->iAdEventList = iAdEventList;
  // An ad already in store is reported at once, so listeners can hear Loaded before LoadAd
  // returns.
  if (network.IsPreloaded(format)) {
    RaiseAll(receiver->iAdEventList, AdEventKind::Loaded, {});
  } else {
    network.Preload(format);
  }
}

void SecondNetworkViewBase::ShowAd(const AdEventList& events) {
  AdViewBase::ShowAd(events);
  AdStatus = ::MG::Ad::AdStatus::Show;
  SecondNetwork& network = CurrentAdPlatform().Second();
  // AdStatus becomes Show even when no ad is ready, so IsShowing relies on this flag instead.
  shown_ = network.IsPreloaded(Format());
  if (shown_) network.Show(Format());
}

}  // namespace MG::Ad
