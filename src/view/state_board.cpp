/*
 * Draws a chess position on a flat UI panel and turns clicks and drags on it into square numbers.
 * Build makes the nodes once, and from then on Show recolours, hides and relabels them from a
 * stored copy of the state. Turning the board moves the cells, not the squares: cell and label
 * lists stay indexed by square, and the view side is worked out from the flipped flag. Moves are
 * not judged here; clicks and drops go out through callbacks, and the picture follows the state
 * given to Show.
 */
#include "view/state_board.h"

#include <cmath>
#include <cstdlib>

#include "common/shell_style.h"
#include "view/piece_art.h"

using namespace platform;

namespace {

// The arrow nodes are made once in Build, so a state with more arrows than this shows just the
// first four.
constexpr int MaxArrows = 4;

const std::array<std::shared_ptr<Sprite>, 6>& PieceSprites(bool white) {
  // Made on first use and then shared by every board until the program ends.
  static const auto w = view_art::MakePieceSprites(true, 1.0f);
  static const auto b = view_art::MakePieceSprites(false, 1.0f);
  return white ? w : b;
}

// A square's colour with `tint` laid over it at strength `a`.
Color Over(Color base, Color tint, float a) {
  // A plain mix per channel: base 0.2 under tint 1.0 at 0.55 gives 0.2 + 0.8 * 0.55 = 0.64. Alpha
  // is set to 1, so a translucent tint can't make the square see-through.
  return {base.r + (tint.r - base.r) * a, base.g + (tint.g - base.g) * a, base.b + (tint.b - base.b) * a, 1.0f};
}

}  // namespace

StateBoard* StateBoard::Build(Scene& s, Node* parent, std::string name, Vec2 pos, Vec2 size) {
  Node* board = MakePanel(s, parent, std::move(name), pos, size, shell_style::Walnut);
  board->GetComponent<Image>()->raycastTarget = false;
  auto* b = board->AddComponent<StateBoard>();
  b->squares_.resize(64);
  b->cells_.resize(64);
  for (int sq = 0; sq < 64; ++sq) {
    Node* cell = s.CreateUiNode("Square " + rules::SquareName(sq), board);
    b->cells_[sq] = cell;
    b->squares_[sq].back = AddFill(cell, shell_style::Cream, true);
    // The callback is looked up at click time, so the owner may set or change it after Build.
    cell->AddComponent<Button>()->onClick.AddListener([b, sq] {
      if (b->onSquare) b->onSquare(sq);
    });
    Node* dot = MakeFraction(s, cell, "Dot", {0.36f, 0.36f}, {0.64f, 0.64f});
    b->squares_[sq].dot = AddFill(dot, Color::Rgb(60, 90, 60, 150), false);
    dot->SetActive(false);
    Node* piece = MakeFraction(s, cell, "Piece", {0.04f, 0.04f}, {0.96f, 0.96f});
    b->squares_[sq].piece = AddFill(piece, Color::White(), false);
    b->squares_[sq].piece->preserveAspect = true;
    piece->SetActive(false);
  }
  for (int i = 0; i < MaxArrows; ++i) {
    ArrowNodes a;
    a.line = MakePanel(s, board, "Arrow Line " + std::to_string(i), {0, 0}, {10, 10}, Color::White(), 4);
    a.head = MakePanel(s, board, "Arrow Head " + std::to_string(i), {0, 0}, {20, 20}, Color::White(), 12);
    // Arrows lie across squares, so they must not take the pointer from the cells below.
    a.line->GetComponent<Image>()->raycastTarget = false;
    a.head->GetComponent<Image>()->raycastTarget = false;
    a.line->SetActive(false);
    a.head->SetActive(false);
    b->arrows_.push_back(a);
  }
  // Coordinates along the near and left edges, inside their squares: a file letter low on the
  // right, a rank number high on the left.
  for (int sq = 0; sq < 64; ++sq) {
    Node* f = MakeFraction(s, b->cells_[sq], "File", {0.66f, 0.0f}, {0.98f, 0.3f});
    Node* r = MakeFraction(s, b->cells_[sq], "Rank", {0.02f, 0.7f}, {0.34f, 1.0f});
    Text* ft = f->AddComponent<Text>();
    Text* rt = r->AddComponent<Text>();
    for (Text* t : {ft, rt}) {
      t->fontSize = 24;
      t->color = shell_style::Ink;
      t->wrap = false;
    }
    b->files_.push_back(ft);
    b->ranks_.push_back(rt);
  }
  Node* drag = MakePanel(s, board, "Drag Piece", {0, 0}, {size.x / 8, size.y / 8}, Color::White());
  b->dragPiece_ = drag->GetComponent<Image>();
  b->dragPiece_->raycastTarget = false;
  b->dragPiece_->preserveAspect = true;
  drag->SetActive(false);
  // Show places the cells only when the side changes, so the first placing has to be made here.
  b->PlaceCells();
  b->Show(b->state_);
  return b;
}

