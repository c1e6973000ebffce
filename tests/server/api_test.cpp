// The endpoints the game calls, on both engines: the replies it reads, what is stored, and what is
// refused (with why) and not stored.
#include <gtest/gtest.h>

#include "server/fixture.h"

namespace servertest {
namespace {

// Four legal half-moves ending in mate by Black. The counter record that goes with it holds one
// entry for the start and one after each half-move: pawn moves keep it at 0 and the closing queen
// move makes it 1, hence five entries, "0 0 0 0 1".
constexpr const char* kFoolsMate = "Pf2_Pf3 Pe7_Pe5 Pg2_Pg4 Qd8_Qh4";

// Builds an upload the server accepts as it stands, so a test changes just the field it is about.
// A caller passing its own kifu must pass a matching count50 too, one entry longer than the number
// of half-moves, or the upload is refused for its counter instead.
Fields Game(const std::string& id, std::string kifu = kFoolsMate, std::string count50 = "0 0 0 0 1") {
  return {{"generate_id", id}, {"kifu", std::move(kifu)}, {"count50", std::move(count50)}, {"drop_type", "0"},
          {"handicap", "0"},   {"cpu_level", "-1"},       {"result", "1"},                 {"play_time", "42"},
          {"play_count", "4"}, {"play_order", "0"},       {"play_unique", "0"},            {"app_ver", "14"}};
}

using ApiTest = ServerTest;

// The reply carries a 32-character generateId, which later requests send back, and a separate
// 10-character publicId. Login must return both unchanged while taking over the new appVer.
TEST_P(ApiTest, RegisterGivesTwoIdentitiesAndLoginKeepsThem) {
  Reply reg = Post("/User/Register", {{"language", "Japanese"}, {"appVer", "1.2.0"}, {"model", "Pixel"}});
  ASSERT_EQ(reg.status, 200) << reg.body;
  EXPECT_EQ(reg.json["eof"], true);
  EXPECT_EQ(reg.json["error"], "");
  const std::string id = reg.json["user"]["generateId"], pub = reg.json["user"]["publicId"];
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(pub.size(), 10u);

  Reply login = Post("/User/Login", {{"generateId", id}, {"appVer", "1.3.0"}, {"model", "Pixel"}});
  ASSERT_EQ(login.status, 200) << login.body;
  EXPECT_EQ(login.json["error"], "");
  EXPECT_EQ(login.json["user"]["generateId"], id);
  EXPECT_EQ(login.json["user"]["publicId"], pub);
  EXPECT_EQ(login.json["user"]["appVer"], "1.3.0");

  // An identity this server never gave is an error, not a new install.
  Reply unknown = Post("/User/Login", {{"generateId", "0123456789abcdef0123456789abcdef"}, {"appVer", "1"}, {"model", "x"}});
  EXPECT_EQ(unknown.json["eof"], true);
  EXPECT_EQ(unknown.error(), "unknown identity");
  EXPECT_FALSE(unknown.json.contains("user"));
  // Still one row: the failed login must not create the install it asked for.
  EXPECT_EQ(Count("users"), 1);
  // Two registrations are two installs.
  EXPECT_NE(Register(), id);
  EXPECT_EQ(Count("users"), 2);
}

// Reads the row back through storage by the id in the reply, so the check covers what was saved
// and not just what was answered.
TEST_P(ApiTest, AFinishedGameIsStoredWholeAndInOrder) {
  const std::string id = Register();
  Reply r = Post("/Tavelon/History/InsertKifu", Game(id));
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json["error"], "");
  const std::optional<server::GameRow> g = storage_->Game(r.json["id"].get<int64_t>());
  ASSERT_TRUE(g);
  EXPECT_EQ(g->status, "accepted");
  EXPECT_EQ(g->game.kifu, kFoolsMate);
  EXPECT_EQ(g->game.count50, "0 0 0 0 1");
  EXPECT_EQ(g->game.cpuLevel, -1);
  EXPECT_EQ(g->game.result, 1);
  EXPECT_EQ(g->game.playTime, 42);
  EXPECT_EQ(g->game.generateId, id);
  // The PGN is derived from the stored record: Pf2_Pf3 becomes f3, Qd8_Qh4 becomes Qh4# and result
  // 1 becomes 0-1.
  EXPECT_NE(server::PgnOfGame(g->game, g->receivedAt).find("1. f3 e5 2. g4 Qh4# 0-1"), std::string::npos);

