/*
 * Describes the help pages' chess positions as plain data and draws them. PieceDiagram and
 * RulePage return a Diagram, a list of pieces and a list of marked squares; BuildBoard turns such
 * a Diagram into UI nodes, layer by layer. The positions are set by hand, and nothing here works
 * out whether a move is legal, so pieces and marks have to be kept consistent with each other when
 * a page is edited.
 */
#include "shell/help_diagram.h"

#include <fmt/format.h>

#include "common/shell_style.h"
#include "platform/ui/ui.h"

using namespace platform;

namespace help_diagram {

namespace {

using P = PieceType;

// Marks the squares from the one next to (x, y) to the board's edge: from (3, 3) with step (1, 0)
// these are x 4 to 7. Pieces in the way are not noticed, so the caller handles blocked lines
// itself. A step of (0, 0) would loop forever.
void Ray(Diagram& d, int x, int y, int dx, int dy) {
  for (int cx = x + dx, cy = y + dy; cx >= 0 && cx < 8 && cy >= 0 && cy < 8; cx += dx, cy += dy) {
    d.marks.push_back({cx, cy, Mark::Move});
  }
}

// One jump instead of a line; a target off the board is dropped.
void Step(Diagram& d, int x, int y, int dx, int dy) {
  const int cx = x + dx, cy = y + dy;
  if (cx >= 0 && cx < 8 && cy >= 0 && cy < 8) d.marks.push_back({cx, cy, Mark::Move});
}

Diagram StartingPosition() {
  Diagram d;
  // One row serves both colours, which puts the queens opposite each other on file 3 and the kings
  // on file 4.
  const P back[8] = {P::Rook, P::Knight, P::Bishop, P::Queen, P::King, P::Bishop, P::Knight, P::Rook};
  for (int x = 0; x < 8; ++x) {
    d.pieces.push_back({x, 0, back[x], true});
    d.pieces.push_back({x, 1, P::Pawn, true});
    d.pieces.push_back({x, 6, P::Pawn, false});
    d.pieces.push_back({x, 7, back[x], false});
  }
  return d;
}

}  // namespace

const char* Glyph(PieceType type, bool outline) {
  // U+2654..U+2659 outlines, U+265A..U+265F filled; ours are indexed by PieceType.
  static const char* const filled[] = {"\xE2\x99\x9F", "\xE2\x99\x9C", "\xE2\x99\x9E",
                                       "\xE2\x99\x9D", "\xE2\x99\x9B", "\xE2\x99\x9A"};
  static const char* const lines[] = {"\xE2\x99\x99", "\xE2\x99\x96", "\xE2\x99\x98",
                                      "\xE2\x99\x97", "\xE2\x99\x95", "\xE2\x99\x94"};
  // Both tables are in the numeric order of PieceType and must change together with it. A value
  // outside 0 to 5 gives an empty string, not a null pointer.
  const int i = static_cast<int>(type);
  if (i < 0 || i > 5) return "";
  return outline ? lines[i] : filled[i];
}

Diagram PieceDiagram(PieceType type) {
  Diagram d;
  const int x = 3, y = 3;  // d4
  switch (type) {
    case P::Pawn:
      // From its first square: one or two steps ahead, and a capture to the side.
      d.pieces = {{4, 1, P::Pawn, true}, {5, 2, P::Knight, false}};
      // The pawn stands on e2, not on the shared d4, because the double step exists only from
      // there: e3 and e4 are moves, and the knight on f3 is the capture.
      d.marks = {{4, 1, Mark::Focus}, {4, 2, Mark::Move}, {4, 3, Mark::Move}, {5, 2, Mark::Capture}};
      return d;
    case P::Rook:
      d.pieces = {{x, y, P::Rook, true}, {x, 6, P::Pawn, false}};
      d.marks.push_back({x, y, Mark::Focus});
      Ray(d, x, y, 1, 0);
      Ray(d, x, y, -1, 0);
      Ray(d, x, y, 0, -1);
      // Upwards the squares are listed by hand, since Ray would run on through the black pawn on
      // d7. d5 and d6 are moves, d7 is the capture, and d8 stays unmarked.
      d.marks.push_back({x, 4, Mark::Move});
      d.marks.push_back({x, 5, Mark::Move});
      d.marks.push_back({x, 6, Mark::Capture});
      return d;
    case P::Knight:
      // Own pawns all round: the knight jumps over them.
      d.pieces = {{x, y, P::Knight, true}, {x - 1, y, P::Pawn, true}, {x + 1, y, P::Pawn, true},
                  {x, y + 1, P::Pawn, true}, {x, y - 1, P::Pawn, true}};
      d.marks.push_back({x, y, Mark::Focus});
      // From d4 all eight jumps land on the board, the farthest being b3, b5, f3 and f5 sideways
      // and c2, e2, c6 and e6 up and down.
      for (auto [dx, dy] : {std::pair{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}}) {
        Step(d, x, y, dx, dy);
      }
      return d;
    case P::Bishop:
      d.pieces = {{x, y, P::Bishop, true}};
      d.marks.push_back({x, y, Mark::Focus});
      // The rays differ in length: up and to the right there are four squares, to h8, and in the
      // other three directions three, which makes 13.
      for (auto [dx, dy] : {std::pair{1, 1}, {1, -1}, {-1, -1}, {-1, 1}}) Ray(d, x, y, dx, dy);
      return d;
    case P::Queen:
      d.pieces = {{x, y, P::Queen, true}};
      d.marks.push_back({x, y, Mark::Focus});
      // The nine pairs hold the eight directions and (0, 0), which must be skipped because Ray
      // would not end with it.
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          if (dx || dy) Ray(d, x, y, dx, dy);
      return d;
    case P::King:
    default:
      d.pieces = {{x, y, P::King, true}};
      d.marks.push_back({x, y, Mark::Focus});
      // Here the skipped pair (0, 0) would mark the king's own square as a move.
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          if (dx || dy) Step(d, x, y, dx, dy);
      return d;
  }
}

// The order of the cases is a contract with HelpManager: 0 to 4 are the normal rules and 5 to 8
// the special ones, matching NormalRulePages, SpecialRulePages and the order of the explanations.
// An index outside 0 to 8 draws the stalemate page.
Diagram RulePage(int index) {
  Diagram d;
  switch (index) {
    case 0:  // White and Black take turns, White first.
      return StartingPosition();
    case 1:  // Capturing: the rook takes the knight.
      d.pieces = {{1, 3, P::Rook, true}, {5, 3, P::Knight, false}, {6, 0, P::King, true}, {6, 7, P::King, false}};
      d.marks = {{1, 3, Mark::Focus}, {2, 3, Mark::Move}, {3, 3, Mark::Move}, {4, 3, Mark::Move}, {5, 3, Mark::Capture}};
      return d;
    case 2:  // Check: the rook attacks the king along the file.
      d.pieces = {{4, 0, P::Rook, true}, {6, 0, P::King, true}, {4, 7, P::King, false}, {1, 6, P::Pawn, false}};
      d.marks = {{4, 0, Mark::Focus}, {4, 7, Mark::Capture}};
      // The open squares e2 to e7 between the rook on e1 and the king on e8.
      for (int y = 1; y < 7; ++y) d.marks.push_back({4, y, Mark::Line});
      return d;
    case 3:  // Checkmate on the back rank.
      d.pieces = {{0, 7, P::Rook, true}, {6, 0, P::King, true}, {6, 7, P::King, false},
                  {5, 6, P::Pawn, false}, {6, 6, P::Pawn, false}, {7, 6, P::Pawn, false}};
      // The rook on a8 attacks along the rank through b8 to f8. h8 is marked too because the king
      // cannot escape there along the same line, and its own pawns fill f7, g7 and h7.
      d.marks = {{0, 7, Mark::Focus}, {6, 7, Mark::Capture}, {7, 7, Mark::Line}};
      for (int x = 1; x < 6; ++x) d.marks.push_back({x, 7, Mark::Line});
      return d;
    case 4:  // A draw: two bare kings cannot checkmate.
      d.pieces = {{4, 3, P::King, true}, {4, 5, P::King, false}};
      return d;
    case 5:  // Promotion: the pawn steps onto the last rank and becomes a queen.
      d.pieces = {{4, 6, P::Pawn, true}, {4, 7, P::Queen, true, true}, {0, 0, P::King, true}, {7, 4, P::King, false}};
      d.marks = {{4, 6, Mark::Focus}};
      return d;
    case 6:  // En passant: the black pawn came two squares and is taken as if it came one.
      d.pieces = {{4, 4, P::Pawn, true}, {3, 4, P::Pawn, false}, {6, 0, P::King, true}, {6, 7, P::King, false}};
      // The black pawn went from d7 to d5. The white pawn on e5 lands on d6, the square passed
      // over, so the move and the capture are marked on different squares.
      d.marks = {{4, 4, Mark::Focus}, {3, 6, Mark::From}, {3, 5, Mark::Move}, {3, 4, Mark::Capture}};
      return d;
    case 7:  // Castling on the king's side.
      // King and rook appear twice: solid on e1 and h1 before the move, see-through on g1 and f1
      // after it.
      d.pieces = {{4, 0, P::King, true}, {7, 0, P::Rook, true}, {0, 0, P::Rook, true},
                  {6, 0, P::King, true, true}, {5, 0, P::Rook, true, true}, {4, 7, P::King, false}};
      for (int x = 0; x < 8; ++x) {
        if (x != 3 && x != 4) d.pieces.push_back({x, 1, P::Pawn, true});
      }
      d.marks = {{4, 0, Mark::Focus}, {7, 0, Mark::Focus}};
      return d;
    case 8:  // Stalemate: Black to move, not in check, and no square to go to.
    default:
      // The queen on b6 covers a7, b7 and b8, the three squares next to the king on a8, but not a8
      // itself, so there is no check.
      d.pieces = {{0, 7, P::King, false}, {1, 5, P::Queen, true}, {2, 5, P::King, true}};
      d.marks = {{0, 7, Mark::Focus}, {0, 6, Mark::Line}, {1, 6, Mark::Line}, {1, 7, Mark::Line}};
      return d;
  }
}

Node* BuildBoard(Scene& s, Node* parent, std::string name, Vec2 pos, float square, const Diagram& d) {
  using namespace shell_style;
  // With a square of 54 the playing field is 432 wide and the frame adds 16.2 on each side, 464.4
  // in total.
  const float side = square * 8;
  const float frame = square * 0.3f;
  Node* board = MakePanel(s, parent, std::move(name), pos, {side + frame * 2, side + frame * 2}, Color::Rgb(120, 84, 56),
                          static_cast<int>(frame));
  board->GetComponent<Image>()->raycastTarget = false;
  const Color light = Color::Rgb(240, 217, 181), dark = Color::Rgb(181, 136, 99);
  // Centre of a square relative to the board's centre, with a1 at the bottom left. For a square of
  // 54, a1 lies at (-189, -189) and d4 at (-27, -27).
  auto center = [&](int x, int y) { return Vec2(-side / 2 + square * (x + 0.5f), -side / 2 + square * (y + 0.5f)); };
  auto quiet = [](Node* n) {
    if (auto* img = n->GetComponent<Image>()) img->raycastTarget = false;
    return n;
  };
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // a1 has the sum 0, which is even, and is therefore dark, as on a real board.
      quiet(MakePanel(s, board, fmt::format("Square {}{}", "abcdefgh"[x], y + 1), center(x, y), {square, square},
                      (x + y) % 2 == 0 ? dark : light));
    }
  }
  // Square tints under the pieces, dots over them.
  for (const Marked& m : d.marks) {
    const Vec2 c = center(m.x, m.y);
    switch (m.mark) {
      case Mark::Focus:
        quiet(MakePanel(s, board, "Focus", c, {square, square}, Color::Rgb(246, 214, 92, 190)));
        break;
      case Mark::Capture:
        quiet(MakePanel(s, board, "Capture", c, {square, square}, Color::Rgb(214, 72, 60, 170)));
        break;
      case Mark::Line:
        quiet(MakePanel(s, board, "Line", c, {square, square}, Color::Rgb(214, 72, 60, 80)));
        break;
      // Move and From are left for the loop after the pieces, so that their dots are not hidden by
      // one.
      default:
        break;
    }
  }
  for (const Placed& p : d.pieces) {
    const Vec2 c = center(p.x, p.y) + Vec2(0, square * 0.04f);
    const float size = square * 1.0f;
    Node* piece = s.CreateUiNode(fmt::format("{} {}", p.white ? "White" : "Black", PieceTypeName(p.type)), board);
    piece->Place(c, {square, square});
    // Applied to the body and to the outline alike, so that a ghost fades as a whole.
    const float alpha = p.ghost ? 0.45f : 1.0f;
    // A white piece is the filled shape in ivory with its outline drawn over it; a black one is
    // the filled shape in ink.
    Color body = p.white ? Color::Rgb(252, 250, 244) : Color::Rgb(40, 36, 34);
    body.a *= alpha;
    Text* fill = MakeText(s, piece, "Body", Glyph(p.type, false), {0, 0}, {square, square}, size, body);
    fill->wrap = false;
    if (p.white) {
      Color ink = Color::Rgb(44, 40, 38);
      ink.a *= alpha;
      Text* line = MakeText(s, piece, "Outline", Glyph(p.type, true), {0, 0}, {square, square}, size, ink);
      line->wrap = false;
    }
  }
  for (const Marked& m : d.marks) {
    const Vec2 c = center(m.x, m.y);
    if (m.mark == Mark::Move) {
      // A corner radius of half the side makes the panel a dot: for a square of 54 it is about 18
      // wide with a radius of 9.
      const float r = square * 0.34f;
      quiet(MakePanel(s, board, "Move", c, {r, r}, Color::Rgb(58, 140, 92, 210), static_cast<int>(r / 2)));
    } else if (m.mark == Mark::From) {
      const float r = square * 0.3f;
      quiet(MakePanel(s, board, "From", c, {r, r}, Color::Rgb(60, 50, 40, 90), static_cast<int>(r / 2)));
    }
  }
  return board;
}

}  // namespace help_diagram
