/*
 * Turns the engine's scores on both sides of a half-move into a loss, a mark and an accuracy, and
 * formats them for show. JudgeMove is the centre: it takes the mover's chances before and after
 * the move, passes their drop to MarkOfLoss and the same chances as percentages to MoveAccuracy.
 * AccuracyOf then averages the judged moves per side. No state is kept between calls.
 */
#include "review/judgement.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

const char* MarkSymbol(MoveMark mark) {
  switch (mark) {
    case MoveMark::Inaccuracy: return "?!";
    case MoveMark::Mistake: return "?";
    case MoveMark::Blunder: return "??";
    case MoveMark::None: break;
  }
  return "";
}

int MarkNag(MoveMark mark) {
  switch (mark) {
    case MoveMark::Inaccuracy: return 6;
    case MoveMark::Mistake: return 2;
    case MoveMark::Blunder: return 4;
    case MoveMark::None: break;
  }
  return 0;
}

// Mate 0 negates to itself, so the result no longer tells which side is mated; MoverChances
// therefore works on the raw score.
EngineScore WhiteScore(const EngineScore& s, bool whiteToMove) {
  if (whiteToMove) return s;
  return {s.mate, -s.value};
}

double WinningChances(const EngineScore& white) {
  if (white.mate) return white.value > 0 ? 1.0 : white.value < 0 ? -1.0 : 0.0;
  // Held at ten pawns, where the curve gives about 0.95, so a mate at 1.0 still ranks above every
  // centipawn score.
  const double cp = std::clamp(static_cast<double>(white.value), -1000.0, 1000.0);
  return 2.0 / (1.0 + std::exp(-0.00368208 * cp)) - 1.0;
}

// Tested from the largest down, and each limit belongs to the heavier mark. Falling from +100
// centipawns (about 0.18) to 0 loses 0.18: an inaccuracy.
MoveMark MarkOfLoss(double loss) {
  if (loss >= 0.3) return MoveMark::Blunder;
  if (loss >= 0.2) return MoveMark::Mistake;
  if (loss >= 0.1) return MoveMark::Inaccuracy;
  return MoveMark::None;
}

double MoveAccuracy(double winBefore, double winAfter) {
  const double drop = std::max(0.0, winBefore - winAfter);
  // A drop of 10 points gives about 63.6; near 100 points the formula falls below zero, hence the
  // clamp.
  return std::clamp(103.1668 * std::exp(-0.04354 * drop) - 3.1669, 0.0, 100.0);
}

namespace {

// The mover's chances of a position judged from its own side to move.
double MoverChances(const PositionAnalysis& a, bool moverToMove) {
  const EngineScore s = a.score;
  // Must come before WinningChances, which would call mate 0 an even 0.0. The side to move is the
  // one mated, so after a mating move the mover gets 1.0.
  if (s.mate && s.value == 0) return moverToMove ? -1.0 : 1.0;  // someone is mated on the board
  const double own = WinningChances(s);                           // the side to move's view
  return moverToMove ? own : -own;
}

}  // namespace

JudgedMove JudgeMove(const PositionAnalysis& before, const PositionAnalysis& after, bool whiteMoved,
                     const std::string& played, bool moverMovesAgain) {
  JudgedMove j;
  j.before = WhiteScore(before.score, whiteMoved);
  // The score after the move is in the view of whoever moves next, normally the opponent, so the
  // side flips unless the mover moves again.
  j.after = WhiteScore(after.score, moverMovesAgain ? whiteMoved : !whiteMoved);
  j.mates = after.score.mate && after.score.value == 0 && after.bestMove.empty();
  j.bestMove = before.bestMove;
  j.playedBest = !played.empty() && played == before.bestMove;
  const double moverBefore = MoverChances(before, true);
  const double moverAfter = MoverChances(after, moverMovesAgain);
  j.whiteBefore = whiteMoved ? moverBefore : -moverBefore;
  j.whiteAfter = whiteMoved ? moverAfter : -moverAfter;
  // The engine's own move is never marked: at a fixed budget the score after it may differ a little.
  j.loss = j.playedBest ? 0.0 : std::max(0.0, moverBefore - moverAfter);
  j.mark = MarkOfLoss(j.loss);
  // Chances of -1..1 become 0..100: 0.18 is 59 percent.
  const double winBefore = 50.0 + 50.0 * moverBefore, winAfter = 50.0 + 50.0 * moverAfter;
  j.accuracy = j.playedBest ? 100.0 : MoveAccuracy(winBefore, winAfter);
  return j;
}

SideAccuracy AccuracyOf(const std::vector<JudgedMove>& moves, const std::vector<bool>& whiteMoved) {
  SideAccuracy a;
  double w = 0.0, b = 0.0;
  for (size_t i = 0; i < moves.size() && i < whiteMoved.size(); ++i) {
    if (whiteMoved[i]) {
      w += moves[i].accuracy;
      ++a.whiteMoves;
    } else {
      b += moves[i].accuracy;
      ++a.blackMoves;
    }
  }
  // A side without moves keeps its default of 100; its count of 0 is what tells AccuracyText to
  // show a dash.
  if (a.whiteMoves) a.white = w / a.whiteMoves;
  if (a.blackMoves) a.black = b / a.blackMoves;
  return a;
}

std::string AccuracyText(double accuracy, int moves) {
  return moves ? fmt::format("{:.0f}", accuracy) : std::string("–");
}

std::string ScoreText(const EngineScore& white) {
  if (white.mate) return white.value == 0 ? "#" : fmt::format("#{}", white.value);
  return fmt::format("{:+.2f}", white.value / 100.0);
}
