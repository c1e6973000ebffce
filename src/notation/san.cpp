#include "notation/san.h"

#include <algorithm>
#include <cctype>

#include "game/piece_manager.h"

namespace {

// The controller's screen-wide modes (a replay, a lesson) live in static fields; a notation board
// plays an ordinary game whatever the screen is doing, so they are set aside while it works.
class OrdinaryRules {
 public:
  OrdinaryRules()
      : loadKifuNo_(PieceManager::LoadKifuNo), beginner_(PieceManager::Beginner),
        beginnerType_(PieceManager::BeginnerType) {
    PieceManager::LoadKifuNo = 0;
    PieceManager::Beginner = false;
    PieceManager::BeginnerType = BeginnerType::None;
  }
  ~OrdinaryRules() {
    PieceManager::LoadKifuNo = loadKifuNo_;
    PieceManager::Beginner = beginner_;
    PieceManager::BeginnerType = beginnerType_;
  }
  OrdinaryRules(const OrdinaryRules&) = delete;
  OrdinaryRules& operator=(const OrdinaryRules&) = delete;

 private:
  int loadKifuNo_;
  bool beginner_;
  ::BeginnerType beginnerType_;
};

char PieceLetter(PieceType t) {
  switch (t) {
    case PieceType::Rook: return 'R';
    case PieceType::Knight: return 'N';
    case PieceType::Bishop: return 'B';
    case PieceType::Queen: return 'Q';
    case PieceType::King: return 'K';
    default: return 'P';
  }
}

std::optional<PieceType> PieceOfLetter(char c) {
  switch (c) {
    case 'R': return PieceType::Rook;
    case 'N': return PieceType::Knight;
    case 'B': return PieceType::Bishop;
    case 'Q': return PieceType::Queen;
    case 'K': return PieceType::King;
    case 'P': return PieceType::Pawn;
    default: return std::nullopt;
  }
}

std::string Square(int x, int y) { return {static_cast<char>('a' + x), static_cast<char>('1' + y)}; }

PieceType MoverType(const PieceManager& pm, const RuleMove& m) {
  const Piece* p = pm.GetPieceFromXY(m.fromX, m.fromY);
  return p ? p->pieceType : PieceType::Pawn;
}

bool IsCapture(const PieceManager& pm, const RuleMove& m) {
  if (m.enpassant) return true;
  const Piece* target = pm.GetPieceFromXY(m.toX, m.toY);
  const Piece* mover = pm.GetPieceFromXY(m.fromX, m.fromY);
  return target && mover && target->isPlayer != mover->isPlayer;
}

// The SAN without "+" or "#", given every legal move of the position.
std::string SanCore(const PieceManager& pm, const RuleMove& m, const std::vector<RuleMove>& legal) {
  if (m.castling) return m.toX == 6 ? "O-O" : "O-O-O";
  const PieceType type = MoverType(pm, m);
  const bool capture = IsCapture(pm, m);
  std::string s;
  if (type == PieceType::Pawn) {
    if (capture) {
      s += static_cast<char>('a' + m.fromX);
      s += 'x';
    }
    s += Square(m.toX, m.toY);
    if (m.promotion != PieceType::Max) {
      s += '=';
      s += PieceLetter(m.promotion);
    }
    return s;
  }
  s += PieceLetter(type);
  // Another piece of the same kind that may go to the same square: name the file if that tells
  // them apart, else the rank, else both.
  bool other = false, sameFile = false, sameRank = false;
  for (const RuleMove& o : legal) {
    if (o.toX != m.toX || o.toY != m.toY || (o.fromX == m.fromX && o.fromY == m.fromY)) continue;
    if (o.castling || MoverType(pm, o) != type) continue;
    other = true;
    sameFile |= o.fromX == m.fromX;
    sameRank |= o.fromY == m.fromY;
  }
  if (other) {
    if (!sameFile) s += static_cast<char>('a' + m.fromX);
    else if (!sameRank) s += static_cast<char>('1' + m.fromY);
    else s += Square(m.fromX, m.fromY);
  }
  if (capture) s += 'x';
  s += Square(m.toX, m.toY);
  return s;
}

// "+" or "#" for the move, found by playing it on the side.
std::string CheckSuffix(PieceManager& pm, const RuleMove& m) {
  const bool moverWhite = pm.whiteTurn;
  return TryRuleMove(pm, m, [moverWhite](const PieceManager& after) -> std::string {
    // White's extra opening moves of a handicap keep the turn: no check is told there.
    if (after.whiteTurn == moverWhite) return "";
    return after.isCheckmate ? "#" : after.isCheck ? "+" : "";
  });
}

// The text with what players add around a move taken off: check and mate signs, annotation
// marks, "e.p.", capture signs and dashes.
std::string Cleaned(std::string_view text) {
  std::string t;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) t += c;
  for (const char* ep : {"e.p.", "ep"}) {
    const std::string_view tail(ep);
    if (t.size() > tail.size() + 2 && t.ends_with(tail)) t.erase(t.size() - tail.size());
  }
  std::string out;
  for (char c : t)
    if (c != '+' && c != '#' && c != '!' && c != '?' && c != 'x' && c != ':' && c != '-' && c != '=' &&
        c != '(' && c != ')' && c != '/')
      out += c;
  return out;
}

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }

}  // namespace

