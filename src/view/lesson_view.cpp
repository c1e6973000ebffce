/*
 * Builds the lesson parts of the game screen once and afterwards only fills, shows and hides them.
 * Build creates the stage row, the rule strip, the opening banner, the rule panel and the result
 * panel, and leaves them inactive; the other methods use those nodes, mostly unchecked, so it has
 * to run first. Taps go from the buttons to the lesson object. The answers come back through the
 * BoardView methods at the end, which pass them to the HUD's lesson view. Texts are mostly set by
 * key, while the counter is joined by hand, and Update refreshes it and runs the banner's fade
 * each frame.
 */
#include "view/lesson_view.h"

#include <algorithm>

#include "common/localization.h"
#include "common/scene_change.h"
#include "common/sound_manager.h"
#include "game/piece_manager.h"
#include "lessons/beginner_lesson.h"
#include "platform/log.h"
#include "platform/service.h"
#include "view/board_view.h"
#include "view/game_hud.h"
#include "view/game_style.h"
#include "view/game_screen_services.h"

using namespace platform;
using namespace game_style;

namespace {

// The lesson parts' own tones beside the game screen's palette.
constexpr Color InkSoft = Color::Rgb(110, 100, 92);
constexpr Color Sand = Color::Rgb(240, 232, 216);
constexpr Color Teal = Color::Rgb(44, 120, 108);

// Reuses the label's KeyedText when there is one and adds one otherwise, so a label can be given a
// new key as often as needed without gathering components. It also serves labels that were built
// without a key, such as the rule text.
void SetKey(Text* t, std::string_view key) {
  auto* k = t->GetNode().GetComponent<KeyedText>();
  if (!k) k = t->GetNode().AddComponent<KeyedText>();
  k->SetKey(std::string(key));
}

// An empty `key` leaves the label without a KeyedText. The rule button and the next button are
// made that way, and their text is decided afterwards.
Node* LessonButton(Scene& s, Node* parent, std::string name, const std::string& key, Vec2 pos, Vec2 size, Color bg,
                   Color fg, float fontSize) {
  Node* b = MakePanel(s, parent, std::move(name), pos, size, bg, 20);
  b->AddComponent<Button>();
  Text* t = MakeText(s, b, "Text", "", {0, 0}, size, fontSize, fg);
  // The label is stretched over the button, so a landscape size set on the button later needs no
  // second call for its text.
  t->GetNode().Stretch(8);
  t->bestFit = true;
  t->minFontSize = 24;
  t->bold = true;
  if (!key.empty()) Keyed(t, key);
  return b;
}

// `button` must already carry a Button component, as the lookup is not checked. LessonButton adds
// one; a plain panel needs it added first.
void OnClick(Node* button, std::function<void()> fn) {
  button->GetComponent<Button>()->onClick.AddListener(std::move(fn));
}

// For decoration: a panel that still takes raycasts would catch the taps meant for what lies under
// it. A node without an Image is left as it is.
void NoRaycast(Node* n) {
  if (auto* i = n->GetComponent<Image>()) i->raycastTarget = false;
}

}  // namespace

// --------------------------------------------------------------------------------- building

