// The console: nothing without a session, the password only as a hash, changes only from its own
// page, and what it saves served to the game at once.
#include <gtest/gtest.h>

#include "server/fixture.h"
#include "server/schema.h"

namespace servertest {
namespace {

// The fixture's SetUp migrates the schema but sets no password, so a test that signs in must first
// store a hash through storage_.
class ConsoleTest : public ServerTest {
 protected:
  // Signs in; the session's cookie header.
  httplib::Headers SignIn(const std::string& password) {
    httplib::Params p{{"password", password}};
    httplib::Result r = Client().Post("/console/login", p);
    EXPECT_TRUE(r);
    // EXPECT_TRUE does not end the function, so a failed connection has to return here, before r
    // is dereferenced below.
    if (!r) return {};
    EXPECT_EQ(r->status, 303) << r->body;
    const std::string cookie = r->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos) << cookie;
    // Only the part before the first semicolon goes back to the server: "name=token; HttpOnly"
    // becomes "name=token", since the attributes are instructions to the browser.
    return {{"Cookie", cookie.substr(0, cookie.find(';'))}};
  }
  // Works on a copy, so the caller's session headers stay without the extra one and can still be
  // used for a request that must be refused.
  static httplib::Headers Change(httplib::Headers h) {
    h.emplace("X-Tavelon-Console", "1");
    return h;
  }
  // A complete form for setting 6, where only the link varies. The Japanese title also checks that
  // UTF-8 text survives the way through form, database and JSON.
  static Fields ExitLink(const std::string& url) {
    return {{"id", "6"},        {"active", "1"},  {"int1", "1"},       {"int2", "0"},       {"int3", "0"},
            {"int4", "0"},      {"int5", "0"},    {"string1", "クラブ"}, {"string2", url},    {"string3", "Club"},
            {"string4", ""},    {"string5", ""},  {"common", ""},      {"start", ""},       {"end", ""}};
  }
};

TEST_P(ConsoleTest, NothingAnswersWithoutASession) {
  for (const char* path : {"/console/api/general", "/console/api/reports", "/console/api/feedback",
                           "/console/api/games", "/console/api/game.pgn?id=1", "/console/app.js"})
    EXPECT_EQ(Get(path).status, 401) << path;
  EXPECT_EQ(Post("/console/api/general", ExitLink("https://example.org"), {{"X-Tavelon-Console", "1"}}).status, 401);
  // A made-up cookie is no session either.
  EXPECT_EQ(Get("/console/api/general", {{"Cookie", "tavelon_console=" + std::string(64, 'a')}}).status, 401);
  httplib::Result page = Client().Get("/console/");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("type=\"password\""), std::string::npos);
  EXPECT_EQ(page->body.find("app.js"), std::string::npos);
  // The refused post above must have left nothing behind, whatever status it got.
  EXPECT_TRUE(storage_->GeneralList().empty());

  // No password set yet: nobody gets in.
  httplib::Params p{{"password", ""}};
  // The empty password is tried on purpose: a hash that was never set must not count as matching
  // it. The answer is 403 with a hint, distinct from the 401 for a wrong password.
  httplib::Result r = Client().Post("/console/login", p);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 403);
  EXPECT_NE(r->body.find("set-password"), std::string::npos);
}

