#include "view/game_hud.h"
#include "view/game_style.h"

#include <algorithm>
#include <cmath>

#include "common/localization.h"
#include "common/pgn_text.h"
#include "common/scene_change.h"
#include "common/sound_manager.h"
#include "game/engine_bridge.h"
#include "game/piece_manager.h"
#include "lessons/beginner_lesson.h"
#include "notation/pgn.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/service.h"
#include "records/kifu_slots.h"
#include "records/ladder_log.h"
#include "records/save_data.h"
#include "review/review_request.h"
#include "view/board_view.h"
#include "view/game_screen_services.h"

using namespace platform;
using namespace game_style;

namespace {

// A button with a label; `label` receives the label's Text.
Node* HudButton(Scene& s, Node* parent, std::string name, const std::string& key, Vec2 pos, Vec2 size,
                bool primary, float fontSize = 28, Text** label = nullptr) {
  // A primary button is white bold text on the accent colour; the others are ink on paper.
  Node* b = MakePanel(s, parent, std::move(name), pos, size, primary ? Accent : Paper, 18);
  b->AddComponent<Button>();
  Text* t = MakeText(s, b, "Text", "", {0, 0}, size, fontSize, primary ? Color::White() : Ink);
  t->GetNode().Stretch(6);
  t->bestFit = true;
  t->minFontSize = 14;
  t->bold = primary;
  // An empty key leaves the label blank for the caller to fill, as the dimension button does
  // through RefreshDimensionLabel.
  if (!key.empty()) Keyed(t, key);
  if (label) *label = t;
  return b;
}

// The node must already carry a Button; it is used without a check.
void OnClick(Node* button, std::function<void()> fn) {
  button->GetComponent<Button>()->onClick.AddListener(std::move(fn));
}

// A modal dialog: dimmed back filter over the canvas and a card with a message and two buttons.
Node* MakeConfirm(Scene& s, Node* canvas, std::string name, const std::string& messageKey,
                  const std::string& yesKey, const std::string& noKey, std::function<void()> yes,
                  std::function<void()> no) {
  Node* root = s.CreateUiNode(std::move(name), canvas);
  root->Stretch();
  Node* filter = MakePanel(s, root, "Back Filter", {0, 0}, {CanvasWidth, CanvasHeight}, Color(0, 0, 0, 0.45f));
  filter->Stretch();
  Node* frame = MakePanel(s, root, "Frame", {0, 0}, {560, 300}, Card, 28);
  Text* msg = MakeText(s, frame, "Message", "", {0, 55}, {500, 140}, 32, Ink);
  Keyed(msg, messageKey);
  Node* y = HudButton(s, frame, "Yes", yesKey, {-125, -85}, {220, 88}, true, 30);
  Node* n = HudButton(s, frame, "No", noKey, {125, -85}, {220, 88}, false, 30);
  y->GetComponent<Button>()->isDefault = true;  // Enter answers yes
  OnClick(y, std::move(yes));
  OnClick(n, std::move(no));
  root->SetActive(false);
  return root;
}

// The controller keeps the state of the replay controls, the take-back button and the thinking
// gauge; the HUD draws it.
// The result of a two-player game is the colour that won; against the computer it is the human's.
std::string_view ResultKey(int result, bool twoPlayers, bool whiteSide) {
  if (result == TaikyokuLogData::DRAW) return "result.draw";
  if (twoPlayers) return (result == TaikyokuLogData::WIN) == whiteSide ? "result.whiteWins" : "result.blackWins";
  return result == TaikyokuLogData::WIN ? "result.win" : "result.lose";
}

// A replay's steps: the buttons that can not go further are greyed out, and at the end the
// counter names the game's result.
void ReplayEnds(const HudState& st, GameHud& h) {
  const HudState::Replay& r = *st.replay;
  const bool atStart = r.ply <= 0, atEnd = r.ply >= r.plies;
  std::string text = st.turnText;
  if (atEnd) text += "\n" + Localization::GetText(ResultKey(r.result, r.twoPlayers, r.humanWhite));
  if (h.kifuTurnText->text != text) h.kifuTurnText->text = text;
  for (int i = 0; i < 4; ++i) {
    Node* b = h.kifuPlayObject->Find("Replay" + std::to_string(i));
    if (!b) continue;
    const bool can = i < 2 ? !atStart : !atEnd;
    b->GetComponent<Button>()->interactable = can;
    b->GetComponent<Image>()->color = !can ? Color::Rgb(150, 150, 150) : i == 2 ? Accent : Paper;
  }
}

void ReplayPanels(const HudState& st, GameHud& h) {
  if (h.kifuPlayObject->ActiveSelf() != st.replayControls) h.kifuPlayObject->SetActive(st.replayControls);
  if (h.liveControls->ActiveSelf() != st.liveControls) h.liveControls->SetActive(st.liveControls);
  if (h.footerButtons->ActiveSelf() != st.footerButtons) h.footerButtons->SetActive(st.footerButtons);
  if (st.replay) ReplayEnds(st, h);
  else if (h.kifuTurnText->text != st.turnText) h.kifuTurnText->text = st.turnText;
  const bool ok = st.takeBackEnabled;
  h.prevTwoButton->GetComponent<Button>()->interactable = ok;
  h.prevTwoButton->GetComponent<Image>()->color = ok ? Paper : Color::Rgb(150, 150, 150);
  // The hint: shown in games against the computer, pressed on the player's own turn.
  if (h.hintButton->ActiveSelf() != st.hintShown) h.hintButton->SetActive(st.hintShown);
  if (st.hintShown) {
    h.hintButton->GetComponent<Button>()->interactable = st.hintEnabled;
    h.hintButton->GetComponent<Image>()->color = st.hintEnabled ? Paper : Color::Rgb(150, 150, 150);
  }
  // Nothing is left to resign once the game has ended.
  {
    const bool live = !st.gameSet;
    h.resignButton->GetComponent<Button>()->interactable = live;
    h.resignButton->GetComponent<Image>()->color = live ? Paper : Color::Rgb(150, 150, 150);
  }
  if (h.prevTwoDialog->ActiveSelf() != st.takeBackDialog) h.prevTwoDialog->SetActive(st.takeBackDialog);
}

// The number is the button's place in BuildReplayControls: 0 first, 1 back, 2 forward, 3 last.
// Reordering the buttons there means reordering the cases here.
void Replay(PieceManager& pm, int which) {
  switch (which) {
    case 0: pm.ResetFromKifu(); break;
    case 1: pm.PrevFromKifu(); break;
    case 2: pm.NextFromKifu(); break;
    default: pm.EndFromKifu(); break;
  }
}

void ChangeScreen(const std::string& name) { SceneChange::FadeInOut(name); }

// Null when no service is registered, so callers test the result before using it.
GameScreenServices* Services() { return Service<GameScreenServices>::TryGet(); }

}  // namespace

