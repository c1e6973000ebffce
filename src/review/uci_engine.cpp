/*
 * Talks UCI with one engine over a channel, as a state machine moved on by Step. The constructor
 * sends "uci"; the replies, read in Line, lead through Handshake and Readying to Idle. Analyse
 * then sends a position and a search order, info lines fill current_, and "bestmove" turns that
 * into result_ for TakeResult. Until the result is taken Idle() stays false, so a caller must
 * collect it before the next Analyse. Failure is final: Fail drops the channel and leaves the
 * reason in problem_.
 */
#include "review/uci_engine.h"

#include <charconv>

#include "platform/log.h"
#include "platform/split.h"

namespace {

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  for (std::string_view w : platform::Split(line, ' '))
    if (!w.empty()) words.push_back(w);
  return words;
}

bool ReadInt(std::string_view text, long& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  // The number must fill the whole word: "12x" stops before the end and is refused, though `out`
  // already holds 12 by then.
  return ec == std::errc() && p == end;
}

// A line of the engine as it may appear in a problem text: short, printable.
std::string Quoted(std::string_view line) {
  std::string s(line.substr(0, 60));
  if (line.size() > 60) s += "...";
  return "\"" + s + "\"";
}

}  // namespace

bool LooksLikeUciMove(std::string_view m) {
  auto file = [](char c) { return c >= 'a' && c <= 'h'; };
  auto rank = [](char c) { return c >= '1' && c <= '8'; };
  if (m.size() != 4 && m.size() != 5) return false;
  if (!file(m[0]) || !rank(m[1]) || !file(m[2]) || !rank(m[3])) return false;
  return m.size() == 4 || std::string_view("qrbn").find(m[4]) != std::string_view::npos;
}

bool ReadInfoLine(std::string_view line, PositionAnalysis& into) {
  const std::vector<std::string_view> w = Words(line);
  if (w.empty() || w[0] != "info") return false;
  bool scored = false;
  // Works on a copy, so a line refused half way leaves `into` untouched. Values the line doesn't
  // name, such as the depth, carry over from earlier lines.
  PositionAnalysis got = into;
  for (size_t i = 1; i < w.size(); ++i) {
    long v = 0;
    // Lines for the second-best move and below are refused, or they would overwrite the score of
    // the best one.
    if (w[i] == "multipv" && i + 1 < w.size() && ReadInt(w[i + 1], v) && v != 1) return false;
    if (w[i] == "depth" && i + 1 < w.size() && ReadInt(w[i + 1], v)) got.depth = static_cast<int>(v);
    if (w[i] == "score" && i + 2 < w.size() && (w[i + 1] == "cp" || w[i + 1] == "mate") && ReadInt(w[i + 2], v)) {
      // Far past any real score: no engine's answer.
      if (v < -100000 || v > 100000) return false;
      got.score = {w[i + 1] == "mate", static_cast<int>(v)};
      scored = true;
      i += 2;
    }
    if (w[i] == "pv") {
      got.pv.clear();
      for (size_t j = i + 1; j < w.size() && LooksLikeUciMove(w[j]); ++j) got.pv.emplace_back(w[j]);
      break;
    }
  }
  if (!scored) return false;
  into = std::move(got);
  return true;
}

UciEngine::UciEngine(std::unique_ptr<platform::EngineChannel> channel, Options options)
    : channel_(std::move(channel)), options_(options) {
  if (!channel_) {
    Fail("no engine");
    return;
  }
  channel_->Send("uci");
}

UciEngine::~UciEngine() = default;

void UciEngine::Fail(std::string why) {
  if (state_ == State::Failed) return;
  state_ = State::Failed;
  problem_ = std::move(why);
  platform::Log("review: {}", problem_);
  channel_.reset();  // ends the process
}

