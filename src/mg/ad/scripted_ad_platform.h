#pragma once
// An ad platform driven by hand, for tests and scripted runs: it records every call the module
// makes and lets the caller play the networks' part (fill or fail a load, send a message).
#include <optional>
#include <string>
#include <vector>

#include "mg/ad/ad_network.h"

namespace MG::Ad {

class ScriptedAdPlatform : public AdPlatform, private MediationNetwork, private SecondNetwork {
 public:
  // What the module asked for, one line a call ("banner.create unit 720", "interstitial.load").
  std::vector<std::string> calls;
  std::optional<std::string> advertisingId;
  float densityScale = 1.0f;
  bool preloaded[2] = {false, false};
  std::string receivers[2];

  MediationNetwork& First() override { return *this; }
  SecondNetwork& Second() override { return *this; }
  std::optional<std::string> AdvertisingIdentifier() override { return advertisingId; }
  float DensityScale() override { return densityScale; }

  // The first network's answer to the newest live banner, interstitial or rewarded video.
  // False when there is none to answer for.
  bool FireBanner(AdEventKind kind, const AdArgs& args = {});
  bool FireInterstitial(AdEventKind kind, const AdArgs& args = {});
  bool FireRewardedVideo(AdEventKind kind, const AdArgs& args = {});
  // A message of the second network to the receiver registered for `format`.
  bool Send(SecondNetworkFormat format, const std::string& message);
  int LiveBanners() const;
  int LiveInterstitials() const;
  bool Called(const std::string& call) const;

 private:
  class Ad;
  friend class Ad;
  struct Slot {
    std::string kind;
    AdEventSink sink;
    bool alive = true;
  };

  std::unique_ptr<NetworkAd> CreateBanner(const std::string& unitId, int width, AdPosition position,
                                          AdEventSink sink) override;
  std::unique_ptr<NetworkAd> CreateInterstitial(const std::string& unitId, AdEventSink sink) override;
  void LoadRewardedVideo(const std::string& unitId, const std::string& appId,
                         const std::vector<std::string>& testDeviceIds, AdEventSink sink) override;
  void ShowRewardedVideo() override { calls.push_back("rewarded.show"); }
  void Initialize() override { calls.push_back("second.initialize"); }
  bool IsPreloaded(SecondNetworkFormat format) override { return preloaded[static_cast<int>(format)]; }
  void Preload(SecondNetworkFormat format) override;
  void Show(SecondNetworkFormat format) override;
  void SetEventReceiver(SecondNetworkFormat format, const std::string& objectName) override;
  bool Fire(const std::string& kind, AdEventKind event, const AdArgs& args);

  std::vector<std::shared_ptr<Slot>> slots_;
  AdEventSink rewardedSink_;
};

}  // namespace MG::Ad
