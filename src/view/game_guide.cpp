/*
 * Builds the messages and helper buttons around the game board, hidden at first except for the "?"
 * button, and then runs them by switching their nodes on and off. Build has to come first, since
 * the other methods use its nodes, mostly without a null test. Showing the banner or the reason
 * line resets its timer and opacity; Update, called every frame, counts the timers up, fades and
 * hides. The legend and the result button have no timer: clicks drive them, while Update may open
 * the legend once and drops the result button when its panel is destroyed or visible again.
 */
#include "view/game_guide.h"

#include <algorithm>

#include "common/localization.h"
#include "game/piece_manager.h"
#include "records/save_data.h"
#include "view/board_view.h"
#include "view/game_hud.h"
#include "view/game_style.h"

using namespace platform;
using namespace game_style;

namespace {

constexpr Color CheckRed = Color::Rgb(214, 58, 48);
constexpr Color LightSquare = Color::Rgb(238, 220, 186);

// The corner value is half the shorter side: {88, 88} gives 44 and a round button, {360, 90} gives
// 45 and a pill. The label may shrink down to size 14 to fit longer translations.
Node* GuideButton(Scene& s, Node* parent, std::string name, const std::string& key, Vec2 pos, Vec2 size, Color bg,
                  Color fg, float fontSize) {
  Node* b = MakePanel(s, parent, std::move(name), pos, size, bg, static_cast<int>(std::min(size.x, size.y) / 2));
  b->AddComponent<Button>();
  Text* t = MakeText(s, b, "Text", "", {0, 0}, size, fontSize, fg);
  t->GetNode().Stretch(4);
  t->bold = true;
  t->bestFit = true;
  t->minFontSize = 14;
  Keyed(t, key);
  return b;
}

// Changes the node's own Image, not its children's; a node without an Image is left as it is.
void NoRaycast(Node* n) {
  if (auto* i = n->GetComponent<Image>()) i->raycastTarget = false;
}

}  // namespace

