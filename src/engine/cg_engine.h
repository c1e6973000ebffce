#pragma once
// The computer opponent's search. A request never runs in one go: its analysis is a routine that
// the frame loop resumes once per frame, each frame doing one root move searched to full depth or
// fifty opening lines compared, so the game screen stays responsive. The answer is the first move
// of the engine's ordered list, handed to the callback once.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/cg_board.h"
#include "engine/cg_value_modifiers.h"
#include "platform/routine.h"

class cgEngineBase {
 public:
  using Callback = std::function<void(const cgSimpleMove&, cgEngineBase&)>;
  using TraceData = std::vector<std::vector<cgSimpleMove>>;

  static constexpr int traceUpdateCount = 50;  // opening lines compared per frame

  bool MoveAsWhite = true;
  bool Finished = false;
  int CurrentBoardValue = 0;
  std::vector<cgSimpleMove> Moves;  // root moves; on completion the first is the answer
  int MovesLeftToAnalyze = 0;
  int TotalMovesToAnalyze = 0;
  cgBoard* _board = nullptr;  // the game's board, searched in place
  Callback _callback;
  std::optional<TraceData> traceDataList;
  bool isFoundTrace = false;
  bool isUseTrace = false;

  cgEngineBase() = default;
  cgEngineBase(const cgEngineBase&) = delete;
  cgEngineBase& operator=(const cgEngineBase&) = delete;
  // Ends a request still in progress: its routine is never resumed and no callback follows.
  virtual ~cgEngineBase() = default;

  // Starts a request and returns at once; the analysis runs over the next frames. The board must
  // not change until the callback has been called. A request still running is dropped first.
  void MakeMove(cgBoard& board, bool MoveAsWhiteP, Callback callback);
  void SetTraceData(TraceData lines) { traceDataList = std::move(lines); }
  // Progress of the current request for the thinking gauge, 0..1.
  float GetProgress() const;
  // Whether a request is being analysed.
  bool IsThinking() const { return !Finished && routines_.RunningCount() > 0; }

  void SetMoves();
  platform::Routine SearchTrace();
  void AnalysisComplete();
  static bool CompareSquare(const cgBoard::Squares* a, const cgBoard::Squares* b);
  static bool ContainMove(const std::vector<cgSimpleMove>* list, const cgSimpleMove& move);

 protected:
  virtual platform::Routine StartAnalysis() = 0;

 private:
  platform::RoutineScope routines_;
};

class cgAlphaBetaEngine : public cgEngineBase {
 public:
  uint8_t SearchDepthWeak = 4;
  uint8_t SearchDepthStrong = 4;
  uint8_t SearchDepthEndGame = 5;
  // Positions visited by AlfaBeta since the engine was made (debug panel, benchmarks).
  uint64_t NodesSearched = 0;

  int AlfaBeta(const cgSimpleMove& node, int depth, int alpha = -2147483647 - 1, int beta = 2147483647,
               bool maximizing = true);
  platform::Routine Analysis();
  // By score, best first for `white`: highest first for White, lowest first for Black.
  static void SortMovesOnBoardValue(std::vector<cgSimpleMove>& moves, bool white);

 protected:
  platform::Routine StartAnalysis() override;
  // How the searched list is finally ordered; the plain engine keeps it best first.
  virtual void OrderSearched() {}
};

// Plays the move it scores worst for itself (the gentlest level).
class cgAlphaBetaReverseEngine : public cgAlphaBetaEngine {
 protected:
  void OrderSearched() override { SortMovesOnBoardValue(Moves, !MoveAsWhite); }
};

// Plays the move whose score is closest to the mean of all root moves.
class cgAlphaBetaAverageEngine : public cgAlphaBetaEngine {
 public:
  static void SortMovesOnBoardAverageValue(std::vector<cgSimpleMove>& moves);

 protected:
  void OrderSearched() override { SortMovesOnBoardAverageValue(Moves); }
};

// Plays a uniformly random legal move (after the opening lines).
class cgRandomEngine : public cgEngineBase {
 protected:
  platform::Routine StartAnalysis() override;
};

// The computer levels: which engine, which depths, whether it follows the opening lines.
struct cgEngineLevel {
  enum class Kind { AlphaBeta, Reverse };
  Kind kind = Kind::AlphaBeta;
  uint8_t weak = 4;
  uint8_t strong = 4;
  uint8_t endGame = 5;
  bool useTrace = false;

  static constexpr int CPULevelMax = 3;
  // Levels outside 1..3 get the plain engine at its defaults, without the opening lines.
  static cgEngineLevel For(int level);
  // A new engine with the level's depths and trace flag set; the caller hands it the opening
  // lines (SetTraceData) when `For(level).useTrace`.
  static std::unique_ptr<cgEngineBase> Create(int level);
};
