/*
 * Turns screen views and events into hit URLs and sends each through a routine that polls its HTTP
 * transfer once a frame; the outcome is only logged. A component copies the settings record when
 * it is constructed, so a record replaced later does not reach existing components. LogScreen and
 * LogEvent look the component up in the scene, check that it is configured, join the cached fixed
 * parts with the escaped values and start the routine. The desktop version of the mobile analytics
 * is separate and just keeps its values in memory.
 */
#include "mg/analytics.h"

#include <cstdlib>
#include <utility>

#include "platform/clock.h"
#include "platform/device.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/scene/scene.h"
#include "platform/store.h"

namespace MG {
namespace {

// Function-local, so it is constructed on first use whatever the order of static initialisation
// elsewhere. An empty optional means that nothing is loaded yet.
std::optional<GoogleAnalyticsSettings>& SettingsSlot() {
  static std::optional<GoogleAnalyticsSettings> s;
  return s;
}

GoogleAnalyticsSettings LoadBuiltIn() {
  const platform::TextFileRead file =
      platform::ReadResourceFile(std::string(GoogleAnalyticsSettings::ResourceName) + ".json");
  if (!file.ok()) {
    platform::Log("MG.GoogleAnalytics : 設定 {} が読めません。解析データは送りません。", file.message);
    // The empty record counts as loaded, so the file is not read again until SetInstance(nullopt),
    // and components made from it are not Configured().
    return {};
  }
  return GoogleAnalyticsSettings::Parse(file.text);
}

}  // namespace

std::string UrlEscape(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Unsigned, because a negative char would index outside `hex` after the shift. "é" is the bytes
  // C3 A9 in UTF-8 and becomes "%C3%A9".
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string NewGuid() {
  static constexpr char hex[] = "0123456789abcdef";
  platform::Random& random = platform::CurrentRandom();
  unsigned char bytes[16];
  for (auto& b : bytes) b = static_cast<unsigned char>(random.Range(0, 256));
  // Fixes the first digit of the third group to 4 and that of the fourth to 8, 9, a or b: 0xAB
  // becomes 0x4B here, and 0xFF becomes 0xBF on the next step.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 15];
  }
  return out;
}

void GoogleAnalyticsSettings::Read(const Json::JsonReader& r) {
  r.Field("_trackingIdAndroid", _trackingIdAndroid);
  r.Field("_trackingIdIOS", _trackingIdIOS);
  r.Field("_collectUrl", _collectUrl);
}

// SetInstance changes or destroys what the returned reference points at, so copy the fields that
// must last, as the GoogleAnalytics constructor does.
const GoogleAnalyticsSettings& GoogleAnalyticsSettings::Instance() {
  auto& slot = SettingsSlot();
  if (!slot) slot = LoadBuiltIn();
  return *slot;
}

void GoogleAnalyticsSettings::SetInstance(std::optional<GoogleAnalyticsSettings> settings) {
  SettingsSlot() = std::move(settings);
}

GoogleAnalyticsSettings GoogleAnalyticsSettings::Parse(std::string_view text) {
  GoogleAnalyticsSettings s;
  if (!Json::FromJson(text, s)) {
    platform::Log("MG.GoogleAnalytics : 設定が壊れています。解析データは送りません。");
    // A fresh record rather than `s`, which could be partly filled when the parse fails.
    return {};
  }
  while (!s._collectUrl.empty() && s._collectUrl.back() == '/') s._collectUrl.pop_back();
  // With the trailing slashes stripped, "host//" is now "host", and the "/collect" added by
  // CommonPart does not make a double slash.
  return s;
}

std::string DeviceIdentifierCustom::DeviceIdentifier() {
  auto& store = platform::Service<platform::KeyValueStore>::Get();
  std::string id = store.GetString(SaveKey, "");
  // A stored id wins even if the device would now report a different one, which keeps the client
  // id stable.
  if (!id.empty()) return id;
  id = platform::CurrentDevice().DeviceIdentifier();
  if (id.empty()) {
    platform::Log("MG.DeviceIdentifierCustom : 端末 ID が無いので乱数の ID を使います");
    id = NewGuid();
  }
  store.SetString(SaveKey, id);
  store.Flush();
  return id;
}

GoogleAnalytics::GoogleAnalytics() {
  const GoogleAnalyticsSettings& s = GoogleAnalyticsSettings::Instance();
  _trackingIdAndroid = s._trackingIdAndroid;
  _trackingIdIOS = s._trackingIdIOS;
  _collectUrl = s._collectUrl;
}

// A copy starts without the original's hits in flight.
GoogleAnalytics::GoogleAnalytics(const GoogleAnalytics& other)
    : platform::ComponentOf<GoogleAnalytics>(other),
      _trackingIdAndroid(other._trackingIdAndroid),
      _trackingIdIOS(other._trackingIdIOS),
      _collectUrl(other._collectUrl) {}

GoogleAnalytics* GoogleAnalytics::Instance() {
  return platform::Scene::Main().FindFirst<GoogleAnalytics>();
}

// The parts are static and shared by all components, so a new address, tracking id or app version
// shows up in hits only after this call.
void GoogleAnalytics::ResetHitParts() {
  _screenUrl.clear();
  _eventUrl.clear();
}

std::string GoogleAnalytics::CommonPart(const char* type) {
  platform::Device& device = platform::CurrentDevice();
  std::string url = _collectUrl + "/collect";
  url += "?v=1";
  url += "&ul=" + UrlEscape(device.SystemLanguage());
  // `type` goes in unescaped and must be URL-safe as it stands; both callers pass literals.
  url += std::string("&t=") + type;
  url += "&sr=" + std::to_string(device.ScreenWidth()) + "x" + std::to_string(device.ScreenHeight());
  url += "&an=" + UrlEscape(device.ProductName());
  url += "&a=448166238";
  // The next three are settings and build facts; escaping leaves ordinary values as they are.
  url += "&tid=" + UrlEscape(TrackingId());
  url += "&aid=" + UrlEscape(device.PackageId());
  url += "&cid=" + UrlEscape(DeviceIdentifierCustom::DeviceIdentifier());
  url += "&_u=.sB";
  url += "&av=" + UrlEscape(device.AppVersion());
  url += "&_v=ma1b3";
  return url;
}

std::string GoogleAnalytics::ScreenHitUrl(const std::string& title) {
  // Any size but 2 means not built yet. The title "A & B" then ends the address with
  // "&cd=A%20%26%20B&qt=2500&z=185".
  if (_screenUrl.size() != 2) _screenUrl = {CommonPart("appview") + "&cd=", "&qt=2500&z=185"};
  return _screenUrl[0] + UrlEscape(title) + _screenUrl[1];
}

std::string GoogleAnalytics::EventHitUrl(const std::string& eventName,
                                         const std::string& description) {
  // Three parts surround two values: the name "Click" with an empty description ends in
  // "&ec=Click&ea=&qt=2500&z=185".
  if (_eventUrl.size() != 3) _eventUrl = {CommonPart("event") + "&ec=", "&ea=", "&qt=2500&z=185"};
  return _eventUrl[0] + UrlEscape(eventName) + _eventUrl[1] + UrlEscape(description) + _eventUrl[2];
}

void GoogleAnalytics::LogScreen(const std::string& title) {
  GoogleAnalytics* ga = Instance();
  if (!ga) return;
  // A missing component returns silently, but missing settings are logged, so the log still shows
  // what would have been sent.
  if (!ga->Configured()) {
    platform::Log("LogEvent : title={} (送信先が未設定なので送りません)", title);
    return;
  }
  // The title is captured by value, since the callback can run frames later, when the caller's
  // string may be gone.
  ga->Send(ga->ScreenHitUrl(title), [title](const std::string& error) {
    if (error.empty()) {
      platform::Log("LogEvent : title={}", title);
    } else {
      platform::Log("LogEvent : title={}\nerror : {}", title, error);
    }
  });
}

void GoogleAnalytics::LogEvent(const std::string& eventName, const std::string& description) {
  GoogleAnalytics* ga = Instance();
  if (!ga) return;
  if (!ga->Configured()) {
    platform::Log("LogEvent : eventName={}, description={} (送信先が未設定なので送りません)",
                  eventName, description);
    return;
  }
  ga->Send(ga->EventHitUrl(eventName, description),
           [eventName, description](const std::string& error) {
             if (error.empty()) {
               platform::Log("LogEvent : eventName={}, description={}", eventName, description);
             } else {
               platform::Log("LogEvent : eventName={}, description={}\nerror : {}", eventName,
                             description, error);
             }
           });
}

void GoogleAnalytics::Send(std::string url, std::function<void(const std::string&)> done) {
  routines_.Start(Run(std::move(url), std::move(done)));
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references could dangle after the first NextFrame.
platform::Routine GoogleAnalytics::Run(std::string url,
                                       std::function<void(const std::string&)> done) {
  ++pending_;
  platform::HttpRequest request;
  request.url = std::move(url);
  platform::Http& http = platform::CurrentHttp();
  const double start = platform::CurrentClock().SteadySeconds();
  // Released when the routine ends, which also cancels a transfer still running.
  std::unique_ptr<platform::HttpTransfer> transfer = http.Start(request);
  std::string error;
  for (;;) {
    http.Poll();
    // Checked before the time limit, so a transfer that is done by this frame keeps its own result
    // even when 30 seconds have passed.
    if (transfer->IsDone()) {
      error = transfer->Error();
      break;
    }
    // A hit that never answers would hold its transfer for the whole run.
    if (platform::CurrentClock().SteadySeconds() - start >= TimeLimitSeconds) {
      error = "TimeOut";
      break;
    }
    co_await platform::NextFrame{};
  }
  // The transfer and the counter are settled before the callback, so `done` sees a Pending()
  // without this hit. After "TimeOut" this also drops the unfinished transfer.
  transfer.reset();
  --pending_;
  if (done) done(error);
}

void GoogleAnalyticsScreen::OnShow() {
  if (logOnShow) GoogleAnalytics::LogScreen(title);
}

void GoogleAnalyticsEvent::OnShow() {
  if (_logOnShow) GoogleAnalytics::LogEvent(_eventName, _description);
}

void GoogleAnalyticsEvent::OnClick() { GoogleAnalytics::LogEvent(_eventName, _description); }

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a number outside the enum, such as one cast from an int.
  return "Unknown";
}

void DesktopMobileAnalytics::FixDependencies(std::function<void(DependencyStatus)> done) {
  if (done) done(DependencyStatus::Available);
}

// Setting a name again replaces its value in place, so a name occurs once and keeps its first
// position.
void DesktopMobileAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
  for (auto& p : userProperties)
    if (p.first == name) {
      p.second = value;
      return;
    }
  userProperties.emplace_back(name, value);
}

// Looked up on each call, so a service installed later takes over from then on; values already
// given to the desktop object stay there.
MobileAnalytics& CurrentMobileAnalytics() {
  static DesktopMobileAnalytics desktop;
  MobileAnalytics* m = platform::Service<MobileAnalytics>::TryGet();
  return m ? *m : desktop;
}

}  // namespace MG