void GameGuide::Build(Scene& s, Node* canvas, const BoardView* board) {
  // The banner: a short red ribbon over the middle of the board.
  checkBanner = MakePanel(s, canvas, "Check Banner", {0, 0}, {380, 110}, CheckRed.WithAlpha(0.92f), 30);
  NoRaycast(checkBanner);
  // SetAlpha works through this group, fading ribbon and text together; without it the fade would
  // silently do nothing.
  checkBanner->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  Text* bt = MakeText(s, checkBanner, "Text", "", {0, 0}, {360, 100}, 58, Color::White());
  bt->bold = true;
  bt->bestFit = true;
  Keyed(bt, "game.check");
  InLandscape(checkBanner, {-280, 0});  // landscape: the board stands at the left
  checkBanner->SetActive(false);

  // The reason line: one line on a dark pill just under the board.
  reasonLine = MakePanel(s, canvas, "Reason Line", {0, -408}, {712, 90}, Color::Rgb(30, 27, 25).WithAlpha(0.96f), 30);
  NoRaycast(reasonLine);
  reasonLine->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  reasonText = MakeText(s, reasonLine, "Text", "", {0, 0}, {684, 70}, 27, Paper);
  reasonText->wrap = true;  // one line in English; the longer Japanese lines may take two
  reasonText->bestFit = true;
  reasonText->minFontSize = 14;
  // Landscape: over the foot of the board, clear of the column.
  InLandscape(reasonLine, {-280, -296}, {680, 90});
  InLandscape(reasonText, {0, 0}, {652, 70});
  reasonLine->SetActive(false);

  // "?" opens the legend.
  legendButton = GuideButton(s, canvas, "Legend Button", "legend.open", {96, 592}, {88, 88}, Paper, Ink, 36);
  InLandscape(legendButton, {530, 224});  // landscape: right of the opponent's tag
  // The listeners keep a bare `this`, so the guide must stay at the same address for as long as
  // its buttons can be pressed.
  legendButton->GetComponent<Button>()->onClick.AddListener([this] { OpenLegend(); });

  // The legend: a card over a dimmed board; a press anywhere closes it.
  legendPanel = s.CreateUiNode("Legend", canvas);
  legendPanel->Stretch();
  // Created before the card, so the card is drawn over the dimming.
  Node* filter = MakePanel(s, legendPanel, "Back Filter", {0, 0}, {CanvasWidth, CanvasHeight}, Color(0, 0, 0, 0.45f));
  filter->Stretch();
  filter->AddComponent<Button>()->onClick.AddListener([this] { CloseLegend(); });
  // Landscape: a wide card with the rows in two columns, the overlay and the close under them.
  Node* card = MakePanel(s, legendPanel, "Frame", {0, 10}, {660, 900}, Card, 30);
  InLandscape(card, {0, 0}, {1180, 680});
  Text* title = MakeText(s, card, "Title", "", {0, 400}, {600, 64}, 38, Ink);
  InLandscape(title, {0, 290});
  title->bold = true;
  Keyed(title, "legend.title");
  struct Row {
    const char* key;
    std::shared_ptr<Sprite> sprite;
    Color tint;
    std::shared_ptr<Sprite> extra;  // a second picture on the same tile (the green ring)
    Color extraTint;
  };
  const Color green = Color::Rgb(80, 220, 110);
  std::vector<Row> rows;
  // Without a board there are no marker pictures, so the legend keeps only its title, the overlay
  // text and the close button.
  if (board) {
    // The order matters: it is the order upright, and the first four entries form the left column
    // in landscape.
    rows = {
        {"legend.move", board->moveSprite, Color::White(), nullptr, {}},
        {"legend.danger", board->moveSprite, BoardView::moveDominanceColor, nullptr, {}},
        {"legend.capture", board->attackSprite, Color::Cyan(), nullptr, {}},
        {"legend.special", board->moveSprite, Color::Cyan(), board->ringSprite, green},
        {"legend.lastMove", board->highlightSprite, Color::Rgb(246, 212, 90, 150), nullptr, {}},
        {"legend.check", board->checkSprite, BoardView::checkColor, nullptr, {}},
        {"legend.hint", board->hintSprite, BoardView::hintColor, nullptr, {}},
    };
  }
  const float top = 310, step = 84;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Upright, row 0 stands at 310 and row 6 at 310 - 84 * 6 = -194.
    const float y = top - step * static_cast<float>(i);
    // Rows 0 to 3 go left and the rest right, with i % 4 starting again from the top: row 3 gets
    // (-290, -59), row 4 gets (290, 205).
    const float wideX = i < 4 ? -290.0f : 290.0f, wideY = 205 - 88 * static_cast<float>(i % 4);
    Node* tile = MakePanel(s, card, std::string("Tile ") + rows[i].key, {-250, y}, {74, 74}, LightSquare, 8);
    InLandscape(tile, {wideX - 230, wideY});
    NoRaycast(tile);
    for (int layer = 0; layer < 2; ++layer) {
      const auto& sprite = layer == 0 ? rows[i].sprite : rows[i].extra;
      // A row without a second picture, or a marker without a sprite, adds no node for that layer.
      if (!sprite) continue;
      Node* pic = s.CreateUiNode(layer == 0 ? "Picture" : "Ring", tile);
      pic->Place({0, 0}, {70, 70});
      auto* img = pic->AddComponent<Image>();
      img->sprite = sprite;
      img->color = layer == 0 ? rows[i].tint : rows[i].extraTint;
      img->preserveAspect = true;
      img->raycastTarget = false;
    }
    Text* t = MakeText(s, card, std::string("Text ") + rows[i].key, "", {60, y}, {500, 80}, 25, Ink);
    InLandscape(t, {wideX + 50, wideY}, {440, 80});
    t->alignment = TextAnchor::MiddleLeft;
    t->bestFit = true;
    t->minFontSize = 15;
    Keyed(t, rows[i].key);
  }
  // The square-control overlay: White's, Black's and a shared square.
  const float oy = top - step * static_cast<float>(rows.size()) - 20;
  // After seven rows oy is 310 - 84 * 7 - 20 = -298; with no rows it is 290, so the text below
  // moves up.
  if (board) {
    // Indices into dominanceSpriteList, which must hold at least five entries.
    const int samples[3] = {1, 3, 4};
    for (int k = 0; k < 3; ++k) {
      // Tiles 40 wide at a step of 42 leave a gap of 2: their centres are -302, -260 and -218.
      Node* tile = MakePanel(s, card, "Overlay Tile " + std::to_string(k), {-302 + 42.0f * static_cast<float>(k), oy},
                             {40, 80}, LightSquare, 6);
      InLandscape(tile, {-282 + 42.0f * static_cast<float>(k), -160});
      NoRaycast(tile);
      Node* pic = s.CreateUiNode("Picture", tile);
      pic->Place({0, 0}, {40, 80});
      auto* img = pic->AddComponent<Image>();
      img->sprite = board->dominanceSpriteList[static_cast<size_t>(samples[k])];
      img->raycastTarget = false;
    }
  }
  Text* ot = MakeText(s, card, "Text legend.overlay", "", {60, oy}, {500, 100}, 24, Ink);
  InLandscape(ot, {190, -160}, {700, 100});
  ot->alignment = TextAnchor::MiddleLeft;
  ot->bestFit = true;
  ot->minFontSize = 14;
  Keyed(ot, "legend.overlay");
  Node* close = GuideButton(s, card, "Close Button", "legend.close", {0, -395}, {360, 90}, Accent, Color::White(), 34);
  InLandscape(close, {0, -278});
  close->GetComponent<Button>()->onClick.AddListener([this] { CloseLegend(); });
  legendPanel->SetActive(false);

  // Brings a result panel back after "View the board".
  resultBackButton = GuideButton(s, canvas, "Result Back Button", "result.showAgain", {0, -486}, {704, 88}, Accent,
                                 Color::White(), 30);
  InLandscape(resultBackButton, {360, -220}, {560, 88});  // landscape: in the column, where resign stood
  resultBackButton->GetComponent<Button>()->onClick.AddListener([this] { BringResultBack(); });
  resultBackButton->SetActive(false);
}

