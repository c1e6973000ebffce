/*
 * Runs the client's server calls against the fixture's loopback server and checks both ends: the
 * form fields that arrived and what the client kept afterwards. A typical test prepares a reply,
 * starts a call, steps the frame loop until the request has arrived and the transfer has ended,
 * then compares. The identity can sit in a file in the temporary data folder and in the memory
 * store, so the identity tests look at both. The settings tests add a recording target and feed
 * lists of numbered records through a controller. Callbacks write into locals of the test, so a
 * test must step to completion before it returns.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "mg/account.h"
#include "mg/feedback.h"
#include "mg/file_extensions.h"
#include "mg/game_server.h"
#include "mg/general.h"
#include "mg/install_referrer.h"
#include "mg/stored_value.h"
#include "mg/user.h"
#include "mg_fixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Pair;

namespace {

using Form = std::vector<std::pair<std::string, std::string>>;

// The base constructor has already pointed the data folder variable at a new path when this
// constructor resets the base path. On the way out the reset runs before the base destructor
// deletes that folder.
class ServerCallsTest : public mgtest::MgTest {
 protected:
  ServerCallsTest() { MG::FileExtensions::ResetBasePath(); }
  ~ServerCallsTest() override { MG::FileExtensions::ResetBasePath(); }

  std::filesystem::path IdFile() const { return dataDir_ / "GenerateId.txt"; }
  // The fixture only names the data folder and does not create it, so it is created here. The
  // temporary stream closes at the end of the statement, so the text is on disk before the next
  // read, and earlier content is replaced.
  void WriteIdFile(const std::string& text) {
    std::filesystem::create_directories(dataDir_);
    std::ofstream(IdFile()) << text;
  }
  // A missing file and an empty one both read as an empty string; tests that need to tell them
  // apart ask whether the path exists.
  std::string ReadIdFile() const {
    std::ifstream in(IdFile());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The one request the server got, after the frame loop let it finish.
  mgtest::Received OnlyRequest() {
    // Arrival is awaited first, then the end of the transfer plus one more frame, so the caller's
    // callback has run by the time the form is compared.
    EXPECT_TRUE(WaitArrived(1));
    EXPECT_TRUE(Settle());
    auto got = server_.Requests();
    EXPECT_EQ(got.size(), 1u);
    // EXPECT_EQ does not stop the test, so an empty list must not be indexed.
    return got.empty() ? mgtest::Received{} : got[0];
  }

  MG::User user_;
};

// The same user object is asked after every change, so an answer remembered from an earlier call
// would fail here. The file wins when it has text, even with a store copy present; an empty file
// counts as no file.
TEST_F(ServerCallsTest, IdentityComesFromTheFileElseTheStore) {
  EXPECT_EQ(user_.GenerateId(), "");
  Store().SetString(MG::User::GenerateIdKey, "from-store");
  EXPECT_EQ(user_.GenerateId(), "from-store");  // no file
  WriteIdFile("");
  EXPECT_EQ(user_.GenerateId(), "from-store");  // empty file
  WriteIdFile("from-file");
  EXPECT_EQ(user_.GenerateId(), "from-file");
  Store().DeleteKey(MG::User::GenerateIdKey);
  EXPECT_EQ(user_.GenerateId(), "from-file");
}

TEST_F(ServerCallsTest, WritingTheIdentityFillsBothPlaces) {
  WriteIdFile("old");
  user_.SetGenerateId("abc-123");
  EXPECT_EQ(ReadIdFile(), "abc-123");
  EXPECT_EQ(Store().GetString(MG::User::GenerateIdKey), "abc-123");
}

// The identity must survive on the store alone, and reading it back has to pass over the folder
// that sits at the file's path.
TEST_F(ServerCallsTest, UnwritableFileStillLeavesTheStoreCopy) {
  // A folder where the file should be: the file cannot be written, the store still is.
  std::filesystem::create_directories(IdFile());
  user_.SetGenerateId("abc");
  EXPECT_EQ(Store().GetString(MG::User::GenerateIdKey), "abc");
  EXPECT_EQ(user_.GenerateId(), "abc");
  // Either message will do, failed deletion or failed creation, so the test does not depend on
  // which step meets the folder first.
  EXPECT_TRUE(log_.Contains("ファイル削除失敗") || log_.Contains("ファイル作成失敗"));
}

TEST_F(ServerCallsTest, RegisterSendsDeviceFactsAndSavesTheIdentityBeforeTheCaller) {
  device_.language = "Japanese";
  device_.model = "Pixel Test";
  device_.appVersion = "1.4.0";
  server_.Reply("/User/Register",
                R"({"eof":true,"error":"","user":{"generateId":"gen-1","publicId":"pub-1"}})");
  std::string seenInFile, seenInStore, publicId;
  // The file and store are read inside the callback. Reading them after the call would show that
  // they were written, but not that they were written before the caller heard of it.
  user_.Register(
      [&](const MG::UserJson& json) {
        seenInFile = ReadIdFile();
        seenInStore = Store().GetString(MG::User::GenerateIdKey);
        publicId = json.user.publicId;
      },
      nullptr);
  auto got = OnlyRequest();
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.path, "/User/Register");
  // ElementsAre checks the order of the fields as well as their values.
  EXPECT_THAT(got.form, ElementsAre(Pair("language", "Japanese"), Pair("appVer", "1.4.0"),
                                    Pair("model", "Pixel Test")));
  EXPECT_EQ(seenInFile, "gen-1");
  EXPECT_EQ(seenInStore, "gen-1");
  EXPECT_EQ(publicId, "pub-1");
}

TEST_F(ServerCallsTest, FailedRegisterLeavesNoIdentity) {
  // Two kinds of failure: a well-formed reply that carries an error text, and a body that is not
  // JSON at all.
  for (const char* body : {R"({"eof":true,"error":"full"})", "<html>busy</html>"}) {
    server_.Reply("/User/Register", body);
    bool failed = false;
    auto c = user_.Register([](const MG::UserJson&) { FAIL() << "no success expected"; },
                            [&] { failed = true; });
    // Waits on the routine rather than on arrivals: in the second pass the server has already
    // counted one request, so an arrival check for one would be true at once.
    ASSERT_TRUE(StepUntil([&] { return c.IsComplete(); }));
    EXPECT_TRUE(failed);
    EXPECT_FALSE(Store().HasKey(MG::User::GenerateIdKey));
    EXPECT_FALSE(std::filesystem::exists(IdFile()));
  }
}

// A hostile or broken server cannot fill the identity file and the store: an identity longer than
// an id can be is refused, with a log line, and the registration counts as failed.
TEST_F(ServerCallsTest, AnIdentityLongerThanAnIdIsRefused) {
  // The log line below speaks of 257 bytes for the text one over the limit, so the limit is 256.
  const std::string longest(MG::MaxIdBytes, 'g'), tooLong(MG::MaxIdBytes + 1, 'g');
  EXPECT_FALSE(user_.SetGenerateId(tooLong));
  EXPECT_FALSE(Store().HasKey(MG::User::GenerateIdKey));
  EXPECT_FALSE(std::filesystem::exists(IdFile()));
  EXPECT_TRUE(log_.Contains("generateId from the server is 257 bytes"));

  // The same refusal through the whole registration path, with an identity of 204800 bytes. The
  // reply has no error text, so only the length makes it fail.
  server_.Reply("/User/Register", R"({"eof":true,"user":{"generateId":")" + std::string(200 * 1024, 'g') + R"("}})");
  bool failed = false;
  auto c = user_.Register([](const MG::UserJson&) { FAIL() << "no success expected"; }, [&] { failed = true; });
  ASSERT_TRUE(StepUntil([&] { return c.IsComplete(); }));
  EXPECT_TRUE(failed);
  EXPECT_EQ(user_.GenerateId(), "");

  // Exactly the limit is still accepted, and the earlier refusals do not block a later valid
  // write.
  EXPECT_TRUE(user_.SetGenerateId(longest));
  EXPECT_EQ(user_.GenerateId(), longest);
}

// The reply names another identity on purpose. The caller still gets the rest of the reply, such
// as the publicId, but neither stored copy may take over "someone-else".
TEST_F(ServerCallsTest, LoginSendsTheIdentityAndNeverChangesIt) {
  user_.SetGenerateId("mine");
  server_.Reply("/User/Login",
                R"({"eof":true,"user":{"generateId":"someone-else","publicId":"pub-9"}})");
  std::string publicId;
  user_.Login([&](const MG::UserJson& json) { publicId = json.user.publicId; }, nullptr);
  auto got = OnlyRequest();
  EXPECT_THAT(got.form, ElementsAre(Pair("generateId", "mine"), Pair("appVer", device_.appVersion),
                                    Pair("model", device_.model)));
  EXPECT_EQ(publicId, "pub-9");
  EXPECT_EQ(user_.GenerateId(), "mine");
  EXPECT_EQ(Store().GetString(MG::User::GenerateIdKey), "mine");
}

// No reply is prepared for this path, so the server answers 404. It records a request before it
// looks up the route, so the form can be checked anyway.
TEST_F(ServerCallsTest, LessonProgressUpload) {
  user_.SetGenerateId("gid");
  MG::GameServerSender sender(user_);
  // Declared after the sender, so it is uninstalled before the sender it points to is destroyed.
  platform::ScopedService<MG::GameServerCalls> installed(&sender);
  MG::ServerCalls().UpdateTutorial(37);
  auto got = OnlyRequest();
  EXPECT_EQ(got.path, "/Tavelon/History/UpdateTutorial");
  EXPECT_THAT(got.form, ElementsAre(Pair("generate_id", "gid"), Pair("tutorial", "37"),
                                    Pair("app_ver", "14")));
}

// The level of -1 checks that a negative number goes out with its sign.
TEST_F(ServerCallsTest, FinishedGameUploadSendsEveryFieldInOrder) {
  user_.SetGenerateId("gid");
  MG::GameServerSender sender(user_);
  MG::FinishedGame game;
  game.kifu = "Pe2e4 pe7e5";
  game.count50 = "0 0";
  game.dropType = 3;
  game.handicap = 2;
  game.cpuLevel = -1;
  game.result = 1;
  game.playTime = 95;
  game.playCount = 2;
  game.playOrder = 1;
  game.playUnique = 4;
  sender.InsertKifu(game);
  auto got = OnlyRequest();
  EXPECT_EQ(got.path, "/Tavelon/History/InsertKifu");
  EXPECT_THAT(got.form,
              ElementsAre(Pair("generate_id", "gid"), Pair("kifu", "Pe2e4 pe7e5"),
                          Pair("count50", "0 0"), Pair("drop_type", "3"), Pair("handicap", "2"),
                          Pair("cpu_level", "-1"), Pair("result", "1"), Pair("play_time", "95"),
                          Pair("play_count", "2"), Pair("play_order", "1"),
                          Pair("play_unique", "4"), Pair("app_ver", "14")));
}

// The identity field is sent with an empty value, not left out, so the form keeps its three
// fields.
TEST_F(ServerCallsTest, UploadsBeforeTheFirstRegistrationCarryAnEmptyIdentity) {
  MG::GameServerSender sender(user_);
  sender.UpdateTutorial(0);
  auto got = OnlyRequest();
  EXPECT_THAT(got.form, ElementsAre(Pair("generate_id", ""), Pair("tutorial", "0"),
                                    Pair("app_ver", "14")));
}

TEST_F(ServerCallsTest, NoGameServerConfiguredSendsNothing) {
  // Replaces the address table the fixture set up; the fixture's destructor clears it again.
  MG::Url::SetInstance(MG::Url{});
  MG::GameServerSender sender(user_);
  sender.InsertKifu({});
  sender.UpdateTutorial(1);
  // There is no arrival to wait for, so a fixed number of frames gives a mistaken send the chance
  // to start.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(server_.Arrived(), 0u);
  EXPECT_TRUE(log_.Contains("urlが設定されていません。"));
}

TEST_F(ServerCallsTest, FeedbackFields) {
  server_.Reply("/FeedBack/Send", R"({"eof":true,"result":1})");
  int result = 0;
  // The comment holds spaces, an ampersand and non-ASCII text. An unescaped ampersand would end
  // the field at that point and leave " fun" as a field of its own.
  MG::FeedBack::FeedBackManager::Send("gid", 0, "楽しい & fun", "1.4.0",
                                      [&](const MG::FeedBack::FeedBackJson& j) { result = j.result; });
  auto got = OnlyRequest();
  EXPECT_THAT(got.form, ElementsAre(Pair("generate_id", "gid"), Pair("type", "0"),
                                    Pair("comment", "楽しい & fun"), Pair("app_ver", "1.4.0")));
  EXPECT_EQ(result, 1);
}

TEST_F(ServerCallsTest, ReferrerRegistrationSetsTheFlagOnlyOnSuccess) {
  server_.Reply("/InstallReferrer/Register", R"({"eof":true,"error":""})");
  // The begin time is 2 to the power 40, 1099511627776, which does not fit in 32 bits, so a
  // narrowing on the way to the form would show.
  MG::InstallReferrer::Register("gid", "utm_source=x", 123, int64_t{1} << 40);
  auto got = OnlyRequest();
  EXPECT_THAT(got.form, ElementsAre(Pair("generate_id", "gid"), Pair("referrer", "utm_source=x"),
                                    Pair("click", "123"), Pair("begin", "1099511627776")));
  EXPECT_TRUE(MG::InstallReferrer::IsRegistered());
  EXPECT_EQ(Store().GetInt(MG::InstallReferrer::IsRegisteredKey), 1);
  EXPECT_TRUE(log_.Contains("リファラ登録成功"));
}

TEST_F(ServerCallsTest, ReferrerRegistrationFailuresLeaveTheFlagUnset) {
  // An empty identity stops the registration before a request is made.
  MG::InstallReferrer::Register("", "r", 1, 2);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(server_.Arrived(), 0u);

  for (const char* body : {R"({"eof":true,"error":"duplicate"})", "oops"}) {
    // Without clearing, the failure line of the first pass would satisfy the wait in the second
    // pass at once.
    log_.Clear();
    server_.Reply("/InstallReferrer/Register", body);
    MG::InstallReferrer::Register("gid", "r", 1, 2);
    ASSERT_TRUE(StepUntil([&] { return log_.Contains("通信失敗"); }));
    EXPECT_FALSE(MG::InstallReferrer::IsRegistered());
    // The key must be absent, not merely zero.
    EXPECT_FALSE(Store().HasKey(MG::InstallReferrer::IsRegisteredKey));
  }
}

TEST_F(ServerCallsTest, AccountOperationsPostNamePasswordAndIdentity) {
  server_.Reply("/Account/SignUp", R"({"eof":true,"login":true,"account":{"id":4,"name":"n"}})");
  server_.Reply("/Account/GetAccount", R"({"eof":true,"exists":true})");
  server_.Reply("/Account/Login", R"({"eof":true})");
  MG::AccountJson signUp, get;
  bool loggedIn = false;
  MG::Account::SignUp("n", "s3cret-pw", "gid", [&](const MG::AccountJson& j) { signUp = j; }, nullptr);
  MG::Account::GetAccount("n", "s3cret-pw", "gid", [&](const MG::AccountJson& j) { get = j; }, nullptr);
  MG::Account::Login("n", "s3cret-pw", "gid", [&](const MG::Json::JsonBase&) { loggedIn = true; },
                     nullptr);
  // The three calls run side by side, so their order of arrival is open. The eof flag of each
  // copied reply marks that its callback has run.
  ASSERT_TRUE(StepUntil([&] { return loggedIn && signUp.eof && get.eof; }));
  EXPECT_TRUE(signUp.login);
  EXPECT_EQ(signUp.account.id, 4);
  EXPECT_TRUE(get.exists);
  for (const auto& r : server_.Requests())
    EXPECT_THAT(r.form, ElementsAre(Pair("name", "n"), Pair("password", "s3cret-pw"),
                                    Pair("generateId", "gid")))
        << r.path;
  // The fixture captures debug logging too, so this covers the detailed lines: the password may
  // not appear in them.
  for (const auto& line : log_.Lines()) EXPECT_THAT(line, Not(HasSubstr("s3cret-pw")));
}

// Records what the settings did to the layers above.
struct FakeTargets : MG::AppSettingsTargets {
  bool japanese = true;
  bool hasMode2D = false;
  // One text per setter call, in call order, so a comparison checks the arguments, the order and
  // the absence of extra calls.
  std::vector<std::string> calls;
  void MarketInductionDataSet(const std::string& ver, const std::string& msg, const std::string& msgEn,
                              const std::string& title, const std::string& titleEn, int32_t show,
                              int32_t lower, int32_t force) override {
    calls.push_back(fmt::format("market {} {} {} {} {} {} {} {}", ver, msg, msgEn, title, titleEn,
                                show, lower, force));
  }
  void SetRateDialogTexts(bool jp, const std::string& a, const std::string& b, const std::string& c,
                          const std::string& d, const std::string& e) override {
    calls.push_back(fmt::format("rate {} {} {} {} {} {}", jp ? "JP" : "US", a, b, c, d, e));
  }
  // The two questions are answered from the fields above and leave no entry in the list.
  bool Japanese() override { return japanese; }
  bool HasMode2D() override { return hasMode2D; }
  void SetMode2D(bool v) override { calls.push_back(fmt::format("mode2d {}", v)); }
  void SetChessURL(const std::string& v) override { calls.push_back("chessurl " + v); }
  void SetChessInductionDispNum(int32_t v) override { calls.push_back(fmt::format("disp {}", v)); }
  void SetChessInductionDispNum2(int32_t v) override { calls.push_back(fmt::format("disp2 {}", v)); }
  void SetServerUrlButtonUse2(int32_t v) override { calls.push_back(fmt::format("use2 {}", v)); }
  void SetServerButtonTitleString2(const std::string& v) override { calls.push_back("title2 " + v); }
  void SetServerButtonUrlString2(const std::string& v) override { calls.push_back("url2 " + v); }
  void SetServerButtonTitleStringEN2(const std::string& v) override { calls.push_back("titleEN2 " + v); }
};

// The two rate dialog values are static and outlive a test, so they are set to 3 and 0 both before
// and after each one.
class AppSettingsTest : public ServerCallsTest {
 protected:
  AppSettingsTest() {
    GeneralController::RateDialogShowCount = 3;
    GeneralController::RateDialogShowWin = 0;
  }
  ~AppSettingsTest() override {
    GeneralController::RateDialogShowCount = 3;
    GeneralController::RateDialogShowWin = 0;
  }
  // Serves `list` and lets one controller fetch it.
  void Fetch(const std::string& list, int status = 200) {
    // The list is pasted into the reply as raw JSON, so it must be a complete array.
    server_.Reply("/General/GetGeneralList", R"({"eof":true,"error":"","generalList":)" + list + "}",
                  status);
    GeneralController controller;
    controller.Show();
    // The count runs from the start of the test, so this wait only suits a test's first request. A
    // second fetch has to wait for two, as the empty list test does.
    ASSERT_TRUE(WaitArrived(1));
    ASSERT_TRUE(Settle());
  }
  FakeTargets targets_;
  // Holds a pointer to the targets, so it is declared after them and goes first.
  platform::ScopedService<MG::AppSettingsTargets> installed_{&targets_};
};

// Records 4 and 7 leave no trace in the calls. In record 1 the 9 in int2 is not passed on: the
// call ends in 1 5 1, from int1, int3 and int4. Record 2 gives both the static values and the JP
// texts, record 3 the US texts. The texts with a ● are handed over unsplit.
TEST_F(AppSettingsTest, EachRecordReachesItsTarget) {
  Fetch(R"([
    {"id":1,"string1":"2.0.0","string2":"m","string3":"mEn","string4":"t","string5":"tEn","int1":1,"int2":9,"int3":5,"int4":1},
    {"id":2,"int1":5,"int2":1,"string1":"a","string2":"b","string3":"c","string4":"d","string5":"e"},
    {"id":3,"string1":"A","string2":"B","string3":"C","string4":"D","string5":"E"},
    {"id":4,"int1":99},
    {"id":5,"int1":0,"int2":1,"int3":4,"int4":6,"string1":"https://promo.example"},
    {"id":6,"int1":1,"string1":"J1●J2","string2":"u1●u2","string3":"E1●E2"},
    {"id":7,"string1":"ignored"}])");
  EXPECT_EQ(server_.Requests()[0].method, "GET");
  EXPECT_EQ(GeneralController::RateDialogShowCount, 5);
  EXPECT_EQ(GeneralController::RateDialogShowWin, 1);
  EXPECT_THAT(targets_.calls,
              ElementsAre("market 2.0.0 m mEn t tEn 1 5 1", "rate JP a b c d e", "rate US A B C D E",
                          "mode2d true", "chessurl https://promo.example", "disp 4", "disp2 6",
                          "use2 1", "title2 J1●J2", "url2 u1●u2", "titleEN2 E1●E2"));
  EXPECT_TRUE(log_.Contains("アプリ情報チェック"));
}

TEST_F(AppSettingsTest, BoardModeFollowsThePlayersLanguageOnlyUntilChosen) {
  struct Case {
    bool japanese, hasMode2D;
    const char* record;
    std::vector<std::string> expected;
  };
  // The first two cases send the same numbers, int1 1 and int2 0, and differ only in language:
  // false for Japanese, true otherwise. In the third a mode is already chosen, so no mode call is
  // made while the link and display numbers still go through. Missing fields arrive as an empty
  // text or 0.
  const Case cases[] = {
      {true, false, R"({"id":5,"int1":1,"int2":0})", {"mode2d false", "chessurl ", "disp 0", "disp2 0"}},
      {false, false, R"({"id":5,"int1":1,"int2":0})", {"mode2d true", "chessurl ", "disp 0", "disp2 0"}},
      {false, true, R"({"id":5,"int1":0,"int2":0,"string1":"u","int3":-1,"int4":2})",
       {"chessurl u", "disp -1", "disp2 2"}},
  };
  for (const Case& c : cases) {
    targets_.japanese = c.japanese;
    targets_.hasMode2D = c.hasMode2D;
    targets_.calls.clear();
    MG::GeneralJson json;
    // Parsed and applied directly, with no server or frames involved.
    ASSERT_TRUE(MG::Json::FromJson(std::string(R"({"eof":true,"generalList":[)") + c.record + "]}", json));
    GeneralController::Apply(json);
    EXPECT_EQ(targets_.calls, c.expected) << c.record;
  }
}

// A record with a text longer than a setting's text can be is refused whole; the others are taken.
TEST_F(AppSettingsTest, ARecordWithAnOversizedTextIsRefusedWhole) {
  // One byte over the limit of 4096. In record 6 only string2 is too long, yet its title and int1
  // are dropped as well. In record 2 the long text is in "common", and the count stays 3 instead
  // of becoming 8. Record 5 sits exactly at the limit and makes its four calls.
  const std::string huge(MG::MaxSettingTextBytes + 1, 'u');
  Fetch(R"([{"id":6,"int1":1,"string1":"T","string2":")" + huge + R"("},
            {"id":2,"int1":8,"common":")" + huge + R"("},
            {"id":5,"string1":")" + std::string(MG::MaxSettingTextBytes, 'p') + R"("}])");
  // Stops the test here if the count is wrong, since the next lines index into the list.
  ASSERT_EQ(targets_.calls.size(), 4u);
  EXPECT_EQ(targets_.calls[0], "mode2d true");
  EXPECT_EQ(targets_.calls[1].size(), std::string("chessurl ").size() + MG::MaxSettingTextBytes);
  EXPECT_EQ(GeneralController::RateDialogShowCount, 3);
  EXPECT_TRUE(log_.Contains("アプリ情報 id 6 from the server is 4097 bytes"));
  EXPECT_TRUE(log_.Contains("アプリ情報 id 2 from the server is 4097 bytes"));
}

// Records are taken in list order, so 5 and 1 are replaced by -1 and 0. A negative count and a
// zero are real values and do not mean "leave unchanged".
TEST_F(AppSettingsTest, LaterRecordOfAnIdWins) {
  Fetch(R"([{"id":2,"int1":5,"int2":1},{"id":2,"int1":-1,"int2":0}])");
  EXPECT_EQ(GeneralController::RateDialogShowCount, -1);
  EXPECT_EQ(GeneralController::RateDialogShowWin, 0);
}

TEST_F(AppSettingsTest, EmptyListFailedFetchAndSecondShowChangeNothing) {
  Fetch("[]");
  EXPECT_THAT(targets_.calls, IsEmpty());
  EXPECT_EQ(GeneralController::RateDialogShowCount, 3);

  // The list itself is valid, but eof is false, so the reply counts as failed and the 9 is not
  // taken.
  server_.Reply("/General/GetGeneralList", R"({"eof":false,"generalList":[{"id":2,"int1":9}]})");
  GeneralController controller;
  controller.Show();
  ASSERT_TRUE(WaitArrived(2));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(GeneralController::RateDialogShowCount, 3);
  // The first fetch of this controller failed, and even so a second Show sends nothing: the server
  // still has two requests, one from Fetch and one from here.
  controller.Show();  // once per instance
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(server_.Arrived(), 2u);
  EXPECT_THAT(targets_.calls, IsEmpty());
}

TEST_F(AppSettingsTest, WithoutTargetsOnlyItsOwnValuesAreTaken) {
  // Hides the installed targets for the length of this test. Record 2 still changes the static
  // values, while record 5, which needs a target, only leaves a log line.
  platform::ScopedService<MG::AppSettingsTargets> none(nullptr);
  Fetch(R"([{"id":2,"int1":7,"int2":1},{"id":5,"int1":0}])");
  EXPECT_EQ(GeneralController::RateDialogShowCount, 7);
  EXPECT_THAT(targets_.calls, IsEmpty());
  EXPECT_TRUE(log_.Contains("アプリ情報 id 5"));
}

}  // namespace
