// Measurement Protocol hits, the analytics client id, the install-referrer bridge.
#include <gmock/gmock.h>
#include <httplib.h>

#include "mg/analytics.h"
#include "mg/install_referrer.h"
#include "mg/mg_fixture.h"
#include "mg/referrer.h"
#include "platform/scene/scene.h"
#include "platform/scene/testing.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Pair;

namespace {

// The analytics service: records the raw query of every hit.
class CollectServer {
 public:
  // Accepts any path, so a hit sent to a wrong one is still recorded and can be compared.
  CollectServer() {
    server_.Get(".*", [this](const httplib::Request& q, httplib::Response& r) {
      // The handler runs on the server's threads while the test reads from its own, so the targets
      // and the status share one lock.
      std::lock_guard lock(mutex_);
      targets_.push_back(q.target);
      r.status = status_;
      r.set_content("GIF89a", "image/gif");
    });
    // One request per connection, so that no idle connection keeps a worker waiting when the
    // server stops.
    server_.set_keep_alive_max_count(1);
    // The port is bound before the thread starts, so it is known as soon as the constructor
    // returns and Base can be put into the settings.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~CollectServer() {
    // stop makes the listening call return, and only then can join finish. Destroying a thread
    // that is still joinable would end the program.
    server_.stop();
    thread_.join();
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Returns a copy made under the lock, so the caller can go through it while further hits arrive.
  std::vector<std::string> Targets() {
    std::lock_guard lock(mutex_);
    return targets_;
  }
  void SetStatus(int s) {
    std::lock_guard lock(mutex_);
    status_ = s;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> targets_;
  int status_ = 200;
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The query of a target, in order, values as sent (still escaped).
Pairs RawQuery(const std::string& target, std::string* path = nullptr) {
  const size_t q = target.find('?');
  // Without a question mark q is npos, and substr then gives the whole target as the path.
  if (path) *path = target.substr(0, q);
  Pairs out;
  if (q == std::string::npos) return out;
  std::string rest = target.substr(q + 1);
  size_t pos = 0;
  // The bound includes the end of the string, so a last empty part is kept too: "a=1&" gives (a,
  // 1) and an empty pair. Stray separators therefore show up in a comparison.
  while (pos <= rest.size()) {
    size_t amp = rest.find('&', pos);
    if (amp == std::string::npos) amp = rest.size();
    std::string part = rest.substr(pos, amp - pos);
    const size_t eq = part.find('=');
    // Splits at the first equals sign. Later ones stay in the value, and a part without any
    // becomes a name with an empty value.
    out.emplace_back(part.substr(0, eq), eq == std::string::npos ? "" : part.substr(eq + 1));
    pos = amp + 1;
  }
  return out;
}

class AnalyticsTest : public mgtest::MgTest {
 protected:
  AnalyticsTest() {
    // The fixed part of a hit is kept between hits, so it has to be dropped here or this test
    // would send the device facts of an earlier one.
    MG::GoogleAnalytics::ResetHitParts();
    MG::GoogleAnalyticsSettings settings;
    settings._trackingIdAndroid = "UA-1234-5";
    settings._collectUrl = collect_.Base();
    MG::GoogleAnalyticsSettings::SetInstance(settings);
    device_.language = "Japanese";
    device_.width = 1080;
    device_.height = 1920;
    // The space and the slash are there to be escaped: the hits must carry dev%20id%2F1.
    device_.identifier = "dev id/1";
  }
  ~AnalyticsTest() override {
    platform::Scene::Main().Reset();
    MG::GoogleAnalytics::ResetHitParts();
    MG::GoogleAnalyticsSettings::SetInstance(std::nullopt);
  }
  MG::GoogleAnalytics* AddAnalytics() {
    return platform::Scene::Main().CreateNode("Analytics")->AddComponent<MG::GoogleAnalytics>();
  }
  bool WaitHits(size_t n) {
    // Goes on after the nth hit until things are settled, so that the answers have been handled
    // before the test looks at the log.
    return StepUntil([&] { return collect_.Targets().size() >= n; }) && Settle();
  }

  // Members are built before the constructor body, so the server is already listening when its
  // address goes into the settings.
  CollectServer collect_;
  platform::ScopedHeadlessScene world_;
};

// Sends one hit of each kind and compares names, values and order with the raw query. Since values
// are compared in their escaped form, a change in the escaping fails here as well.
TEST_F(AnalyticsTest, ScreenAndEventHitsCarryTheFieldsInOrder) {
  AddAnalytics();
  MG::GoogleAnalytics::LogScreen("Title");
  MG::GoogleAnalytics::LogEvent("Click", "対局 開始");
  ASSERT_TRUE(WaitHits(2));
  const auto targets = collect_.Targets();
  // The fields both kinds share. The hit type at index 2 is left blank and filled in below, so an
  // insertion before it would have to move that index.
  const Pairs common = {{"v", "1"},         {"ul", "Japanese"},        {"t", ""},
                        {"sr", "1080x1920"}, {"an", "Tavelon%20Chess"}, {"a", "448166238"},
                        {"tid", "UA-1234-5"}, {"aid", "com.marrowgate.tavelon"},
                        {"cid", "dev%20id%2F1"}, {"_u", ".sB"}, {"av", "1.4.0"}, {"_v", "ma1b3"}};
  Pairs screen = common, event = common;
  screen[2].second = "appview";
  event[2].second = "event";
  screen.insert(screen.end(), {{"cd", "Title"}, {"qt", "2500"}, {"z", "185"}});
  event.insert(event.end(), {{"ec", "Click"},
                             {"ea", "%E5%AF%BE%E5%B1%80%20%E9%96%8B%E5%A7%8B"},
                             {"qt", "2500"},
                             {"z", "185"}});
  std::string path;
  // The two hits may reach the server in either order.
  const bool screenFirst = targets[0].find("t=appview") != std::string::npos;
  // The match is on the full ordered list, so a missing, extra or moved field fails as much as a
  // wrong value.
  EXPECT_THAT(RawQuery(targets[screenFirst ? 0 : 1], &path), ElementsAreArray(screen));
  EXPECT_EQ(path, "/collect");
  EXPECT_THAT(RawQuery(targets[screenFirst ? 1 : 0]), ElementsAreArray(event));
  EXPECT_TRUE(log_.Contains("LogEvent : title=Title"));
  EXPECT_TRUE(log_.Contains("LogEvent : eventName=Click, description=対局 開始"));
  EXPECT_FALSE(log_.Contains("error : "));
}

TEST_F(AnalyticsTest, LaterScreenHitsDifferOnlyInTheTitleAndKeepTheFirstHitsFacts) {
  AddAnalytics();
  MG::GoogleAnalytics::LogScreen("Title");
  // Waiting for the first hit before changing the language makes certain that the shared part has
  // been built.
  ASSERT_TRUE(WaitHits(1));
  device_.language = "English";  // the fixed part was built at the first hit
  MG::GoogleAnalytics::LogScreen("Game");
  ASSERT_TRUE(WaitHits(2));
  auto a = RawQuery(collect_.Targets()[0]), b = RawQuery(collect_.Targets()[1]);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].first == "cd") {
      EXPECT_EQ(a[i].second, "Title");
      EXPECT_EQ(b[i].second, "Game");
    } else {
      // This covers the language too: the second hit still says Japanese although the device has
      // changed.
      EXPECT_EQ(a[i], b[i]);
    }
  }
}

TEST_F(AnalyticsTest, AFailedHitIsLoggedAndDropped) {
  // The server records the hit and then answers 500, so the arrival can be awaited even though the
  // sender sees a failure.
  collect_.SetStatus(500);
  AddAnalytics();
  MG::GoogleAnalytics::LogEvent("Click", "Start");
  ASSERT_TRUE(WaitHits(1));
  Frame();
  EXPECT_TRUE(log_.Contains("LogEvent : eventName=Click, description=Start\nerror : "));
  // Request and error are one log entry, with the error on a second line, so a failure can be
  // matched to the hit that caused it.
  world_.Step(30);
  EXPECT_EQ(collect_.Targets().size(), 1u);  // not retried
}

TEST_F(AnalyticsTest, NothingIsSentWithoutSettingsOrWithoutAComponent) {
  // The static call finds its sender through the scene. With no component there it has to return
  // quietly.
  MG::GoogleAnalytics::LogScreen("Title");  // no component in the open screens
  struct Case {
    const char* trackingId;
    const char* url;
  };
  // Either setting missing is enough to stop both kinds of hit. The word "set" is just a marker,
  // replaced below by the server's real address.
  for (Case c : {Case{"", "set"}, Case{"UA-1", ""}}) {
    MG::GoogleAnalyticsSettings s;
    s._trackingIdAndroid = c.trackingId;
    s._collectUrl = *c.url ? collect_.Base() : "";
    MG::GoogleAnalyticsSettings::SetInstance(s);
    // Clears the component of the previous case, so that each case starts with a single new one.
    platform::Scene::Main().Reset();
    AddAnalytics();
    MG::GoogleAnalytics::LogScreen("Title");
    MG::GoogleAnalytics::LogEvent("Click", "x");
  }
  world_.Step(30);
  // No request may be under way either, which rules out a hit that has merely not arrived yet.
  EXPECT_EQ(platform::CurrentHttp().RunningCount(), 0);
  EXPECT_TRUE(collect_.Targets().empty());
}

TEST_F(AnalyticsTest, ScreenAndEventComponentsLogWhenShownAndClicked) {
  AddAnalytics();
  platform::Node* screen = platform::Scene::Main().CreateNode("Screen");
  // The screen component logs when its node becomes active, so the node stays off until the title
  // is filled in.
  screen->SetActive(false);
  screen->AddComponent<MG::GoogleAnalyticsScreen>()->title = "Help";
  auto* event = screen->AddComponent<MG::GoogleAnalyticsEvent>();
  event->_eventName = "Button";
  event->_description = "Help";
  screen->SetActive(true);
  world_.Step(1);
  event->OnClick();
  ASSERT_TRUE(WaitHits(2));
  auto targets = collect_.Targets();
  // The two hits can arrive in either order. Their queries are the same up to the type, and
  // "appview" sorts before "event", so sorting gives fixed positions.
  std::sort(targets.begin(), targets.end());
  EXPECT_NE(targets[0].find("t=appview"), std::string::npos);
  // The separators on both sides pin the whole value; a longer title that begins with Help would
  // not match.
  EXPECT_NE(targets[0].find("&cd=Help&"), std::string::npos);
  EXPECT_NE(targets[1].find("&ec=Button&ea=Help&"), std::string::npos);
}

TEST_F(AnalyticsTest, ClientIdIsMadeOnceAndKept) {
  EXPECT_EQ(MG::DeviceIdentifierCustom::DeviceIdentifier(), "dev id/1");
  // The device's answer changes, but the stored one is returned, so the client id stays the same
  // for the life of the store.
  device_.identifier = "another";
  EXPECT_EQ(MG::DeviceIdentifierCustom::DeviceIdentifier(), "dev id/1");
  EXPECT_EQ(Store().GetString("AnalyticsDeviceIdentifierSave"), "dev id/1");

  // A device without an identifier still gets one id, kept from then on.
  Store().DeleteKey("AnalyticsDeviceIdentifierSave");
  device_.identifier = "";
  const std::string id = MG::DeviceIdentifierCustom::DeviceIdentifier();
  // The form of a random version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a
  // or b.
  EXPECT_THAT(id, ::testing::MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  EXPECT_EQ(MG::DeviceIdentifierCustom::DeviceIdentifier(), id);
}

// The referrer procedure: answers of the plug-in and what they leave stored and sent.
class ReferrerTest : public mgtest::MgTest {
 protected:
  ReferrerTest() { server_.Reply("/InstallReferrer/Register", R"({"eof":true,"error":""})"); }
  ~ReferrerTest() override { platform::Scene::Main().Reset(); }
  std::vector<mgtest::Received> Registrations() {
    std::vector<mgtest::Received> out;
    // Picks out the registrations, since the server's record holds requests to any path.
    for (auto& r : server_.Requests())
      if (r.path == "/InstallReferrer/Register") out.push_back(r);
    return out;
  }
  platform::ScopedHeadlessScene world_;
};

// Answers by name later, as the platform does.
class LaterPlugin : public MG::InstallReferrerPlugin {
 public:
  // Set to false to act as a device where the plug-in cannot be called.
  bool reachable = true;
  std::string object, method;
  // True means that the answer will follow, sent to the named object and method; false means that
  // none will come and error says why. Keeping the names lets the test choose the moment of the
  // answer.
  bool getReferrer(const std::string& o, const std::string& m, std::string& error) override {
    if (!reachable) {
      error = "class not found";
      return false;
    }
    object = o;
    method = m;
    return true;
  }
};

// Follows the normal case: the receiver node is made, the answer is delivered by name, its parts
// are stored, and the result is sent to the server.
TEST_F(ReferrerTest, AnswerIsStoredParsedAndRegistered) {
  LaterPlugin plugin;
  platform::ScopedService<MG::InstallReferrerPlugin> service(&plugin);
  MG::InstallReferrer::Initialize("gid");
  EXPECT_THAT(plugin.object, ::testing::StartsWith("InstallReferrerReceiver_"));
  // The name ends in the 36 characters of a UUID in text form, 32 digits and 4 hyphens.
  EXPECT_EQ(plugin.object.size(), std::string("InstallReferrerReceiver_").size() + 36);
  EXPECT_EQ(plugin.method, "OnReceive");
  platform::Node* receiver = platform::Scene::Main().Find(plugin.object);
  ASSERT_NE(receiver, nullptr);
  EXPECT_TRUE(receiver->Persistent());

  // The answer has three parts divided by commas: the referrer, the click and the begin value.
  ASSERT_TRUE(MG::DeliverToReceiver(plugin.object, plugin.method,
                                    "utm_source=google-play&utm_medium=organic,123,456"));
  EXPECT_EQ(platform::Scene::Main().Find(plugin.object), nullptr);  // gone once it answered
  // With its receiver gone a second answer has nowhere to go. Delivery reports false, and the
  // values checked below are still those of the first.
  EXPECT_FALSE(MG::DeliverToReceiver(plugin.object, plugin.method, "x,1,2"));
  EXPECT_EQ(MG::InstallReferrer::Referrer(), "utm_source=google-play&utm_medium=organic");
  EXPECT_EQ(MG::InstallReferrer::Click(), 123);
  EXPECT_EQ(MG::InstallReferrer::Begin(), 456);
  ASSERT_TRUE(MG::InstallReferrer::Query());
  EXPECT_THAT(*MG::InstallReferrer::Query(),
              ElementsAre(Pair("utm_source", "google-play"), Pair("utm_medium", "organic")));

  // Storing happens at once, but the registration needs a reply from the server, so it is awaited
  // frame by frame.
  ASSERT_TRUE(StepUntil([&] { return MG::InstallReferrer::IsRegistered(); }));
  const auto reg = Registrations();
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_THAT(reg[0].form, ElementsAre(Pair("generate_id", "gid"),
                                       Pair("referrer", "utm_source=google-play&utm_medium=organic"),
                                       Pair("click", "123"), Pair("begin", "456")));
}

TEST_F(ReferrerTest, EncodedReferrerIsDecodedOnceForItsQuery) {
  // After decoding, %3D and %26 become the separators of a query, and %2B becomes a plus sign,
  // which the query then reads as a space: chess%2Bgame ends as "chess game".
  MG::InstallReferrer::OnAnswer("gid", "utm_source%3Dads%26utm_term%3Dchess%2Bgame,1,2");
  ASSERT_TRUE(MG::InstallReferrer::Query());
  EXPECT_THAT(*MG::InstallReferrer::Query(),
              ElementsAre(Pair("utm_source", "ads"), Pair("utm_term", "chess game")));
  // A text with no parameter name even after decoding leaves no query.
  MG::InstallReferrer::OnAnswer("gid", "just%20text,1,2");
  // The query of the answer before must be gone as well. Keeping it would pair the new referrer
  // with old parameters.
  EXPECT_FALSE(MG::InstallReferrer::Query());
}

TEST_F(ReferrerTest, EmptyReferrerStoresNoQueryAndStillRegisters) {
  MG::InstallReferrer::Initialize("gid");  // the desktop plug-in: no referrer
  EXPECT_EQ(MG::InstallReferrer::Referrer(), "");
  EXPECT_FALSE(MG::InstallReferrer::Query());
  // An install without a referrer is still registered, with an empty text and zeros in the form.
  ASSERT_TRUE(StepUntil([&] { return Registrations().size() == 1; }));
  EXPECT_THAT(Registrations()[0].form, ElementsAre(Pair("generate_id", "gid"), Pair("referrer", ""),
                                                   Pair("click", "0"), Pair("begin", "0")));
}

TEST_F(ReferrerTest, MalformedAnswersOrNoPluginStoreAndSendNothing) {
  // The rows are, in order: too few parts, letters for numbers, too many parts, a number with a
  // trailing letter, an empty number, and an empty answer. A number has to be read to its end, so
  // 12x is refused rather than taken as 12.
  for (const char* answer : {"only,two", "a,b,c", "r,1,2,3", "r,12x,4", "r,,4", ""}) {
    MG::InstallReferrer::OnAnswer("gid", answer);
  }
  LaterPlugin plugin;
  plugin.reachable = false;
  platform::ScopedService<MG::InstallReferrerPlugin> service(&plugin);
  MG::InstallReferrer::Initialize("gid");
  EXPECT_TRUE(log_.Contains("MG.InstallReferrer.GetReferrer : class not found"));
  // These frames give a request made by mistake the time to reach the server before arrivals are
  // counted.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_FALSE(Store().HasKey(MG::InstallReferrer::ReferrerKey));
  EXPECT_FALSE(Store().HasKey(MG::InstallReferrer::ClickKey));
  // A click that was never stored reads as 0, so the missing key is what tells "no answer" from an
  // answer of 0.
  EXPECT_EQ(MG::InstallReferrer::Click(), 0);
  EXPECT_EQ(server_.Arrived(), 0u);
}

}  // namespace
