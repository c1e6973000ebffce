#pragma once
// Ad views: one network and format each. A view keeps the listeners of its current ad and passes
// every event of that ad on to them, from the last to the first.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mg/ad/ad_event.h"
#include "mg/ad/ad_network.h"
#include "mg/ad/ad_parameter.h"
#include "platform/scene/node.h"

namespace MG::Ad {

class AdViewBase : public IAdEvent {
 public:
  AdEventList iAdEventList;
  ::MG::Ad::AdStatus AdStatus = ::MG::Ad::AdStatus::None;

  AdViewBase();
  ~AdViewBase() override;

  virtual std::string Name() const = 0;
  // Load replaces the listeners by `events`, Show adds them, Close adds them, tells them the ad
  // closed and forgets them.
  virtual void LoadAd(const AdEventList& events);
  virtual void ShowAd(const AdEventList& events);
  virtual void CloseAd(const AdEventList& events);
  // Whether an ad of this view is on the screen now.
  virtual bool IsShowing() const { return AdStatus == ::MG::Ad::AdStatus::Show; }

  void OnAdLoaded(const AdArgs& args) override;
  void OnAdFailedToLoad(const AdArgs& args) override;
  void OnAdOpening(const AdArgs& args) override;
  void OnAdClosed(const AdArgs& args) override;
  void OnAdLeavingApplication(const AdArgs& args) override;
  void OnAdRewarded(const AdArgs& args) override;

 protected:
  // A sink for the network that reaches this view only while it lives.
  AdEventSink Sink();
  virtual void OnNetworkEvent(AdEventKind kind, const AdArgs& args) { Raise(*this, kind, args); }
};

class MediationBannerView : public AdViewBase {
 public:
  AdId adId;
  std::string _appId;
  AdPosition adPosition = AdPosition::Bottom;

  std::string Name() const override { return "MediationBannerView"; }
  void LoadAd(const AdEventList& events) override;
  void ShowAd(const AdEventList& events) override;
  void OnAdLoaded(const AdArgs& args) override;
  void OnAdFailedToLoad(const AdArgs& args) override;
  void OnAdClosed(const AdArgs& args) override;
  bool HasBanner() const { return banner_ != nullptr; }

 protected:
  void OnNetworkEvent(AdEventKind kind, const AdArgs& args) override;

 private:
  void DestroyBanner();
  std::unique_ptr<NetworkAd> banner_;
  bool listening_ = false;
};

class MediationInterstitialView : public AdViewBase {
 public:
  AdId adId;
  std::string _appId;

  std::string Name() const override { return "MediationInterstitialView"; }
  bool IsShowing() const override { return AdViewBase::IsShowing() && interstitial_; }
  void LoadAd(const AdEventList& events) override;
  void ShowAd(const AdEventList& events) override;
  void OnAdLoaded(const AdArgs& args) override;
  void OnAdFailedToLoad(const AdArgs& args) override;
  void OnAdClosed(const AdArgs& args) override;

 private:
  std::unique_ptr<NetworkAd> interstitial_;
};

class MediationRewardedVideoView : public AdViewBase {
 public:
  AdId adId;
  std::string _appId;
  std::vector<AdId> _testDeviceId;

  std::string Name() const override { return "MediationRewardedVideoView"; }
  void LoadAd(const AdEventList& events) override;
  void ShowAd(const AdEventList& events) override;
  void OnAdLoaded(const AdArgs& args) override;
  void OnAdFailedToLoad(const AdArgs& args) override;
  void OnAdClosed(const AdArgs& args) override;
};

// The scene object the second network sends its text messages to. It keeps its own copy of the
// listeners of the last load.
class SecondNetworkReceiver : public platform::ComponentOf<SecondNetworkReceiver> {
 public:
  AdEventList iAdEventList;
  SecondNetworkFormat format = SecondNetworkFormat::Interstitial;

  static std::string ObjectName(SecondNetworkFormat format);
  void OnMessage(const std::string& message);

 private:
  std::optional<std::string> rewardApproved_;
};

class SecondNetworkViewBase : public AdViewBase {
 public:
  void LoadAd(const AdEventList& events) override;
  void ShowAd(const AdEventList& events) override;
  bool IsShowing() const override { return shown_; }

 protected:
  virtual SecondNetworkFormat Format() const = 0;

 private:
  bool shown_ = false;
};

class SecondNetworkInterstitialView : public SecondNetworkViewBase {
 public:
  std::string Name() const override { return "SecondNetworkInterstitialView"; }

 protected:
  SecondNetworkFormat Format() const override { return SecondNetworkFormat::Interstitial; }
};

class SecondNetworkRewardedVideoView : public SecondNetworkViewBase {
 public:
  std::string Name() const override { return "SecondNetworkRewardedVideoView"; }

 protected:
  SecondNetworkFormat Format() const override { return SecondNetworkFormat::RewardedVideo; }
};

}  // namespace MG::Ad
