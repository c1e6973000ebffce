// tavelon-cli puzzles generate|check: makes the puzzle set from games it plays, and checks a set
// with the rules (and, given an engine, a sample against it).
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>

#include "platform/engine_channel.h"
#include "puzzles/generator.h"
#include "puzzles/puzzle.h"

namespace {

// Parses a subcommand and either builds a puzzle file or checks one. Generating forks one child
// per job; each child opens its own engine and writes a part file, and the parent waits for them
// all, then joins the parts and drops repeated positions. Checking reads a set, reports refused
// and duplicate puzzles, and can put a random sample to an engine. Both compare positions without
// the FEN's move counters, and both return nonzero on failure.
std::optional<puzzles::EngineSession> OpenEngine(const std::string& setting) {
  const std::string program = platform::FindEngineProgram(setting);
  if (program.empty()) {
    std::cerr << "tavelon-cli puzzles: no Stockfish found (give --engine PROGRAM)\n";
    return std::nullopt;
  }
  // The session is built in place inside the optional, around the process just started; a session
  // that is not ready is reported here, so callers only test for an empty result.
  std::optional<puzzles::EngineSession> e(std::in_place, platform::StartEngineProcess(program));
  if (!e->Ready()) {
    std::cerr << "tavelon-cli puzzles: the engine " << program << " failed: " << e->Problem() << "\n";
    return std::nullopt;
  }
  return e;
}

int Generate(const std::string& engineSetting, puzzles::GenerateOptions o, int jobs, const std::string& outPath) {
  // Each job plays its own run of games into a file of its own; they are joined in game order, so
  // the set does not depend on how many jobs made it.
  jobs = std::clamp(jobs, 1, std::max(1, o.games));
  const int total = o.games, first = o.firstGame;
  std::vector<pid_t> children;
  std::vector<std::string> parts;
  for (int j = 0; j < jobs; ++j) {
    // Multiplying before dividing spreads the remainder and leaves no gap or overlap: 10 games
    // from 0 in 3 jobs give 0 to 3, 3 to 6 and 6 to 10, with the end excluded.
    const int from = first + total * j / jobs, to = first + total * (j + 1) / jobs;
    parts.push_back(outPath + ".part" + std::to_string(j));
    // fork copies unwritten output buffers, so they are emptied first and no child inherits the
    // parent's text.
    std::cout.flush();
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("fork");
      return 1;
    }
    // The child opens its engine after the fork, so no two jobs share a process or its pipes. It
    // leaves through _exit on every path, so it never returns into the parent's loop.
    if (pid == 0) {
      auto engine = OpenEngine(engineSetting);
      if (!engine) _exit(1);
      // These changes touch only the child's copy of the options.
      o.firstGame = from;
      o.games = to - from;
      o.progress = [](int game, size_t found) { std::cerr << "game " << game << ": " << found << " puzzles\n"; };
      std::string problem;
      const auto found = puzzles::Generate(*engine, o, &problem);
      if (!found) {
        std::cerr << "tavelon-cli puzzles: " << problem << "\n";
        _exit(1);
      }
      std::ofstream part(parts.back(), std::ios::binary | std::ios::trunc);
      for (const auto& p : *found) part << puzzles::WriteLine(p) << "\n";
      // _exit runs no destructors, so the stream must be closed by hand to get its buffer written;
      // a failed last write then shows in the exit status.
      part.close();
      _exit(part ? 0 : 1);
    }
    children.push_back(pid);
  }
  bool ok = true;
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    // waitpid stands outside this condition, so every child is waited for even after one has
    // failed, and no part is removed while its writer still runs. A child ended by a signal counts
    // as failed.
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  if (!ok) {
    std::cerr << "tavelon-cli puzzles: a job failed; nothing written\n";
    for (const auto& p : parts) std::remove(p.c_str());
    return 1;
  }
  std::ostringstream all;
  std::set<std::string> fens;
  size_t count = 0;
  for (const auto& p : parts) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::remove(p.c_str());
    // Different games can reach one position: the first keeps it.
    for (auto& puzzle : puzzles::ReadSet(ss.str()).puzzles) {
      const std::string fen = puzzle.start.Fen();
      // The two rfind calls cut off the halfmove clock and the move number: "... w KQkq - 0 1" is
      // compared as "... w KQkq -". The same position reached at another move number is therefore
      // a repeat.
      if (!fens.insert(fen.substr(0, fen.rfind(' ', fen.rfind(' ') - 1))).second) continue;
      all << puzzles::WriteLine(puzzle) << "\n";
      ++count;
    }
  }
  // Opened only after every job has succeeded, so a failed job leaves an earlier output file
  // untouched.
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out << "# Tavelon Chess puzzles: id, FEN, last move, solution (UCI), themes, rating\n"
      << "# made by: tavelon-cli puzzles generate --seed " << o.seed << " --first " << first << " --games " << total
      << " --screen-nodes " << o.screenNodes << " --check-nodes " << o.checkNodes << "\n"
      << all.str();
  // Closing before the test lets it catch an error in the final flush as well.
  out.close();
  if (!out) {
    std::cerr << "tavelon-cli puzzles: could not write " << outPath << "\n";
    return 1;
  }
  std::cout << "puzzles " << count << "\n";
  return 0;
}