// --------------------------------------------------------------------------------- KeyedText

Text* game_style::Keyed(Text* t, const std::string& key) {
  // Adds a new component at each call, so use it once per Text and change the key later through
  // SetKey.
  t->GetNode().AddComponent<KeyedText>()->SetKey(key);
  return t;
}

void KeyedText::Awake() {}

// SetKey registers its callback weakly against this life. Renewing it cuts that callback off, so a
// later localisation update no longer writes to the text and the caller may set it by hand.
void KeyedText::Detach() { life_.Renew(); }

void KeyedText::SetKey(std::string k) {
  key = std::move(k);
  Text* t = GetNode().GetComponent<Text>();
  // The key is kept even if the node has no Text to write to.
  if (!t) return;
  // The callback holds a bare pointer to the Text; the weak life reference is what stops it from
  // being used after this component is gone.
  Localization::SetLocalizationText(key, LocalizedLabelRef::Weak(life_.Ref(), [t](const std::string& s) { t->text = s; }));
}

// --------------------------------------------------------------------------------- PieceCount

void PieceCount::AddPieceCount(int add) { SetCount(std::max(0, count + add)); }

// Sets the number and the look together. At 0 the picture is a faint 16 percent, the plate is
// hidden and there is no number; at 1 the picture is full but still without a number; at 3 it
// reads "×3". Negative counts become 0.
void PieceCount::SetCount(int c) {
  count = std::max(0, c);
  if (picture) picture->color = Color::White().WithAlpha(count > 0 ? 1.0f : 0.16f);
  // Just the counters of black pieces have a plate; on the others the pointer is null.
  if (plate && plate->ActiveSelf() != (count > 0)) plate->SetActive(count > 0);
  if (countImage) countImage->text = count >= 2 ? "×" + std::to_string(count) : "";
}

// --------------------------------------------------------------------------------- result panel

void ChangeResultUI::SetResult(int result, int nante, const std::string& resultText, bool twoPlayers,
                               bool whiteSide) {
  root->SetActive(true);
  lightUI->SetActive(result == TaikyokuLogData::WIN);
  static constexpr Color ribbons[3] = {Color::Rgb(226, 160, 60), Color::Rgb(96, 112, 140), Color::Rgb(128, 128, 120)};
  resultImageObj->color = ribbons[std::clamp(result, 0, 2)];
  resultTitle->GetNode().GetComponent<KeyedText>()->SetKey(std::string(ResultKey(result, twoPlayers, whiteSide)));
  resultTextObj->text = resultText;
  kifuSaveButton->SetActive(nante > 0);
  if (reviewButton) reviewButton->SetActive(nante > 0);
  SoundManager::Volume::SetBgm(0.2f);
  SoundManager::PlaySe("result2");
  if (!RateCheck(result) && Services()) Services()->ChessInductionCheck(false);
}

// No service counts as false.
bool ChangeResultUI::RateCheck(int result) { return Services() && Services()->RateCheck(result); }

// --------------------------------------------------------------------------------- building

// --------------------------------------------------------------------------------- layout

