// The board's own marks beyond the markers: the red square of a king in check and the file
// letters and rank numbers along the edges.
#include <cmath>
#include <string>

#include "records/save_data.h"
#include "view/board_view.h"
#include "view/game_hud.h"

using namespace platform;

namespace {

// Just above the last-move highlight, under the square-control tiles and the pieces.
constexpr float CheckY = 0.003f;
constexpr float LabelY = 0.003f;
// The labels lie on the frame: their centre this far outside the squares, in scene units.
constexpr float LabelOffset3D = 0.088f;
constexpr float LabelOffset2D = 0.092f;
constexpr float LabelHeight3D = 0.12f;
constexpr float LabelHeight2D = 0.13f;
constexpr Color LabelColor = Color::Rgb(244, 230, 200);

}  // namespace

void BoardView::BuildMarks(Scene& s) {
  checkMark = s.CreateNode("CheckEffect", boardRoot);
  checkMark->SetLocalEulerAngles({90, 0, 0});
  auto* sr = checkMark->AddComponent<SpriteRenderer>();
  sr->sprite = checkSprite;
  sr->color = checkColor;
  sr->sortingOrder = 1;
  checkMark->SetActive(false);

  coordinates = s.CreateNode("Coordinates", boardRoot);
  for (int i = 0; i < 8; ++i) {
    for (int kind = 0; kind < 2; ++kind) {
      const std::string text = kind == 0 ? std::string(1, static_cast<char>('a' + i)) : std::to_string(i + 1);
      Node* n = s.CreateNode((kind == 0 ? "File " : "Rank ") + text, coordinates);
      auto* label = n->AddComponent<SpriteRenderer>();
      label->color = LabelColor;
      label->sortingOrder = 1;
      (kind == 0 ? fileLabels : rankLabels)[static_cast<size_t>(i)] = n;
    }
  }
}

void BoardView::PlaceCoordinates() {
  if (!coordinates) return;
  shownCoordinates_ = SaveData::Coordinates();
  coordinates->SetActive(shownCoordinates_);
  const bool white = HumanWhite();
  const float offset = (mode2D_ ? LabelOffset2D : LabelOffset3D) / ModelSize;
  const float height = mode2D_ ? LabelHeight2D : LabelHeight3D;
  // The human's near edge holds the files, the human's left edge the ranks: rank 1 and the a-file
  // for White, rank 8 and the h-file for Black (whose view is turned half round).
  const float nearRank = white ? -0.5f - offset : 7.5f + offset;
  const float leftFile = white ? -0.5f - offset : 7.5f + offset;
  const Quat upright = EulerToQuat({90, white ? 0.0f : 180.0f, 0});
  for (int i = 0; i < 8; ++i) {
    const float at = static_cast<float>(i);
    struct {
      Node* node;
      float x, y;
      std::string text;
    } labels[2] = {{fileLabels[static_cast<size_t>(i)], at, nearRank, std::string(1, static_cast<char>('a' + i))},
                   {rankLabels[static_cast<size_t>(i)], leftFile, at, std::to_string(i + 1)}};
    for (auto& l : labels) {
      auto* sr = l.node->GetComponent<SpriteRenderer>();
      // The picture is made once per height (the 2D and 3D frames differ).
      if (!sr->sprite || std::abs(sr->sprite->PixelSize().y / sr->sprite->pixelsPerUnit - height) > 1e-4f) sr->sprite = view_art::MakeLabelSprite(l.text, height);
      l.node->SetLocalPosition(GetPiecePos(l.x, l.y, pieceOriginalPos) + Vec3(0, LabelY, 0));
      l.node->SetRotation(upright);
    }
  }
}

void BoardView::ShowCheck(bool shown, int x, int y) {
  if (!checkMark) return;
  BoardState s = state_;
  s.check = shown && x >= 0 && y >= 0 ? rules::SquareAt(x, y) : rules::NoSquare;
  Show(s);
  // The banner speaks of the position shown: a check taken back or stepped away from goes at once.
  if (s.check == rules::NoSquare && hud) hud->guide.HideCheckBanner();
}

void BoardView::DrawCheck() {
  if (!checkMark) return;
  if (state_.check == rules::NoSquare) {
    checkMark->SetActive(false);
    return;
  }
  checkMark->SetLocalPosition(GetPiecePos(static_cast<float>(rules::FileOf(state_.check)),
                                          static_cast<float>(rules::RankOf(state_.check)), pieceOriginalPos) +
                              Vec3(0, CheckY, 0));
  checkMark->SetActive(true);
}

void BoardView::ShowCheckBanner() {
  if (hud) hud->guide.ShowCheckBanner();
}

void BoardView::ShowReason(std::string_view textKey) {
  if (hud) hud->guide.ShowReason(textKey);
}

void BoardView::ShowStoreFailure(std::string_view textKey) {
  if (hud) hud->guide.ShowNotice(textKey);
}