void LessonView::Build(Scene& s, Node* canvas) {
  // Stalemate puzzles: previous, the stage, next; between the opponent's tag and the board.
  stalemateStageObject = s.CreateUiNode("Stalemate Stage", canvas);
  // Buttons a fingertip high (44 CSS px on a 360 px wide phone).
  stalemateStageObject->Place({0, 400}, {720, 88});
  InLandscape(stalemateStageObject, {360, 136}, {560, 88});  // landscape: in the column, under the opponent's tag
  prevStageButton = LessonButton(s, stalemateStageObject, "Prev Stage Button", "lesson.stagePrev", {-230, 0},
                                 {230, 88}, Paper, Ink, 26);
  // The narrower landscape row needs narrower buttons. Upright, a button reaches from 115 to 345
  // beside a pill that ends at 85, in a row of half width 360. In landscape it reaches from 92 to
  // 268, in a half width of 280, so it still clears the pill by 7.
  InLandscape(prevStageButton, {-180, 0}, {176, 88});
  nextStageButton = LessonButton(s, stalemateStageObject, "Next Stage Button", "lesson.stageNext", {230, 0},
                                 {230, 88}, Paper, Ink, 26);
  InLandscape(nextStageButton, {180, 0}, {176, 88});  // clear of the window's edge
  Node* pill = MakePanel(s, stalemateStageObject, "Stage", {0, 0}, {170, 88}, Teal, 20);
  NoRaycast(pill);
  // The caption over the number, 12 px on the phone.
  Keyed(MakeText(s, pill, "Caption", "", {0, 22}, {160, 32}, 24, Paper), "lesson.stage");
  stalemateStageButtonText = MakeText(s, pill, "Stage Text", "", {0, -16}, {160, 44}, 32, Color::White());
  stalemateStageButtonText->bold = true;
  // `pm` and `lesson` are read when the tap comes, not when the row is built, so they may be set
  // after Build; while either is null the tap does nothing. The handlers hold `this`, so the view
  // must stay where it is as long as its buttons live.
  OnClick(prevStageButton, [this] {
    if (pm && lesson) lesson->PrevStalemateStage(*pm);
  });
  OnClick(nextStageButton, [this] {
    if (pm && lesson) lesson->NextStalemateStage(*pm);
  });
  // Shown by SetStalemateStageText, and only in the stalemate lesson.
  stalemateStageObject->SetActive(false);

  // The goal and the rule button, under the human's tag where the thumb is.
  ruleStrip = MakePanel(s, canvas, "Rule Strip", {0, -486}, {704, 88}, Color(0, 0, 0, 0.24f), 18);
  NoRaycast(ruleStrip);
  InLandscape(ruleStrip, {360, 23}, {560, 100});  // landscape: where the move list of a game stands
  goalText = MakeText(s, ruleStrip, "Goal", "", {-134, 0}, {420, 86}, 25, Paper);
  // Goal and button share the strip edge to edge. Upright the goal spans -344 to 76 and the button
  // 76 to 348; in landscape they span -276 to 4 and 4 to 276. Widening one means narrowing or
  // moving the other in the same layout.
  InLandscape(goalText, {-136, 0}, {280, 98});
  goalText->alignment = TextAnchor::MiddleLeft;
  goalText->bestFit = true;
  goalText->minFontSize = 24;  // 12 px on a 360 px wide phone
  // Made without a key because ShowRuleButton chooses between a keyed label and the counter.
  ruleButton = LessonButton(s, ruleStrip, "Rule Button", "", {212, 0}, {272, 88}, Accent, Color::White(), 26);
  InLandscape(ruleButton, {140, 0}, {272, 88});
  ruleButtonText = ruleButton->Find("Text")->GetComponent<Text>();
  // Room for the "?" badge on the left.
  ruleButtonText->GetNode().Rect().sizeDelta.x -= 52;
  // Moving the centre by half of the 52 taken from the width keeps the right edge in place, so all
  // the room is won on the left. The badge spans -128 to -88 and the button starts at -136, so the
  // badge needs the first 48 of those 52.
  ruleButtonText->GetNode().Rect().anchoredPosition.x += 26;
  Node* badge = MakePanel(s, ruleButton, "Badge", {-108, 0}, {40, 40}, Color::White(), 20);
  NoRaycast(badge);
  MakeText(s, badge, "Mark", "?", {0, 0}, {40, 40}, 28, Accent)->bold = true;
  // Once the game is set the button no longer opens the rule.
  OnClick(ruleButton, [this] {
    if (pm && lesson && !pm->gameSet) lesson->RuleOpen(*pm);
  });
  ruleStrip->SetActive(false);

  // The opening banner: the lesson's name and its goal, over the board for a few seconds. Taps go
  // through it to the board.
  ruleEffect = s.CreateUiNode("Rule Effect", canvas);
  ruleEffect->Place({0, 40}, {660, 260});
  InLandscape(ruleEffect, {-280, 0});  // over the board
  // One alpha for the whole group: SetBannerAlpha fades the shadow, the ribbon and the texts
  // together.
  bannerGroup_ = ruleEffect->AddComponent<CanvasGroup>();
  bannerGroup_->blocksRaycasts = false;
  NoRaycast(MakePanel(s, ruleEffect, "Shadow", {0, -6}, {660, 250}, Color(0, 0, 0, 0.28f), 30));
  Node* ribbon = MakePanel(s, ruleEffect, "Ribbon", {0, 0}, {660, 250}, Accent, 30);
  NoRaycast(ribbon);
  Keyed(MakeText(s, ribbon, "Caption", "", {0, 90}, {600, 40}, 26, Color::White().WithAlpha(0.85f)), "lesson.caption");
  ruleEffectTitle = MakeText(s, ribbon, "Title", "", {0, 30}, {620, 74}, 52, Color::White());
  ruleEffectTitle->bold = true;
  ruleEffectTitle->bestFit = true;
  NoRaycast(MakePanel(s, ribbon, "Goal Back", {0, -68}, {620, 96}, Color(1, 1, 1, 0.92f), 20));
  ruleEffectGoal = MakeText(s, ribbon, "Goal", "", {0, -68}, {590, 90}, 29, Ink);
  ruleEffectGoal->bestFit = true;
  ruleEffectGoal->minFontSize = 16;
  ruleEffect->SetActive(false);

  // The rule panel: a modal card; the board takes no touch while it is open.
  ruleObject = s.CreateUiNode("Rule Panel", canvas);
  ruleObject->Stretch();
  Node* filter = MakePanel(s, ruleObject, "Back Filter", {0, 0}, {CanvasWidth, CanvasHeight}, Color(0, 0, 0, 0.5f));
  // Stretching makes the filter cover the canvas in both orientations, whatever size it was made
  // with.
  filter->Stretch();
  // Makes the dimmed area a button of its own, so a tap beside the card closes the panel just as
  // the close button does. Both go through the lesson rather than hiding the node here.
  filter->AddComponent<Button>();
  OnClick(filter, [this] {
    if (pm && lesson) lesson->RuleClose(*pm);
  });
  Node* frame = MakePanel(s, ruleObject, "Frame", {0, 20}, {640, 760}, Card, 32);
  InLandscape(frame, {0, 0}, {900, 660});  // landscape: wider and lower
  Node* head = MakePanel(s, frame, "Head", {0, 310}, {640, 120}, Teal, 32);
  InLandscape(head, {0, 270}, {900, 120});
  NoRaycast(head);
  Keyed(MakeText(s, head, "Caption", "", {0, 30}, {600, 34}, 24, Paper), "lesson.ruleCaption");
  ruleTitle = MakeText(s, head, "Title", "", {0, -18}, {600, 60}, 40, Color::White());
  ruleTitle->bold = true;
  ruleTitle->bestFit = true;
  ruleText = MakeText(s, frame, "Rule Text", "", {0, 20}, {570, 440}, 32, Ink);
  InLandscape(ruleText, {0, 10}, {820, 380});
  ruleText->alignment = TextAnchor::MiddleLeft;
  ruleText->lineSpacing = 1.15f;
  ruleText->bestFit = true;
  ruleText->minFontSize = 18;
  ruleCloseButton = LessonButton(s, frame, "Close Button", "lesson.ruleClose", {0, -300}, {400, 96}, Accent,
                                 Color::White(), 36);
  InLandscape(ruleCloseButton, {0, -262}, {400, 88});
  OnClick(ruleCloseButton, [this] {
    if (pm && lesson) lesson->RuleClose(*pm);
  });
  ruleObject->SetActive(false);

  // The lesson result panel.
  LessonResultPanel& r = result;
  r.root = s.CreateUiNode("Beginner Result", canvas);
  r.root->Stretch();
  Node* rf = MakePanel(s, r.root, "Back Filter", {0, 0}, {CanvasWidth, CanvasHeight}, Color(0, 0, 0, 0.45f));
  // Unlike the rule panel's filter, this one gets no button: a tap beside the card does not
  // dismiss the result.
  rf->Stretch();
  // Landscape: the result and the message on the left, the progress and the ways on on the right.
  Node* card = MakePanel(s, r.root, "Frame", {0, 10}, {620, 880}, Card, 34);
  InLandscape(card, {0, 0}, {1120, 620});
  r.lightImage = s.CreateUiNode("Light", card);
  // The centre at 345 plus half of the height 190 gives 440, which is half of the card's 880. A
  // change to the card's height has to be carried over here.
  r.lightImage->Place({0, 345}, {560, 190});  // the glow ends at the card's top edge
  InLandscape(r.lightImage, {-270, 150});
  auto* glow = r.lightImage->AddComponent<Image>();
  glow->sprite = Sprite::FromTexture(Texture::Circle(128));
  glow->color = Accent.WithAlpha(0.3f);
  glow->raycastTarget = false;
  Node* badge2 = MakePanel(s, card, "Result Image", {0, 350}, {500, 116}, Accent, 28);
  InLandscape(badge2, {-270, 150});
  r.resultImage = badge2->GetComponent<Image>();
  r.resultImage->raycastTarget = false;
  r.resultTitle = MakeText(s, badge2, "Title", "", {0, 0}, {480, 100}, 56, Color::White());
  r.resultTitle->bold = true;
  r.resultTitle->bestFit = true;
  Keyed(r.resultTitle, "lesson.clear");
  r.lessonName = MakeText(s, card, "Lesson Name", "", {0, 254}, {560, 50}, 30, InkSoft);
  InLandscape(r.lessonName, {-270, 40}, {500, 50});
  r.lessonName->bestFit = true;
  r.message = MakeText(s, card, "Message", "", {0, 180}, {560, 96}, 30, Ink);
  InLandscape(r.message, {-270, -60}, {500, 130});
  r.message->bestFit = true;
  r.message->minFontSize = 18;
  Node* progress = MakePanel(s, card, "Progress", {0, 10}, {540, 220}, Sand, 22);
  InLandscape(progress, {280, 150});
  NoRaycast(progress);
  Keyed(MakeText(s, progress, "Heading", "", {0, 80}, {500, 44}, 26, InkSoft), "lesson.progress")->bold = true;
  // Makes one progress line and returns its value label, which ShowBeginnerResult fills. The label
  // spans -240 to 100 and the value 100 to 240, so they meet without overlapping. The lines stand
  // 52 apart and are 46 high, which leaves 6 between them.
  auto row = [&](const std::string& name, const char* key, float y) {
    Text* label = MakeText(s, progress, name + " Label", "", {-70, y}, {340, 46}, 30, Ink);
    label->alignment = TextAnchor::MiddleLeft;
    label->bestFit = true;
    Keyed(label, key);
    Text* value = MakeText(s, progress, name, "", {170, y}, {140, 46}, 34, Ink);
    value->alignment = TextAnchor::MiddleRight;
    value->bold = true;
    return value;
  };
  r.pieveMoveText = row("Pieve Move Text", "lesson.progressPieceMove", 26);
  r.normalRuleText = row("Normal Rule Text", "lesson.progressNormalRule", -26);
  r.specialRuleText = row("Special Rule Text", "lesson.progressSpecialRule", -78);
  r.nextButton = LessonButton(s, card, "Next Button", "", {0, -170}, {500, 100}, Accent, Color::White(), 36);
  InLandscape(r.nextButton, {280, -60}, {500, 96});
  r.nextText = r.nextButton->Find("Text")->GetComponent<Text>();
  // Only the starting key; ShowBeginnerResult sets it again for each result.
  Keyed(r.nextText, "lesson.next");
  r.retryButton = LessonButton(s, card, "Retry Button", "common.retry", {-130, -300}, {240, 92}, Teal,
                               Color::White(), 32);
  // In landscape the smaller buttons line up under the next button, which spans 30 to 530: the
  // left ones span 30 to 270 and the right ones 290 to 530.
  InLandscape(r.retryButton, {150, -200}, {240, 88});
  r.backButton = LessonButton(s, card, "Back Button", "lesson.back", {130, -300}, {240, 92}, Paper, Ink, 30);
  InLandscape(r.backButton, {410, -200}, {240, 88});
  r.seeBoardButton = LessonButton(s, card, "See Board Button", "game.seeBoard", {-130, -394}, {240, 88}, Paper, Ink, 24);
  InLandscape(r.seeBoardButton, {150, -290}, {240, 88});
  // Practice beyond the lessons: the tactics puzzles.
  r.puzzlesButton = LessonButton(s, card, "Puzzles Button", "puzzle.title", {130, -394}, {240, 88}, Paper, Ink, 24);
  InLandscape(r.puzzlesButton, {410, -290}, {240, 88});
  OnClick(r.puzzlesButton, [this] {
    if (lesson) lesson->Puzzles();
  });
  // With `seeBoard` set, the panel's root is handed over and the callback decides what happens to
  // it. Without it the panel is just hidden, and ShowBeginnerResult is what brings it up again.
  OnClick(r.seeBoardButton, [this] {
    if (seeBoard) seeBoard(result.root);
    else result.root->SetActive(false);
  });
  OnClick(r.nextButton, [this] {
    if (lesson) lesson->Next();
  });
  OnClick(r.retryButton, [this] {
    if (lesson) lesson->Retry();
  });
  OnClick(r.backButton, [this] {
    if (lesson) lesson->Back();
  });
  r.root->SetActive(false);
}

