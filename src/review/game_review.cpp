/*
 * Replays a game into a list of positions, has an engine analyse them one after another, and
 * judges each move from the analyses before and after it. Stored and fresh analyses both pass
 * through Accept, which checks them, appends them in game order and moves the state on to Done or
 * Failed. Step is to be called repeatedly and does nothing once the state is no longer Running.
 * The size of positions_ is the shared cursor: it names the next position to ask for and measures
 * progress.
 */
#include "review/game_review.h"

#include "notation/san.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/split.h"

std::optional<ReviewGame> ReviewGameOfMoves(const rules::Position& start, const std::vector<std::string>& uci) {
  ReviewGame g;
  g.start = start;
  rules::Position p = start;
  for (const std::string& text : uci) {
    const rules::ReadMove m = p.ReadUci(text);
    if (!m.move || !p.IsLegal(*m.move)) return std::nullopt;
    // The position and its SAN text are taken before the move is played, because both describe the
    // board the move was made from.
    g.plies.push_back({p, *m.move, p.San(*m.move)});
    p.PlayInPlace(*m.move);
  }
  return g;
}

std::optional<ReviewGame> ReviewGameOfRecord(std::string_view record, int drop, int handicap) {
  // The record's tokens are read by the game's own rules, the moves then played on a Position.
  NotationBoard board(drop, handicap);
  std::vector<std::string> uci;
  for (std::string_view token : platform::Split(record, ' ')) {
    if (token.empty()) continue;
    const std::optional<RuleMove> m = board.MoveOfToken(token);
    if (!m) return std::nullopt;
    uci.push_back(m->Uci());
    // The board has to follow the game, since the next token is read against the current position.
    board.Play(*m);
  }
  return ReviewGameOfMoves(rules::Position::Setup(drop, handicap), uci);
}

GameReview::GameReview(ReviewGame game, platform::EngineStarter* starter, UciEngine::Options options)
    : GameReview(std::move(game), {}, starter, options) {}

GameReview::GameReview(ReviewGame game, std::vector<PositionAnalysis> known, platform::EngineStarter* starter,
                       UciEngine::Options options)
    : game_(std::move(game)) {
  // A partial list is kept and the engine carries on from the first position without an analysis.
  // Once the game is complete, surplus entries are ignored.
  for (PositionAnalysis& a : known) {
    if (state_ != State::Running) break;
    Accept(std::move(a));
  }
  if (state_ == State::Failed) {
    platform::Log("review: the stored analysis does not fit the game; it is made again");
    state_ = State::Running;
    problem_.clear();
    // One misfit discards the entries accepted before it too, so stored and new analyses of a
    // doubtful list are never mixed.
    positions_.clear();
    moves_.clear();
  }
  fromStore_ = state_ == State::Done;
  if (state_ != State::Running) return;
  if (!starter) {
    state_ = State::Failed;
    noEngine_ = true;
    problem_ = "no analysis engine on this device";
    return;
  }
  engine_ = std::make_unique<UciEngine>(starter->Start(), options);
}

GameReview::~GameReview() = default;

double GameReview::Progress() const {
  // A game of 40 plies has 41 positions, counting the final one, so 10 analyses give 10/41.
  const size_t total = game_.plies.size() + 1;
  return static_cast<double>(positions_.size()) / static_cast<double>(total);
}

void GameReview::Step() {
  if (state_ != State::Running) return;
  engine_->Step(platform::CurrentClock().SteadySeconds());
  if (engine_->Failed()) {
    state_ = State::Failed;
    problem_ = engine_->Problem();
    engine_.reset();
    return;
  }
  if (std::optional<PositionAnalysis> a = engine_->TakeResult()) {
    // Cleared before Accept so that the next request can go out in this same step. Accept may
    // release the engine, hence the state test before engine_ is used again.
    asked_ = false;
    Accept(std::move(*a));
    if (state_ != State::Running) return;
  }
  // At most one request is outstanding, which is why a result can be matched to its position by
  // order alone.
  if (!asked_ && engine_->Idle()) {
    const size_t i = positions_.size();
    engine_->Analyse(i < game_.plies.size() ? game_.plies[i].before.Fen() : game_.Final().Fen());
    asked_ = true;
  }
}

void GameReview::Accept(PositionAnalysis a) {
  const size_t i = positions_.size();
  const rules::Position p = i < game_.plies.size() ? game_.plies[i].before : game_.Final();
  // A move that is not legal here, or none where there are moves, is no analysis of this game.
  const bool hasMoves = p.HasLegalMove();
  const rules::ReadMove best = a.bestMove.empty() ? rules::ReadMove{} : p.ReadUci(a.bestMove);
  if ((hasMoves && (!best.move || !p.IsLegal(*best.move))) || (!hasMoves && !a.bestMove.empty())) {
    state_ = State::Failed;
    // Only the first 10 characters are quoted, so a garbled answer cannot flood the message.
    problem_ = "the engine answered a move that cannot be played: \"" + a.bestMove.substr(0, 10) + "\"";
    platform::Log("review: {} in {}", problem_, p.Fen());
    engine_.reset();
    return;
  }
  // Someone mated on the board: the engine's own account of it varies, the rules' does not.
  if (!hasMoves) a.score = p.IsCheckmate() ? EngineScore{true, 0} : EngineScore{false, 0};
  // Stored before judging, because the references below point into the vector and must be taken
  // after it has grown. From here on a is moved from.
  positions_.push_back(std::move(a));
  if (i > 0) {
    // Analysis i completes the pair around ply i - 1: the second analysis to arrive judges the
    // first move.
    const ReviewPly& ply = game_.plies[i - 1];
    const PositionAnalysis& before = positions_[i - 1];
    const PositionAnalysis& after = positions_[i];
    ReviewedMove m;
    const bool again = p.WhiteToMove() == ply.before.WhiteToMove();  // a handicap's extra move
    m.judged = JudgeMove(before, after, ply.before.WhiteToMove(), ply.before.Uci(ply.move), again);
    // Reading without a check holds because a ply was played from this position, so it had legal
    // moves and Accept let its analysis in only with a legal best move.
    const rules::Move bestMove = *ply.before.ReadUci(before.bestMove).move;
    if (!m.judged.playedBest) m.bestSan = ply.before.San(bestMove);
    if (m.judged.mark != MoveMark::None) {
      const rules::Position next = ply.before.Play(ply.move);
      rules::Move reply;
      // When the game ended with this move there is no answer, and reply keeps its default value.
      if (!after.bestMove.empty()) reply = *next.ReadUci(after.bestMove).move;
      const bool forcesMate = after.score.mate && after.score.value > 0;
      m.reason = ExplainMove(ply.before, ply.move, bestMove, reply, forcesMate);
    }
    moves_.push_back(std::move(m));
  }
  if (positions_.size() == game_.plies.size() + 1) {
    state_ = State::Done;
    engine_.reset();
  }
}

SideAccuracy GameReview::Accuracy() const {
  std::vector<JudgedMove> judged;
  std::vector<bool> white;
  for (size_t i = 0; i < moves_.size(); ++i) {
    judged.push_back(moves_[i].judged);
    // The side comes from the position and not from odd or even indexes, since a handicap can give
    // one side two moves in a row. During a running review only the moves judged so far are
    // counted.
    white.push_back(game_.plies[i].before.WhiteToMove());
  }
  return AccuracyOf(judged, white);
}
