#pragma once
// A chess position as a value: the standard rules of chess, knowing no screen and no store.
//
//   rules::Position p = rules::Position::Start();
//   rules::MoveList moves;
//   p.LegalMoves(moves);                         // fixed capacity, no heap
//   p = p.Play(*p.ReadUci("e2e4"));              // the next position (or PlayInPlace)
//   std::string san = p.San(moves[0]);           // "Nf3", "exd6", "e8=Q+", "O-O-O#"
//   std::optional<rules::Position> q = rules::Position::FromFen("8/8/8/8/8/8/8/K1k5 w - - 0 1");
//
// Squares are 0..63, a1 = 0, h1 = 7, a8 = 56 (file x + 8 * rank y, the game's own (x, y)).
// Pieces are the shared codes of chess/chess_types.h (W_PAWN ... B_KING, NO_PIECE).
//
// The uneven starts of the game setup are positions too: Odds(drop) takes White's pieces away,
// Handicap(n) lets White make two or three moves in a row before Black's first (no captures are
// possible while White moves again; Black's skipped turns count in the move number).
//
// Game ends: Checkmate/Stalemate (no legal move), InsufficientMaterial (neither side can ever
// mate: the laws of chess), FiftyMoves (100 half-moves without a capture or pawn move) and
// Repetition (the third time a position stands, over a History). The game screen keeps its own
// thresholds for the games played on it; this type is what everything else checks against.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/chess_types.h"

namespace rules {

using Square = int;
constexpr Square NoSquare = -1;
constexpr Square SquareAt(int x, int y) { return x + 8 * y; }
constexpr int FileOf(Square s) { return s & 7; }
constexpr int RankOf(Square s) { return s >> 3; }
// "e4"; "-" for NoSquare.
std::string SquareName(Square s);
// "e4" -> 28; NoSquare when malformed.
Square SquareOfName(std::string_view name);

// A move in 16 bits: from, to and a kind. Castling is the king's move (e1g1, e1c1).
class Move {
 public:
  enum Kind : uint8_t {
    Normal = 0,
    DoubleStep = 1,
    Castling = 2,
    EnPassant = 3,
    PromoteKnight = 4,
    PromoteBishop = 5,
    PromoteRook = 6,
    PromoteQueen = 7,
  };
  constexpr Move() = default;
  constexpr Move(Square from, Square to, Kind kind = Normal)
      : bits_(static_cast<uint16_t>(from | (to << 6) | (kind << 12))) {}
  constexpr Square From() const { return bits_ & 63; }
  constexpr Square To() const { return (bits_ >> 6) & 63; }
  constexpr Kind GetKind() const { return static_cast<Kind>(bits_ >> 12); }
  constexpr bool IsCastling() const { return GetKind() == Castling; }
  constexpr bool IsEnPassant() const { return GetKind() == EnPassant; }
  constexpr bool IsPromotion() const { return GetKind() >= PromoteKnight; }
  // The piece a promotion makes; PieceType::Max for every other move.
  constexpr PieceType Promotion() const {
    switch (GetKind()) {
      case PromoteKnight: return PieceType::Knight;
      case PromoteBishop: return PieceType::Bishop;
      case PromoteRook: return PieceType::Rook;
      case PromoteQueen: return PieceType::Queen;
      default: return PieceType::Max;
    }
  }
  static constexpr Kind PromotionKind(PieceType t) {
    switch (t) {
      case PieceType::Knight: return PromoteKnight;
      case PieceType::Bishop: return PromoteBishop;
      case PieceType::Rook: return PromoteRook;
      default: return PromoteQueen;
    }
  }
  constexpr bool IsNull() const { return bits_ == 0; }
  constexpr uint16_t Bits() const { return bits_; }
  friend constexpr bool operator==(Move a, Move b) { return a.bits_ == b.bits_; }

 private:
  uint16_t bits_ = 0;
};

// The moves of one position; no position has more than 218 legal moves.
class MoveList {
 public:
  static constexpr int Capacity = 256;
  void Clear() { size_ = 0; }
  // A set-up position with more pieces than a game can have could overflow it: kept whole.
  void Add(Move m) {
    if (size_ < Capacity) moves_[size_++] = m;
  }
  int Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  Move operator[](int i) const { return moves_[i]; }
  const Move* begin() const { return moves_.data(); }
  const Move* end() const { return moves_.data() + size_; }
  bool Contains(Move m) const;

 private:
  std::array<Move, Capacity> moves_;
  int size_ = 0;
};

enum class Status : uint8_t {
  Ongoing = 0,
  Checkmate,
  Stalemate,
  InsufficientMaterial,
  FiftyMoves,
  Repetition,
};
// "checkmate", "stalemate", "insufficient material", "fifty-move rule", "threefold repetition".
const char* StatusName(Status s);

// Why a SAN or UCI text gave no move.
enum class ReadError : uint8_t { None = 0, Malformed, NoSuchMove, Ambiguous, NeedsPromotion };
struct ReadMove {
  std::optional<Move> move;
  ReadError error = ReadError::None;
  // For Ambiguous: the SAN of each move the text could mean.
  std::vector<std::string> candidates;
};

// Castling rights as bits.
enum CastlingRight : uint8_t {
  WhiteKingSide = 1,
  WhiteQueenSide = 2,
  BlackKingSide = 4,
  BlackQueenSide = 8,
};

class Position {
 public:
  // An empty board, White to move: build with Put and the setters, then Valid().
  Position();

