#pragma once
// The ad configuration of this run: fetched once when the application loads, then kept.
//
//   MG::Ad::AdManager::Initialize();                 // start-up, once
//   if (auto entry = MG::Ad::AdManager::Judge(spot)) // which view serves a placement now
//
// Settings come from the built-in record "Ad/AdManager" (resources/Ad/AdManager.json).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mg/ad/ad_event.h"
#include "mg/ad/ad_parameter.h"
#include "platform/routine.h"
#include "platform/scene/node.h"

namespace MG::Ad {

// The persistent "Ad Thread" object's component: the configuration routines run on it.
class AdThread : public platform::ComponentOf<AdThread> {
 public:
  static constexpr const char* ObjectName = "Ad Thread";
  AdThread() = default;
  AdThread(const AdThread& o) : platform::ComponentOf<AdThread>(o) {}
  platform::RoutineScope& Routines() { return routines_; }
  void OnDestroy() override;

 private:
  platform::RoutineScope routines_;
};

class AdManager {
 public:
  static constexpr const char* ResourceName = "Ad/AdManager";
  static constexpr const char* LastDataKey = "AdManager.LastData";
  static constexpr const char* InsertAdvertisingIdKey = "MG.User.InsertAdvertisingId";

  // --- settings of the record ---
  std::string _url;
  bool _useLastData = true;
  std::vector<AdParameter> _useDefaultData;
  // Ad unit ids and app ids of the views, by view name; layout data kept with the settings.
  struct ViewSettings {
    AdId adId;
    std::string _appId;
    std::vector<AdId> _testDeviceId;
    void Read(const Json::JsonReader& r) {
      r.Field("adId", adId);
      r.Field("_appId", _appId);
      r.Field("_testDeviceId", _testDeviceId);
    }
  };
  ViewSettings _mediationBanner;
  ViewSettings _mediationInterstitial;
  ViewSettings _mediationRewardedVideo;
  // Spots of the game's placements.
  int32_t _bannerSpot = 1;
  int32_t _resultInterstitialSpot = 2;
  int32_t _rewardedVideoSpot = 3;

  void Read(const Json::JsonReader& r);

  // The record, loaded on first use (TAVELON_SERVER, when set, replaces `_url`).
  static AdManager& Instance();
  static void SetInstance(std::optional<AdManager> settings);
  // A damaged record is logged and gives the defaults (no address, no fallback).
  static AdManager Parse(std::string_view text);

  // --- state of the run ---
  static inline std::optional<AdInformation> AdView;
  static inline std::function<void(const AdInformation&)> OnLoaded;
  static inline ::MG::Ad::AdStatus AdStatus = ::MG::Ad::AdStatus::Loading;
  static inline AdThread* _thread = nullptr;

  // Stored: the last configuration reply that read well.
  static std::string LastData();
  static void SetLastData(const std::string& value);

  // Creates "Ad Thread" and starts the configuration fetch and the advertising-id upload.
  // Later calls do nothing.
  static void Initialize();
  static bool Initialized();
  // The entry chosen for `spot` now, or none.
  static std::optional<AdParameter> Judge(int spot);
  // Back to the state before Initialize (tests).
  static void Reset();

 private:
  static platform::Routine FetchConfiguration(std::string url);
  static platform::Routine InsertAdvertisingId(std::string url);
  static void Settle();
  static inline bool initialized_ = false;
  static inline platform::NodeRef threadNode_;
};

}  // namespace MG::Ad
