// The start-up of a run: identity, uploads, analytics, language, then the title.
#include <gmock/gmock.h>

#include "mg/general.h"
#include "mg/install_referrer.h"
#include "mg/server_calls.h"
#include "mg/stored_value.h"
#include "records/save_data.h"
#include "shell/startup_fixture.h"

using namespace startup_test;
using ::testing::ElementsAre;
using ::testing::Pair;

TEST_F(StartupTest, FirstRunRegistersStoresTheIdentityAndStartsAnalyticsOnTheReply) {
  // With hold the server takes the request but keeps back its reply until Release(), so the checks
  // below see the state between asking and being answered.
  server_.Set(RegisterPath, {200, UserReply("gid-new", "pub-new"), /*hold=*/true});
  SaveData::SetBeginner(3);
  Boot();
  ASSERT_TRUE(StepUntil([&] { return server_.Arrived() >= 1; }));
  // Until the reply the SDK has not been started and the title is already usable.
  EXPECT_TRUE(StepUntil([&] { return scene().ScreenName() == "Title"; }));
  EXPECT_EQ(sdk_.userId, "");
  EXPECT_TRUE(sdk_.events.empty());

  server_.Release();
  // Both uploads carry the id that the register reply brings, so they can only follow it. Waiting
  // for the two requests themselves is surer than stepping a fixed number of frames.
  ASSERT_TRUE(StepUntil([&] { return RequestsTo(TutorialPath).size() == 1 &&
                                     RequestsTo(ReferrerPath).size() == 1; }));
  ASSERT_TRUE(Settle());

  const auto reg = RequestsTo(RegisterPath);
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(Field(reg[0], "language"), "English");
  // A fresh registration stands in for the login; the same run does not log in on top of it.
  EXPECT_TRUE(RequestsTo(LoginPath).empty());
  // The identity lives in the file and in the store.
  EXPECT_EQ(IdFile(), "gid-new");
  EXPECT_EQ(store->GetString(MG::User::GenerateIdKey), "gid-new");
  EXPECT_EQ(SaveData::PublicId(), "pub-new");
  // The lesson progress goes up with the new identity.
  const auto tut = RequestsTo(TutorialPath)[0];
  EXPECT_EQ(Field(tut, "generate_id"), "gid-new");
  // This is the 3 given to SetBeginner() before the boot, sent as form text.
  EXPECT_EQ(Field(tut, "tutorial"), "3");
  // The desktop has no referrer: an empty one with zero time stamps is registered once.
  const auto ref = RequestsTo(ReferrerPath)[0];
  EXPECT_EQ(Field(ref, "generate_id"), "gid-new");
  EXPECT_EQ(Field(ref, "referrer"), "");
  EXPECT_EQ(Field(ref, "click"), "0");
  // The reply is handled on the frame after its transfer ends, which may come after Settle().
  EXPECT_TRUE(StepUntil([] { return MG::InstallReferrer::IsRegistered(); }));
  EXPECT_EQ(scene().Find("InstallReferrerReceiver_"), nullptr);

  EXPECT_TRUE(sdk_.collectionEnabled);
  EXPECT_EQ(sdk_.userId, "gid-new");
  // ElementsAre matches the whole list in order, so a second property or a repeated login event
  // would fail here too.
  EXPECT_THAT(sdk_.userProperties, ElementsAre(Pair("sign_up_method", "Google")));
  EXPECT_THAT(sdk_.events, ElementsAre("login"));
}

TEST_F(StartupTest, LaterRunLogsInWithTheStoredIdAndStartsAnalyticsAtOnce) {
  // The id must be stored before Boot(), since its presence decides between login and
  // registration.
  MG::User{}.SetGenerateId("gid-old");
  SaveData::SetPublicId("pub-old");
  server_.Reply(LoginPath, UserReply("gid-old", "pub-2"));
  Boot();
  // Started before any reply could come.
  EXPECT_EQ(sdk_.userId, "gid-old");
  EXPECT_THAT(sdk_.events, ElementsAre("login"));

  ASSERT_TRUE(StepUntil([&] { return RequestsTo(TutorialPath).size() == 1; }));
  ASSERT_TRUE(Settle());
  const auto login = RequestsTo(LoginPath);
  ASSERT_EQ(login.size(), 1u);
  // The login form spells the key generateId, the tutorial and referrer forms generate_id. Field()
  // compares keys exactly and returns "<absent>" for the wrong spelling.
  EXPECT_EQ(Field(login[0], "generateId"), "gid-old");
  EXPECT_TRUE(RequestsTo(RegisterPath).empty());
  EXPECT_TRUE(RequestsTo(ReferrerPath).empty());
  // The public id follows the server: pub-old was stored, the reply said pub-2, and pub-2 is kept.
  EXPECT_EQ(SaveData::PublicId(), "pub-2");
  EXPECT_EQ(Field(RequestsTo(TutorialPath)[0], "generate_id"), "gid-old");
  EXPECT_EQ(sdk_.events.size(), 1u);  // once per run
}