void UciEngine::Analyse(const std::string& fen) {
  // A call during a search, before the handshake ends or with a result still waiting is dropped
  // without a word.
  if (!Idle()) return;
  current_ = {};
  haveScore_ = false;
  stray_ = 0;
  channel_->Send("position fen " + fen);
  channel_->Send("go nodes " + std::to_string(options_.nodes));
  state_ = State::Searching;
  deadline_ = -1.0;
}

std::optional<PositionAnalysis> UciEngine::TakeResult() {
  std::optional<PositionAnalysis> r = std::move(result_);
  // A moved-from optional still counts as filled; without the reset Idle() would stay false for
  // good.
  result_.reset();
  return r;
}

void UciEngine::Step(double now) {
  if (state_ == State::Failed) return;
  std::vector<std::string> lines;
  // Lines are handled before the channel's end is looked at, so a last "bestmove" still lands in
  // result_ and can be taken after the failure.
  const bool alive = channel_->Poll(lines);
  for (const std::string& l : lines) {
    Line(l, now);
    // Fail has already reset channel_, so nothing below may touch it.
    if (state_ == State::Failed) return;
  }
  if (!alive) {
    Fail(channel_->Problem());
    return;
  }
  if (state_ == State::Idle) return;
  // The time limits start once the engine's files are in.
  if (channel_->Starting()) {
    deadline_ = -1.0;
    return;
  }
  // A negative deadline means not yet set. With the default limits, a search first seen here at
  // 100 s runs out after 160 s.
  if (deadline_ < 0) deadline_ = now + (state_ == State::Searching ? options_.searchSeconds : options_.startSeconds);
  if (now > deadline_) {
    Fail(state_ == State::Searching ? "the engine gave no move in time" : "the engine did not answer as a UCI engine in time");
  }
}

void UciEngine::Stray(const std::string& line) {
  // With the default limit the 501st stray line fails. Counting starts again at "uciok" and at
  // each accepted Analyse.
  if (++stray_ > options_.maxStrayLines) Fail("the engine writes what is no UCI, such as " + Quoted(line));
}

void UciEngine::Line(const std::string& line, double now) {
  const std::vector<std::string_view> w = Words(line);
  if (w.empty()) return;
  switch (state_) {
    case State::Handshake:
      if (w[0] == "uciok") {
        channel_->Send("setoption name Threads value 1");
        channel_->Send("setoption name Hash value " + std::to_string(options_.hashMegabytes));
        channel_->Send("ucinewgame");
        channel_->Send("isready");
        state_ = State::Readying;
        deadline_ = now + options_.startSeconds;
        stray_ = 0;
      } else if (w[0] == "id" && w.size() > 2 && w[1] == "name") {
        // In "id name Stockfish 16" the word "name" starts at 3, so the text from 8 on is kept,
        // spaces included.
        name_ = line.substr(line.find("name") + 5);
      } else if (w[0] != "id" && w[0] != "option") {
        Stray(line);  // a banner is fine; a stream of them is not
      }
      return;
    case State::Readying:
      if (w[0] == "readyok") {
        state_ = State::Idle;
        deadline_ = -1.0;
      } else if (w[0] != "info") {
        Stray(line);
      }
      return;
    case State::Searching:
      if (w[0] == "info") {
        if (ReadInfoLine(line, current_)) haveScore_ = true;
        return;
      }
      if (w[0] == "bestmove") {
        // "(none)" is the answer where the side to move has no move; it becomes an empty bestMove
        // below.
        if (w.size() < 2 || (w[1] != "(none)" && !LooksLikeUciMove(w[1]))) {
          Fail("the engine answered no move: " + Quoted(line));
          return;
        }
        if (!haveScore_) {
          Fail("the engine gave a move without a score");
          return;
        }
        current_.bestMove = w[1] == "(none)" ? "" : std::string(w[1]);
        result_ = std::move(current_);
        current_ = {};
        state_ = State::Idle;
        deadline_ = -1.0;
        return;
      }
      Stray(line);
      return;
    case State::Idle:
      if (w[0] != "info") Stray(line);
      return;
    case State::Failed:
      return;
  }
}