namespace {

// Where the parts stand upright, and (...Wide) in the landscape column right of the board.
constexpr Vec2 TopBarPos{0, 592}, TopBarSize{720, 88};
constexpr Vec2 TopBarPosWide{360, 312}, TopBarSizeWide{560, 88};
constexpr Vec2 TagSize{330, 74};
constexpr Vec2 OpponentTagPos{-180, 505}, OpponentTagPosWide{265, 224};
constexpr Vec2 HumanTagPos{-180, -404}, HumanTagPosWide{265, -66};
constexpr Vec2 HumanCounterPos{180, -404}, OpponentCounterPos{180, 505};
constexpr Vec2 HumanCounterPosWide{265, -140}, OpponentCounterPosWide{265, 148};
constexpr Vec2 CounterGroupSize{330, 70};
constexpr Vec2 ThinkingPos{0, 440}, ThinkingSize{640, 36};
constexpr Vec2 ThinkingPosWide{360, 93}, ThinkingSizeWide{520, 36};
constexpr Vec2 FooterPos{0, -576}, FooterSize{720, 96};
constexpr Vec2 FooterPosWide{360, -266}, FooterSizeWide{560, 180};  // two rows
constexpr Vec2 ReplayPos{0, -486}, ReplaySize{720, 88};
constexpr Vec2 ReplayPosWide{360, -220}, ReplaySizeWide{560, 88};  // where resign and take back stand
constexpr Vec2 PromotionSize{620, 200};
constexpr Vec2 ResultFramePos{0, 20}, ResultFrameSize{580, 560};
// Debug builds: on the 2D board's top frame, under the move strip upright and left of the column
// wide.
constexpr Vec2 DebugPos{0, 337}, DebugSize{720, 32};
constexpr Vec2 DebugPosWide{-280, 336};

// An empty group at its place, upright and wide.
Node* Group(Scene& s, Node* parent, std::string name, Vec2 pos, Vec2 size, Vec2 posWide, Vec2 sizeWide) {
  Node* n = s.CreateUiNode(std::move(name), parent);
  n->Place(pos, size);
  InLandscape(n, posWide, sizeWide);
  return n;
}

// The parts Build stores in GameHud. The root is kept as well because BoardArea measures it.
struct TopBar {
  Node* root;
  Node* footerButtons;  // the fresh-game button, hidden with the footer's in a replay
  Node* hint;
};

// Back to the title, the hint, a fresh game; wide, side by side across the column.
TopBar BuildTopBar(Scene& s, GameHud& h) {
  Node* top = Group(s, h.canvas, "Top Bar", TopBarPos, TopBarSize, TopBarPosWide, TopBarSizeWide);
  Node* back = HudButton(s, top, "Back Button", "common.toTitle", {-258, 0}, {196, 88}, false, 26);
  InLandscape(back, {-180, 0}, {180, 88});
  OnClick(back, [&h] { h.LeaveTo([] { ChangeScreen("Title"); }); });
  Node* footerButtons = Group(s, top, "Footer Buttons", {0, 0}, TopBarSize, {0, 0}, TopBarSizeWide);
  Node* again = HudButton(s, footerButtons, "Reset Button", "result.playAgain", {258, 0}, {196, 88}, false, 26);
  InLandscape(again, {180, 0}, {180, 88});  // clear of the window's edge
  OnClick(again, [&h] { h.LeaveTo([&h] { if (h.pm) h.pm->ResetButton(); }); });
  Node* hint = HudButton(s, top, "Hint Button", "game.hint", {-50, 0}, {170, 88}, false, 26);
  InLandscape(hint, {0, 0}, {170, 88});
  OnClick(hint, [&h] {
    if (h.pm) h.pm->RequestHint();
  });
  hint->SetActive(false);
  return {top, footerButtons, hint};
}

struct NameTag {
  Image* tag;
  Node* mark;  // the side-to-move ring around the tag
  Text* name;
  Text* level;  // null on a tag without a level
};

NameTag BuildNameTag(Scene& s, Node* canvas, const std::string& name, Vec2 pos, Vec2 wide, bool withLevel) {
  Node* root = s.CreateUiNode(name, canvas);
  root->Place(pos, TagSize);
  InLandscape(root, wide);
  NameTag t{};
  t.mark = MakePanel(s, root, "Tag3", {0, 0}, TagSize + Vec2{12, 12}, Accent, 24);
  Node* dot = MakePanel(s, t.mark, "Dot", {-150, 0}, {14, 14}, Color::White(), 7);
  dot->GetComponent<Image>()->raycastTarget = false;
  t.mark->GetComponent<Image>()->raycastTarget = false;
  Node* plate = MakePanel(s, root, "Tag", {0, 0}, TagSize, Paper, 20);
  t.tag = plate->GetComponent<Image>();
  t.tag->raycastTarget = false;
  t.name = MakeText(s, plate, "Name", "", {-10, 0}, {250, 60}, 30, Ink);
  t.name->alignment = TextAnchor::MiddleLeft;
  t.name->bestFit = true;
  t.name->bold = true;
  if (withLevel) {
    // The level keeps the right end of the tag, as far in as the name is from the left; the name
    // stops short of it.
    t.name->GetNode().Place({-45, 0}, {180, 60});
    t.level = MakeText(s, plate, "Level", "", {92, 0}, {86, 56}, 26, Ink);
    t.level->alignment = TextAnchor::MiddleRight;
  }
  return t;
}

// Five counters of taken pieces (pawn, rook, knight, bishop, queen, as PieceType counts them).
Node* BuildCounters(Scene& s, Node* canvas, const BoardView* board, const std::string& name, Vec2 pos,
                    std::array<PieceCount, 5>& list, bool ofBlack) {
  Node* group = s.CreateUiNode(name, canvas);
  group->Place(pos, CounterGroupSize);
  for (int i = 0; i < 5; ++i) {
    PieceCount& c = list[static_cast<size_t>(i)];
    c.node = s.CreateUiNode("Count" + std::to_string(i), group);
    c.node->Place({-132 + 66.0f * static_cast<float>(i), 0}, {64, 68});
    if (ofBlack) {
      // Black pieces are dark on the dark table: each taken one stands on a light plate.
      c.plate = MakePanel(s, c.node, "Plate", {0, 0}, {64, 68}, CounterPlate, 14);
      c.plate->GetComponent<Image>()->raycastTarget = false;
    }
    Node* pic = s.CreateUiNode("Picture", c.node);
    pic->Place({-4, 4}, {54, 54});
    c.picture = pic->AddComponent<Image>();
    c.picture->raycastTarget = false;
    c.picture->preserveAspect = true;
    if (board) {
      const auto& sprites = ofBlack ? board->chess2DSpriteEnemy : board->chess2DSpritePlayer;
      c.picture->sprite = sprites[static_cast<size_t>(i)];
    }
    // The count in the tile's lower right corner, on the plate where there is one.
    c.countImage = MakeText(s, c.plate ? c.plate : c.node, "Count", "", {10, -20}, {36, 26}, 22, ofBlack ? Ink : Paper);
    c.countImage->bold = true;
    c.countImage->bestFit = true;
    c.countImage->minFontSize = 16;
    c.countImage->alignment = TextAnchor::MiddleRight;
    c.SetCount(0);
  }
  return group;
}

struct Thinking {
  Node* root;
  Image* gauge;
  Text* label;
};

// The thinking indicator under the opponent's tag: a label and a gauge that fills.
Thinking BuildThinking(Scene& s, Node* canvas) {
  Node* root = Group(s, canvas, "Thinking", ThinkingPos, ThinkingSize, ThinkingPosWide, ThinkingSizeWide);
  // Upright left of the copy buttons.
  Text* label = MakeText(s, root, "Label", "", {-250, 0}, {180, 34}, 24, Paper);
  InLandscape(label, {-170, 0});
  label->alignment = TextAnchor::MiddleLeft;
  Keyed(label, "game.thinking");
  Node* gaugeBack =
      MakePanel(s, root, "Gauge Back", {-30, 0}, {GameHud::maxThinkingGaugeSize + 8, 22}, FeltLight, 11);
  gaugeBack->GetComponent<Image>()->raycastTarget = false;
  InLandscape(gaugeBack, {90, 0});
  Node* bar = s.CreateUiNode("Gauge", gaugeBack);
  bar->Rect().anchorMin = bar->Rect().anchorMax = {0, 0.5f};
  bar->Rect().pivot = {0, 0.5f};
  bar->Rect().anchoredPosition = {4, 0};
  bar->Rect().sizeDelta = {GameHud::maxThinkingGaugeSize, 14};
  Image* gauge = bar->AddComponent<Image>();
  gauge->sprite = Sprite::RoundedRect(7);
  gauge->type = Image::Type::Sliced;
  gauge->color = Accent;
  gauge->raycastTarget = false;
  root->SetActive(false);
  return {root, gauge, label};
}

struct Footer {
  Node* liveControls;  // resign and take back, for a live game
  Node* resign;
  Node* prevTwo;
  Node* dimension;
  Text* dimensionText;
  Node* setting;
};

// Resign and take back (live games), then the view buttons; wide, two rows at the foot of the
// column, the game's own buttons over the view's.
Footer BuildFooter(Scene& s, GameHud& h) {
  Node* footer = Group(s, h.canvas, "Footer", FooterPos, FooterSize, FooterPosWide, FooterSizeWide);
  Node* shade = MakePanel(s, footer, "Background", {0, 0}, {720, 112}, Color(0, 0, 0, 0.18f), 0);
  shade->GetComponent<Image>()->raycastTarget = false;
  InLandscape(shade, {0, 0}, FooterSizeWide);
  Footer f{};
  f.liveControls = Group(s, footer, "Live Controls", {0, 0}, FooterSize, {0, 46}, {560, 88});
  f.resign = HudButton(s, f.liveControls, "Resign Button", "game.resign", {-282, 0}, {136, 88}, false, 26);
  InLandscape(f.resign, {-135, 0}, {250, 88});
  OnClick(f.resign, [&h] { h.OnResign(); });
  f.prevTwo = HudButton(s, f.liveControls, "PrevTwo Button", "game.undo", {-141, 0}, {136, 88}, false, 26);
  InLandscape(f.prevTwo, {135, 0}, {250, 88});
  OnClick(f.prevTwo, [&h] { h.OnPrevTwo(); });
  f.dimension = HudButton(s, footer, "Dimension Button", "", {0, 0}, {136, 88}, false, 28, &f.dimensionText);
  InLandscape(f.dimension, {-180, -46}, {160, 88});
  OnClick(f.dimension, [&h] {
    if (h.pm) h.pm->ChangeDimension();
  });
  Node* cam = HudButton(s, footer, "Camera Button", "game.camera", {141, 0}, {136, 88}, false, 26);
  InLandscape(cam, {0, -46}, {160, 88});
  OnClick(cam, [&h] {
    if (h.pm) h.pm->ChangeCamera();
  });
  f.setting = HudButton(s, footer, "Setting Button", "settings.title", {282, 0}, {136, 88}, false, 26);
  InLandscape(f.setting, {180, -46}, {160, 88});
  OnClick(f.setting, [&h] {
    if (h.pm) h.pm->SettingOpen();
  });
  return f;
}

struct ReplayControls {
  Node* root;
  Text* turnText;
};

// First, back, forward, last around the move counter, in place of resign and take back.
ReplayControls BuildReplayControls(Scene& s, GameHud& h) {
  Node* root = Group(s, h.canvas, "Kifu Play", ReplayPos, ReplaySize, ReplayPosWide, ReplaySizeWide);
  const char* keys[4] = {"game.replayFirst", "game.replayPrev", "game.replayNext", "game.replayLast"};
  const float x[4] = {-290, -162, 162, 290};  // clear of the window's edges
  const float xWide[4] = {-222, -117, 117, 222};
  for (int i = 0; i < 4; ++i) {
    Node* b = HudButton(s, root, std::string("Replay") + std::to_string(i), keys[i], {x[i], 0}, {120, 88}, i == 2, 24);
    InLandscape(b, {xWide[i], 0}, {100, 88});
    OnClick(b, [&h, i] {
      if (h.pm) Replay(*h.pm, i);
    });
  }
  Node* label = MakePanel(s, root, "Turn Back", {0, 0}, {190, 58}, Color(0, 0, 0, 0.25f), 16);
  label->GetComponent<Image>()->raycastTarget = false;
  InLandscape(label, {0, 0}, {124, 58});
  Text* turn = MakeText(s, label, "Kifu Turn Text", "", {0, 0}, {180, 54}, 30, Paper);
  InLandscape(turn, {0, 0}, {120, 54});
  turn->lineSpacing = 0.9f;  // at the end a second line names the result
  turn->bestFit = true;
  turn->minFontSize = 18;
  turn->bold = true;
  root->SetActive(false);
  return {root, turn};
}

// The order of the pictures is shared by three places: the listeners below, this array and the
// kinds in ShowPromotionPanel. If one differs, a press gives another piece than the one pictured.
struct PromotionPanel {
  Node* root;
  std::array<Image*, 4> pictures;  // queen, rook, bishop, knight
};

// Four choices as pictures of the promoting side.
PromotionPanel BuildPromotionPanel(Scene& s, GameHud& h) {
  PromotionPanel p{};
  p.root = MakePanel(s, h.canvas, "Promotion", {0, GameHud::PromotionTopY}, PromotionSize, Card, 26);
  Text* title = MakeText(s, p.root, "Title", "", {0, 66}, {580, 48}, 28, Ink);
  Keyed(title, "game.promotionTitle");
  const char* names[4] = {"Queen", "Rook", "Bishop", "Knight"};
  for (int i = 0; i < 4; ++i) {
    // Centres at -216, -72, 72 and 216 with 128 wide buttons leave gaps of 16.
    Node* b = MakePanel(s, p.root, std::string(names[i]) + " Button", {-216 + 144.0f * static_cast<float>(i), -22},
                        {128, 118}, Color::Rgb(233, 224, 206), 18);
    b->AddComponent<Button>();
    Node* pic = s.CreateUiNode("Picture", b);
    pic->Place({0, 0}, {110, 110});
    // Left without a sprite here, as the promoting side is known only when the panel opens.
    p.pictures[static_cast<size_t>(i)] = pic->AddComponent<Image>();
    p.pictures[static_cast<size_t>(i)]->raycastTarget = false;
    OnClick(b, [&h, i] {
      if (!h.pm) return;
      switch (i) {
        case 0: h.pm->PromotionQueen(); break;
        case 1: h.pm->PromotionRook(); break;
        case 2: h.pm->PromotionBishop(); break;
        default: h.pm->PromotionKnight(); break;
      }
    });
  }
  p.root->SetActive(false);
  return p;
}

// The result: a ribbon with the outcome (a glow behind it for a win), the reason, saving the
// game, another game, the title, a look at the final board.
ChangeResultUI BuildResultPanel(Scene& s, GameHud& h) {
  ChangeResultUI r;
  r.root = s.CreateUiNode("Result", h.canvas);
  r.root->Stretch();
  Node* filter = MakePanel(s, r.root, "Back Filter", {0, 0}, {CanvasWidth, CanvasHeight}, Color(0, 0, 0, 0.35f));
  filter->Stretch();
  Node* frame = MakePanel(s, r.root, "Frame", ResultFramePos, ResultFrameSize, Card, 32);
  r.lightUI = s.CreateUiNode("Light", frame);
  r.lightUI->Place({0, 170}, {420, 200});
  auto* glow = r.lightUI->AddComponent<Image>();
  glow->sprite = Sprite::FromTexture(Texture::Circle(128));
  glow->color = Accent.WithAlpha(0.28f);
  glow->raycastTarget = false;
  Node* ribbon = MakePanel(s, frame, "Result Image", {0, 170}, {460, 110}, Accent, 26);
  r.resultImageObj = ribbon->GetComponent<Image>();
  r.resultImageObj->raycastTarget = false;
  r.resultTitle = MakeText(s, ribbon, "Title", "", {0, 0}, {440, 96}, 50, Color::White());
  r.resultTitle->bold = true;
  r.resultTitle->bestFit = true;
  Keyed(r.resultTitle, "result.draw");
  r.resultTextObj = MakeText(s, frame, "Reason", "", {0, 84}, {520, 56}, 34, Ink);
  // Its text is made when it shows (it names a level); the language cannot change on this panel.
  r.suggestionButton = HudButton(s, frame, "Suggestion Button", "", {0, 32}, {440, 46}, true, 24, &r.suggestionText);
  OnClick(r.suggestionButton, [&h] {
    const cgLadderLevel* level = cgLadder::Find(h.changeResultUI.suggestedLevel);
    if (!level) return;
    SaveData::SetCPULadder(level->id);
    SaveData::SetCPULevel(level->described);
    h.LeaveTo([&h] { if (h.pm) h.pm->ResetButton(); });
  });
  r.suggestionButton->SetActive(false);
  r.kifuSaveButton = HudButton(s, frame, "Kifu Save Button", "result.saveKifu", {-125, -36}, {240, 88}, true, 28);
  OnClick(r.kifuSaveButton, [&h] {
    if (h.pm && Services()) Services()->OpenKifuSave(*h.pm);
  });
  r.reviewButton = HudButton(s, frame, "Review Button", "review.open", {125, -36}, {240, 88}, true, 28);
  OnClick(r.reviewButton, [&h] {
    if (!h.pm) return;
    const PgnGame g = PgnGameOfLive(*h.pm);
    PendingReview() = {g.record, g.drop, g.handicap, "Title"};
    ChangeScreen("Review");
  });
  Node* again = HudButton(s, frame, "Again Button", "result.playAgain", {-105, -134}, {200, 88}, false, 28);
  OnClick(again, [&h] { h.LeaveTo([&h] { if (h.pm) h.pm->ResetButton(); }); });
  Node* title = HudButton(s, frame, "Title Button", "common.toTitle", {105, -134}, {200, 88}, false, 28);
  OnClick(title, [] { ChangeScreen("Title"); });
  Node* close = HudButton(s, frame, "Close Button", "game.seeBoard", {0, -228}, {300, 88}, false, 24);
  OnClick(close, [&h] { h.guide.SeeBoard(h.changeResultUI.root); });
  r.root->SetActive(false);
  return r;
}

struct DebugPanel {
  Node* root;
  Text *turn, *fps, *time, *white, *mark, *anime;
};

// Debug builds only: a thin strip of texts along the board's top edge.
DebugPanel BuildDebugPanel(Scene& s, Node* canvas) {
  DebugPanel d{};
  d.root = MakePanel(s, canvas, "Debug", DebugPos, DebugSize, Color(0.5f, 0.5f, 0.5f, 0.55f));
  InLandscape(d.root, DebugPosWide);
  d.root->GetComponent<Image>()->raycastTarget = false;
  // The texts do not wrap, so a long line stays within the strip's height.
  auto text = [&](const std::string& n, float x, float w) {
    Text* t = MakeText(s, d.root, n, "", {x, 0}, {w, DebugSize.y}, 15, Color::Black());
    t->alignment = TextAnchor::MiddleLeft;
    t->wrap = false;
    return t;
  };
  d.turn = text("Turn Text", -240, 240);
  d.fps = text("FPS Text", -40, 90);
  d.time = text("Time Text", 70, 130);
  d.time->lineSpacing = 0.9f;
  d.white = text("White Text", 175, 60);
  d.mark = text("Mark Text", 235, 50);
  d.anime = text("Anime Text", 295, 60);
  // The nodes are made in other builds too, just inactive. Update can therefore ask debugObject
  // for its state without a null check.
  d.root->SetActive(IsDebugBuild());
  return d;
}

}  // namespace