TEST_P(ConsoleTest, TheRightPasswordOpensASessionTheWrongOneNothing) {
  storage_->SetConsolePasswordHash(server::HashPassword("board-and-pieces"));
  {
    auto c = db_->pool->Get();
    const std::string stored = c->Query("SELECT value FROM console_settings").at(0).Text(0);
    // An encoded Argon2 hash starts with the name of its variant, so the prefix shows which
    // function made the stored value.
    EXPECT_TRUE(stored.starts_with("$argon2id$"));
    EXPECT_EQ(stored.find("board-and-pieces"), std::string::npos);
  }
  // One letter short of the right password, so a comparison that accepted a prefix would be
  // noticed.
  httplib::Params wrong{{"password", "board-and-piece"}};
  httplib::Result r = Client().Post("/console/login", wrong);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 401);
  EXPECT_FALSE(r->has_header("Set-Cookie"));
  EXPECT_NE(r->body.find("Wrong password."), std::string::npos);

  const httplib::Headers session = SignIn("board-and-pieces");
  EXPECT_EQ(Get("/console/api/general", session).status, 200);
  httplib::Result page = Client().Get("/console/", session);
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("app.js"), std::string::npos);
  // Only a hash of the session's token is stored.
  {
    auto c = db_->pool->Get();
    // SignIn returns a single header of the form "name=token"; the text after the first equals
    // sign is the bare token. If that were stored as it is, the query below would find a row.
    const std::string token = session.begin()->second.substr(session.begin()->second.find('=') + 1);
    EXPECT_TRUE(c->Query("SELECT 1 FROM console_sessions WHERE token_hash = ?", {token}).empty());
  }
  // Signing out ends it; a new password ends every session.
  Client().Post("/console/logout", session, httplib::Params{});
  // The same cookie is sent again, so the session must have ended on the server and not just in
  // the browser.
  EXPECT_EQ(Get("/console/api/general", session).status, 401);
  const httplib::Headers again = SignIn("board-and-pieces");
  // The hash is replaced directly in the storage while the server runs; the session opened under
  // the old password must be refused without a restart.
  storage_->SetConsolePasswordHash(server::HashPassword("another-password"));
  EXPECT_EQ(Get("/console/api/general", again).status, 401);
}

TEST_P(ConsoleTest, ASavedSettingOrOfferIsServedToTheGameAtOnce) {
  storage_->SetConsolePasswordHash(server::HashPassword("board-and-pieces"));
  const httplib::Headers session = SignIn("board-and-pieces");
  // A change needs the console page's own header: a form of another site cannot send it.
  EXPECT_EQ(Post("/console/api/general", ExitLink("https://club.example/"), session).status, 403);
  EXPECT_TRUE(storage_->GeneralList().empty());
  // The quote and the semicolon would end an SQL string if the value were pasted into a statement.
  // It has to come back unchanged below, from a table that still exists.
  Reply saved = Post("/console/api/general", ExitLink("https://club.example/'; DROP TABLE general; --"), Change(session));
  ASSERT_EQ(saved.status, 200) << saved.body;
  Reply list = Get("/General/GetGeneralList");
  ASSERT_EQ(list.json["generalList"].size(), 1u);
  // A reference into list.json, so list must outlive it.
  const auto& six = list.json["generalList"][0];
  EXPECT_EQ(six["id"], 6);
  EXPECT_EQ(six["int1"], 1);
  EXPECT_EQ(six["string1"], "クラブ");
  EXPECT_EQ(six["string2"], "https://club.example/'; DROP TABLE general; --");
  // 99999999999 is beyond 2147483647, the largest 32-bit integer; it must be refused and not cut
  // to fit.
  EXPECT_EQ(Post("/console/api/general", With(ExitLink("x"), "int1", "99999999999"), Change(session)).status, 400);

  // Form values are all text, while the game's list is typed: the checks below expect "-1" as the
  // number -1 and "1" in last as true.
  Fields offer = {{"id", "7"},        {"spot", "1"},     {"active", "1"},    {"language", "english"}, {"firstView", "2"},
                  {"last", "1"},      {"interval", "-1"}, {"incentiveType", "0"}, {"incentiveVolume", "0"},
                  {"title", "Club"},  {"message", "Join us"}, {"textOk", "Yes"}, {"textNg", "No"}, {"imageName", ""},
                  {"url", "https://club.example/"}, {"appVer", ""}, {"start", ""}, {"end", ""}};
  ASSERT_EQ(Post("/console/api/offers", offer, Change(session)).status, 200);
  Reply offers = Get("/Incentive/GetIncentiveList");
  ASSERT_EQ(offers.json["incentiveList"].size(), 1u);
  EXPECT_EQ(offers.json["incentiveList"][0]["interval"], -1);
  EXPECT_EQ(offers.json["incentiveList"][0]["last"], true);
  EXPECT_EQ(offers.json["incentiveList"][0]["title"], "Club");
  // The same path deletes when the delete field is sent, and the id is then enough without the
  // other fields.
  ASSERT_EQ(Post("/console/api/offers", {{"id", "7"}, {"delete", "1"}}, Change(session)).status, 200);
  EXPECT_TRUE(Get("/Incentive/GetIncentiveList").json["incentiveList"].empty());
}

