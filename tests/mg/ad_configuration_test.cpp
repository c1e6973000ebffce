// The ad configuration from the loopback server, with the stored and built-in fallbacks, and the
// one-time advertising-id upload.
#include "mg/ad_fixture.h"
#include "mg/stored_value.h"

namespace adtest {
namespace {

using MG::Ad::AdManager;
using MG::Ad::AdStatus;

// Each source of a configuration has its own id, so the id that ends up chosen tells where the
// list came from: 11 the reply, 22 the stored data, 33 the built-in entry, 44 the oversized reply.
constexpr const char* Good = R"({"adList":[{"id":11,"spot":1,"type":0,"active":true,"percent":100,"language":""}]})";
constexpr const char* Stored = R"({"adList":[{"id":22,"spot":1,"type":0,"active":true,"percent":100}]})";

// A reply that would read well but is larger than an ad configuration can be.
const char* Oversized() {
  // Static, because the case table keeps only the pointer. The padding alone is as long as the
  // limit, so the JSON around it takes the body over.
  static const std::string body = std::string(R"({"adList":[{"id":44,"spot":1,"type":0,"active":true,"percent":100}],"pad":")") +
                                  std::string(MG::MaxAdConfigurationBytes, 'x') + "\"}";
  return body.c_str();
}

// The strings are held as bare pointers and must outlive the test run.
struct ReplyCase {
  const char* name;
  int status;
  const char* body;
  bool stored;       // LastData holds Stored before the start
  bool fallback;     // the settings carry a built-in entry (id 33)
  AdStatus settled;
  int chosenId;      // id of the first entry of the settled list, 0 for none
  const char* lastDataAfter;
};

class ReplyTest : public AdTest, public ::testing::WithParamInterface<ReplyCase> {};

// Reply, stored data and built-in entry all have to be in place before Initialize, which starts
// the fetch. The sources are tried in that order.
TEST_P(ReplyTest, SettlesOnTheReplyOrItsFallbacks) {
  const ReplyCase& c = GetParam();
  server_.Reply("/Ad/GetAdList", c.body, c.status);
  if (c.stored) AdManager::SetLastData(Stored);
  if (c.fallback) Settings()._useDefaultData = {Entry(33, 1, 0, 100)};
  int calls = 0;
  AdManager::OnLoaded = [&](const MG::Ad::AdInformation&) { ++calls; };

  AdManager::Initialize();
  ASSERT_TRUE(StepUntil([&] { return Settled(); }));

  EXPECT_EQ(AdManager::AdStatus, c.settled);
  // The callback runs once when a list is settled on, even an empty one, and not at all on
  // failure.
  EXPECT_EQ(calls, c.settled == AdStatus::Loaded ? 1 : 0);
  if (c.chosenId) {
    ASSERT_TRUE(AdManager::AdView && !AdManager::AdView->adList.empty());
    EXPECT_EQ(AdManager::AdView->adList.front().id, c.chosenId);
  } else if (AdManager::AdView) {
    EXPECT_TRUE(AdManager::AdView->adList.empty());
  }
  // The stored data changes only when the reply was readable. An empty list counts as readable and
  // is stored even where entry 33 is then used; an error, malformed text or an oversized body
  // leaves the old data alone.
  EXPECT_EQ(AdManager::LastData(), c.lastDataAfter);
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].method, "GET");
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyTest,
    ::testing::Values(
        ReplyCase{"Good", 200, Good, true, true, AdStatus::Loaded, 11, Good},
        ReplyCase{"ServerErrorUsesStored", 500, "{}", true, true, AdStatus::Loaded, 22, Stored},
        ReplyCase{"MalformedKeepsStored", 200, "<html>oops</html>", true, false, AdStatus::Loaded, 22, Stored},
        ReplyCase{"MalformedNoStoredUsesFallback", 200, "{\"adList\": [", false, true, AdStatus::Loaded, 33, ""},
        ReplyCase{"EmptyListNoStoredUsesFallback", 200, R"({"adList":[]})", false, true, AdStatus::Loaded, 33,
                  R"({"adList":[]})"},
        ReplyCase{"EmptyListNothingElseIsStillLoaded", 200, R"({"adList":[]})", false, false, AdStatus::Loaded, 0,
                  R"({"adList":[]})"},
        ReplyCase{"NothingAtAllFails", 404, "", false, false, AdStatus::FailedToLoad, 0, ""},
        ReplyCase{"OversizedIsNeitherKeptNorUsed", 200, Oversized(), true, false, AdStatus::Loaded, 22, Stored}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdTest, LaunchersFailAtOnceWhileTheConfigurationLoadsOrHasFailed) {
  // The held reply keeps the configuration loading for as long as the launcher is tried.
  server_.Set("/Ad/GetAdList", {200, Good, /*hold=*/true});
  AdManager::Initialize();
  ASSERT_TRUE(WaitArrived(1));
  Recorder listener(&heard_, "screen");
  auto* launcher = MakeLauncher(1, {std::make_shared<MG::Ad::MediationInterstitialView>()});
  launcher->_adEventList = {&listener};
  // Neither call is queued for later: each reports FailedToLoad to the listener at once, and the
  // ad library is not touched.
  launcher->LoadAd();
  launcher->ShowAd();
  EXPECT_EQ(heard_, (std::vector<std::string>{"screen:FailedToLoad", "screen:FailedToLoad"}));
  EXPECT_TRUE(ads_.calls.empty());
  server_.Release();
  ASSERT_TRUE(StepUntil([&] { return Settled(); }));
  launcher->LoadAd();
  EXPECT_TRUE(ads_.Called("interstitial.load"));

  // The status is set by hand to reach the failed state without a second fetch. CloseAd reports in
  // the same way as the other two.
  AdManager::AdStatus = AdStatus::FailedToLoad;
  heard_.clear();
  launcher->CloseAd();
  EXPECT_EQ(heard_, (std::vector<std::string>{"screen:FailedToLoad"}));
}

TEST_F(AdTest, NoAddressFetchesNothingAndSettlesAtOnce) {
  Settings()._url.clear();
  Settings()._useDefaultData = {Entry(33, 1, 0, 100)};
  AdManager::Initialize();
  // No frame is stepped before this check, so settling has to happen inside Initialize itself.
  EXPECT_EQ(AdManager::AdStatus, AdStatus::Loaded);
  EXPECT_TRUE(log_.Contains("広告設定の url が設定されていません"));
  // Gives a stray request time to reach the server before the count is read.
  Settle();
  EXPECT_EQ(server_.Arrived(), 0u);
  ASSERT_NE(platform::Scene::Main().Find("Ad Thread"), nullptr);
  EXPECT_TRUE(platform::Scene::Main().Find("Ad Thread")->Persistent());
}

// The stored flag decides whether the id is sent. It stays 0 after the 500 and becomes 1 only once
// the server has accepted the upload.
TEST_F(AdTest, AdvertisingIdIsSentOnceAndOnlyAfterASuccessfulReply) {
  server_.Reply("/Ad/GetAdList", Good);
  server_.Reply("/Ad/InsertAdvertisingId", "{}", 500);
  ads_.advertisingId = "38400000-8cf0-11bd-b23e-10b96e40000d";
  AdManager::Initialize();
  ASSERT_TRUE(WaitArrived(2));
  Settle();
  EXPECT_EQ(Store().GetInt(AdManager::InsertAdvertisingIdKey, 0), 0);

  // The next run tries again, and this time the server takes it.
  AdManager::Reset();
  server_.Reply("/Ad/InsertAdvertisingId", "{}");
  AdManager::Initialize();
  // Arrivals add up across runs: a fetch and an upload in each of the two makes four.
  ASSERT_TRUE(WaitArrived(4));
  Settle();
  EXPECT_EQ(Store().GetInt(AdManager::InsertAdvertisingIdKey, 0), 1);
  std::vector<mgtest::Received> posts;
  for (const auto& r : server_.Requests())
    if (r.path == "/Ad/InsertAdvertisingId") posts.push_back(r);
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1].method, "POST");
  EXPECT_EQ(posts[1].form, (std::vector<std::pair<std::string, std::string>>{{"advertisingId", *ads_.advertisingId}}));
  EXPECT_FALSE(log_.Contains(*ads_.advertisingId));

  // Once sent it is never sent again, and an empty or unreadable id sends nothing.
  for (std::optional<std::string> id : {std::optional<std::string>("other"), std::optional<std::string>(""),
                                        std::optional<std::string>()}) {
    AdManager::Reset();
    // For "other" the flag stays at 1, so the flag is what stops the upload. For the empty and the
    // absent id it goes back to 0, so there the id itself has to stop it.
    if (!id || id->empty()) Store().SetInt(AdManager::InsertAdvertisingIdKey, 0);
    ads_.advertisingId = id;
    const size_t before = server_.Arrived();
    AdManager::Initialize();
    ASSERT_TRUE(WaitArrived(before + 1));
    Settle();
    EXPECT_EQ(server_.Arrived(), before + 1) << "only the configuration fetch";
  }
}

}  // namespace
}  // namespace adtest
