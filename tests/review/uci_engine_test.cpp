// The conversation with the analysis engine: the real Stockfish, and fake engines that die, hang,
// write junk or answer nonsense, each of which must end the analysis with a clear problem.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/clock.h"
#include "review/uci_engine.h"

namespace {

std::string FakeEngine() { return std::string(TAVELON_SOURCE_DIR) + "/tests/review/fake_engine.sh"; }

// Steps the engine as the frame loop would until `done`, bounded by frames and by wall time.
template <class Done>
bool StepUntil(UciEngine& e, Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (int frame = 0; frame < 200000 && std::chrono::steady_clock::now() < until; ++frame) {
    e.Step(platform::CurrentClock().SteadySeconds());
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(UciEngineTest, StockfishScoresAPositionAndNamesItsMove) {
  const std::string program = platform::FindEngineProgram("");
  ASSERT_FALSE(program.empty()) << "Stockfish is not installed (apt install stockfish)";
  UciEngine e(platform::StartEngineProcess(program), {.nodes = 20000});
  ASSERT_TRUE(StepUntil(e, [&] { return e.Idle() || e.Failed(); })) << "no handshake";
  ASSERT_FALSE(e.Failed()) << e.Problem();
  EXPECT_NE(e.Name().find("Stockfish"), std::string::npos) << e.Name();
  // White mates at once: Ra8#.
  e.Analyse("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  std::optional<PositionAnalysis> r;
  ASSERT_TRUE(StepUntil(e, [&] { return (r = e.TakeResult()).has_value() || e.Failed(); }));
  ASSERT_TRUE(r) << e.Problem();
  EXPECT_EQ(r->bestMove, "a1a8");
  EXPECT_EQ(r->score, (EngineScore{true, 1}));
  // Black is mated on the board: no move, mate 0.
  e.Analyse("R5k1/5ppp/8/8/8/8/8/6K1 b - - 1 1");
  r.reset();
  ASSERT_TRUE(StepUntil(e, [&] { return (r = e.TakeResult()).has_value() || e.Failed(); }));
  ASSERT_TRUE(r) << e.Problem();
  EXPECT_EQ(r->bestMove, "");
  EXPECT_EQ(r->score, (EngineScore{true, 0}));
}

struct BrokenCase {
  const char* mode;
  const char* problem;  // a part of the problem text
};

TEST(UciEngineTest, ABrokenEngineEndsTheAnalysisWithAClearProblem) {
  const BrokenCase cases[] = {
      {"die", "the engine stopped"},
      {"hang", "did not answer as a UCI engine in time"},
      {"junk", "writes what is no UCI"},
      {"binary", "not text"},
      {"silent", "gave no move in time"},
      {"badmove", ""},  // a well-formed move: the review, which knows the position, refuses it
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.mode);
    // Only the silent handshake is timed short: the others must get through theirs on a busy machine.
    const bool hang = std::string_view(c.mode) == "hang";
    UciEngine e(platform::StartEngineProcess(FakeEngine(), {c.mode}),
                {.startSeconds = hang ? 1.0 : 60.0, .searchSeconds = 1.0});
    std::optional<PositionAnalysis> r;
    bool asked = false;
    ASSERT_TRUE(StepUntil(e, [&] {
      if (e.Idle() && !asked) {
        e.Analyse(kStart);
        asked = true;
      }
      return e.Failed() || (r = e.TakeResult()).has_value();
    }));
    if (*c.problem) {
      ASSERT_TRUE(e.Failed());
      EXPECT_NE(e.Problem().find(c.problem), std::string::npos) << e.Problem();
    } else {
      ASSERT_TRUE(r) << e.Problem();
      EXPECT_EQ(r->bestMove, "a7a5");
    }
  }
}

TEST(UciEngineTest, AProgramThatIsNotThereCannotStart) {
  UciEngine e(platform::StartEngineProcess("/nonexistent/stockfish"), {});
  e.Step(0.0);
  ASSERT_TRUE(e.Failed());
  EXPECT_NE(e.Problem().find("could not be started"), std::string::npos) << e.Problem();
  EXPECT_EQ(platform::FindEngineProgram("/nonexistent/stockfish"), "");
  EXPECT_EQ(platform::FindEngineProgram(FakeEngine()), FakeEngine());
}

TEST(UciEngineTest, InfoLinesAreReadForScoreAndLine) {
  PositionAnalysis a;
  EXPECT_TRUE(ReadInfoLine("info depth 12 seldepth 20 multipv 1 score cp -35 nodes 9 pv e7e5 g1f3", a));
  EXPECT_EQ(a.score, (EngineScore{false, -35}));
  EXPECT_EQ(a.depth, 12);
  EXPECT_EQ(a.pv, (std::vector<std::string>{"e7e5", "g1f3"}));
  EXPECT_TRUE(ReadInfoLine("info depth 3 score mate -2 upperbound pv h7h6", a));
  EXPECT_EQ(a.score, (EngineScore{true, -2}));
  PositionAnalysis b;
  EXPECT_FALSE(ReadInfoLine("info string NNUE evaluation using nn.nnue", b));
  EXPECT_FALSE(ReadInfoLine("info depth 5 multipv 2 score cp 10 pv a2a3", b));
  EXPECT_FALSE(ReadInfoLine("info depth 5 score cp 99999999999 pv a2a3", b));
  EXPECT_FALSE(ReadInfoLine("info depth 5 score cp x1 pv a2a3", b));
  EXPECT_EQ(b.score, (EngineScore{}));
}

}  // namespace

namespace {

// An engine whose files are still on their way (the browser's worker at its first use) and then
// answers, or stays silent once it is there.
class SlowToArrive : public platform::EngineChannel {
 public:
  explicit SlowToArrive(bool answers) : answers_(answers) {}
  void Send(std::string_view line) override {
    if (!answers_) return;
    if (line == "uci") queued_.push_back("uciok");
    if (line == "isready") queued_.push_back("readyok");
  }
  bool Poll(std::vector<std::string>& lines) override {
    if (starting) return true;
    for (std::string& l : queued_) lines.push_back(std::move(l));
    queued_.clear();
    return true;
  }
  const std::string& Problem() const override { return problem_; }
  bool Starting() const override { return starting; }
  bool starting = true;

 private:
  bool answers_;
  std::vector<std::string> queued_;
  std::string problem_;
};

TEST(UciEngineTest, TheTimeLimitStartsOnceTheEnginesFilesAreIn) {
  for (bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "answers" : "silent");
    auto owned = std::make_unique<SlowToArrive>(answers);
    SlowToArrive* channel = owned.get();
    UciEngine e(std::move(owned), {.startSeconds = 5});
    // A minute of downloading is not the engine's silence.
    for (double now = 0; now < 60; now += 1) e.Step(now);
    EXPECT_FALSE(e.Failed()) << e.Problem();
    channel->starting = false;
    for (double now = 60; now < 70; now += 1) e.Step(now);
    EXPECT_EQ(e.Idle(), answers);
    EXPECT_EQ(e.Failed(), !answers) << "silent once it is there: ended as usual";
  }
}

}  // namespace
