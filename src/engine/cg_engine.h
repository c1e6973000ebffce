#pragma once
// The computer opponent's search. A request never runs in one go: its analysis is a routine that
// the frame loop resumes once per frame, each frame doing one root move searched to full depth or
// fifty opening lines compared, so the game screen stays responsive. A root move whose search
// outgrows one frame's node budget is paused and resumed on the next frame (an end game searches
// every root move at depth 5, which alone took 60 ms), with the same result as in one go. The
// answer is the first move of the engine's ordered list, handed to the callback once.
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

// AlfaBeta over an explicit stack, so that one search can stop after a number of nodes and go on
// later with exactly the result the recursive one gives. It searches its own copy of the board:
// between frames the game's board must show the position, not the middle of a search.
class cgResumableSearch {
 public:
  void Start(const cgBoard& board, const cgSimpleMove& node, int depth, int alpha, int beta, bool maximizing);
  // Visits at most `budget` more nodes; true once the search has its value.
  bool Run(uint64_t budget);
  bool Done() const { return done_; }
  int Value() const { return value_; }
  uint64_t Nodes() const { return nodes_; }

 private:
  struct Frame {
    cgMoveList children;
    size_t next = 0;
    int depth = 0;
    int alpha = 0;
    int beta = 0;
    int v = 0;
    bool maximizing = true;
  };
  // Plays `node`; at depth 0 evaluates and undoes it at once, else pushes a frame for its replies.
  // Returns the value when the node was a leaf.
  std::optional<int> Enter(const cgSimpleMove& node, int depth, int alpha, int beta, bool maximizing);
  void Deliver(int v);

  cgBoard board_;
  std::vector<Frame> stack_;
  bool done_ = true;
  int value_ = 0;
  uint64_t nodes_ = 0;
};

class cgAlphaBetaEngine : public cgEngineBase {
 public:
  // Nodes searched per frame before a root move's search waits for the next frame: under 3 ms on
  // the desktop, so a frame stays inside its 16.7 ms in the slower browser build too.
  static constexpr uint64_t NodesPerFrame = 8000;

  uint8_t SearchDepthWeak = 4;
  uint8_t SearchDepthStrong = 4;
  uint8_t SearchDepthEndGame = 5;
  // Positions visited by AlfaBeta since the engine was made (debug panel, benchmarks).
  uint64_t NodesSearched = 0;

  int AlfaBeta(const cgSimpleMove& node, int depth, int alpha = -2147483647 - 1, int beta = 2147483647,
               bool maximizing = true);
  platform::Routine Analysis();
  // Frames in which the last request searched at least one node (tests and benchmarks).
  int SearchFrames = 0;
  // By score, best first for `white`: highest first for White, lowest first for Black.
  static void SortMovesOnBoardValue(std::vector<cgSimpleMove>& moves, bool white);

 protected:
  platform::Routine StartAnalysis() override;
  // How the searched list is finally ordered; the plain engine keeps it best first.
  virtual void OrderSearched() {}

 private:
  cgResumableSearch search_;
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

// Searches as the plain engine, then with a set chance plays one of the other root moves instead of
// the best, chosen uniformly: a beginner who knows the rules can win against it sometimes.
class cgAlphaBetaGentleEngine : public cgAlphaBetaEngine {
 public:
  float Slip = 0.0f;  // 0 always the best move, 1 never

 protected:
  void OrderSearched() override;
};

// Plays a uniformly random legal move (after the opening lines).
class cgRandomEngine : public cgEngineBase {
 protected:
  platform::Routine StartAnalysis() override;
};

// The computer levels: which engine, which depths, whether it follows the opening lines.
struct cgEngineLevel {
  enum class Kind { AlphaBeta, Reverse, Gentle };
  Kind kind = Kind::AlphaBeta;
  uint8_t weak = 4;
  uint8_t strong = 4;
  uint8_t endGame = 5;
  bool useTrace = false;
  float slip = 0.0f;  // Gentle: the chance of a move other than the best

  static constexpr int CPULevelMax = 3;
  // Levels outside 1..3 get the plain engine at its defaults, without the opening lines.
  static cgEngineLevel For(int level);
  // A new engine with the level's depths and trace flag set; the caller hands it the opening
  // lines (SetTraceData) when `For(level).useTrace`.
  static std::unique_ptr<cgEngineBase> Create(int level);
  static std::unique_ptr<cgEngineBase> Create(const cgEngineLevel& row);
};