// --------------------------------------------------------------------------------- state

std::string LessonView::GoalKey() {
  // The goal is read from PieceManager's static lesson state, so that state must be set before the
  // banner or the rule strip is shown. Outside a lesson, or for a type without a goal, the key is
  // empty.
  if (!PieceManager::Beginner) return "";
  switch (PieceManager::BeginnerType) {
    case BeginnerType::PieveMove: return "lesson.goalPieceMove";
    case BeginnerType::NormalRule: return "lesson.goalNormalRule";
    case BeginnerType::Promotion: return "lesson.goalPromotion";
    case BeginnerType::Enpassant: return "lesson.goalEnpassant";
    case BeginnerType::Castling: return "lesson.goalCastling";
    case BeginnerType::Stalemate: return "lesson.stalemateGoal";
    default: return "";
  }
}

void LessonView::ShowRuleEffect(std::string_view textKey) {
  // An empty key is the request to hide the banner at once, without the fade.
  if (textKey.empty()) {
    ruleEffect->SetActive(false);
    return;
  }
  SetKey(ruleEffectTitle, textKey);
  SetKey(ruleEffectGoal, GoalKey());
  bannerTimer_ = 0.0f;
  // The last showing may have ended in the middle of its fade, so both the timer and the alpha
  // start over; otherwise the banner could come back almost invisible.
  SetBannerAlpha(1.0f);
  ruleEffect->SetActive(true);
}