void GameHud::Build(Scene& s) {
  scene_ = &s;
  canvas = s.CreateCanvas("Game Canvas", 0);

  const TopBar top = BuildTopBar(s, *this);
  footerButtons = top.footerButtons;
  hintButton = top.hint;
  topBar_ = top.root;

  // The human's tag at the bottom, the opponent's at the top, the taken pieces beside each.
  const NameTag opponent = BuildNameTag(s, canvas, "Enemy Name Tag", OpponentTagPos, OpponentTagPosWide, true);
  enemyNameTag = opponent.tag, enemyTag3 = opponent.mark, enemyNameText = opponent.name;
  enemyLevelText = opponent.level;
  Keyed(enemyNameText, "game.cpu");
  const NameTag human = BuildNameTag(s, canvas, "Player Name Tag", HumanTagPos, HumanTagPosWide, false);
  playerNameTag = human.tag, playerTag3 = human.mark, playerNameText = human.name;
  humanCounterPos = HumanCounterPos;
  opponentCounterPos = OpponentCounterPos;
  humanCounterPosWide = HumanCounterPosWide;
  opponentCounterPosWide = OpponentCounterPosWide;
  whitePieceCountObject = BuildCounters(s, canvas, board, "White Piece Count", humanCounterPos, whitePieceCountList, true);
  blackPieceCountObject = BuildCounters(s, canvas, board, "Black Piece Count", opponentCounterPos, blackPieceCountList, false);

  const Thinking thinking = BuildThinking(s, canvas);
  thinkingObject = thinking.root, thinkingGauge = thinking.gauge, thinkingText = thinking.label;

  // The moves so far, and their copies as PGN and FEN.
  moveList.Build(s, canvas);
  moveList.boardArea = [this] { return BoardArea(); };

  const Footer footer = BuildFooter(s, *this);
  footer_ = footer.liveControls->Parent();
  liveControls = footer.liveControls, resignButton = footer.resign, prevTwoButton = footer.prevTwo;
  dimensionButton = footer.dimension, dimensionText = footer.dimensionText, settingButton = footer.setting;

  const ReplayControls replay = BuildReplayControls(s, *this);
  kifuPlayObject = replay.root, kifuTurnText = replay.turnText;

  const PromotionPanel promotion = BuildPromotionPanel(s, *this);
  promotionObject = promotion.root, promotionPictures = promotion.pictures;

  changeResultUI = BuildResultPanel(s, *this);

  lesson.Build(s, canvas);
  // The stalemate stage bar reaches down over the promotion panel's heading; the panel, opened in
  // the puzzles solved by promotion, is drawn above it.
  if (lesson.stalemateStageObject) lesson.stalemateStageObject->SetSiblingIndex(promotionObject->SiblingIndex());
  lesson.seeBoard = [this](Node* panel) { guide.SeeBoard(panel); };
  guide.Build(s, canvas, board);
  // The banner, the reason line and the "?" lie under the panels and dialogs.
  for (Node* n : {guide.checkBanner, guide.reasonLine, guide.legendButton})
    n->SetSiblingIndex(changeResultUI.root->SiblingIndex());

  prevTwoDialog = MakeConfirm(
      s, canvas, "PrevTwo Dialog", "game.undoConfirm", "common.yes", "common.no",
      [this] {
        if (!pm) return;
        pm->ClosePrevTwoDialog();
        pm->PrevTwoFromKifu();
      },
      [this] {
        if (pm) pm->ClosePrevTwoDialog();
      });
  resignDialog = MakeConfirm(
      s, canvas, "Resign Dialog", "game.resignConfirm", "game.resign", "common.cancel",
      [this] {
        resignDialog->SetActive(false);
        if (!pm) return;
        if (!pm->CanResign()) guide.ShowReason("reason.resignWait");
        pm->Resign();
      },
      [this] { resignDialog->SetActive(false); });

  const DebugPanel debug = BuildDebugPanel(s, canvas);
  debugObject = debug.root, turnText = debug.turn, fpsText = debug.fps, timeText = debug.time;
  debugWhiteText = debug.white, debugMarkText = debug.mark, debugAnimeText = debug.anime;

  PinToEdges();

  // Over everything: the question before an unfinished game is left.
  leaveDialog.Build(s, canvas);
  // Closing the window asks too; a second close while it asks quits (the game is kept).
  Input::SetQuitGuard([this] {
    if (!LeaveGameDialog::WouldLeaveGame(pm)) return true;
    if (leaveDialog.IsOpen()) {
      pm->KeepGame();
      return true;
    }
    leaveDialog.Ask(pm, [] { Input::Quit(); });
    return false;
  });
}

