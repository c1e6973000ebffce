// The real game against the real server: tavelon-server started as its own process (SQLite, then
// PostgreSQL), the game run on scripts under a virtual display with TAVELON_SERVER pointing at it.
// A first start registers, a finished game arrives whole and shows in the console as the game's
// own PGN, a second start logs in, a lesson reaches the funnel, and a setting saved in the console
// reaches the game's next title screen.
#define STB_IMAGE_IMPLEMENTATION
#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <cstdio>
#include <regex>

#include "records/save_data.h"
#include "render/script_shots.h"
#include "server/fixture.h"
#include "server/server_process.h"

namespace servertest {
namespace {

constexpr const char* kPassword = "end-to-end-password";

// The game's own export of the same moves (tavelon-cli's PGN of a two-player game).
std::string GamesOwnPgn(const std::string& uciMoves) {
  const std::string cmd = "printf 'position startpos moves " + uciMoves + "\\npgn\\nquit\\n' | ASAN_OPTIONS=detect_leaks=0 " +
                          BuiltProgram("tavelon-cli").string() + " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::array<char, 512> buf;
    while (fgets(buf.data(), buf.size(), p)) out += buf.data();
    pclose(p);
  }
  return out;
}

// A PGN without the tags that say when it was written.
std::string Undated(const std::string& pgn) {
  return std::regex_replace(pgn, std::regex(R"(\[(Date|Time) "[^"]*"\]\n)"), "");
}

class GameEndToEndTest : public rendertest::ScriptRunTest {
 protected:
  void Run(Engine engine) {
    Prepare(engine == Engine::Sqlite ? "server_e2e_sqlite" : "server_e2e_pg");
    if (IsSkipped()) return;
    if (!std::filesystem::exists(BuiltProgram("tavelon-server")) || !std::filesystem::exists(BuiltProgram("tavelon-cli")))
      GTEST_SKIP() << "tavelon-server or tavelon-cli was not built next to the tests";
    TestDatabase db(engine);
    if (!db.skip.empty()) GTEST_SKIP() << db.skip;
    ServerProcess server(engine == Engine::Sqlite ? std::vector<std::string>{"--data", db.dir.string()}
                                                  : std::vector<std::string>{"--database", db.url});
    ASSERT_EQ(server.RunCommand("set-password", std::string(kPassword) + "\n"), 0);
    ASSERT_TRUE(server.Start()) << server.log;
    setenv("TAVELON_SERVER", server.Base().c_str(), 1);
    struct Unset {
      ~Unset() { unsetenv("TAVELON_SERVER"); }
    } unset;
    auto query = [&](const std::string& sql) {
      auto c = db.pool->Get();
      return c->Query(sql);
    };

    // First start, straight into a two-player game: it registers, and fool's mate is uploaded.
    Settings(false);
    ASSERT_EQ(RunOn("Game", "server_foolsmate.txt"), 0);
    server::SqlRows users = query("SELECT generate_id, public_id FROM users");
    ASSERT_EQ(users.size(), 1u) << "the first start registered once";
    WithStore([&] {
      EXPECT_EQ(platform::Service<platform::KeyValueStore>::Get().GetString("MG.User.UserManager.GenerateIdKey", ""),
                users[0].Text(0));
      EXPECT_EQ(SaveData::PublicId(), users[0].Text(1));
    });
    server::SqlRows games = query("SELECT kifu, count50, cpu_level, result, play_count, play_unique, id FROM games "
                                  "WHERE status = 'accepted'");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].Text(0), "Pf2_Pf3 Pe7_Pe5 Pg2_Pg4 Qd8_Qh4");
    EXPECT_EQ(games[0].Text(1), "0 0 0 0 1");
    EXPECT_EQ(games[0].Int(2), -1);
    EXPECT_EQ(games[0].Int(3), 1);
    EXPECT_EQ(games[0].Int(4), 4);
    EXPECT_EQ(games[0].Int(5), 0);

    httplib::Client console("127.0.0.1", server.port);
    httplib::Result signin = console.Post("/console/login", httplib::Params{{"password", kPassword}});
    ASSERT_TRUE(signin);
    ASSERT_EQ(signin->status, 303);
    const std::string cookie = signin->get_header_value("Set-Cookie");
    const httplib::Headers session = {{"Cookie", cookie.substr(0, cookie.find(';'))}};
    httplib::Result pgn = console.Get(("/console/api/game.pgn?id=" + games[0].Text(6)).c_str(), session);
    ASSERT_TRUE(pgn);
    EXPECT_EQ(Undated(pgn->body), Undated(GamesOwnPgn("f2f3 e7e5 g2g4 d8h4")));

    // Second start, into the piece-move lesson: it logs in with the same identity, and the lesson
    // it finishes is uploaded.
    ASSERT_EQ(RunOn("Help", "lesson_piecemove.txt"), 0);
    EXPECT_EQ(query("SELECT COUNT(*) FROM users").at(0).Int(0), 1) << "the second start logged in";
    httplib::Result reports = console.Get("/console/api/reports", session);
    ASSERT_TRUE(reports);
    const nlohmann::json rep = nlohmann::json::parse(reports->body);
    EXPECT_EQ(rep["funnel"][1]["label"], "how the pieces move");
    EXPECT_EQ(rep["funnel"][1]["count"], 1) << reports->body;

    // A setting saved in the console reaches the next title screen: the exit dialog's link.
    httplib::Headers change = session;
    change.emplace("X-Tavelon-Console", "1");
    httplib::Params link{{"id", "6"},      {"active", "1"},      {"int1", "1"},  {"int2", "0"},  {"int3", "0"},
                         {"int4", "0"},    {"int5", "0"},        {"string1", "クラブ"}, {"string2", "https://club.example/"},
                         {"string3", "Our club"}, {"string4", ""}, {"string5", ""}, {"common", ""}, {"start", ""}, {"end", ""}};
    httplib::Result saved = console.Post("/console/api/general", change, link);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->status, 200) << saved->body;
    ASSERT_EQ(RunOn("Title", "server_title.txt"), 0);
    WithStore([&] {
      auto& store = platform::Service<platform::KeyValueStore>::Get();
      EXPECT_EQ(store.GetInt("ServerUrlButtonUse2Save", 0), 1);
      EXPECT_EQ(store.GetString("ServerButtonUrlString2Save", ""), "https://club.example/");
      EXPECT_EQ(store.GetString("ServerButtonTitleStringEN2Save", ""), "Our club");
    });
    EXPECT_EQ(server.Stop(), 0) << "a SIGTERM ends it cleanly";
  }
};

TEST_F(GameEndToEndTest, OnSqlite) { Run(Engine::Sqlite); }
TEST_F(GameEndToEndTest, OnPostgres) { Run(Engine::Postgres); }

}  // namespace
}  // namespace servertest