void LessonView::ShowRuleButton(bool show, std::string_view textKey) {
  ruleStrip->SetActive(show);
  if (!show) return;
  SetKey(goalText, GoalKey());
  // An empty key chooses the counter instead of a keyed label. The flag is kept because
  // SetRuleButtonCounter, RuleButtonLabel and Update depend on it.
  counter_ = textKey.empty();
  if (counter_) {
    // The counter label takes over; until it comes the button stays blank.
    if (auto* k = ruleButtonText->GetNode().GetComponent<KeyedText>()) k->Detach();
    ruleButtonText->text.clear();
  } else {
    SetKey(ruleButtonText, textKey);
  }
}

void LessonView::SetRuleButtonCounter(std::string_view prefixKey, int count, std::string_view suffixKey) {
  // A count that arrives while the label is keyed is dropped, so ShowRuleButton with an empty key
  // has to come first.
  if (!counter_) return;  // the lesson has a keyed label
  // The keys and the number are stored rather than the finished text, so that Update can build the
  // label again in another language.
  prefixKey_ = prefixKey;
  suffixKey_ = suffixKey;
  count_ = count;
  ruleButtonText->text = RuleButtonLabel();
}

std::string LessonView::RuleButtonLabel() const {
  if (!counter_) return ruleButtonText->text;
  // Joined with no space added: a count of 3 gives the prefix text, "3", then the suffix text. Any
  // spacing has to be part of the two texts.
  return Localization::GetText(prefixKey_) + std::to_string(count_) + Localization::GetText(suffixKey_);
}