  // Sent before the first registration answered: kept, belonging to no install.
  EXPECT_EQ(Post("/Tavelon/History/InsertKifu", Game("")).status, 200);
  // Counts both uploads, the one with an owner and the one with a blank generate_id.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM games WHERE status = 'accepted'"), 2);
}

TEST_P(ApiTest, ABadUploadIsKeptAsRefusedWithItsReasonAndIsNoGame) {
  const std::string id = Register();
  struct Case {
    const char* what;
    Fields fields;
    const char* reason;
  };
  // Each case spoils one thing in a good upload, so the reason can be pinned to it. Counter
  // records are sized to their moves where the moves are at fault: the move after mate is a fifth
  // half-move and brings six entries. The SQL text uses underscores because a space would split it
  // into two tokens.
  const Case cases[] = {
      {"illegal move", Game(id, "Pe2_Pe5", "0 0"), "half-move 1 (Pe2_Pe5) is not a legal move"},
      {"move after mate", Game(id, std::string(kFoolsMate) + " Pa2_Pa3", "0 0 0 0 1 0"), "after the game had ended"},
      {"damaged token", Game(id, "Pe2_Pe4 Zz", "0 0 0"), "half-move 2 (Zz)"},
      {"wrong piece letter", Game(id, "Ne2_Ne4", "0 0"), "(Ne2_Ne4) names its pieces wrongly (the rules write Pe2_Pe4)"},
      {"counter record short", Game(id, kFoolsMate, "0 0 0 0"), "the counter record has 4 entries"},
      {"counter wrong", Game(id, kFoolsMate, "0 0 0 0 7"), "the rules count 1"},
      {"double space", Game(id, "Pe2_Pe4  Pe7_Pe5", "0 0 0"), "single spaces"},
      {"empty record", Game(id, "", ""), "the record is empty"},
      {"drop out of range", With(Game(id), "drop_type", "8"), "drop_type is 8, outside 0..7"},
      {"result out of range", With(Game(id), "result", "3"), "result is 3"},
      {"level zero", With(Game(id), "cpu_level", "0"), "cpu_level is 0"},
      {"not a number", With(Game(id), "play_time", "12s"), "play_time is not a whole number"},
      {"huge number", With(Game(id), "play_count", "99999999999999999999999"), "play_count is not a whole number"},
      {"missing field", Without(Game(id), "count50"), "count50 is missing"},
      {"unknown identity", Game("ffffffffffffffffffffffffffffffff"), "unknown identity"},
      {"SQL in the record", Game(id, "Pe2_Pe4');DROP_TABLE_games;--", "0 0"), "is not a move of the record's notation"},
      {"junk after a square", Game(id, "Pe2_Pe4x", "0 0"), "(Pe2_Pe4x) is not a move of the record's notation"},
      {"not UTF-8", With(Game(id), "generate_id", "\xff\xfe"), "not UTF-8"},
  };
  // A running total checked inside the loop, so a refusal that was not stored is reported under
  // its own case. Even uploads with a missing field or an unknown identity must leave a row.
  int64_t refused = 0;
  for (const Case& c : cases) {
    Reply r = Post("/Tavelon/History/InsertKifu", c.fields);
    EXPECT_EQ(r.status, 422) << c.what << ": " << r.body;
    EXPECT_EQ(r.json["eof"], true) << c.what;
    // Matches part of the message only, so the wording around the reason may change freely.
    EXPECT_NE(r.error().find(c.reason), std::string::npos) << c.what << ": " << r.error();
    ++refused;
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM games WHERE status = 'refused'"), refused) << c.what;
  }
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM games WHERE status = 'accepted'"), 0);
  // The console lists them with their reasons.
  const auto listed = storage_->Games("", 100, 0, true);
  // The limit of 100 must stay above the number of cases, or this comparison fails. The list runs
  // newest first, so back() is the first case uploaded, the illegal Pe2_Pe5.
  ASSERT_EQ(listed.size(), std::size(cases));
  EXPECT_NE(listed.back().reason.find("Pe2_Pe5"), std::string::npos);
}

TEST_P(ApiTest, OversizeAndBrokenRequestsStoreNothing) {
  const std::string id = Register();
  // Larger than the server takes: refused before any handler reads it.
  std::string huge = "generate_id=" + id + "&kifu=" + std::string(300 * 1024, 'P');
  // About 300 KB of kifu, sent as a raw body. The refusal must still be JSON with eof set, like
  // the handlers' own replies.
  Reply big = PostBody("/Tavelon/History/InsertKifu", huge);
  EXPECT_EQ(big.status, 413) << big.body;
  EXPECT_EQ(big.json["eof"], true);
  // A form that is no form: every field missing.
  Reply broken = PostBody("/FeedBack/Send", "%%%&&&==");
  EXPECT_EQ(broken.status, 400);
  EXPECT_NE(broken.error().find("missing"), std::string::npos);
  EXPECT_EQ(Post("/FeedBack/Send", {{"generate_id", id}, {"type", "0"}, {"comment", ""}, {"app_ver", "1"}}).status, 400);
  EXPECT_EQ(Post("/Tavelon/History/UpdateTutorial", {{"generate_id", id}, {"tutorial", "128"}, {"app_ver", "14"}}).status, 400);
  EXPECT_EQ(Get("/No/Such/Thing").status, 404);
  // Unlike a bad game record, which is kept as refused, these requests must leave no row at all.
  EXPECT_EQ(Count("games"), 0);
  EXPECT_EQ(Count("feedback"), 0);
  EXPECT_EQ(Count("tutorials"), 0);
}

TEST_P(ApiTest, LessonsFeedbackReferrerAndAdvertisingIdAreKept) {
  const std::string a = Register(), b = Register();
  // Only the first element spells out its type; the bare braces after it take theirs from it.
  // Install a sends 1, 3 and then 0, while b sends 1 alone.
  for (auto [id, tutorial] : {std::pair{a, "1"}, {a, "3"}, {b, "1"}, {a, "0"}}) {
    Reply r = Post("/Tavelon/History/UpdateTutorial", {{"generate_id", id}, {"tutorial", tutorial}, {"app_ver", "14"}});
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json["error"], "");
  }
  // If the late 0 replaced what a had reached, the second entry would count b alone and the third
  // nobody.
  const server::Reports rep = storage_->MakeReports();
  ASSERT_GE(rep.funnel.size(), 3u);
  EXPECT_EQ(rep.funnel[0].second, 2);  // installs
  EXPECT_EQ(rep.funnel[1].second, 2);  // the piece-move lesson, by both
  EXPECT_EQ(rep.funnel[2].second, 1);  // the first game, by one; a later 0 takes nothing back
  EXPECT_EQ(Post("/Tavelon/History/UpdateTutorial", {{"generate_id", "nobody"}, {"tutorial", "1"}, {"app_ver", "14"}})
                .error(),
            "unknown identity");