// Maps a canvas point to a square, or NoSquare when it is off the board or the board has no area.
// On a board 800 wide, a point 350 from the left gives 0.4375 * 8 = 3.5, so column 3, or file 4
// when flipped.
rules::Square StateBoard::SquareAt(Vec2 p) const {
  Vec2 c[4];
  GetNode().WorldCorners(c);
  const Vec2 span = c[2] - c[0];
  if (span.x <= 0 || span.y <= 0) return rules::NoSquare;
  const float fx = (p.x - c[0].x) / span.x, fy = (p.y - c[0].y) / span.y;
  // The far edges are excluded, as a fraction of exactly 1 would give column or row 8.
  if (fx < 0 || fx >= 1 || fy < 0 || fy >= 1) return rules::NoSquare;
  int x = static_cast<int>(fx * 8), y = static_cast<int>(fy * 8);
  if (state_.flipped) {
    x = 7 - x;
    y = 7 - y;
  }
  return rules::SquareAt(x, y);
}

void StateBoard::OnBeginDrag(const PointerEventData& e) {
  // The press position, not the current one: the pointer may have left the square by the time the
  // drag is recognised.
  dragFrom_ = SquareAt(e.pressPosition);
  if (dragFrom_ == rules::NoSquare || state_.position.At(dragFrom_) == NO_PIECE) {
    // With no source square, the later OnDrag and OnEndDrag calls of this gesture do nothing that
    // shows.
    dragFrom_ = rules::NoSquare;
    return;
  }
  const PieceCode code = state_.position.At(dragFrom_);
  // The sign of the code is the side and its size the piece type from 1, so -1 picks the first
  // black sprite.
  dragPiece_->sprite = PieceSprites(code > 0)[std::abs(code) - 1];
  dragPiece_->GetNode().Rect().sizeDelta = GetNode().RectSize() / 8.0f;
  squares_[static_cast<size_t>(dragFrom_)].piece->GetNode().SetActive(false);
  dragPiece_->GetNode().SetActive(true);
  OnDrag(e);
}

void StateBoard::OnDrag(const PointerEventData& e) {
  if (dragFrom_ == rules::NoSquare) return;
  // From canvas units to the board's own, about its centre.
  Vec2 c[4];
  GetNode().WorldCorners(c);
  const Vec2 span = c[2] - c[0], size = GetNode().RectSize();
  if (span.x <= 0 || span.y <= 0) return;
  const Vec2 at = e.position - (c[0] + c[2]) * 0.5f;
  // Corners are in canvas units, the anchored position in the board's own. If 800 board units span
  // 400 on the canvas, an offset of 100 becomes 200.
  dragPiece_->GetNode().Rect().anchoredPosition = {at.x * size.x / span.x, at.y * size.y / span.y};
}

void StateBoard::OnEndDrag(const PointerEventData& e) {
  const rules::Square from = dragFrom_;
  // Cleared before the callback, because Show hides the piece on the drag's source square, and the
  // callback may itself call Show.
  dragFrom_ = rules::NoSquare;
  dragPiece_->GetNode().SetActive(false);
  if (from == rules::NoSquare) return;
  const rules::Square to = SquareAt(e.position);
  // The target may be NoSquare or the source square itself; the handler has to cope with both.
  if (onDrop) onDrop(from, to);
  Show(state_);  // the piece back on its square unless the drop moved it
}

void StateBoard::PlaceCells() {
  // Remembers the side the cells were laid out for, which Show compares to skip needless placing.
  placedFlipped_ = state_.flipped;
  for (int sq = 0; sq < 64; ++sq) {
    const int x = rules::FileOf(sq), y = rules::RankOf(sq);
    const int vx = state_.flipped ? 7 - x : x, vy = state_.flipped ? 7 - y : y;
    RectTransform& r = cells_[sq]->Rect();
    // Anchors are fractions of the board, so cells follow its size: view column 7 runs from 0.875
    // to 1.
    r.anchorMin = {vx / 8.0f, vy / 8.0f};
    r.anchorMax = {(vx + 1) / 8.0f, (vy + 1) / 8.0f};
    r.sizeDelta = {0, 0};
    r.anchoredPosition = {0, 0};
  }
}

