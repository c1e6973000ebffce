// The log of games against the ladder's levels: what it keeps, what it refuses, the rating it
// gives game by game and the level the result panel suggests.
#include "records/ladder_log.h"

#include <gtest/gtest.h>

#include "engine/cg_ladder.h"
#include "platform/service.h"
#include "platform/store.h"

namespace {

class LadderLogTest : public testing::Test {
 protected:
  std::unique_ptr<platform::KeyValueStore> store = platform::MakeMemoryStore();
  platform::ScopedService<platform::KeyValueStore> scope{store.get()};
};

TEST_F(LadderLogTest, KeepsGamesInOrderAndSkipsWhatIsNoGame) {
  EXPECT_TRUE(LadderLog::Read().empty());
  EXPECT_FALSE(LadderLog::Current().has_value());
  LadderLog::Add(2, 1.0);
  LadderLog::Add(106, 0.5);
  LadderLog::Add(999, 1.0);  // no such level
  LadderLog::Add(104, 1.0);  // a level no longer offered: nothing is played at it now
  LadderLog::Add(2, 0.7);    // no such score
  std::vector<LadderGame> games = LadderLog::Read();
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0].level, 2);
  EXPECT_EQ(games[1].level, 106);
  EXPECT_EQ(games[1].score, 0.5);
  // A damaged store keeps its readable lines, and the next game is added after them; a game
  // against a level of an earlier ladder is still one of them.
  store->SetString(LadderLog::Key, "2 1\ngarbage\n5 0.25\n7 1 extra\n3 0\n104 1\n");
  LadderLog::Add(4, 0.0);
  games = LadderLog::Read();
  ASSERT_EQ(games.size(), 4u);
  EXPECT_EQ(games[1].level, 3);
  EXPECT_EQ(games[2].level, 104);
  EXPECT_EQ(games[3].level, 4);
}

TEST_F(LadderLogTest, KeepsOnlyTheNewestGames) {
  for (size_t i = 0; i < LadderLog::MaxGames + 3; ++i) LadderLog::Add(i < 3 ? 1 : 2, 1.0);
  const std::vector<LadderGame> games = LadderLog::Read();
  ASSERT_EQ(games.size(), LadderLog::MaxGames);
  EXPECT_EQ(games.front().level, 2);
}

TEST_F(LadderLogTest, TheRatingFollowsTheResultsGameByGame) {
  const int l4 = cgLadder::Find(4)->rating;
  const std::vector<LadderGame> games = {{4, 1.0}, {4, 1.0}, {4, 0.0}, {4, 0.5}};
  const std::vector<Glicko2Rating> h = LadderLog::History(games);
  ASSERT_EQ(h.size(), 4u);
  // It starts at the first level's rating, rises with the wins, falls with the loss.
  Glicko2Rating expected;
  expected.rating = l4;
  for (size_t i = 0; i < games.size(); ++i) {
    const Glicko2Result r{static_cast<double>(l4), 0.0, games[i].score};
    expected = Glicko2Update(expected, std::span<const Glicko2Result>(&r, 1));
    EXPECT_DOUBLE_EQ(h[i].rating, expected.rating) << i;
  }
  EXPECT_GT(h[0].rating, l4);
  EXPECT_GT(h[1].rating, h[0].rating);
  EXPECT_LT(h[2].rating, h[1].rating);
  EXPECT_LT(h[3].deviation, h[0].deviation);
  for (const LadderGame& g : games) LadderLog::Add(g.level, g.score);
  ASSERT_TRUE(LadderLog::Current().has_value());
  EXPECT_DOUBLE_EQ(LadderLog::Current()->rating, h.back().rating);
}

TEST_F(LadderLogTest, AGameAgainstALevelNoLongerOfferedCountsAtTheRatingItHad) {
  // 104 was a gentle level measured at 566; it plays as Level 1b now.
  ASSERT_EQ(cgLadder::Find(104), nullptr);
  ASSERT_EQ(cgLadder::RatingOf(104), 566);
  const std::vector<Glicko2Rating> h = LadderLog::History({{104, 1.0}});
  Glicko2Rating expected;
  expected.rating = 566;
  const Glicko2Result r{566.0, 0.0, 1.0};
  expected = Glicko2Update(expected, std::span<const Glicko2Result>(&r, 1));
  ASSERT_EQ(h.size(), 1u);
  EXPECT_DOUBLE_EQ(h[0].rating, expected.rating);
}

TEST_F(LadderLogTest, SuggestsTheNextLevelAfterWinsAndAGentlerOneAfterLosses) {
  using Kind = LadderLog::Suggestion::Kind;
  struct Case {
    const char* name;
    std::vector<LadderGame> games;
    bool withStockfish;
    std::optional<Kind> kind;
    int level;
  };
  const Case cases[] = {
      {"no games", {}, true, std::nullopt, 0},
      {"two wins are not yet most games", {{4, 1}, {4, 1}}, true, std::nullopt, 0},
      {"three wins", {{4, 1}, {4, 1}, {4, 1}}, true, Kind::Stronger, 5},
      {"four of five won", {{4, 1}, {4, 0}, {4, 1}, {4, 1}, {4, 1}}, true, Kind::Stronger, 5},
      {"wins at another level do not count", {{3, 1}, {3, 1}, {4, 1}, {4, 1}}, true, std::nullopt, 0},
      {"no Stockfish above level 4", {{4, 1}, {4, 1}, {4, 1}}, false, std::nullopt, 0},
      {"three of five won is not most", {{2, 1}, {2, 0}, {2, 1}, {2, 0}, {2, 1}}, true, std::nullopt, 0},
      {"three losses running", {{2, 1}, {2, 0}, {2, 0}, {2, 0}}, true, Kind::Gentler, 107},
      {"a level no longer offered, from the one it plays as", {{105, 1}, {105, 1}, {105, 1}}, true, Kind::Stronger, 2},
      {"a draw breaks the run", {{2, 0}, {2, 0}, {2, 0.5}, {2, 0}}, true, std::nullopt, 0},
      {"nothing gentler than level 1", {{1, 0}, {1, 0}, {1, 0}}, true, std::nullopt, 0},
      {"from Stockfish's gentlest to our strongest", {{5, 0}, {5, 0}, {5, 0}}, true, Kind::Gentler, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = LadderLog::Suggest(c.games, c.withStockfish);
    ASSERT_EQ(s.has_value(), c.kind.has_value());
    if (!s) continue;
    EXPECT_EQ(s->kind, *c.kind);
    EXPECT_EQ(s->level, c.level);
  }
}

}  // namespace
