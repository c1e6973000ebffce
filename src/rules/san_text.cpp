/*
 * Takes SAN text apart without a board and supplies the letters and origin marks for writing it.
 * Parsing first settles castling, then strips decoration, and reads the rest from both ends: piece
 * letter in front, promotion and destination at the back, origin hints in between. The result is
 * only syntax; whether such a move exists is for the caller to find out.
 */
#include "rules/san_text.h"

#include <cctype>

namespace rules {

namespace {

// Capitals only: a small 'b' in front has to remain the b-file, as in "bxc3".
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

bool IsFile(char c) { return c >= 'a' && c <= 'h'; }
bool IsRank(char c) { return c >= '1' && c <= '8'; }

}  // namespace

char SanLetter(PieceType t) {
  switch (t) {
    case PieceType::Rook: return 'R';
    case PieceType::Knight: return 'N';
    case PieceType::Bishop: return 'B';
    case PieceType::Queen: return 'Q';
    case PieceType::King: return 'K';
    default: return 'P';
  }
}

std::string SanOrigin(int fromX, int fromY, bool others, bool sameFile, bool sameRank) {
  const char file = static_cast<char>('a' + fromX), rank = static_cast<char>('1' + fromY);
  if (!others) return "";
  if (!sameFile) return std::string(1, file);
  if (!sameRank) return std::string(1, rank);
  return {file, rank};
}

std::optional<SanText> ParseSanText(std::string_view text) {
  std::string raw;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) raw += c;
  SanText s;
  // Castling: O-O, 0-0, o-o, with or without a sign after it.
  {
    std::string c;
    for (char ch : raw) {
      // Signs are dropped only in this copy, so "0-0+" compares as "O-O" while `raw` stays whole
      // for the steps below.
      if (ch == '+' || ch == '#' || ch == '!' || ch == '?') continue;
      c += ch == '0' || ch == 'o' ? 'O' : ch;
    }
    if (c == "O-O" || c == "O-O-O" || c == "OO" || c == "OOO") {
      s.castling = true;
      s.queenSide = c == "O-O-O" || c == "OOO";
      return s;
    }
  }
  // Removed before the filter below, which keeps letters and dots. The length test leaves at least
  // three characters in front of the suffix.
  for (std::string_view tail : {std::string_view("e.p."), std::string_view("ep")})
    if (raw.size() > tail.size() + 2 && raw.ends_with(tail)) raw.erase(raw.size() - tail.size());
  std::string t;
  for (char c : raw)
    if (c != '+' && c != '#' && c != '!' && c != '?' && c != 'x' && c != ':' && c != '-' && c != '=' && c != '(' &&
        c != ')' && c != '/')
      t += c;
  if (t.empty()) return std::nullopt;
  if (const auto p = PieceOfLetter(t[0])) {
    s.piece = *p;
    t.erase(0, 1);
  }
  // A rank just before the last character marks a promotion: "bxa8b" is "ba8b" by now, giving a
  // bishop and leaving "ba8". "Nbd7" has no such rank and keeps its end.
  if (s.piece == PieceType::Pawn && t.size() >= 3 && IsRank(t[t.size() - 2])) {
    const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(t.back())));
    if (const auto p = PieceOfLetter(last); p && *p != PieceType::Pawn && *p != PieceType::King) {
      s.promotion = *p;
      t.pop_back();
    }
  }
  // What is left: [file][rank] of the origin (either, both or none), then the destination.
  if (t.size() < 2 || t.size() > 4 || !IsFile(t[t.size() - 2]) || !IsRank(t.back())) return std::nullopt;
  s.toX = t[t.size() - 2] - 'a';
  s.toY = t.back() - '1';
  // Walks what precedes the destination. "bd7" gives file 1 and no rank, "e2e4" gives both; a rank
  // before a file, or a repeated one, is refused.
  for (size_t i = 0; i + 2 < t.size(); ++i) {
    if (IsFile(t[i]) && s.fromX < 0 && s.fromY < 0) s.fromX = t[i] - 'a';
    else if (IsRank(t[i]) && s.fromY < 0) s.fromY = t[i] - '1';
    else return std::nullopt;
  }
  return s;
}

}  // namespace rules