void GameHud::PinToEdges() {
  // On a canvas longer than the bare one the bars and rows keep to their edges: upright the top
  // group to the top and the thumb's rows to the bottom, with the board in the middle; wide, the
  // column to the right, its parts to its top, middle and foot, with the board left of it. What
  // stands over the board stays with it.
  constexpr Vec2 TopRight{1, 1}, MiddleRight{1, 0}, BottomRight{1, -1};
  for (Node* n : {topBar_, enemyNameTag->GetNode().Parent(), thinkingObject, guide.legendButton,
                  lesson.stalemateStageObject})
    Pin(n, PinTop, TopRight);
  for (Node* n : {moveList.root, moveList.copyPgnButton, moveList.copyFenButton, moveList.toast})
    Pin(n, PinTop, MiddleRight);
  Pin(lesson.ruleStrip, PinBottom, MiddleRight);
  for (Node* n : {playerNameTag->GetNode().Parent(), footer_, kifuPlayObject, guide.resultBackButton})
    Pin(n, PinBottom, BottomRight);
  Pin(guide.reasonLine, PinBottom, PinNone);
  InitPieceCount();
  moveList.FitToCanvas();
}

// The guard captures this object, so it must be removed before the object is gone; otherwise
// closing the window would call into freed memory.
GameHud::~GameHud() { Input::SetQuitGuard(nullptr); }

