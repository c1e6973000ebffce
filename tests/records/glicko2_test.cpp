/*
 * Checks the rating update against a published worked example, then by its properties: which way a
 * result moves the rating, how the deviation shrinks with a game and grows without one, and what
 * score is expected.
 */
#include "records/glicko2.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The worked example of Glickman's paper: 1500 (RD 200, volatility 0.06) against 1400/30 (won),
// 1550/100 (lost) and 1700/300 (lost), tau 0.5.
TEST(Glicko2Test, PaperExample) {
  const std::vector<Glicko2Result> results = {{1400, 30, 1}, {1550, 100, 0}, {1700, 300, 0}};
  const Glicko2Rating r = Glicko2Update({1500, 200, 0.06}, results, 0.5);
  EXPECT_NEAR(r.rating, 1464.06, 0.01);
  EXPECT_NEAR(r.deviation, 151.52, 0.01);
  EXPECT_NEAR(r.volatility, 0.05999, 0.00001);
}

TEST(Glicko2Test, DirectionAndCertainty) {
  const Glicko2Rating start{1000, 350, 0.06};
  // The opponent has the same rating and no deviation, so the expected score is 0.5: a draw leaves
  // the rating where it was, and a win and a loss move it equally far.
  const std::vector<Glicko2Result> win = {{1000, 0, 1}};
  const std::vector<Glicko2Result> draw = {{1000, 0, 0.5}};
  const std::vector<Glicko2Result> loss = {{1000, 0, 0}};
  const Glicko2Rating up = Glicko2Update(start, win);
  const Glicko2Rating same = Glicko2Update(start, draw);
  const Glicko2Rating down = Glicko2Update(start, loss);
  EXPECT_GT(up.rating, start.rating);
  EXPECT_NEAR(same.rating, start.rating, 1e-6);
  EXPECT_LT(down.rating, start.rating);
  EXPECT_NEAR(up.rating - start.rating, start.rating - down.rating, 1e-6);
  EXPECT_LT(up.deviation, start.deviation);
  // A period without games only widens the deviation.
  const Glicko2Rating idle = Glicko2Update({1200, 50, 0.06}, {});
  EXPECT_DOUBLE_EQ(idle.rating, 1200);
  EXPECT_GT(idle.deviation, 50);
  EXPECT_NEAR(Glicko2Expected({1500, 0, 0.06}, 1500, 0), 0.5, 1e-12);
  // 200 points ahead gives 1 / (1 + 10^(-200/400)), about 0.76.
  EXPECT_GT(Glicko2Expected({1700, 0, 0.06}, 1500, 0), 0.7);
}

}  // namespace