// Replies that must change nothing that is stored and send no lesson progress.
struct BadReply {
  // Becomes the suffix of the test's name, so it must be unique in the list and hold only letters
  // and digits.
  const char* name;
  int status;
  const char* body;
};

class StartupFailureTest : public StartupTest, public ::testing::WithParamInterface<BadReply> {};

TEST_P(StartupFailureTest, LoginFailureKeepsStoredDataAndTheGameUsable) {
  MG::User{}.SetGenerateId("gid-old");
  SaveData::SetPublicId("pub-old");
  server_.Reply(LoginPath, GetParam().body, GetParam().status);
  Boot();
  // Settle() is also content when no transfer has started yet, so the request has to be seen at
  // the server first.
  ASSERT_TRUE(StepUntil([&] { return server_.Arrived() >= 1; }));
  ASSERT_TRUE(Settle());
  // The next checks are about things that do not happen; the extra frames give a mistaken store or
  // upload time to show itself.
  world.Step(10);
  EXPECT_EQ(SaveData::PublicId(), "pub-old");
  EXPECT_EQ(IdFile(), "gid-old");
  EXPECT_TRUE(RequestsTo(TutorialPath).empty());
  EXPECT_TRUE(Shown("Canvas"));
  // Finished games still go to the server later.
  MG::ServerCalls().InsertKifu(MG::FinishedGame{});
  EXPECT_TRUE(StepUntil([&] { return RequestsTo("/Tavelon/History/InsertKifu").size() == 1; }));
}

TEST_P(StartupFailureTest, RegisterFailureLeavesTheIdEmptySoTheNextRunRegistersAgain) {
  server_.Reply(RegisterPath, GetParam().body, GetParam().status);
  Boot();
  ASSERT_TRUE(StepUntil([&] { return server_.Arrived() >= 1; }));
  ASSERT_TRUE(Settle());
  world.Step(10);
  // Either no file or an empty one will do, as both read back as no id.
  EXPECT_FALSE(IdFileExists() && !IdFile().empty());
  EXPECT_EQ(MG::User{}.GenerateId(), "");
  EXPECT_EQ(SaveData::PublicId(), "");
  EXPECT_TRUE(RequestsTo(TutorialPath).empty());
  EXPECT_TRUE(RequestsTo(ReferrerPath).empty());
  EXPECT_FALSE(MG::InstallReferrer::IsRegistered());
  EXPECT_TRUE(sdk_.events.empty());

  // Next start: the same installation registers again.
  scene().Reset();
  server_.Reply(RegisterPath, UserReply("gid-2", "pub-2"));
  Boot();
  ASSERT_TRUE(StepUntil([&] { return RequestsTo(TutorialPath).size() == 1; }));
  // The server's record spans both runs: one refused registration and one accepted make 2.
  EXPECT_EQ(RequestsTo(RegisterPath).size(), 2u);
  EXPECT_EQ(MG::User{}.GenerateId(), "gid-2");
}

