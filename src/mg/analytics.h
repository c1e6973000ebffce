#pragma once
// Screen views and events as Measurement Protocol (version 1) hits, the analytics client id, and
// the seam of the mobile analytics SDK. Nothing leaves the app unless the settings record
// "GoogleAnalytics" (resources/GoogleAnalytics.json) names both a collection address and a
// tracking id; as shipped it names neither.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mg/json/json_reader.h"
#include "platform/routine.h"
#include "platform/scene/node.h"
#include "platform/service.h"

namespace MG {

// Percent-encodes everything but the unreserved characters (A-Z a-z 0-9 - . _ ~), UTF-8 bytewise.
std::string UrlEscape(std::string_view text);
// A new random GUID in its standard text form (8-4-4-4-12 lower-case hex digits, version 4).
std::string NewGuid();

// The built-in settings of the hits.
class GoogleAnalyticsSettings {
 public:
  static constexpr const char* ResourceName = "GoogleAnalytics";
  std::string _trackingIdAndroid;
  std::string _trackingIdIOS;  // kept with the record, never read on this platform
  // The analytics service's address; hits go to it followed by "/collect".
  std::string _collectUrl;

  void Read(const Json::JsonReader& r);
  // Loaded on first use from the resources; a missing or damaged record is logged and empty.
  static const GoogleAnalyticsSettings& Instance();
  // Replaces the record (tests); nullopt loads it again on next use.
  static void SetInstance(std::optional<GoogleAnalyticsSettings> settings);
  static GoogleAnalyticsSettings Parse(std::string_view text);
};

// The analytics client id, made once per installation.
class DeviceIdentifierCustom {
 public:
  static constexpr const char* SaveKey = "AnalyticsDeviceIdentifierSave";
  // The stored id; on first use the device's identifier is stored (and flushed). A device
  // without one gets a random id instead, so hits of one installation still belong together.
  static std::string DeviceIdentifier();
};

// Sends the hits. The first one found in the open screens serves; start-up puts one on its
// persistent object so that every screen has it.
class GoogleAnalytics : public platform::ComponentOf<GoogleAnalytics> {
 public:
  static constexpr double TimeLimitSeconds = 30.0;

  // From the settings record when the component is made.
  std::string _trackingIdAndroid;
  std::string _trackingIdIOS;
  std::string _collectUrl;

  // Fixed parts of the two hit kinds, built at the first hit of each kind in a run: screen hits
  // are [0] + title + [1]; event hits are [0] + name + [1] + description + [2].
  static inline std::vector<std::string> _screenUrl;
  static inline std::vector<std::string> _eventUrl;

  GoogleAnalytics();
  GoogleAnalytics(const GoogleAnalytics& other);

  const std::string& TrackingId() const { return _trackingIdAndroid; }
  bool Configured() const { return !_collectUrl.empty() && !TrackingId().empty(); }

  // The first analytics component in the open screens, or null.
  static GoogleAnalytics* Instance();
  // One hit each; nothing happens without an analytics component or without the settings.
  static void LogScreen(const std::string& title);
  static void LogEvent(const std::string& eventName, const std::string& description);

  // The addresses the hits go to (built parts are reused for the rest of the run).
  std::string ScreenHitUrl(const std::string& title);
  std::string EventHitUrl(const std::string& eventName, const std::string& description);
  // Forgets the built parts (tests).
  static void ResetHitParts();

  // Hits still in flight.
  int Pending() const { return pending_; }

 private:
  std::string CommonPart(const char* type);
  void Send(std::string url, std::function<void(const std::string& error)> done);
  platform::Routine Run(std::string url, std::function<void(const std::string&)> done);

  platform::RoutineScope routines_;
  int pending_ = 0;
};

// A screen view when its screen shows.
class GoogleAnalyticsScreen : public platform::ComponentOf<GoogleAnalyticsScreen> {
 public:
  std::string title = "Title";
  bool logOnShow = true;
  void OnShow() override;
};

// An event when shown (with _logOnShow) and on a click.
class GoogleAnalyticsEvent : public platform::ComponentOf<GoogleAnalyticsEvent> {
 public:
  std::string _eventName = "Click";
  std::string _description;
  bool _logOnShow = false;
  void OnShow() override;
  void OnClick();
};

// The mobile analytics SDK. Phones have one; this desktop has none, so the default is a local
// stand-in that keeps what it is told and sends nothing.
enum class DependencyStatus : int {
  Available = 0,
  UnavailableMissing = 1,
  UnavailableUpdating = 2,
  UnavailableOther = 3,
};
const char* DependencyStatusName(DependencyStatus status);

class MobileAnalytics {
 public:
  static constexpr const char* UserPropertySignUpMethod = "sign_up_method";
  static constexpr const char* EventLogin = "login";

  virtual ~MobileAnalytics() = default;
  virtual DependencyStatus CheckDependencies() = 0;
  // Tries to make the dependencies available; `done` gets the outcome. On a phone it completes
  // off the main thread, so `done` may call only this SDK.
  virtual void FixDependencies(std::function<void(DependencyStatus)> done) = 0;
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
  virtual void SetUserId(const std::string& userId) = 0;
  virtual void LogEvent(const std::string& name) = 0;
};

// No SDK on the desktop: always available, remembers the values, sends nothing anywhere.
class DesktopMobileAnalytics final : public MobileAnalytics {
 public:
  DependencyStatus CheckDependencies() override { return DependencyStatus::Available; }
  // Nothing to fix, so it completes at once on the calling thread.
  void FixDependencies(std::function<void(DependencyStatus)> done) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override { collectionEnabled = enabled; }
  void SetUserProperty(const std::string& name, const std::string& value) override;
  void SetUserId(const std::string& id) override { userId = id; }
  void LogEvent(const std::string& name) override { events.push_back(name); }

  bool collectionEnabled = false;
  std::vector<std::pair<std::string, std::string>> userProperties;
  std::string userId;
  std::vector<std::string> events;
};

// Service<MobileAnalytics> when installed, else the process's desktop stand-in.
MobileAnalytics& CurrentMobileAnalytics();

}  // namespace MG