std::string WriteSan(PieceManager& pm, const RuleMove& move) {
  const std::vector<RuleMove> legal = LegalRuleMoves(pm);
  return SanCore(pm, move, legal) + CheckSuffix(pm, move);
}

SanRead ReadSan(PieceManager& pm, std::string_view text) {
  SanRead r;
  std::string raw;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) raw += c;
  const std::vector<RuleMove> legal = LegalRuleMoves(pm);
  // Castling: O-O, 0-0, o-o, with or without a sign after it.
  {
    std::string c;
    for (char ch : raw) {
      if (ch == '+' || ch == '#' || ch == '!' || ch == '?') continue;
      c += ch == '0' || ch == 'o' ? 'O' : ch;
    }
    if (c == "O-O" || c == "O-O-O" || c == "OO" || c == "OOO") {
      const int toX = c == "O-O-O" || c == "OOO" ? 2 : 6;
      for (const RuleMove& m : legal)
        if (m.castling && m.toX == toX) r.move = m;
      if (!r.move) r.error = SanRead::Error::NoSuchMove;
      return r;
    }
  }
  std::string t = Cleaned(raw);
  if (t.empty()) {
    r.error = SanRead::Error::Malformed;
    return r;
  }
  PieceType type = PieceType::Pawn;
  if (const auto p = PieceOfLetter(t[0])) {
    type = *p;
    t.erase(0, 1);
  }
  // A promotion letter at the end: e8Q, e8=Q, e8(Q), e8/Q, and in lower case as UCI writes it.
  PieceType promotion = PieceType::Max;
  if (type == PieceType::Pawn && t.size() >= 3 && IsRank(t[t.size() - 2])) {
    const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(t.back())));
    if (const auto p = PieceOfLetter(last); p && *p != PieceType::Pawn && *p != PieceType::King) {
      promotion = *p;
      t.pop_back();
    }
  }
  // What is left: [file][rank] of the origin (either, both or none), then the destination.
  if (t.size() < 2 || t.size() > 4 || !IsFile(t[t.size() - 2]) || !IsRank(t.back())) {
    r.error = SanRead::Error::Malformed;
    return r;
  }
  const int toX = t[t.size() - 2] - 'a', toY = t.back() - '1';
  int fromX = -1, fromY = -1;
  for (size_t i = 0; i + 2 < t.size(); ++i) {
    if (IsFile(t[i]) && fromX < 0 && fromY < 0) fromX = t[i] - 'a';
    else if (IsRank(t[i]) && fromY < 0) fromY = t[i] - '1';
    else {
      r.error = SanRead::Error::Malformed;
      return r;
    }
  }
  std::vector<RuleMove> matches;
  bool promotionMissing = false;
  for (const RuleMove& m : legal) {
    if (m.toX != toX || m.toY != toY || MoverType(pm, m) != type) continue;
    if ((fromX >= 0 && m.fromX != fromX) || (fromY >= 0 && m.fromY != fromY)) continue;
    // A king's two-square step is castling; written as a king move it is still understood.
    if (m.promotion != promotion) {
      if (promotion == PieceType::Max) promotionMissing = true;
      continue;
    }
    matches.push_back(m);
  }
  if (matches.size() == 1) {
    r.move = matches.front();
    return r;
  }
  if (matches.size() > 1) {
    r.error = SanRead::Error::Ambiguous;
    for (const RuleMove& m : matches) r.candidates.push_back(SanCore(pm, m, legal));
    return r;
  }
  r.error = promotionMissing ? SanRead::Error::NeedsPromotion : SanRead::Error::NoSuchMove;
  return r;
}