void LessonView::ShowRulePanel(bool show, std::string_view textKey) {
  if (!show) {
    ruleObject->SetActive(false);
    return;
  }
  SetKey(ruleText, textKey);
  // The title is the lesson's banner key, so panel and banner carry the same name. Without a
  // lesson the key is empty.
  SetKey(ruleTitle, lesson ? lesson->ruleEffectText : std::string());
  ruleEffect->SetActive(false);  // the panel says it all now
  ruleObject->SetActive(true);
}

void LessonView::ShowBeginnerResult(const BeginnerResultView& panel) {
  LessonResultPanel& r = result;
  // The result is an index into the three tables below, which share one order: 0 cleared, 1
  // failed, 2 draw. Clamping keeps the index in range; a 5 would show as a draw and a -1 as
  // cleared.
  const int res = std::clamp(panel.result, 0, 2);
  static constexpr Color ribbons[3] = {Accent, Color::Rgb(96, 112, 140), Color::Rgb(128, 128, 120)};
  static constexpr const char* titles[3] = {"lesson.clear", "lesson.failed", "result.draw"};
  static constexpr const char* messages[3] = {"lesson.clearMessage", "lesson.retryHint", "lesson.draw"};
  r.lightImage->SetActive(panel.light);
  r.resultImage->color = ribbons[res];
  SetKey(r.resultTitle, titles[res]);
  // A lesson that was not passed says why; the hint to try again follows the reason.
  SetKey(r.message, panel.reasonKey.empty() ? messages[res] : panel.reasonKey);
  SetKey(r.lessonName, lesson ? lesson->ruleEffectText : std::string());
  r.pieveMoveText->text = panel.pieveMoveText;
  r.normalRuleText->text = panel.normalRuleText;
  r.specialRuleText->text = panel.specialRuleText;
  r.nextButton->SetActive(panel.nextShown);
  // Set on each result, because the button still has the key of the one before.
  SetKey(r.nextText, panel.nextTextKey.empty() ? "lesson.next" : panel.nextTextKey);
  // The banner and the rule panel give way, and the result is shown last, when its texts are
  // already filled in.
  ruleEffect->SetActive(false);
  ruleObject->SetActive(false);
  r.root->SetActive(true);
}

