// tavelon-cli review FILE.pgn: every game of a PGN file judged by the analysis engine, one line
// per half-move (number, SAN, score, mark, and for a marked move the better move and the reason),
// then each side's accuracy.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "common/review_text.h"
#include "mg/server_calls.h"
#include "notation/pgn.h"
#include "platform/engine_channel.h"
#include "platform/service.h"
#include "platform/store.h"
#include "review/game_review.h"

namespace {

// Reads a PGN file, replays each game into plies, has a GameReview judge them with an engine, and
// prints the result game by game. An engine named on the command line is wrapped in a starter that
// launches that program on request; otherwise the current starter is used. The in-memory store and
// the silent upload service are put in place before any game is read. A game that cannot be
// replayed or judged sets the exit status to 1, and the next one still runs.
class ProgramStarter : public platform::EngineStarter {
 public:
  explicit ProgramStarter(std::string program) : program_(std::move(program)) {}
  std::unique_ptr<platform::EngineChannel> Start() override { return platform::StartEngineProcess(program_); }

 private:
  std::string program_;
};

// The review's own frames: no window here, so each step waits a little instead of a frame.
void RunToEnd(GameReview& review) {
  // The review advances only through Step, so the caller must keep calling it; the loop ends on
  // failure as well as on success, and the caller tells them apart.
  while (review.GetState() == GameReview::State::Running) {
    review.Step();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

}  // namespace

int RunReview(int argc, char** argv) {
  CLI::App app{"Judges every move of the games of a PGN file with the analysis engine", "tavelon-cli review"};
  std::string file, engine, language = "English";
  // The default comes from the engine's own options, so the two cannot drift apart.
  long nodes = UciEngine::Options{}.nodes;
  app.add_option("FILE", file, "The PGN file")->required();
  app.add_option("--engine", engine, "The UCI engine program (default: Stockfish on PATH or in /usr/games)");
  app.add_option("--nodes", nodes, "Nodes searched per position")->check(CLI::Range(1L, 100000000L));
  app.add_option("--language", language, "English or Japanese")->check(CLI::IsMember({"English", "Japanese"}));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  // The game's rules read the moves; they touch no store but this one and upload nothing.
  std::unique_ptr<platform::KeyValueStore> store = platform::MakeMemoryStore();
  // Declared after the store it points to, so it is destroyed first.
  platform::ScopedService<platform::KeyValueStore> storeScope(store.get());
  MG::NoServerCalls noUploads;
  platform::ScopedService<MG::GameServerCalls> uploadScope(&noUploads);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "review: cannot read " << file << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const PgnRead read = ReadPgn(text.str());
  if (read.textProblem) {
    std::cerr << "review: " << file << " holds no game that can be read\n";
    return 1;
  }
  // Declared outside the branch below because `starter` is a plain pointer into it and must stay
  // valid through the whole loop over the games.
  std::unique_ptr<ProgramStarter> own;
  platform::EngineStarter* starter = platform::CurrentEngineStarter();
  if (!engine.empty()) {
    const std::string program = platform::FindEngineProgram(engine);
    if (program.empty()) {
      std::cerr << "review: no engine program " << engine << "\n";
      return 1;
    }
    own = std::make_unique<ProgramStarter>(program);
    starter = own.get();
  }
  int status = 0;
  for (size_t g = 0; g < read.games.size(); ++g) {
    const PgnGame& game = read.games[g];
    std::cout << "game " << read.gameNumbers[g] << "\n";
    std::optional<ReviewGame> rg = ReviewGameOfRecord(game.record, game.drop, game.handicap);
    if (!rg) {
      std::cout << "its moves do not replay\n";
      status = 1;
      continue;
    }
    GameReview review(*rg, starter, {.nodes = nodes});
    RunToEnd(review);
    // Moves are printed before the failure test, so those a failed review holds still appear. Move
    // i of the review belongs to ply i of the replayed game.
    for (size_t i = 0; i < review.Moves().size(); ++i) {
      const ReviewPly& ply = rg->plies[i];
      const ReviewedMove& m = review.Moves()[i];
      const bool white = ply.before.WhiteToMove();
      // White's half-move at move 12 starts with "12." and Black's with "12...".
      std::string line = fmt::format("{}{} {} {}", ply.before.FullmoveNumber(), white ? "." : "...", ply.san,
                                     ScoreText(m.judged.after));
      if (m.judged.mark != MoveMark::None)
        line += fmt::format(" {} best {}: {}", MarkSymbol(m.judged.mark), m.bestSan, ReasonText(m.reason, language));
      std::cout << line << "\n";
    }
    if (review.GetState() == GameReview::State::Failed) {
      std::cout << ReviewProblemText(review, language) << " (" << review.Problem() << ")\n";
      status = 1;
      // Skips the accuracy line, which is printed only for a review that did not fail.
      continue;
    }
    const SideAccuracy a = review.Accuracy();
    std::cout << fmt::format("accuracy White {:.1f} Black {:.1f}\n", a.white, a.black);
  }
  // Refused games go to standard error and leave the exit status as it is.
  for (const PgnProblem& p : read.refused) std::cerr << "review: game " << p.game << " refused at " << p.move << "\n";
  return status;
}