// Each reply fails for one reason of its own. ServerError has a body without an error, so the
// status alone must refuse it; NoUserRecord reports success but brings no ids, and EmptyIds brings
// blank ones. Both tests above run with all six.
INSTANTIATE_TEST_SUITE_P(
    Replies, StartupFailureTest,
    ::testing::Values(BadReply{"ServerError", 500, R"({"eof":true,"error":""})"},
                      BadReply{"NotJson", 200, "<html>maintenance</html>"},
                      BadReply{"ErrorText", 200, R"({"eof":true,"error":"no such user"})"},
                      BadReply{"NotFinished", 200, R"({"eof":false,"error":""})"},
                      BadReply{"NoUserRecord", 200, R"({"eof":true,"error":""})"},
                      BadReply{"EmptyIds", 200,
                               R"({"eof":true,"error":"","user":{"generateId":"","publicId":""}})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ids longer than an id can be are not kept: the stored ones stay, the run goes on.
TEST_F(StartupTest, OversizedIdsInTheLoginReplyAreNotKept) {
  MG::User{}.SetGenerateId("gid-old");
  SaveData::SetPublicId("pub-old");
  // The public id is just one byte over the limit, which tests the boundary; the other id, at
  // 204800 bytes, is far beyond it.
  server_.Reply(LoginPath, UserReply(std::string(200 * 1024, 'g'), std::string(MG::MaxIdBytes + 1, 'p')));
  Boot();
  // Unlike the bad replies above, this login counts as successful: the lesson progress is still
  // sent, under the old id.
  ASSERT_TRUE(StepUntil([&] { return RequestsTo(TutorialPath).size() == 1; }));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(SaveData::PublicId(), "pub-old");
  EXPECT_EQ(IdFile(), "gid-old");
  EXPECT_EQ(Field(RequestsTo(TutorialPath)[0], "generate_id"), "gid-old");
}

TEST_F(StartupTest, UnreachableServerLeavesTheTitleUsable) {
  MG::User{}.SetGenerateId("gid-old");
  SaveData::SetPublicId("pub-old");
  // The address table still points at the stopped server, so the login is attempted and fails,
  // whereas the next test has no address to try.
  server_.Stop();
  Boot();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(SaveData::PublicId(), "pub-old");
  EXPECT_EQ(MG::User{}.GenerateId(), "gid-old");
  EXPECT_TRUE(Shown("Canvas"));
}

TEST_F(StartupTest, WithNoAddressNothingIsSent) {
  // Replaces the fixture's table, and must come before Boot(), which would otherwise register with
  // the loopback server.
  MG::Url::SetInstance(MG::Url{});
  Boot();
  ASSERT_TRUE(Settle());
  MG::ServerCalls().InsertKifu(MG::FinishedGame{});
  SaveData::UpdateTutorial();
  MG::GoogleAnalytics::LogScreen("Title");
  MG::GoogleAnalytics::LogEvent("Click", "Start");
  world.Step(30);
  EXPECT_EQ(platform::CurrentHttp().RunningCount(), 0);
  // RunningCount() shows only transfers still under way; the server's own count also rules out any
  // that came and went.
  EXPECT_EQ(server_.Arrived(), 0u);
  EXPECT_EQ(MG::User{}.GenerateId(), "");
}

TEST_F(StartupTest, ControllerLivesForTheRunAndIsMadeOnce) {
  MG::User{}.SetGenerateId("gid-old");
  server_.Reply(LoginPath, UserReply("gid-old", "pub-2"));
  Boot();
  ASSERT_TRUE(Settle());
  MainManager* manager = MainManager::Instance();
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(MainManager::User, nullptr);
  EXPECT_EQ(MainManager::User->GenerateId(), "gid-old");
  EXPECT_TRUE(manager->GetNode().Persistent());
  // Compares addresses: the accessor and the service registry must hand out the same object.
  EXPECT_EQ(&MG::ServerCalls(), platform::Service<MG::GameServerCalls>::TryGet());
  EXPECT_NE(platform::Service<MG::AppSettingsTargets>::TryGet(), nullptr);

  // Another screen and the boot screen again keep the one controller and log in no more.
  ResetStartupRouting(true);
  Open("Title");
  Open(BootScreenName);
  world.Step(30);
  EXPECT_EQ(MainManager::Instance(), manager);
  EXPECT_EQ(scene().FindAll<MainManager>().size(), 1u);
  EXPECT_EQ(RequestsTo(LoginPath).size(), 1u);
}

TEST_F(StartupTest, OnlyOneTouchIsTracked) {
  Boot();
  ASSERT_TRUE(Settle());
  // Both touches are queued before the one step, so they arrive in the same frame and the first in
  // the queue, finger 1, is the one kept.
  platform::Input::Queue({platform::InputEvent::Kind::TouchDown, 1, {100, 100}, {}, {}});
  platform::Input::Queue({platform::InputEvent::Kind::TouchDown, 2, {300, 300}, {}, {}});
  world.Step(1);
  ASSERT_EQ(platform::Input::TouchCount(), 1);
  EXPECT_EQ(platform::Input::GetTouch(0).fingerId, 1);
}

TEST_F(StartupTest, JapaneseSettingGivesJapaneseTextsOnTheFirstScreen) {
  // Set before Boot(), because the start-up picks the language for the first screen.
  SaveData::SetJapanese(true);
  Boot();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Localization::MainLanguage(), "Japanese");
  EXPECT_EQ(Localization::GetText("title.game"), Localization::GetText("title.game", "Japanese"));
  // Without this the line above would prove little, as it would also hold if both languages had
  // the same text.
  EXPECT_NE(Localization::GetText("title.game"), Localization::GetText("title.game", "English"));
}
