/*
 * Turns results into a new rating, deviation and volatility. The public functions convert ratings
 * around 1500 to the inner scale with kScale and calculate there; Glicko2Update converts back at
 * the end, while the volatility needs no conversion. The order matters: the results are summed
 * first, NewVolatility uses those sums, and the new deviation and rating follow from its answer.
 */
#include "records/glicko2.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kScale = 173.7178;  // between the Glicko scale and Glicko-2's
constexpr double kEpsilon = 0.000001;

double G(double phi) { return 1.0 / std::sqrt(1.0 + 3.0 * phi * phi / (std::numbers::pi * std::numbers::pi)); }

// Equal ratings give 0.5; a player 200 points below an opponent of deviation 0 gets about 0.24.
double E(double mu, double muJ, double phiJ) { return 1.0 / (1.0 + std::exp(-G(phiJ) * (mu - muJ))); }

// The new volatility: the root of f by the Illinois variant of regula falsi (step 5 of the paper).
double NewVolatility(double phi, double sigma, double v, double delta, double tau) {
  const double a = std::log(sigma * sigma);
  auto f = [&](double x) {
    const double ex = std::exp(x);
    const double d = phi * phi + v + ex;
    return ex * (delta * delta - phi * phi - v - ex) / (2.0 * d * d) - (x - a) / (tau * tau);
  };
  double A = a;
  double B;
  if (delta * delta > phi * phi + v) {
    B = std::log(delta * delta - phi * phi - v);
  } else {
    // Steps down from a until f is no longer negative, so that A and B enclose the root. With tau
    // 0.5 one step is enough: the second term gives 2 and the first is at least -0.5.
    int k = 1;
    while (f(a - k * tau) < 0) ++k;
    B = a - k * tau;
  }
  double fA = f(A);
  double fB = f(B);
  for (int i = 0; i < 200 && std::fabs(B - A) > kEpsilon; ++i) {
    const double C = A + (A - B) * fA / (fB - fA);
    const double fC = f(C);
    if (fC * fB <= 0) {
      A = B;
      fA = fB;
    } else {
      // A stays where it is, so its value is halved to pull the next C towards it; otherwise this
      // end could stay fixed and slow the search.
      fA /= 2.0;
    }
    B = C;
    fB = fC;
  }
  // x is the logarithm of sigma squared, hence the half.
  return std::exp(A / 2.0);
}

}  // namespace

double Glicko2Expected(const Glicko2Rating& player, double opponentRating, double opponentDeviation) {
  return E((player.rating - 1500.0) / kScale, (opponentRating - 1500.0) / kScale, opponentDeviation / kScale);
}

Glicko2Rating Glicko2Update(const Glicko2Rating& player, std::span<const Glicko2Result> results, double tau) {
  const double mu = (player.rating - 1500.0) / kScale;
  const double phi = player.deviation / kScale;
  const double sigma = player.volatility;
  if (results.empty()) {
    Glicko2Rating out = player;
    // A deviation of 50 with volatility 0.06 grows to about 51.1.
    out.deviation = std::sqrt(phi * phi + sigma * sigma) * kScale;
    return out;
  }
  double vInverse = 0.0;
  double sum = 0.0;  // the sum of g(phi_j) (s_j - E)
  for (const Glicko2Result& r : results) {
    const double muJ = (r.opponentRating - 1500.0) / kScale;
    const double phiJ = r.opponentDeviation / kScale;
    const double g = G(phiJ);
    const double e = E(mu, muJ, phiJ);
    vInverse += g * g * e * (1.0 - e);
    sum += g * (r.score - e);
  }
  const double v = 1.0 / vInverse;
  const double delta = v * sum;
  const double sigmaNew = NewVolatility(phi, sigma, v, delta, tau);
  const double phiStar = std::sqrt(phi * phi + sigmaNew * sigmaNew);
  const double phiNew = 1.0 / std::sqrt(1.0 / (phiStar * phiStar) + 1.0 / v);
  const double muNew = mu + phiNew * phiNew * sum;
  return {muNew * kScale + 1500.0, phiNew * kScale, sigmaNew};
}
