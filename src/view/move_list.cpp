#include "view/move_list.h"

#include <algorithm>
#include <cmath>

#include "common/localization.h"
#include "common/pgn_text.h"
#include "game/game_notation.h"
#include "game/piece_manager.h"
#include "notation/pgn.h"
#include "platform/clipboard.h"
#include "platform/ui/text_engine.h"
#include "records/save_data.h"
#include "review/game_review.h"
#include "view/game_hud.h"
#include "view/game_style.h"
#include "view/state_board.h"

using namespace platform;
using namespace game_style;

namespace {

constexpr Color StripColor = Color(0, 0, 0, 0.22f);
constexpr Color NumberInk = Color::Rgb(190, 205, 196);
constexpr Color MoveInk = Paper;
constexpr Color MarkColor = Accent;
constexpr float FontSize = 28;
// A chip is a fingertip (44 px on a 360 px wide phone) both ways: in a replay a tap on it goes there.
constexpr float ChipHeight = 88;
constexpr float ChipMinWidth = 88;
constexpr float Gap = 4;
constexpr float LineStep = ChipHeight + Gap;  // wrapped lines
constexpr float Pad = 10;

// Upright: the strip between the thinking gauge and the board's frame, the two copy buttons at its
// right end. Wide: a box in the column right of the board, between the thinking gauge and the player's
// tag, with the buttons beside it.
constexpr Vec2 StripPos{-114, 400}, StripSize{472, ChipHeight};  // level with the copy buttons
constexpr Vec2 BoxPos{258, 23}, BoxSize{326, 100};
constexpr Vec2 ButtonSize{108, 88}, ButtonSizeWide{92, 88};  // a fingertip on a phone
constexpr Vec2 PgnPos{184, 400}, FenPos{298, 400};
constexpr Vec2 PgnPosWide{474, 29}, FenPosWide{572, 29};  // side by side right of the list

// Measures at the FontSize the chips are drawn with; another size would make the chip widths
// wrong.
float TextWidth(const std::string& t) { return LayoutText(CurrentTextEngine(), t, FontSize, 0).width; }

Node* CopyButton(Scene& s, Node* canvas, std::string name, const std::string& key, Vec2 pos, Vec2 wide) {
  Node* b = MakePanel(s, canvas, std::move(name), pos, ButtonSize, Paper, 16);
  InLandscape(b, wide, ButtonSizeWide);
  b->AddComponent<Button>();
  Text* t = MakeText(s, b, "Text", "", {0, 0}, ButtonSize, 24, Ink);
  t->GetNode().Stretch(4);
  t->bestFit = true;
  t->wrap = false;
  t->minFontSize = 24;  // 12 px on a 360 px wide phone: a longer label takes two lines
  t->wrapWhenTooLong = true;
  t->lineSpacing = 0.9f;
  t->GetNode().AddComponent<KeyedText>()->SetKey(key);
  return b;
}

}  // namespace

void MoveListView::Build(Scene& s, Node* canvas) {
  scene_ = &s;
  scroll = MakeScrollView(s, canvas, "Move List", StripPos, StripSize, {10, StripSize.y});
  root = &scroll->GetNode();
  InLandscape(root, BoxPos, BoxSize);
  auto* back = root->GetComponent<Image>();
  if (!back) back = root->AddComponent<Image>();
  back->color = StripColor;
  back->sprite = Sprite::RoundedRect(14);
  back->type = Image::Type::Sliced;

  copyPgnButton = CopyButton(s, canvas, "Copy PGN Button", "game.copyPgn", PgnPos, PgnPosWide);
  copyPgnButton->GetComponent<Button>()->onClick.AddListener([this] {
    if (pm_) CopyPgn(*pm_);
  });
  copyFenButton = CopyButton(s, canvas, "Copy FEN Button", "game.copyFen", FenPos, FenPosWide);
  copyFenButton->GetComponent<Button>()->onClick.AddListener([this] {
    if (pm_) CopyFen(*pm_);
  });

  toast = MakePanel(s, canvas, "Toast", {0, 385}, {520, 54}, Ebony.WithAlpha(0.92f), 30);
  InLandscape(toast, {360, 14}, {530, 60});
  toast->GetComponent<Image>()->raycastTarget = false;
  toastText = MakeText(s, toast, "Text", "", {0, 0}, {500, 50}, 26, Paper);
  toastText->GetNode().Stretch(10);
  toastText->bestFit = true;
  toast->SetActive(false);

  // Over the board it takes every touch, so the game's board takes no move while it shows.
  preview = MakePanel(s, canvas, "Move Preview", {0, 0}, {720, 720}, Ebony.WithAlpha(0.88f), 18);
  previewBoard = StateBoard::Build(s, preview, "Board", {0, 0}, {600, 600});
  previewBoard->onSquare = [this](rules::Square) { ClosePreview(); };
  previewBoard->onDrop = [this](rules::Square, rules::Square) { ClosePreview(); };
  previewBack = MakePanel(s, preview, "Back Button", {0, 0}, {360, 64}, Paper, 16);
  previewBack->AddComponent<Button>()->onClick.AddListener([this] { ClosePreview(); });
  Text* label = MakeText(s, previewBack, "Text", "", {0, 0}, {340, 60}, 28, Ink);
  label->GetNode().Stretch(4);
  label->bestFit = true;
  label->GetNode().AddComponent<KeyedText>()->SetKey("game.backToGame");
  preview->SetActive(false);
}

