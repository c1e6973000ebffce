#pragma once
// Glicko-2 ratings (Glickman's published algorithm): a rating, its deviation and its volatility,
// updated after a rating period from the results against rated opponents. The player's rating
// against the computer's levels and the puzzle rating both use it.
#include <span>

struct Glicko2Rating {
  double rating = 1500.0;
  double deviation = 350.0;
  double volatility = 0.06;
};

struct Glicko2Result {
  double opponentRating = 1500.0;
  double opponentDeviation = 0.0;  // a puzzle or a measured level is known well
  double score = 0.0;              // 1 a win, 0.5 a draw, 0 a loss
};

// The rating after one period. With no results only the deviation grows (time without games makes
// the rating less certain). `tau` limits how fast the volatility can change.
Glicko2Rating Glicko2Update(const Glicko2Rating& player, std::span<const Glicko2Result> results, double tau = 0.5);

// The expected score of `player` against an opponent.
double Glicko2Expected(const Glicko2Rating& player, double opponentRating, double opponentDeviation);
