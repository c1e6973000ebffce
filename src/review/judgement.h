#pragma once
// Judging the moves of a game from an engine's scores, the way the best-known free analysis board
// does: a score becomes winning chances on -1..1 by a logistic curve over centipawns (a mate is at
// the ends), a move's loss is the drop of the mover's chances, and drops of 0.1, 0.2 and 0.3 are an
// inaccuracy, a mistake and a blunder. A side's accuracy is the mean of its moves' accuracies.
#include <string>
#include <vector>

#include "review/uci_engine.h"

enum class MoveMark { None = 0, Inaccuracy = 1, Mistake = 2, Blunder = 3 };

// "?!", "?", "??" or "".
const char* MarkSymbol(MoveMark mark);
// The PGN annotation glyph: $6, $2, $4 (0 for none).
int MarkNag(MoveMark mark);

// A score from White's side (the engine gives it from the side to move).
EngineScore WhiteScore(const EngineScore& sideToMove, bool whiteToMove);
// White's winning chances, -1..1.
double WinningChances(const EngineScore& white);
MoveMark MarkOfLoss(double loss);
// 0..100 for one move from the mover's winning percentages (0..100) before and after it.
double MoveAccuracy(double winBefore, double winAfter);

// One half-move as judged.
struct JudgedMove {
  EngineScore before, after;  // White's view ("mate 0" after a mate on the board)
  double whiteBefore = 0.0, whiteAfter = 0.0;  // White's winning chances, -1..1
  bool mates = false;         // the move mated
  double loss = 0.0;          // drop of the mover's chances, 0..2
  MoveMark mark = MoveMark::None;
  double accuracy = 100.0;
  std::string bestMove;       // the engine's move in the position before (long algebraic)
  bool playedBest = false;
};

// `before` and `after` from the engine in the view of the side to move, as it gave them. After a
// move the opponent is to move, except in a handicap start where White moves again.
JudgedMove JudgeMove(const PositionAnalysis& before, const PositionAnalysis& after, bool whiteMoved,
                     const std::string& played, bool moverMovesAgain = false);

struct SideAccuracy {
  double white = 100.0, black = 100.0;
  int whiteMoves = 0, blackMoves = 0;
};
// `whiteMoved[i]` tells who played moves[i].
SideAccuracy AccuracyOf(const std::vector<JudgedMove>& moves, const std::vector<bool>& whiteMoved);
// One side's accuracy as the review shows it: whole percent, or "–" for a side with no judged move
// (a review that failed early), which has no accuracy rather than a perfect one.
std::string AccuracyText(double accuracy, int moves);

// A score as the move list shows it, White's view: "+0.31", "-1.20", "#3", "#-2", "#" (mated).
std::string ScoreText(const EngineScore& white);