int Check(const std::string& file, const std::string& engineSetting, bool useEngine, int sample, long nodes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << "tavelon-cli puzzles: cannot read " << file << "\n";
    return 1;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  const puzzles::ReadResult set = puzzles::ReadSet(ss.str());
  for (const auto& p : set.problems) std::cout << "refused " << p << "\n";
  std::set<std::string> fens, ids;
  int duplicates = 0;
  for (const auto& p : set.puzzles) {
    const std::string fen = p.start.Fen();
    // A repeated position skips the id insertion, so a puzzle that repeats both counts once and
    // its id is not recorded from here.
    if (!fens.insert(fen.substr(0, fen.rfind(' ', fen.rfind(' ') - 1))).second || !ids.insert(p.id).second) {
      std::cout << "duplicate " << p.id << "\n";
      ++duplicates;
    }
  }
  int failed = 0;
  if (useEngine) {
    auto engine = OpenEngine(engineSetting);
    if (!engine) return 1;
    std::vector<size_t> order(set.puzzles.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The fixed seed makes repeated runs over the same set draw the same sample.
    std::shuffle(order.begin(), order.end(), std::mt19937(12345));
    // A sample larger than the set checks all of it; 0 checks none.
    order.resize(std::min(order.size(), static_cast<size_t>(sample)));
    for (size_t i : order) {
      std::string why;
      if (!puzzles::Confirm(*engine, set.puzzles[i], nodes, &why)) {
        std::cout << "engine disagrees " << set.puzzles[i].id << ": " << why << "\n";
        ++failed;
      }
    }
  }
  std::cout << "puzzles " << set.puzzles.size() << ", refused " << set.problems.size() << ", duplicates "
            << duplicates << (useEngine ? ", engine disagrees " + std::to_string(failed) : std::string()) << "\n";
  return set.problems.empty() && duplicates == 0 && failed == 0 ? 0 : 1;
}

}  // namespace

int RunPuzzles(int argc, char** argv) {
  CLI::App app{"Makes and checks the tactics puzzles", "tavelon-cli puzzles"};
  // Exactly one subcommand is required, so when `generate` was not parsed, `check` was.
  app.require_subcommand(1);
  std::string engine, out = "puzzles.txt", file;
  puzzles::GenerateOptions o;
  int jobs = 1, sample = 50;
  long nodes = 400000;
  CLI::App* gen = app.add_subcommand("generate", "Plays games and keeps the puzzles found in them");
  gen->add_option("--seed", o.seed, "The seed of the games");
  gen->add_option("--first", o.firstGame, "The first game's number")->check(CLI::NonNegativeNumber);
  gen->add_option("--games", o.games, "How many games")->check(CLI::Range(1, 1000000));
  gen->add_option("--screen-nodes", o.screenNodes, "Nodes for every position of a game")->check(CLI::Range(1L, 100000000L));
  gen->add_option("--check-nodes", o.checkNodes, "Nodes for a candidate and its line")->check(CLI::Range(1L, 100000000L));
  gen->add_option("--jobs", jobs, "Games played side by side")->check(CLI::Range(1, 64));
  gen->add_option("--out", out, "The file written");
  CLI::App* check = app.add_subcommand("check", "Replays a set through the rules; with --engine, a sample too");
  check->add_option("FILE", file, "The puzzle file")->required();
  check->add_option("--sample", sample, "Puzzles checked against the engine")->check(CLI::Range(0, 1000000));
  check->add_option("--nodes", nodes, "Nodes per puzzle")->check(CLI::Range(1L, 100000000L));
  bool useEngine = false;
  check->add_flag("--with-engine", useEngine, "Also check a sample against the engine");
  // Both subcommands can share one variable because only one of them is parsed in a run.
  for (CLI::App* sub : {gen, check}) sub->add_option("--engine", engine, "The UCI engine program (default: Stockfish)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  if (gen->parsed()) return Generate(engine, o, jobs, out);
  return Check(file, engine, useEngine, sample, nodes);
}