// The Place methods set the position alone and leave the size from Build.
void GameGuide::PlaceCheckBanner(Vec2 pos) { checkBanner->Rect().anchoredPosition = pos; }
void GameGuide::PlaceReasonLine(Vec2 pos) { reasonLine->Rect().anchoredPosition = pos; }
void GameGuide::PlaceLegendButton(Vec2 pos) { legendButton->Rect().anchoredPosition = pos; }
void GameGuide::PlaceResultBackButton(Vec2 pos) { resultBackButton->Rect().anchoredPosition = pos; }

void GameGuide::SetAlpha(Node* n, float a) {
  if (auto* g = n->GetComponent<CanvasGroup>()) g->alpha = a;
}

void GameGuide::ShowCheckBanner() {
  // Showing the banner again while it fades starts its full time over, at full opacity.
  bannerTimer_ = 0;
  SetAlpha(checkBanner, 1);
  checkBanner->SetActive(true);
}

void GameGuide::HideCheckBanner() { checkBanner->SetActive(false); }

void GameGuide::ShowReason(std::string_view textKey) {
  // An empty key leaves the current line and its timer untouched.
  if (textKey.empty()) return;
  reasonKey_ = std::string(textKey);
  // The label gets its KeyedText on the first reason; later ones change that component's key, so a
  // second is not added to the same label.
  if (auto* k = reasonText->GetNode().GetComponent<KeyedText>()) k->SetKey(reasonKey_);
  else Keyed(reasonText, reasonKey_);
  reasonTimer_ = 0;
  SetAlpha(reasonLine, 1);
  reasonLine->SetActive(true);
}

void GameGuide::ShowNotice(std::string_view textKey) {
  ShowReason(textKey);
  reasonLine->SetAsLastSibling();
  // Must follow ShowReason, which sets the timer to 0. Starting at -2.6, the line stays 5.2
  // seconds before it fades.
  reasonTimer_ = -ReasonTime;
}

void GameGuide::OpenLegend() {
  // Dialogs created after the legend would otherwise be drawn over it.
  legendPanel->SetAsLastSibling();  // over everything else of the screen
  legendPanel->SetActive(true);
  // Opening by the "?" button counts too, so the automatic opening in Update does not follow
  // later.
  SaveData::SetLegendShown(true);
}

void GameGuide::CloseLegend() { legendPanel->SetActive(false); }

// Answers false before Build, when there is no panel yet.
bool GameGuide::LegendOpen() const { return legendPanel && legendPanel->ActiveSelf(); }

void GameGuide::SeeBoard(Node* panel) {
  if (!panel) return;
  // The panel has to be inactive while it is remembered, as Update takes an active one as already
  // back and drops the button.
  panel->SetActive(false);
  hiddenPanel_ = panel;
  resultBackButton->SetActive(true);
}

void GameGuide::BringResultBack() {
  // The panel may have been destroyed while it was hidden; then only the button goes away.
  if (hiddenPanel_ && !hiddenPanel_->IsDestroyed()) hiddenPanel_->SetActive(true);
  hiddenPanel_ = nullptr;
  resultBackButton->SetActive(false);
}

void GameGuide::Update(float dt) {
  // Waits until `pm` is set, which GameHud::Update does just before calling this.
  if (!legendChecked_ && pm) {
    // Once, before the first ordinary game: what the marks mean.
    legendChecked_ = true;
    // A lesson or a replay uses up this guide's one check without marking the legend as shown, so
    // a later guide can still open it.
    if (!SaveData::LegendShown() && !PieceManager::Beginner && !PieceManager::IsLoadKifu()) OpenLegend();
  }
  if (checkBanner->ActiveSelf()) {
    bannerTimer_ += dt;
    // Full for 1 second, then a linear fade: at 1.175 the alpha is 1 - 0.175 / 0.35 = 0.5, and at
    // 1.35 the banner is hidden.
    if (bannerTimer_ >= BannerTime + FadeTime) checkBanner->SetActive(false);
    else if (bannerTimer_ > BannerTime) SetAlpha(checkBanner, 1 - (bannerTimer_ - BannerTime) / FadeTime);
  }
  if (reasonLine->ActiveSelf()) {
    reasonTimer_ += dt;
    // The same fade, from 2.6 to 2.95; a notice's negative start only lengthens the time before
    // it.
    if (reasonTimer_ >= ReasonTime + FadeTime) reasonLine->SetActive(false);
    else if (reasonTimer_ > ReasonTime) SetAlpha(reasonLine, 1 - (reasonTimer_ - ReasonTime) / FadeTime);
  }
  // The result panel came back another way (a new result): the button has nothing left to do.
  if (hiddenPanel_ && (hiddenPanel_->IsDestroyed() || hiddenPanel_->ActiveSelf())) {
    // Forgetting the panel keeps a destroyed node from being looked at again next frame.
    hiddenPanel_ = nullptr;
    resultBackButton->SetActive(false);
  }
}