TEST_P(ConsoleTest, TheGameBrowserGivesPgnOneByOneAndByDay) {
  storage_->SetConsolePasswordHash(server::HashPassword("board-and-pieces"));
  const httplib::Headers session = SignIn("board-and-pieces");
  const std::string id = Register();
  // The same game is sent twice and must count as two. Its count50 has eight values for seven
  // moves, the first for the starting position: both pawn moves keep it at 0, the next four moves
  // raise it to 4, and the capture on f7 resets it to 0.
  for (int i = 0; i < 2; ++i)
    Post("/Tavelon/History/InsertKifu",
         {{"generate_id", id}, {"kifu", "Pe2_Pe4 Pe7_Pe5 Qd1_Qh5 Nb8_Nc6 Bf1_Bc4 Ng8_Nf6 Qh5_Qf7_Pf7"},
          {"count50", "0 0 0 1 2 3 4 0"}, {"drop_type", "0"}, {"handicap", "0"}, {"cpu_level", "2"}, {"result", "0"},
          {"play_time", "30"}, {"play_count", "7"}, {"play_order", "0"}, {"play_unique", "0"}, {"app_ver", "14"}});
  Reply days = Get("/console/api/days", session);
  ASSERT_EQ(days.json["days"].size(), 1u);
  // The day is taken from the server's answer, so the test needs no clock or time zone of its own.
  const std::string day = days.json["days"][0]["day"];
  EXPECT_EQ(days.json["days"][0]["games"], 2);
  Reply games = Get("/console/api/games?day=" + day, session);
  ASSERT_EQ(games.json["games"].size(), 2u);
  const int64_t first = games.json["games"][0]["id"];
  httplib::Result one = Client().Get(("/console/api/game.pgn?id=" + std::to_string(first)).c_str(), session);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->status, 200);
  EXPECT_NE(one->body.find("[Black \"Computer Lv.2\"]"), std::string::npos) << one->body;
  // The seventh half-move is White's fourth move, hence "4."; the mate sign and the score follow
  // from the queen's capture on f7.
  EXPECT_NE(one->body.find("4. Qxf7# 1-0"), std::string::npos) << one->body;
  httplib::Result all = Client().Get(("/console/api/day.pgn?day=" + day).c_str(), session);
  ASSERT_TRUE(all);
  size_t n = 0;
  // Counts games by their Event tag. The step of one moves past the match just found, or the
  // search would find it again forever.
  for (size_t at = 0; (at = all->body.find("[Event ", at)) != std::string::npos; ++at) ++n;
  EXPECT_EQ(n, 2u);
  // A malformed day gives 400, while a well-formed id that no game has gives 404.
  EXPECT_EQ(Get("/console/api/games?day=2024-13-1'", session).status, 400);
  EXPECT_EQ(Get("/console/api/game.pgn?id=999", session).status, 404);
}

TEST_P(ConsoleTest, MigrationsRunOnceAndLeaveOneSchema) {
  // SetUp has already migrated, so a second run must report nothing applied. The row count below
  // would show a migration recorded twice.
  EXPECT_TRUE(storage_->Migrate().empty());
  EXPECT_EQ(storage_->SchemaVersion(), static_cast<int>(server::Migrations().size()));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM schema_migrations"), static_cast<int64_t>(server::Migrations().size()));
}

// Runs each test above once per engine; on PostgreSQL they are skipped when no cluster can be
// started.
SERVER_INSTANTIATE(ConsoleTest);

}  // namespace
}  // namespace servertest