void LessonView::SetStalemateStageText(std::string_view text) {
  stalemateStageButtonText->text = std::string(text);
  // Whether the row shows depends on the lesson, not on `text`: a call during another lesson, or
  // outside one, hides it.
  const bool shown = PieceManager::Beginner && PieceManager::BeginnerType == BeginnerType::Stalemate;
  stalemateStageObject->SetActive(shown);
}

void LessonView::SetBannerAlpha(float a) {
  if (bannerGroup_) bannerGroup_->alpha = a;
}

// Runs the banner first, because the strip's part returns early when the strip is hidden.
// `blackMoving` without a value leaves the goal line alone; false puts the usual goal back.
void LessonView::Update(float dt, std::optional<bool> blackMoving) {
  if (ruleEffect->ActiveSelf()) {
    bannerTimer_ += dt;
    if (bannerTimer_ >= BannerTime + BannerFade) {
      ruleEffect->SetActive(false);
    } else if (bannerTimer_ > BannerTime) {
      // Starts from 1 at BannerTime, so there is no jump, and reaches 0.5 halfway through
      // BannerFade. The branch above ends it by hiding the node.
      SetBannerAlpha(1.0f - (bannerTimer_ - BannerTime) / BannerFade);
    }
  }
  if (!ruleStrip->ActiveSelf()) return;
  // Keeps the counter in the current language.
  if (counter_) {
    std::string label = RuleButtonLabel();
    // SetRuleButtonCounter writes new counts itself, so the text normally differs here only after
    // a change of language.
    if (label != ruleButtonText->text) ruleButtonText->text = std::move(label);
  }
  // While Black's scripted pawn is about to move, the goal line says so.
  if (blackMoving) {
    const std::string key = *blackMoving ? "lesson.blackMoving" : GoalKey();
    auto* k = goalText->GetNode().GetComponent<KeyedText>();
    // Called each frame, so the key is set only when it differs from the one the label already
    // has.
    if (!k || k->key != key) SetKey(goalText, key);
  }
}

// --------------------------------------------------------------------------------- presenter

// The lesson part of the board presenter: panels go to the HUD's lesson view.
void BoardView::ShowRuleEffect(std::string_view textKey) {
  // A board view without a HUD drops the call, here and in the methods below, so the game can call
  // the presenter whether or not there are panels to show.
  if (hud) hud->lesson.ShowRuleEffect(textKey);
}
void BoardView::ShowRuleButton(bool show, std::string_view textKey) {
  if (hud) hud->lesson.ShowRuleButton(show, textKey);
}
void BoardView::SetRuleButtonCounter(std::string_view prefixKey, int count, std::string_view suffixKey) {
  // Can be dropped twice over: here without a HUD, and in the lesson view while the label is
  // keyed.
  if (hud) hud->lesson.SetRuleButtonCounter(prefixKey, count, suffixKey);
}
void BoardView::ShowRulePanel(bool show, std::string_view textKey) {
  if (hud) hud->lesson.ShowRulePanel(show, textKey);
}
void BoardView::ShowBeginnerResult(const BeginnerResultView& panel) {
  if (hud) hud->lesson.ShowBeginnerResult(panel);
}
void BoardView::SetStalemateStageText(std::string_view text) {
  // Also the call that shows or hides the stage row, so it matters even when the text stays the
  // same.
  if (hud) hud->lesson.SetStalemateStageText(text);
}