// The centre measured from the middle of the board, as seen from the current side. On a board 800
// wide, view column 0 gives 50 - 400 = -350.
Vec2 StateBoard::SquareCentre(rules::Square s) const {
  const Vec2 size = GetNode().RectSize();
  int x = rules::FileOf(s), y = rules::RankOf(s);
  if (state_.flipped) {
    x = 7 - x;
    y = 7 - y;
  }
  return {(x + 0.5f) * size.x / 8 - size.x / 2, (y + 0.5f) * size.y / 8 - size.y / 2};
}

void StateBoard::DrawArrow(ArrowNodes& a, const BoardState::Arrow& arrow) {
  const bool show = arrow.from != rules::NoSquare && arrow.to != rules::NoSquare;
  a.line->SetActive(show);
  a.head->SetActive(show);
  if (!show) return;
  const Vec2 p = SquareCentre(arrow.from), q = SquareCentre(arrow.to);
  const Vec2 d = q - p;
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  const float unit = GetNode().RectSize().x / 8;
  a.line->GetComponent<Image>()->color = arrow.color;
  a.head->GetComponent<Image>()->color = arrow.color;
  a.line->Rect().anchoredPosition = (p + q) * 0.5f;
  a.line->Rect().sizeDelta = {len, unit * 0.18f};
  // Radians to degrees: an arrow going equally right and up is turned by 45. The line is centred
  // between the squares, so its length reaches both centres.
  a.line->SetLocalEulerAngles({0, 0, std::atan2(d.y, d.x) * 57.29578f});
  a.head->Rect().anchoredPosition = q;
  a.head->Rect().sizeDelta = {unit * 0.42f, unit * 0.42f};
}

void StateBoard::Show(const BoardState& state) {
  // Kept even before the cells exist; later drags, hit tests and redraws all read this copy.
  state_ = state;
  if (squares_.empty()) return;
  if (placedFlipped_ != state_.flipped) PlaceCells();
  for (int s = 0; s < 64; ++s) {
    Cell& c = squares_[s];
    const bool light = (rules::FileOf(s) + rules::RankOf(s)) % 2 == 1;
    Color back = light ? shell_style::Cream : shell_style::Walnut;
    // Tints are laid one over another, so order matters: last move, marks, selection, then check,
    // which stays the strongest on a shared square.
    if (state_.lastMove && (state_.lastMove->first == s || state_.lastMove->second == s))
      back = Over(back, LastMoveColor, 0.55f);
    for (const BoardState::Mark& m : state_.marks)
      if (m.square == s) back = Over(back, m.color, m.color.a);
    if (state_.selected == s) back = Over(back, SelectColor, 0.75f);
    if (state_.check == s) back = Over(back, CheckColor, 0.7f);
    c.back->color = back;
    const PieceCode code = state_.position.At(s);
    // A piece being dragged stays hidden on its square even if a new state is shown mid-drag.
    c.piece->GetNode().SetActive(code != NO_PIECE && s != dragFrom_);
    if (code != NO_PIECE) c.piece->sprite = PieceSprites(code > 0)[std::abs(code) - 1];
    bool dest = false;
    for (rules::Square d : state_.destinations) dest = dest || d == s;
    c.dot->GetNode().SetActive(dest);
  }
  // Slots past the end of the list are given a default Arrow instead of being skipped, so they
  // don't keep one from an earlier state.
  for (size_t i = 0; i < arrows_.size(); ++i)
    DrawArrow(arrows_[i], i < state_.arrows.size() ? state_.arrows[i] : BoardState::Arrow{});
  // The labels of the squares along the near edge and the left edge as the board is turned.
  for (int sq = 0; sq < 64; ++sq) {
    const int x = rules::FileOf(sq), y = rules::RankOf(sq);
    // When flipped, rank 8 is nearest and file h is on the left, so the bottom left corner carries
    // both "h" and "8".
    const bool nearRow = y == (state_.flipped ? 7 : 0), leftColumn = x == (state_.flipped ? 7 : 0);
    files_[sq]->text = state_.coordinates && nearRow ? std::string(1, static_cast<char>('a' + x)) : "";
    ranks_[sq]->text = state_.coordinates && leftColumn ? std::string(1, static_cast<char>('1' + y)) : "";
  }
}