// The leave action is handed to the dialog rather than run here, so callers must not assume it has
// happened when this returns.
void GameHud::LeaveTo(std::function<void()> leave) { leaveDialog.Ask(pm, std::move(leave)); }

// --------------------------------------------------------------------------------- state

void GameHud::InitTag() {
  if (!pm) return;
  const bool w = pm->White();
  static constexpr Color whiteTag = Paper, blackTag = Ebony;
  playerNameTag->color = w ? whiteTag : blackTag;
  enemyNameTag->color = w ? blackTag : whiteTag;
  playerNameText->color = w ? Ink : Paper;
  enemyNameText->color = w ? Paper : Ink;
  enemyLevelText->color = w ? Paper : Ink;
  playerNameText->text = pm->CPUFellow() ? "Lv." + std::to_string(SaveData::CPU2Level()) : "You";
  if (pm->CPUFellow()) {
    enemyLevelText->text = "Lv." + std::to_string(SaveData::CPULevel());
  } else if (pm->CPU()) {
    const cgLadderLevel* level = cgLadder::Find(pm->ladderLevel);
    enemyLevelText->text = "Lv." + std::string(level ? level->suffix : ChosenLadderLevel().suffix);
  } else {
    enemyLevelText->text = "";
  }
  // A replayed two-player game had no computer either, whatever the settings say now.
  if (!SaveData::CPU() || (PieceManager::IsLoadKifu() && pm->taikyokuLog && pm->taikyokuLog->playerType == PlayerType::Player)) {
    if (auto* k = enemyNameText->GetNode().GetComponent<KeyedText>()) k->Detach();
    enemyNameText->text = "";
    enemyNameText->GetNode().Rect().anchoredPosition = {0, 0};
  }
  // A replayed game from a PGN file shows its own players, not "You" and "Computer".
  if (PieceManager::IsLoadKifu()) {
    const SlotTags tags = KifuSlots::TagsLoad(PieceManager::LoadKifuNo);
    if (tags.HasPlayers()) {
      const std::string white = tags.white.empty() ? "?" : tags.white, black = tags.black.empty() ? "?" : tags.black;
      playerNameText->text = w ? white : black;
      if (auto* k = enemyNameText->GetNode().GetComponent<KeyedText>()) k->Detach();
      enemyNameText->text = w ? black : white;
      enemyNameText->GetNode().Rect().anchoredPosition = {0, 0};
      enemyLevelText->text = "";
    }
  }
  RefreshDimensionLabel();
  // Lessons keep their own flow; a take-back there is not offered.
  prevTwoButton->SetActive(!PieceManager::Beginner);
}