void MoveListView::Preview(int halfMove) {
  const int last = list_.Items().empty() ? -1 : list_.Items().back().halfMove;
  if (!preview || !pm_ || halfMove < 0 || halfMove >= last) {
    ClosePreview();
    return;
  }
  // The game's own record from its start (odds, handicap); the controller is not touched.
  const std::optional<ReviewGame> game = ReviewGameOfRecord(record_, drop_, handicap_);
  if (!game || halfMove >= static_cast<int>(game->plies.size())) {
    ClosePreview();
    return;
  }
  const ReviewPly& ply = game->plies[static_cast<size_t>(halfMove)];
  BoardState st;
  st.position = ply.before.Play(ply.move);
  st.flipped = !pm_->White();
  st.lastMove = {{ply.move.From(), ply.move.To()}};
  if (st.position.InCheck())
    for (rules::Square q = 0; q < 64; ++q)
      if (st.position.At(q) == (st.position.WhiteToMove() ? W_KING : B_KING)) st.check = q;
  // Square in the board's area, the button along its foot.
  const Vec4 area = boardArea ? boardArea() : Vec4(0, 0, CanvasWidth, CanvasHeight);
  const Vec2 room{area.z - area.x, area.w - area.y};
  constexpr float ButtonRoom = 80;
  const float side = std::max(100.0f, std::min(room.x - 16, room.y - ButtonRoom - 16));
  preview->Rect().anchoredPosition = {(area.x + area.z - CanvasWidth) / 2, (area.y + area.w - CanvasHeight) / 2};
  preview->Rect().sizeDelta = room;
  previewBoard->GetNode().Rect().anchoredPosition = {0, ButtonRoom / 2};
  previewBoard->GetNode().Rect().sizeDelta = {side, side};
  previewBack->Rect().anchoredPosition = {0, ButtonRoom / 2 - side / 2 - ButtonRoom / 2};
  previewBoard->Show(st);
  preview->SetActive(true);
  preview_ = halfMove;
}

void MoveListView::ClosePreview() {
  preview_ = -1;
  if (preview && preview->ActiveSelf()) preview->SetActive(false);
}

void MoveListView::FitToCanvas() {
  if (!root) return;
  // The room a canvas longer than the bare one leaves between the strip (or the box) and the
  // board goes to the moves, in whole lines: upright the strip grows down from its top, wide
  // the box grows both ways.
  auto* o = root->GetComponent<Oriented>();
  if (!o) return;
  const bool wide = CanvasLandscape();
  const float extra = wide ? CanvasHeight - CanvasShortSide : (CanvasHeight - CanvasLongSide) / 2;
  const float lines = std::floor(std::max(0.0f, extra - Pad) / LineStep);
  RectTransform r = wide ? o->landscape : o->portrait;
  const float grow = lines * LineStep;
  r.sizeDelta.y += grow;
  if (!wide) r.anchoredPosition.y -= grow / 2;
  root->Rect() = r;
}

bool MoveListView::Wraps() const { return root && root->RectSize().y >= ChipHeight + LineStep; }