  // Quotes, markup and Japanese text are plain data here and must come back byte for byte.
  const std::string comment = "ボタンが押せない'; DROP TABLE feedback; -- <b>";
  Reply fb = Post("/FeedBack/Send", {{"generate_id", a}, {"type", "0"}, {"comment", comment}, {"app_ver", "1.2.0"}});
  EXPECT_EQ(fb.status, 200) << fb.body;
  EXPECT_EQ(fb.json["result"], 1);
  const auto inbox = storage_->Feedback(10, 0);
  ASSERT_EQ(inbox.size(), 1u);
  EXPECT_EQ(inbox[0].comment, comment);

  EXPECT_EQ(Post("/InstallReferrer/Register", {{"generate_id", a}, {"referrer", "utm_source=club"}, {"click", "123"}, {"begin", "456"}})
                .json["error"],
            "");
  // A referrer needs an owner, whereas a game upload with a blank generate_id is accepted.
  EXPECT_EQ(Post("/InstallReferrer/Register", {{"generate_id", ""}, {"referrer", "x"}, {"click", "1"}, {"begin", "2"}}).status, 400);
  EXPECT_EQ(Count("referrers"), 1);

  // Sending the same identifier twice is fine for the caller and leaves one row.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Post("/Ad/InsertAdvertisingId", {{"advertisingId", "38400000-8cf0-11bd-b23e-10b96e40000d"}}).status, 200);
  EXPECT_EQ(Count("advertising_ids"), 1);
  Reply ads = Get("/Ad/GetAdList");
  EXPECT_TRUE(ads.json["adList"].is_array());
  Reply offers = Get("/Incentive/GetIncentiveList");
  EXPECT_EQ(offers.json["eof"], true);
  EXPECT_TRUE(offers.json["incentiveList"].is_array());
}