void GameHud::RefreshDimensionLabel() {
  // The button names the view it switches to.
  if (board && dimensionText) dimensionText->text = board->Mode2DShown() ? "3D" : "2D";
}

void GameHud::InitPieceCount() {
  if (!pm) return;
  const bool w = pm->White();
  // The human's counters beside the human's tag at the foot, the opponent's at the top.
  auto place = [this](Node* n, bool human) {
    auto* o = n->GetOrAddComponent<Oriented>();
    o->portrait = o->landscape = RectTransform{};
    o->portrait.sizeDelta = o->landscape.sizeDelta = CounterGroupSize;
    o->portrait.anchoredPosition = human ? humanCounterPos : opponentCounterPos;
    o->landscape.anchoredPosition = human ? humanCounterPosWide : opponentCounterPosWide;
    Pin(n, human ? PinBottom : PinTop, Vec2(1, human ? -1 : 1));
  };
  place(whitePieceCountObject, w);
  place(blackPieceCountObject, !w);
}

void GameHud::OnCanvasChanged() {
  InitPieceCount();
  moveList.FitToCanvas();
  if (promotionObject->ActiveSelf()) PlacePromotionPanel();
}

void GameHud::PlacePromotionPanel() {
  // Landscape: over the board's middle, as the column has no room for it.
  promotionObject->Rect().anchoredPosition =
      ByOrientation(Vec2(0, promotionTop_ ? PromotionTopY : PromotionUnderY), Vec2(-280, promotionTop_ ? 90.0f : -90.0f));
  promotionObject->SetLocalEulerAngles({0, 0, promotionTop_ ? 0.0f : 180.0f});
  // Our board is larger than the one those places were chosen for: where the panel would cover the
  // promotion square, it moves off it, away from the board's middle.
  if (!board || !pm || !pm->promotionPiece) return;
  const Piece& p = *pm->promotionPiece;
  const Vec2 square = board->SquareToCanvas(p.x, p.y);
  const Vec2 a = board->SquareToCanvas(0, 0), h = board->SquareToCanvas(7, 7);
  const float half = std::max(std::abs(h.x - a.x), std::abs(h.y - a.y)) / 14.0f;
  Vec2 c[4];
  promotionObject->WorldCorners(c);
  const float bottom = std::min(c[0].y, c[2].y), top = std::max(c[0].y, c[2].y);
  const float left = std::min(c[0].x, c[2].x), right = std::max(c[0].x, c[2].x);
  const bool covers = square.x + half > left && square.x - half < right && square.y + half > bottom && square.y - half < top;
  if (!covers) return;
  constexpr float gap = 6;
  const bool up = square.y > (a.y + h.y) / 2;
  const float shift = up ? square.y + half + gap - bottom : square.y - half - gap - top;
  promotionObject->Rect().anchoredPosition.y += shift;
}

// Returns left, bottom, right and top with a margin of 8, for fitting the camera. Hidden parts
// count too, since nothing here tests whether a node is active, so the board does not jump when
// the thinking gauge comes and goes.
Vec4 GameHud::BoardArea() const {
  // Upright between the human's tag and what stands over the board (the move strip, its copy
  // buttons, the thinking gauge); wide, left of everything in the column (its top bar and footer
  // reach furthest left).
  Vec2 c[4];
  auto edges = [&c](const Node* n) {
    // Corners 0 and 2 are opposite ones; taking the smaller and larger of both gives the box
    // whichever comes first. The buffer is shared and overwritten at each call, but the result is
    // a copy.
    n->WorldCorners(c);
    return Vec4(std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x), std::max(c[0].y, c[2].y));
  };
  // The image sits on the plate; its parent is the tag's root, which is the node that gets placed.
  const Node* playerTag = playerNameTag->GetNode().Parent();
  const Node* over[] = {playerTag,         enemyNameTag->GetNode().Parent(), thinkingObject,
                        moveList.root,     moveList.copyPgnButton,           moveList.copyFenButton,
                        topBar_,           footer_};
  if (CanvasLandscape()) {
    // Starts at the far edge, so the leftmost part found sets the limit and missing parts change
    // nothing.
    float left = CanvasWidth;
    for (const Node* n : over)
      if (n) left = std::min(left, edges(n).x);
    return {8, 8, left - 8, CanvasHeight - 8};
  }
  // The fourth value of the edges is the top, so the area begins 8 above the human's tag.
  const float bottom = edges(playerTag).w + 8;
  // Starts at the canvas top and comes down to the lowest bottom edge among the parts over the
  // board.
  float top = CanvasHeight;
  for (const Node* n : {thinkingObject, moveList.root, moveList.copyPgnButton, moveList.copyFenButton})
    if (n) top = std::min(top, edges(n).y);
  return {8, bottom, CanvasWidth - 8, top - 8};
}

void GameHud::ShowTurn(bool humanToMove) {
  // Exactly one ring is lit after this. The tests skip a ring that is already right, so calling it
  // often costs little.
  if (playerTag3->ActiveSelf() != humanToMove) playerTag3->SetActive(humanToMove);
  if (enemyTag3->ActiveSelf() == humanToMove) enemyTag3->SetActive(!humanToMove);
}

void GameHud::SetPieceCount(bool byWhite, int index, int count) {
  // There are five counters, so an index outside 0 to 4, such as that of a piece without one, is
  // ignored.
  if (index < 0 || index >= 5) return;
  // The flag names the side that took the pieces.
  auto& list = byWhite ? whitePieceCountList : blackPieceCountList;
  list[static_cast<size_t>(index)].SetCount(count);
}