// A game that cannot be written leaves the clipboard as it was and shows the reason instead.
void MoveListView::CopyPgn(PieceManager& pm) {
  const PgnWriteResult w = WritePgn(PgnGameOfLive(pm));
  if (!w.ok()) {
    ShowToast(PgnProblemText(*w.problem));
    return;
  }
  if (CurrentClipboard().SetText(w.text)) ShowToast(Localization::GetText("game.copied"));
}

void MoveListView::CopyFen(PieceManager& pm) {
  // The position shown; a handicap's skipped Black turns count in the move number.
  if (CurrentClipboard().SetText(FenOf(pm))) ShowToast(Localization::GetText("game.copied"));
}

void MoveListView::ShowToast(const std::string& text) {
  toastText->text = text;
  toast->SetActive(true);
  // Update counts this down; a second toast replaces the text and starts the time afresh.
  toastLeft_ = 2.0f;
}

Node* MoveListView::ChipOf(int halfMove) const {
  for (const auto& [h, n] : chips_)
    if (h == halfMove) return n;
  return nullptr;
}

// Steps one half-move at a time with animation off, then restores the caller's setting. Does
// nothing while an animation runs.
void MoveListView::GoTo(PieceManager& pm, int plies) {
  if (pm.AnimationNow()) return;
  const bool anime = pm.ChessAnime();
  pm.SetChessAnime(false);
  while (pm.nante < plies) {
    const int before = pm.nante;
    pm.NextFromKifu();
    // A step that leaves nante unchanged means the record has no further move that way; without
    // this check the loop would never end.
    if (pm.nante == before) break;
  }
  while (pm.nante > plies) {
    const int before = pm.nante;
    pm.PrevFromKifu();
    if (pm.nante == before) break;
  }
  pm.SetChessAnime(anime);
}

void MoveListView::Update(PieceManager& pm, float dt) {
  if (!root) return;
  pm_ = &pm;
  if (toastLeft_ > 0) {
    toastLeft_ -= dt;
    if (toastLeft_ <= 0) toast->SetActive(false);
  }
  // A lesson is not a game of record.
  const bool show = !PieceManager::Beginner;
  for (Node* n : {copyPgnButton, copyFenButton})
    if (n->ActiveSelf() != show) n->SetActive(show);
  if (!show || PieceManager::IsLoadKifu()) ClosePreview();
  const bool covered = coveredBy && coveredBy->ActiveSelf() && !CanvasLandscape();
  if (root->ActiveSelf() != (show && !covered)) root->SetActive(show && !covered);
  if (!show || covered) return;
  // The canvas turned: the strip became the box or back.
  if (root->RectSize() != size_) {
    size_ = root->RectSize();
    record_.clear();
    drop_ = -1;
  }
  replay_ = PieceManager::IsLoadKifu();
  const std::string& record = replay_ ? pm.kifuAll : pm.kifu;
  const int drop = replay_ ? (pm.taikyokuLog ? pm.taikyokuLog->drop : 0) : SaveData::Drop();
  const int handicap = replay_ ? (pm.taikyokuLog ? pm.taikyokuLog->handicap : 0) : SaveData::Handicap();
  // A new move closes the preview: the game goes on.
  if (record != record_ || drop != drop_ || handicap != handicap_) ClosePreview();
  const int marked = replay_ ? pm.nante - 1 : preview_;
  if (record == record_ && drop == drop_ && handicap == handicap_) {
    if (marked != marked_) {
      marked_ = marked;
      for (const auto& [h, n] : chips_)
        if (auto* img = n->GetComponent<Image>()) img->color = h == marked_ ? MarkColor : Color(0, 0, 0, 0);
      Follow();
    }
    return;
  }
  record_ = record;
  drop_ = drop, handicap_ = handicap;
  marked_ = marked;
  list_.Update(record, drop, handicap);
  Rebuild(pm);
}