TEST_P(ApiTest, AccountsKeepOnlyAnArgon2idHash) {
  const std::string id = Register();
  const Fields signUp = {{"name", "kana"}, {"password", "correct horse"}, {"generateId", id}};
  Reply made = Post("/Account/SignUp", signUp);
  ASSERT_EQ(made.json["error"], "") << made.body;
  EXPECT_EQ(made.json["account"]["password"], "");
  EXPECT_EQ(Post("/Account/SignUp", signUp).error(), "the name is taken");
  {
    // The inner block gives up the pooled connection before the next request is made.
    auto c = db_->pool->Get();
    const std::string hash = c->Query("SELECT password_hash FROM accounts").at(0).Text(0);
    // The prefix names the algorithm inside the stored string, so a switch to another hash fails
    // here.
    EXPECT_TRUE(hash.starts_with("$argon2id$")) << hash;
    EXPECT_EQ(hash.find("correct horse"), std::string::npos);
  }
  EXPECT_EQ(Post("/Account/Login", signUp).json["error"], "");
  EXPECT_EQ(Post("/Account/Login", {{"name", "kana"}, {"password", "wrong horse"}, {"generateId", id}}).error(),
            "wrong name or password");
  // A wrong password still learns that the name exists, but login stays false and the account
  // comes back blank.
  Reply got = Post("/Account/GetAccount", {{"name", "kana"}, {"password", "wrong horse"}, {"generateId", id}});
  EXPECT_EQ(got.json["exists"], true);
  EXPECT_EQ(got.json["login"], false);
  EXPECT_EQ(got.json["account"]["name"], "");
  got = Post("/Account/GetAccount", {{"name", "kana"}, {"password", "correct horse"}, {"generateId", id}});
  EXPECT_EQ(got.json["login"], true);
  EXPECT_EQ(got.json["account"]["name"], "kana");
}

TEST_P(ApiTest, RequestsOverTheRatePerAddressAreRefused) {
  server::ServerOptions o = options_;
  // The server reads its options at start, so the changed copy needs the restart below.
  o.ratePerSecond = 1;  // a burst of four
  Restart(o);
  int ok = 0, limited = 0;
  for (int i = 0; i < 12; ++i) {
    const int s = Get("/General/GetGeneralList").status;
    // Any status other than 200 or 429 is counted in neither total, which makes the sum of 12
    // below fail.
    s == 200 ? ++ok : s == 429 ? ++limited : 0;
  }
  // A lower bound, because the allowance refills while the loop runs and a slow run may let more
  // than four through.
  EXPECT_GE(ok, 4);
  EXPECT_GE(limited, 1);
  EXPECT_EQ(ok + limited, 12);
}

TEST_P(ApiTest, MetricsCountRequestsAndErrorsByEndpoint) {
  Register();
  // The missing generateId makes this an error, which the per-endpoint error counter must show.
  Post("/User/Login", {{"appVer", "1"}});
  // Two different unknown paths must share the label "other"; a label for each path would let
  // callers grow the metrics without limit.
  Get("/random/path/1");
  Get("/random/path/2");
  // Uses the plain client because the reply is metrics text, not JSON.
  httplib::Result m = Client().Get("/metrics");
  ASSERT_TRUE(m);
  EXPECT_NE(m->body.find("tavelon_requests_total{endpoint=\"/User/Register\",status=\"200\"} 1"), std::string::npos);
  EXPECT_NE(m->body.find("tavelon_request_errors_total{endpoint=\"/User/Login\"} 1"), std::string::npos);
  EXPECT_NE(m->body.find("tavelon_requests_total{endpoint=\"other\",status=\"404\"} 2"), std::string::npos);
  EXPECT_NE(m->body.find("tavelon_request_seconds_count{endpoint=\"/User/Register\"} 1"), std::string::npos);
  EXPECT_EQ(m->body.find("/random/path"), std::string::npos);
  Reply health = Get("/healthz");
  EXPECT_EQ(health.json["status"], "ok");
  // Pins the schema number the server reports, so a change that raises it must update this line.
  EXPECT_EQ(health.json["schema"], 1);
}

// TEST_P bodies run only through an instantiation; without this line none of the tests above would
// execute.
SERVER_INSTANTIATE(ApiTest);

}  // namespace
}  // namespace servertest
