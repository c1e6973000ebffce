#pragma once
// Small chess boards of the help pages, drawn from squares and chess glyphs: how one piece moves,
// and one picture per rules page. Squares use White's coordinates (x file 0 = a, y rank 0 = 1).
#include <string>
#include <vector>

#include "chess/chess_types.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace help_diagram {

enum class Mark {
  Move,     // a square the piece can go to (green dot)
  Capture,  // an enemy piece it can take, or a king in check (red)
  Focus,    // the piece the page is about (warm yellow)
  Line,     // a square under attack (faint red)
  From,     // where a piece came from (faint dot)
};

struct Placed {
  int x, y;
  PieceType type;
  bool white;
  bool ghost = false;  // where a piece will stand: drawn see-through
};

struct Marked {
  int x, y;
  Mark mark;
};

struct Diagram {
  std::vector<Placed> pieces;
  std::vector<Marked> marks;
};

inline constexpr int NormalRulePages = 5;
inline constexpr int SpecialRulePages = 4;

// How `type` moves, from a square near the middle.
Diagram PieceDiagram(PieceType type);
// Page `index` of the rules: five normal-rule pages, then promotion, en passant, castling and
// stalemate.
Diagram RulePage(int index);

// The glyph of a piece: the filled shape, or its outline.
const char* Glyph(PieceType type, bool outline);

// Builds the board as a UI node of 8 * square units (plus a frame) under `parent`.
platform::Node* BuildBoard(platform::Scene& s, platform::Node* parent, std::string name, platform::Vec2 pos,
                           float square, const Diagram& d);

}  // namespace help_diagram