void GameHud::ShowPromotionPanel(bool show, bool top) {
  // Closing leaves the pictures and the place alone; both are set again at the next opening.
  if (!show) {
    promotionObject->SetActive(false);
    return;
  }
  // The side promoting is the side to move (the turn has not passed yet).
  const bool white = pm ? pm->whiteTurn : true;
  if (board) {
    const auto& sprites = white ? board->chess2DSpritePlayer : board->chess2DSpriteEnemy;
    const PieceType kinds[4] = {PieceType::Queen, PieceType::Rook, PieceType::Bishop, PieceType::Knight};
    // The piece type's value is the index in the sprite array, while i is the button's place.
    for (size_t i = 0; i < 4; ++i) promotionPictures[i]->sprite = sprites[static_cast<size_t>(kinds[i])];
  }
  // Stored first because PlacePromotionPanel reads it, and kept so that a change of orientation
  // can place the open panel again.
  promotionTop_ = top;
  PlacePromotionPanel();
  promotionObject->SetActive(true);
}

void GameHud::ShowResult(int result, int nante, std::string_view reasonKey) {
  const bool twoPlayers = pm && pm->vsMode == VSMode::PlayerVsPlayer;
  std::string reason = Localization::GetText(reasonKey);
  if (pm && pm->hints > 0) {
    std::string used = Localization::GetText(pm->hints == 1 ? "result.hintOne" : "result.hintMany");
    if (const size_t at = used.find("{n}"); at != std::string::npos) used.replace(at, 3, std::to_string(pm->hints));
    reason += " \xC2\xB7 " + used;  // a middle dot between the reason and the hints
  }
  changeResultUI.SetResult(result, nante, reason, twoPlayers, pm ? pm->White() : true);
  ShowSuggestion();
  promotionObject->SetActive(false);
  resignDialog->SetActive(false);
}

void GameHud::ShowSuggestion() {
  ChangeResultUI& r = changeResultUI;
  if (!r.suggestionButton) return;
  std::optional<LadderLog::Suggestion> s;
  if (pm && pm->ladderRated) s = LadderLog::Suggest(LadderLog::Read(), StockfishLevelsAvailable());
  r.suggestionButton->SetActive(s.has_value());
  r.suggestedLevel = s ? s->level : 0;
  if (!s) return;
  std::string text = Localization::GetText(s->kind == LadderLog::Suggestion::Kind::Stronger ? "ladder.ready" : "ladder.gentler");
  if (const size_t at = text.find("{n}"); at != std::string::npos) text.replace(at, 3, cgLadder::Find(s->level)->suffix);
  r.suggestionText->text = text;
}

void GameHud::InitSettingPanel() {
  if (!settings_ && pm && Services()) {
    settings_ = Services()->BuildSettingPanel(*scene_, canvas, *pm, settingPanel);
    // Its way to the title asks first, as the top bar's does.
    if (settings_)
      settings_->leaveToTitle = [this] {
        if (pm) pm->SettingClose();
        LeaveTo([] { ChangeScreen("Title"); });
      };
  }
  if (settings_) settings_->Init();
}

void GameHud::ShowSettingPanel(bool show) {
  if (settings_) settings_->Show(show);
}

// Copied because Update reads it later, when the caller's text may be gone.
void GameHud::SetClockText(std::string_view text) { clock_ = std::string(text); }

void GameHud::OnResign() {
  if (!pm || pm->gameSet) return;
  // On the computer's turn a resignation would do nothing: say so rather than ask.
  if (!pm->CanResign()) {
    guide.ShowReason("reason.resignWait");
    return;
  }
  resignDialog->SetActive(true);
}

void GameHud::OnPrevTwo() {
  // Just asks the controller to raise its flag; ReplayPanels shows the dialog.
  if (pm) pm->OpenPrevTwoDialog();
}

void GameHud::BackKey() {
  // One layer a press: what lies over the board closes first; on the bare board the key does what
  // the "Back to title" button does.
  if (Services() && Services()->CloseTopPrompt()) {
    return;
  } else if (leaveDialog.IsOpen()) {
    leaveDialog.Stay();
  } else if (guide.LegendOpen()) {
    guide.CloseLegend();
  } else if (settings_ && settings_->IsOpen()) {
    pm->SettingClose();
  } else if (pm->prevTwoDialogActive) {
    pm->ClosePrevTwoDialog();
  } else if (resignDialog->ActiveSelf()) {
    resignDialog->SetActive(false);
  } else if (lesson.ruleObject && lesson.ruleObject->ActiveSelf() && lesson.lesson) {
    lesson.lesson->RuleClose(*pm);
  } else if (moveList.Previewing() >= 0) {
    moveList.ClosePreview();
  } else if (closeBoardLayer && closeBoardLayer()) {
    return;
  } else {
    LeaveTo([] { ChangeScreen("Title"); });
  }
}

void GameHud::Update(const HudState& st, float dt) {
  if (!pm) return;
  guide.pm = pm;
  guide.Update(dt);
  lesson.Update(dt, st.lessonBlackMoving);
  if (thinkingObject->ActiveSelf() != st.thinking) thinkingObject->SetActive(st.thinking);
  if (st.thinking) {
    thinkingGauge->GetNode().Rect().sizeDelta.x =
        std::clamp(st.thinkingGaugeWidth, minThinkingGaugeSize, maxThinkingGaugeSize);
    thinkingText->color = Paper.WithAlpha(st.engineThinking ? 1.0f : 0.0f);
  }
  ReplayPanels(st, *this);
  moveList.Update(*pm, dt);

  if (!debugObject->ActiveSelf()) return;
  turnText->text = st.debugTurn;
  turnText->color = st.debugWhiteTurn ? Color::White() : Color::Black();
  fpsText->text = "FPS: " + std::to_string(static_cast<int>(dt > 0 ? 1.0f / dt + 1.0f : 0.0f));
  timeText->text = clock_;
  debugWhiteText->text = std::string("次回から\n") + (SaveData::White() ? "白" : "黒");
  debugMarkText->text = std::string("マーク ") + (SaveData::Mark() ? "〇" : "×");
  debugAnimeText->text = std::string("アニメ ") + (SaveData::ChessAnime() ? "〇" : "×");
}
