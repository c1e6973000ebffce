/*
 * Follows a chess game move by move, turning moves into SAN and back, and builds a numbered move
 * list from the game's own record. NotationBoard converts between RuleMove and the rules' own Move
 * against the current position, and Play extends the record and the line together. SanMoveList
 * keeps a board standing after the last token it accepted, so a record that grew costs just its
 * new tokens. Each token is resolved, written as SAN and then played, in that order.
 */
#include "notation/san.h"

#include <algorithm>

#include "rules/record_token.h"

namespace {

// Ongoing has no result of its own and comes out as Checkmate, so callers must rule it out first.
int ResultTypeOf(rules::Status s) {
  switch (s) {
    case rules::Status::Checkmate: return static_cast<int>(ResultType::Checkmate);
    case rules::Status::Stalemate: return static_cast<int>(ResultType::Stalemate);
    case rules::Status::InsufficientMaterial: return static_cast<int>(ResultType::PowerLack);
    case rules::Status::Repetition: return static_cast<int>(ResultType::ThreefoldRepetition);
    case rules::Status::FiftyMoves: return static_cast<int>(ResultType::Count50);
    case rules::Status::Ongoing: break;
  }
  return static_cast<int>(ResultType::Checkmate);
}

}  // namespace

// --- NotationBoard ---------------------------------------------------------------------------------

NotationBoard::NotationBoard(int drop, int handicap)
    : drop_(drop), handicap_(handicap), line_(rules::Position::Setup(drop, handicap)) {
  // At most one of the two, as the game-setup screen allows.
  if (!(drop > 0 && drop < 8)) handiTurn_ = handicap == 1 ? 2 : handicap == 2 ? 3 : 0;
}

bool NotationBoard::WhiteToMove() const { return Current().WhiteToMove(); }
int NotationBoard::Plies() const { return line_.Plies(); }
bool NotationBoard::NextBlackTurnSkipped() const { return Current().WhiteToMove() && Current().ExtraWhiteMoves() > 1; }
// With handicap 2, handiTurn_ is 3: one turn is skipped after one ply, two after two, and the
// count then stays at 2.
int NotationBoard::SkippedTurns() const { return handiTurn_ > 0 ? std::min(Plies(), handiTurn_ - 1) : 0; }

bool NotationBoard::Ended() const { return !Current().HasLegalMove(); }

int NotationBoard::EndReason() const { return ResultTypeOf(Status()); }

std::vector<RuleMove> NotationBoard::Legal() const {
  std::vector<RuleMove> out;
  if (Ended()) return out;
  for (rules::Move m : Current().LegalMoves()) out.push_back(rules::RuleMoveOf(m));
  return out;
}

std::string NotationBoard::San(const RuleMove& move) const {
  const std::optional<rules::Move> m = rules::MoveOf(Current(), move);
  return m ? Current().San(*m) : std::string();
}

SanRead NotationBoard::Read(std::string_view text) const {
  if (Ended()) {
    SanRead r;
    r.error = SanRead::Error::NoSuchMove;
    return r;
  }
  return rules::SanReadOf(Current().ReadSan(text));
}

void NotationBoard::Play(const RuleMove& move) {
  const std::optional<rules::Move> m = rules::MoveOf(Current(), move);
  if (!m) return;
  if (!record_.empty()) record_ += ' ';
  // The token is made from the position before the move, so this must precede line_.Play.
  record_ += rules::RecordToken(Current(), *m);
  line_.Play(*m);
}

std::optional<RuleMove> NotationBoard::MoveOfToken(std::string_view token) const {
  if (Ended()) return std::nullopt;
  const std::optional<rules::Move> m = rules::MoveOfRecordToken(Current(), token);
  if (!m) return std::nullopt;
  return rules::RuleMoveOf(*m);
}

std::string NotationBoard::Fen() const { return Current().Fen(); }

// --- SanMoveList -----------------------------------------------------------------------------------

const std::vector<SanListItem>& SanMoveList::Update(std::string_view record, int drop, int handicap) {
  // The next character must be a space, or the old last token has become a different one:
  // "Pe7_Pe8" followed by more letters starts afresh.
  const bool grew = board_ && drop == drop_ && handicap == handicap_ && record.starts_with(record_) &&
                    (record.size() == record_.size() || record_.empty() || record[record_.size()] == ' ');
  if (!grew) {
    board_ = std::make_unique<NotationBoard>(drop, handicap);
    drop_ = drop, handicap_ = handicap;
    record_.clear();
    tokens_ = 0;
    broken_ = false;
    items_.clear();
  }
  // A broken list still stores the longer record, so later growth keeps the same items until a
  // record that doesn't extend it resets everything.
  if (record.size() == record_.size() || broken_) {
    record_ = std::string(record);
    return items_;
  }
  std::string_view rest = record.substr(record_.size());
  while (!rest.empty() && !broken_) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const size_t end = std::min(rest.find(' '), rest.size());
    const std::string_view token = rest.substr(0, end);
    rest.remove_prefix(end);
    if (token.empty()) break;
    const std::optional<RuleMove> m = board_->MoveOfToken(token);
    if (!m) {
      broken_ = true;
      break;
    }
    // Skipped turns count as plies to keep numbers in step: with handicap 2, plies 0 to 3 give 0,
    // 2, 4, 5, hence moves 1, 2, 3 and Black's 3.
    const int ply = board_->Plies() + board_->SkippedTurns();
    const bool white = board_->WhiteToMove();
    const bool skipNext = white && board_->NextBlackTurnSkipped();
    items_.push_back({ply / 2 + 1, white, board_->San(*m), tokens_});
    board_->Play(*m);
    ++tokens_;
    if (skipNext) items_.push_back({ply / 2 + 1, false, "--", -1});
  }
  record_ = std::string(record);
  return items_;
}