std::string FenOf(const PieceManager& pm) {
  // The move number counts a handicap's skipped Black turns, as the PGN's move numbers do.
  const int skippedTurns = pm.handiTurn > 0 ? std::min(pm.nante, pm.handiTurn - 1) : 0;
  std::string fen;
  for (int y = 7; y >= 0; --y) {
    int empty = 0;
    for (int x = 0; x < MassSize; ++x) {
      const Piece* p = pm.GetPieceFromXY(x, y);
      if (!p) {
        ++empty;
        continue;
      }
      if (empty) fen += static_cast<char>('0' + empty), empty = 0;
      const char c = PieceLetter(p->pieceType);
      fen += p->isPlayer ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (empty) fen += static_cast<char>('0' + empty);
    if (y) fen += '/';
  }
  fen += pm.whiteTurn ? " w " : " b ";
  auto unmoved = [&](int x, int y, PieceType t, bool white) {
    const Piece* p = pm.GetPieceFromXY(x, y);
    return p && p->pieceType == t && p->isPlayer == white && p->moveCount <= 0;
  };
  std::string rights;
  if (unmoved(4, 0, PieceType::King, true)) {
    if (unmoved(7, 0, PieceType::Rook, true)) rights += 'K';
    if (unmoved(0, 0, PieceType::Rook, true)) rights += 'Q';
  }
  if (unmoved(4, 7, PieceType::King, false)) {
    if (unmoved(7, 7, PieceType::Rook, false)) rights += 'k';
    if (unmoved(0, 7, PieceType::Rook, false)) rights += 'q';
  }
  fen += rights.empty() ? "-" : rights;
  fen += ' ';
  // The square behind a pawn that has just made its double step, when the other side is to move.
  const Piece* t = pm.enpassantTargetPiece;
  if (t && !t->isDead && t->isPlayer != pm.whiteTurn) {
    fen += Square(t->x, t->y + (t->isPlayer ? -1 : 1));
  } else {
    fen += '-';
  }
  const int plies = pm.nante + skippedTurns;
  fen += ' ' + std::to_string(pm.count50) + ' ' + std::to_string(plies / 2 + 1);
  return fen;
}

// --- NotationBoard ---------------------------------------------------------------------------------

NotationBoard::NotationBoard(int drop, int handicap) : drop_(drop), handicap_(handicap) {
  OrdinaryRules ordinary;
  pm_ = std::make_unique<PieceManager>();
  pm_->hypothetical = true;
  pm_->GeneratePiece();
  // At most one of the two, as the game-setup screen allows.
  if (drop > 0) pm_->ApplyDrop(drop);
  else if (handicap > 0) pm_->ApplyHandicap(handicap);
}

NotationBoard::~NotationBoard() = default;

bool NotationBoard::WhiteToMove() const { return pm_->whiteTurn; }
int NotationBoard::Plies() const { return pm_->nante; }
bool NotationBoard::NextBlackTurnSkipped() const { return pm_->nante + 1 < pm_->handiTurn; }
int NotationBoard::SkippedTurns() const {
  return pm_->handiTurn > 0 ? std::min(pm_->nante, pm_->handiTurn - 1) : 0;
}
bool NotationBoard::Ended() const { return pm_->gameSet; }
int NotationBoard::EndReason() const { return pm_->ResultTypeIndex(); }

std::vector<RuleMove> NotationBoard::Legal() {
  OrdinaryRules ordinary;
  if (pm_->gameSet) return {};
  return LegalRuleMoves(*pm_);
}

std::string NotationBoard::San(const RuleMove& move) {
  OrdinaryRules ordinary;
  return WriteSan(*pm_, move);
}

SanRead NotationBoard::Read(std::string_view text) {
  OrdinaryRules ordinary;
  if (pm_->gameSet) {
    SanRead r;
    r.error = SanRead::Error::NoSuchMove;
    return r;
  }
  return ReadSan(*pm_, text);
}

void NotationBoard::Play(const RuleMove& move) {
  OrdinaryRules ordinary;
  PlayRuleMove(*pm_, move);
}

std::optional<RuleMove> NotationBoard::MoveOfToken(std::string_view token) {
  OrdinaryRules ordinary;
  return LegalMoveOfToken(*pm_, token);
}

std::string NotationBoard::Fen() const { return FenOf(*pm_); }

// --- SanMoveList -----------------------------------------------------------------------------------

const std::vector<SanListItem>& SanMoveList::Update(std::string_view record, int drop, int handicap) {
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