  static Position Start();
  // The piece-odds start of the game setup (Drop 0..7: none, N, R, B, Q, QR, QRN, QRNB); other
  // values give the standard start.
  static Position Odds(int drop);
  // The move-handicap start (Handicap 0..2: none, White moves twice, three times).
  static Position Handicap(int handicap);
  // Odds or handicap as the game setup allows them (at most one of the two; odds win).
  static Position Setup(int drop, int handicap);
  // Reads the six fields of FEN (the two counters may be missing: 0 1). None when malformed or
  // not a position of chess (kings missing or more than one each, more pieces than eight pawns
  // and their promotions give, pawns on the first or last rank, the side not to move in check, rights without king and rook at home, an en passant
  // square without the pawn that just passed it).
  static std::optional<Position> FromFen(std::string_view fen);
  std::string Fen() const;

  // --- the board -----------------------------------------------------------------------------
  PieceCode At(Square s) const { return static_cast<PieceCode>(board_[s]); }
  PieceCode At(int x, int y) const { return At(SquareAt(x, y)); }
  bool WhiteToMove() const { return white_; }
  uint8_t CastlingRights() const { return castling_; }
  // The square a pawn passed over with its double step in the move just played (NoSquare
  // otherwise), as FEN writes it. The key counts it only when a pawn could take there.
  Square EnPassantSquare() const { return epSquare_; }
  // Half-moves since the last capture or pawn move.
  int HalfmoveClock() const { return halfmove_; }
  // The full-move number of FEN (1 at the start; Black's skipped handicap turns count).
  int FullmoveNumber() const { return fullmove_; }
  // White moves still to make in a row before Black's first turn (a handicap start); 0 after.
  int ExtraWhiteMoves() const { return extraWhite_; }
  // Half-moves played from the position this one was made from (FromFen: 0).
  int Plies() const { return plies_; }
  // A Zobrist key of the pieces, the side to move, the castling rights and a usable en passant
  // square: equal positions in the sense of the repetition rule have equal keys.
  uint64_t Key() const { return key_; }

  // Setting up: a piece (or NO_PIECE) on a square. The counters and rights are left alone.
  void Put(Square s, PieceCode code);
  void SetWhiteToMove(bool white);
  void SetCastlingRights(uint8_t rights);
  void SetEnPassantSquare(Square s);
  void SetCounters(int halfmove, int fullmove);
  // White's moves still to make in a row (0..3), for a handicap game taken up part-way.
  void SetExtraWhiteMoves(int moves);
  // The position obeys the rules FromFen checks.
  bool Valid() const;

  // --- moves ---------------------------------------------------------------------------------
  void LegalMoves(MoveList& out) const;
  MoveList LegalMoves() const;
  bool IsLegal(Move m) const;
  // The position after a legal move (an illegal one gives an undefined position).
  Position Play(Move m) const;
  void PlayInPlace(Move m);
  // The piece kind on the move's origin; Max on an empty square.
  PieceType Mover(Move m) const;
  bool IsCapture(Move m) const;

  // --- status --------------------------------------------------------------------------------
  bool InCheck() const;
  bool HasLegalMove() const;
  bool IsCheckmate() const;
  bool IsStalemate() const;
  // Neither side can ever mate: king against king, a king and one minor piece against a king,
  // and kings with bishops only, every bishop on squares of one colour.
  bool InsufficientMaterial() const;
  bool FiftyMoves() const { return halfmove_ >= 100; }
  // Checkmate, stalemate, insufficient material or the fifty-move rule, in this order; the
  // repetition needs the history (History::GetStatus).
  Status GetStatus() const;

  // --- notation ------------------------------------------------------------------------------
  // "e2e4", "e7e8q", castling as the king's move "e1g1".
  std::string Uci(Move m) const;
  ReadMove ReadUci(std::string_view text) const;
  // SAN of a legal move, with "+" or "#".
  std::string San(Move m) const;
  // Reads SAN leniently: "Nf3", "exd6", "exd6e.p.", "e8Q", "e8=Q", "0-0", "O-O-O", with or
  // without a capture sign, check or annotation marks, a king's two-square step for castling.
  ReadMove ReadSan(std::string_view text) const;

  // Leaf count of the move tree `depth` half-moves deep.
  uint64_t Perft(int depth) const;

  friend bool operator==(const Position& a, const Position& b);

 private:
  void Recompute();
  template <bool Count>
  uint64_t Generate(MoveList* out) const;
  uint64_t Attackers(Square s, bool byWhite, uint64_t occupied) const;
  void Remove(Square s);
  void Place(Square s, int code);

  uint64_t pieces_[2][6]{};  // [black][PieceType]
  uint64_t colour_[2]{};     // [black]
  uint64_t occupied_ = 0;
  uint64_t key_ = 0;
  int8_t board_[64]{};
  bool white_ = true;
  uint8_t castling_ = 0;
  int8_t epSquare_ = NoSquare;
  int8_t extraWhite_ = 0;
  int16_t halfmove_ = 0;
  int32_t fullmove_ = 1;
  int32_t plies_ = 0;
};

// A game on positions: the positions played through, for the repetition rule and take-backs.
class History {
 public:
  explicit History(const Position& start = Position::Start());
  const Position& Current() const { return line_.back(); }
  const Position& Start() const { return line_.front(); }
  // Half-moves played since Start().
  int Plies() const { return static_cast<int>(moves_.size()); }
  const std::vector<Move>& Moves() const { return moves_; }
  // Plays a legal move; false (and nothing played) for an illegal one.
  bool Play(Move m);
  // Takes the last move back; false at the start.
  bool Undo();
  // How often the current position has stood in this game (1 the first time).
  int Occurrences() const;
  // GetStatus of the current position, then Repetition once a position stands the third time.
  Status GetStatus() const;

 private:
  std::vector<Position> line_;
  std::vector<Move> moves_;
};

}  // namespace rules
