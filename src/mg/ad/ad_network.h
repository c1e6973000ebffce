#pragma once
// What the ad module needs of the two ad networks and of the platform's advertising identifier.
//
// The first network works with ad objects (a banner, an interstitial) and one shared rewarded
// video, and reports through an event sink. The second network keeps one preloaded ad per format
// and reports by text messages sent to a receiver object found by name in the scene.
//
// This desktop build has neither network: DesktopAdPlatform reports "no fill" for every load, one
// frame later as a real network would, so the game flows exactly as it does without an ad.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mg/ad/ad_event.h"
#include "platform/routine.h"

namespace MG::Ad {

using AdEventSink = std::function<void(AdEventKind, const AdArgs&)>;

enum class AdPosition : int32_t { Top = 0, Bottom = 1 };

// One ad object of the first network; destroying it destroys the ad.
class NetworkAd {
 public:
  virtual ~NetworkAd() = default;
  virtual void Load() = 0;
  virtual void Show() = 0;
  virtual void Hide() {}
};

class MediationNetwork {
 public:
  virtual ~MediationNetwork() = default;
  // An adaptive banner `width` density-independent pixels wide.
  virtual std::unique_ptr<NetworkAd> CreateBanner(const std::string& unitId, int width,
                                                  AdPosition position, AdEventSink sink) = 0;
  virtual std::unique_ptr<NetworkAd> CreateInterstitial(const std::string& unitId,
                                                        AdEventSink sink) = 0;
  // The one rewarded-video object: a new load replaces the sink.
  virtual void LoadRewardedVideo(const std::string& unitId, const std::string& appId,
                                 const std::vector<std::string>& testDeviceIds, AdEventSink sink) = 0;
  virtual void ShowRewardedVideo() = 0;
};

enum class SecondNetworkFormat : int32_t { Interstitial = 0, RewardedVideo = 1 };

class SecondNetwork {
 public:
  virtual ~SecondNetwork() = default;
  virtual void Initialize() = 0;
  virtual bool IsPreloaded(SecondNetworkFormat format) = 0;
  virtual void Preload(SecondNetworkFormat format) = 0;
  virtual void Show(SecondNetworkFormat format) = 0;
  // Messages of this format go to the scene object of that name (see SendReceiverMessage).
  virtual void SetEventReceiver(SecondNetworkFormat format, const std::string& objectName) = 0;
};

// Delivers one text message of the second network to the receiver object named `objectName`;
// false when there is no such object.
bool SendReceiverMessage(const std::string& objectName, const std::string& message);

class AdPlatform {
 public:
  virtual ~AdPlatform() = default;
  virtual MediationNetwork& First() = 0;
  virtual SecondNetwork& Second() = 0;
  // Absent when the platform cannot give one (then nothing is uploaded).
  virtual std::optional<std::string> AdvertisingIdentifier() = 0;
  // Screen pixels per density-independent pixel.
  virtual float DensityScale() { return 1.0f; }
};

// The desktop: no network serves, every load fails on the next frame.
class DesktopAdPlatform : public AdPlatform, private MediationNetwork, private SecondNetwork {
 public:
  MediationNetwork& First() override { return *this; }
  SecondNetwork& Second() override { return *this; }
  std::optional<std::string> AdvertisingIdentifier() override { return std::nullopt; }

 private:
  std::unique_ptr<NetworkAd> CreateBanner(const std::string& unitId, int width, AdPosition position,
                                          AdEventSink sink) override;
  std::unique_ptr<NetworkAd> CreateInterstitial(const std::string& unitId, AdEventSink sink) override;
  void LoadRewardedVideo(const std::string& unitId, const std::string& appId,
                         const std::vector<std::string>& testDeviceIds, AdEventSink sink) override;
  void ShowRewardedVideo() override {}
  void Initialize() override;
  bool IsPreloaded(SecondNetworkFormat) override { return false; }
  void Preload(SecondNetworkFormat format) override;
  void Show(SecondNetworkFormat) override {}
  void SetEventReceiver(SecondNetworkFormat format, const std::string& objectName) override;

  std::string receivers_[2];
  platform::RoutineScope routines_;
};

// Service<AdPlatform> when one is installed, else the process-wide desktop platform.
AdPlatform& CurrentAdPlatform();

}  // namespace MG::Ad