void MoveListView::Rebuild(PieceManager& pm) {
  Node* content = scroll->content;
  for (Node* c : content->Children()) Node::Destroy(c);
  chips_.clear();
  const Vec2 view = root->RectSize();
  const bool wrap = Wraps();
  scroll->horizontal = !wrap;
  scroll->vertical = wrap;
  // Chips run left to right; wrapped, a line ends where the next chip (a move with its number)
  // would not fit, and the lines go down from the top.
  // Wrapped, what the whole lines leave of the box's height is split above and below them.
  const float top = wrap ? std::fmod(view.y + Gap, LineStep) / 2 : 0;
  float x = Pad, y = wrap ? -top - ChipHeight / 2 : 0;
  auto fit = [&](float w) {
    if (wrap && x > Pad && x + w > view.x - Pad) {
      x = Pad;
      y -= LineStep;
    }
  };
  auto place = [&](Node* n, float w) {
    n->Rect().anchorMin = n->Rect().anchorMax = {0, wrap ? 1.0f : 0.5f};
    n->Rect().pivot = {0, 0.5f};
    n->Rect().anchoredPosition = {x, y};
    n->Rect().sizeDelta = {w, ChipHeight};
    x += w + Gap;
  };
  PieceManager* p = &pm;
  for (const SanListItem& item : list_.Items()) {
    const float w = std::max(TextWidth(item.san) + 18, ChipMinWidth);
    if (item.white || item.halfMove == 0 || (&item == &list_.Items().front())) {
      const std::string number = std::to_string(item.number) + (item.white ? "." : "...");
      const float nw = TextWidth(number) + 6;
      fit(nw + Gap + w);
      Text* t = MakeText(*scene_, content, "Number", number, {0, 0}, {10, ChipHeight}, FontSize, NumberInk);
      t->alignment = TextAnchor::MiddleRight;
      t->wrap = false;
      place(&t->GetNode(), nw);
    } else {
      fit(w);
    }
    Node* chip = MakePanel(*scene_, content, "Move " + std::to_string(item.halfMove), {0, 0}, {w, ChipHeight},
                           item.halfMove >= 0 && item.halfMove == marked_ ? MarkColor : Color(0, 0, 0, 0), 12);
    place(chip, w);
    Text* t = MakeText(*scene_, chip, "Text", item.san, {0, 0}, {w, ChipHeight}, FontSize,
                       item.halfMove < 0 ? NumberInk : MoveInk);
    t->GetNode().Stretch();
    t->wrap = false;
    t->bold = item.halfMove >= 0;
    if (item.halfMove >= 0) {
      chips_.emplace_back(item.halfMove, chip);
      auto* b = chip->AddComponent<Button>();
      b->targetGraphic = chip->GetComponent<Image>();
      const int h = item.halfMove;
      if (replay_) b->onClick.AddListener([p, h] { GoTo(*p, h + 1); });
      else b->onClick.AddListener([this, h] { Preview(h); });
    } else if (auto* img = chip->GetComponent<Image>()) {
      img->raycastTarget = false;
    }
  }
  if (wrap) content->Rect().sizeDelta = {view.x, std::max(-y + ChipHeight / 2 + top, view.y)};
  else content->Rect().sizeDelta = {std::max(x + 6, 10.0f), view.y};
  Follow();
}

// Keeps the marked move (in a replay) or the last move in view.
void MoveListView::Follow() {
  if (!scroll || !scroll->content) return;
  const Vec2 view = root->RectSize(), total = scroll->content->RectSize();
  const bool wrap = Wraps();
  const float range = wrap ? total.y - view.y : total.x - view.x;
  // Everything fits, so rest at the left end or the top.
  if (range <= 0) {
    scroll->SetNormalizedPosition({0, 1});
    return;
  }
  // Along the strip 1 is its end; down the box 0 is its foot.
  float pos = 1.0f;
  if (replay_) {
    pos = 0.0f;
    // No chip is marked at the start of a replay, which leaves the list at its beginning.
    if (Node* chip = ChipOf(marked_)) {
      const float at = wrap ? -chip->Rect().anchoredPosition.y : chip->Rect().anchoredPosition.x + chip->Rect().sizeDelta.x / 2;
      // Centres the chip where it can: in a 472-wide strip with content 1000 wide, a chip centred
      // at 500 gives (500 - 236) / 528 = 0.5. The clamp holds the ends.
      pos = std::clamp((at - (wrap ? view.y : view.x) / 2) / range, 0.0f, 1.0f);
    }
  }
  scroll->SetNormalizedPosition(wrap ? Vec2(0, 1 - pos) : Vec2(pos, 0));
}
