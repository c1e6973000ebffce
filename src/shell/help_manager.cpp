/*
 * Builds the help screen and runs it: BuildHelpScreen lays out two views on one canvas, one for
 * the pieces and one for the rules, stores the node pointers in a HelpManager, and calls Open once
 * everything exists. Open reads the static HelpTypeStatic to choose texts and rule pages, so that
 * value has to be set before the screen is built. After that, taps change the chosen piece, the
 * view or the page, and Update handles the back key and the delayed guide arrow. Lesson buttons
 * end in StartLesson, which stores progress, hands the lesson to the game and fades to the game
 * scene.
 */
#include "shell/help_manager.h"

#include <fmt/format.h>

#include "common/dialog.h"
#include "common/localization.h"
#include "common/scene_change.h"
#include "common/shell_style.h"
#include "common/widgets.h"
#include "game/game_handoff.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "records/save_data.h"
#include "shell/help_diagram.h"
#include "shell/title.h"

using namespace platform;
using namespace shell_style;

namespace {

// Accepts null, so callers can pass optional nodes unchecked, and skips SetActive when the node is
// already in the wanted state.
void Show(Node* n, bool on) {
  if (n && n->ActiveSelf() != on) n->SetActive(on);
}

// Adds a listener beside those already on the button, such as the sound; a null node or one
// without a Button is ignored.
void OnClick(Node* button, std::function<void()> fn) {
  if (auto* b = button ? button->GetComponent<Button>() : nullptr) b->onClick.AddListener(std::move(fn));
}

}  // namespace

// --- HelpSelect --------------------------------------------------------------------------------

void HelpSelect::Initialize(bool active) {
  if (image) image->color = active ? ActiveColor : InactiveColor;
}

void HelpSelect::OnClick() {
  if (helpManager) helpManager->HelpSelectTap(komaType);
}

void HelpSelect::Remap(const CopyContext& ctx) {
  image = ctx.Map(image);
  helpManager = ctx.Map(helpManager);
}

// --- HelpManager -------------------------------------------------------------------------------

void HelpManager::Open() {
  // The six texts t56 to t61 are stored by PieceType value, the same index that HelpSelectTap
  // uses.
  for (int i = 0; i < 6; ++i) helpStringArray[i] = Localization::GetText(fmt::format("t{}", 56 + i));
  // This takes effect because nowSelectKomaInf starts as King; had it started as Pawn, the early
  // return in HelpSelectTap would leave the text empty and all six boards showing.
  HelpSelectTap(PieceType::Pawn);

  // Only the pages of this help stay.
  const bool normal = HelpTypeStatic == HelpType::NormalRule;
  ruleStringArray.clear();
  // HelpType::Koma also lands in the else branch, so the rules view reached from the pieces help
  // holds the four special-rule pages.
  if (normal) {
    for (int i = 63; i <= 67; ++i) ruleStringArray.push_back(Localization::GetText(fmt::format("t{}", i)));
  } else {
    for (int i = 68; i <= 71; ++i) ruleStringArray.push_back(Localization::GetText(fmt::format("t{}", i)));
  }
  // Filtering goes by position in the full list of nine boards: 0 to 4 stay for the normal rules,
  // 5 to 8 for the others. Run on an already filtered list, the indices would no longer mean the
  // same pages, so this step belongs to a freshly built screen. Afterwards page n of
  // ruleObjectList matches text n of ruleStringArray.
  std::vector<Node*> kept;
  for (size_t i = 0; i < ruleObjectList.size(); ++i) {
    const bool keep = normal ? i < static_cast<size_t>(help_diagram::NormalRulePages)
                             : i >= static_cast<size_t>(help_diagram::NormalRulePages);
    if (keep) {
      kept.push_back(ruleObjectList[i]);
    } else if (ruleObjectList[i]) {
      Node::Destroy(ruleObjectList[i]);
    }
  }
  ruleObjectList = std::move(kept);
  rulePage = 0;

  // RuleSet needs the filtered list and the page reset above; InitBeginner comes last because it
  // may turn the page and switch the view again.
  RuleSet();
  ShowMode();
  InitBeginner();
}

void HelpManager::Update() {
  // Counts up after InitBeginner has zeroed the timer and shows the arrow image once, at 15
  // seconds; from then on the condition is false and the block is skipped. When InitBeginner hid
  // the parent arrow for lack of a target, activating the image shows nothing.
  if (arrowDispTimer < ArrowDispTime) {
    arrowDispTimer += static_cast<float>(FrameLoop::Main().DeltaTime());
    if (arrowDispTimer >= ArrowDispTime) Show(arrowImage, true);
  }
  if (Input::BackKeyDown()) {
    // An open chooser takes the back key first. While it is already closing, the press is
    // swallowed, so a double press does not also leave the screen.
    if (specialSelect && specialSelect->ActiveSelf()) {
      if (auto* d = specialSelect->GetComponent<DialogOpenClose>()) {
        if (!d->closeFlg) d->Close();
      } else {
        specialSelect->SetActive(false);
      }
    } else {
      SceneChange::FadeInOut("Title");
    }
  }
}

// Selecting the current piece again does nothing. Otherwise the new piece is recorded, then the
// button colours, the text and the board follow from it.
void HelpManager::HelpSelectTap(PieceType koma) {
  if (koma == nowSelectKomaInf) return;
  nowSelectKomaInf = koma;
  for (HelpSelect* select : helpSelectList) {
    if (select) select->Initialize(select->komaType == koma);
  }
  const int i = static_cast<int>(koma);
  if (helpText && i >= 0 && i < static_cast<int>(helpStringArray.size())) helpText->text = helpStringArray[i];
  HelpChange(koma);
}

// Shows the board whose index equals the piece's value and hides the rest, which relies on the
// list being filled in PieceType order.
void HelpManager::HelpChange(PieceType koma) {
  for (size_t i = 0; i < komaObjectList.size(); ++i) Show(komaObjectList[i], static_cast<int>(i) == static_cast<int>(koma));
}

void HelpManager::HelpModeChangeButton() {
  helpMode = helpMode == 0 ? 1 : 0;
  ShowMode();
}

// Applies helpMode to the screen without changing it, so it can be called repeatedly, as Open and
// InitBeginner do.
void HelpManager::ShowMode() {
  Show(komaView, helpMode == 0);
  Show(ruleView, helpMode != 0);
  // The half of the switch that names the view shown is filled.
  for (auto [tab, on] : {std::pair{komaTab, helpMode == 0}, std::pair{ruleTab, helpMode != 0}}) {
    if (!tab) continue;
    if (Node* face = tab->Find("Face")) face->GetComponent<Image>()->color = on ? Felt : Card;
    if (Text* label = ButtonLabel(tab)) {
      label->color = on ? Paper : Felt;
      label->bold = on;
    }
  }
}

// Puts rulePage on screen: its board, its text and a one-based counter, so page 0 of five reads
// "1/5". Anything that changes rulePage has to call this afterwards.
void HelpManager::RuleSet() {
  const int pages = static_cast<int>(ruleStringArray.size());
  for (size_t i = 0; i < ruleObjectList.size(); ++i) Show(ruleObjectList[i], static_cast<int>(i) == rulePage);
  if (ruleText) ruleText->text = rulePage >= 0 && rulePage < pages ? ruleStringArray[rulePage] : "";
  if (pageText) pageText->text = fmt::format("{}/{}", rulePage + 1, pages);
}

// Moves by a relative step and wraps at the ends: with five pages, -1 from page 0 gives 4, and +1
// from page 4 gives 0. A larger overshoot also lands on the first or last page, since the excess
// is not carried over.
void HelpManager::RuleCountChange(int move) {
  const int pages = static_cast<int>(ruleStringArray.size());
  if (pages == 0) return;
  rulePage += move;
  if (rulePage < 0) rulePage = pages - 1;
  if (rulePage >= pages) rulePage = 0;
  RuleSet();
}

// Fits the opened screen to the kind of help and the player's lesson progress. It expects rulePage
// to be 0 and the page lists to be filtered already.
void HelpManager::InitBeginner() {
  if (HelpTypeStatic == HelpType::NormalRule || HelpTypeStatic == HelpType::SpecialRule) {
    if (ruleTitle) {
      if (auto* label = ruleTitle->GetNode().GetComponent<LocalizationLabel>()) {
        label->SetKey(HelpTypeStatic == HelpType::NormalRule ? "k3" : "k4");
      }
    }
    // Both rule helps open on the rules view; the pieces help keeps the default mode 0.
    helpMode = 1;
    ShowMode();
  }
  if (NextHelp && HelpTypeStatic == HelpType::SpecialRule) {
    // The special pages run promotion, en passant, castling, stalemate, so the value is both the
    // page index and the step from page 0. Castling gives 2, shown as "3/4". Promotion needs no
    // turn and falls under default with 0.
    int pages = 0;
    switch (SaveData::GetNextBeginner()) {
      case BeginnerType::Stalemate: pages = 3; break;
      case BeginnerType::Castling: pages = 2; break;
      case BeginnerType::Enpassant: pages = 1; break;
      default: break;
    }
    if (pages) RuleCountChange(pages);
    // The request is used up here; opened with another help type, the screen leaves the flag as it
    // was.
    NextHelp = false;
  }

  // The arrow points at the lesson to take next, from the left of its button.
  Node* target = nullptr;
  // The stored step names the lesson to point at. A rule step counts only when the matching rules
  // are open, while the piece step targets the try button of the pieces view whichever help was
  // opened.
  const int step = SaveData::BeginnerArrow();
  if (step == static_cast<int>(ArrowType::PieceMove)) {
    target = tryMoveButton;
  } else if ((step == static_cast<int>(ArrowType::NormalRule) && HelpTypeStatic == HelpType::NormalRule) ||
             (step == static_cast<int>(ArrowType::SpecialRule) && HelpTypeStatic == HelpType::SpecialRule)) {
    target = tryRuleButton;
  }
  if (arrow) {
    if (target) {
      // The position is saved and written back because it is an offset from the parent: the arrow
      // should sit at the same place beside its new button, whatever SetParent does to it.
      const Vec2 offset = arrow->Rect().anchoredPosition;
      arrow->SetParent(target);
      arrow->Rect().anchoredPosition = offset;
    }
    Show(arrow, target != nullptr);
  }
  // Restarts the wait, so the hint appears only if the player stays on the screen for
  // ArrowDispTime seconds.
  arrowDispTimer = 0.0f;
  Show(arrowImage, false);
}

// Saves the progress and hands over the lesson before the fade begins, so both are in place when
// the game scene loads. The guard comes first so that a second tap during a change cannot replace
// the lesson already handed over.
void HelpManager::StartLesson(ArrowType arrowType, BeginnerType lesson) {
  if (SceneLoader::IsActive()) return;  // a change is under way: this tap does nothing
  SaveData::SetBeginnerArrow(arrowType);  // raised only
  GameHandoff::SetBeginner(lesson, true);
  Log("Help: lesson {} starts", static_cast<int>(lesson));
  SceneChange::FadeInOut(GameScene);
}

// The arrow type passed is the step after the lesson being started: the piece lesson moves the
// guide on to the normal rules, those to the special rules, and any special lesson to End.
// Progress thus advances when a lesson starts, not when it is finished.
void HelpManager::GoPieceMove() { StartLesson(ArrowType::NormalRule, BeginnerType::PieveMove); }
void HelpManager::GoNormalRule() { StartLesson(ArrowType::SpecialRule, BeginnerType::NormalRule); }
void HelpManager::GoSpecialRule(BeginnerType type) { StartLesson(ArrowType::End, type); }
void HelpManager::GoPromotion() { GoSpecialRule(BeginnerType::Promotion); }
void HelpManager::GoEnpassant() { GoSpecialRule(BeginnerType::Enpassant); }
void HelpManager::GoCastling() { GoSpecialRule(BeginnerType::Castling); }
void HelpManager::GoStalemate() { GoSpecialRule(BeginnerType::Stalemate); }

// The normal rules have a single lesson, which starts directly; for the other help types the
// chooser opens first.
void HelpManager::OpenRule() {
  if (HelpTypeStatic == HelpType::NormalRule) {
    GoNormalRule();
    return;
  }
  if (!specialSelect) return;
  if (auto* d = specialSelect->GetComponent<DialogOpenClose>()) {
    d->Open();
  } else {
    specialSelect->SetActive(true);
  }
}

// Covers the node, text and button pointers held by this component; a new pointer member has to be
// added here too, or a copy would keep pointing at the source's objects.
void HelpManager::Remap(const CopyContext& ctx) {
  for (auto& s : helpSelectList) s = ctx.Map(s);
  for (auto& n : komaObjectList) n = ctx.Map(n);
  for (auto& n : ruleObjectList) n = ctx.Map(n);
  for (Node** n : {&komaView, &ruleView, &tryMoveButton, &tryRuleButton, &arrow, &arrowImage, &specialSelect, &komaTab,
                   &ruleTab}) {
    *n = ctx.Map(*n);
  }
  helpText = ctx.Map(helpText);
  ruleText = ctx.Map(ruleText);
  pageText = ctx.Map(pageText);
  ruleTitle = ctx.Map(ruleTitle);
}

// --- layout ------------------------------------------------------------------------------------

namespace {

// A round button with a glyph on it (page arrows).
Node* GlyphButton(Scene& s, Node* parent, std::string name, const char* glyph, Vec2 pos, Vec2 size) {
  Node* b = MakePanel(s, parent, std::move(name), pos, size, Card, static_cast<int>(size.y / 2));
  b->AddComponent<Button>();
  Text* t = MakeText(s, b, "Label", glyph, {0, 0}, size, size.y * 0.5f, Felt);
  t->wrap = false;
  AddButtonSound(b);
  return b;
}

// Both pages explain in a card with its shadow under the board upright, right of it wide, and
// offer their try button beneath.
constexpr Vec2 CardPosWide{320, -110}, CardSizeWide{600, 200};
constexpr Vec2 CardShadowOffset{0, -6}, CardTextInset{48, 28};
constexpr Vec2 TryButtonPos{0, -545}, TryButtonSize{400, 92}, TryButtonPosWide{320, -290};

// Returns the card and writes its text component through `text`, which lets the caller fill a
// HelpManager field directly. The shadow is made before the card so that it lies behind it, and
// neither takes taps. Long texts shrink to 70% of fontSize at most, so 28 can go down to 19.6.
Node* TextCard(Scene& s, Node* parent, std::string name, Vec2 pos, Vec2 size, Text** text, float fontSize) {
  Node* shadow = MakePanel(s, parent, name + " Shadow", pos + CardShadowOffset, size, Shadow, 24);
  shadow->GetComponent<Image>()->raycastTarget = false;
  InLandscape(shadow, CardPosWide + CardShadowOffset, CardSizeWide);
  Node* card = MakePanel(s, parent, std::move(name), pos, size, Card, 24);
  card->GetComponent<Image>()->raycastTarget = false;
  InLandscape(card, CardPosWide, CardSizeWide);
  *text = MakeText(s, card, "Text", "", {0, 0}, size - CardTextInset, fontSize, Ink);
  InLandscape(*text, {0, 0}, CardSizeWide - CardTextInset);
  (*text)->alignment = TextAnchor::MiddleLeft;
  (*text)->lineSpacing = 1.15f;
  (*text)->bestFit = true;
  (*text)->minFontSize = fontSize * 0.7f;
  return card;
}

// Wide, the size stays 400 by 92: centred at y -290 its top is at -244, which leaves 34 units
// below the card's lower edge at -210.
Node* TryButton(Scene& s, Node* parent, std::string name, std::string key) {
  return InLandscape(MakeKeyedButton(s, parent, std::move(name), std::move(key), TryButtonPos, TryButtonSize,
                                     ButtonKind::Primary, 36),
                     TryButtonPosWide);
}

// Eight squares make 432 units, 216 to either side of the centre. The page arrows are placed
// around that: upright their inner edges are at 256, wide at 228 from the board's centre, and the
// frame has to fit in between.
constexpr float BoardSquare = 54.0f;

}  // namespace

// Creates both views with all their boards, wires the buttons to the HelpManager on the canvas,
// and leaves the choice of what to show to Open. InLandscape gives a node its second placement for
// the wide canvas and returns the node, so calls can be nested.
void BuildHelpScreen(Scene& s) {
  Node* canvas = s.CreateCanvas("Canvas");
  auto* help = canvas->AddComponent<HelpManager>();

  Node* bg = MakePanel(s, canvas, "Background", {0, 0}, {CanvasWidth, CanvasHeight}, Paper);
  bg->Stretch();  // the whole canvas, whichever way it stands
  bg->GetComponent<Image>()->raycastTarget = false;

  // Header with the way back.
  // Wide, the board of the page stands at the left under a lower header, and the choices, the
  // explanation and the lesson button in a column at the right (centred at x 320).
  Node* header = MakePanel(s, canvas, "Header", {0, CanvasLongSide / 2 - 70}, {CanvasShortSide, 140}, Felt);
  header->GetComponent<Image>()->raycastTarget = false;
  InLandscape(header, {0, 310}, {CanvasLongSide, 100});
  Text* heading = MakeKeyedText(s, header, "Heading", "help.title", {0, 0}, {300, 80}, 44, Paper);
  heading->bold = true;
  heading->bestFit = true;
  heading->minFontSize = 30;
  Node* back = MakeKeyedButton(s, header, "Back Button", "common.back", {-250, 0}, {180, 88}, ButtonKind::Quiet, 28, true);
  InLandscape(back, {-530, 0});
  OnClick(back, [] { SceneChange::FadeInOut("Title"); });

  // The switch between the two views.
  help->komaTab = MakeKeyedButton(s, canvas, "Koma Tab", "help.pieces", {-165, 448}, {310, 88}, ButtonKind::Secondary, 32);
  help->ruleTab = MakeKeyedButton(s, canvas, "Rule Tab", "help.rules", {165, 448}, {310, 88}, ButtonKind::Secondary, 32);
  InLandscape(help->komaTab, {170, 200}, {290, 88});
  InLandscape(help->ruleTab, {470, 200}, {290, 88});
  // HelpModeChangeButton toggles, so the handlers test the mode first; without that, tapping the
  // tab already shown would switch away from it.
  OnClick(help->komaTab, [help] {
    if (help->helpMode != 0) help->HelpModeChangeButton();
  });
  OnClick(help->ruleTab, [help] {
    if (help->helpMode == 0) help->HelpModeChangeButton();
  });

  // Pieces view: six piece buttons, the board of the chosen piece, its explanation.
  Node* koma = s.CreateUiNode("Koma View", canvas);
  koma->Stretch();
  help->komaView = koma;
  // The loop index is the PieceType value, and the buttons and boards are appended in that order,
  // which HelpChange depends on. Upright the buttons run from x -275 to 275 in steps of 110; wide
  // they run from 70 to 570, centred on 320.
  for (int i = 0; i < 6; ++i) {
    const auto type = static_cast<PieceType>(i);
    Node* b = MakePanel(s, koma, fmt::format("Select {}", PieceTypeName(type)), {-275.0f + i * 110.0f, 330}, {96, 96},
                        HelpSelect::InactiveColor, 22);
    InLandscape(b, {70.0f + i * 100.0f, 100});
    b->AddComponent<Button>();
    AddButtonSound(b);
    // The light filled glyph goes down first and the dark outline on top at the same place, which
    // keeps the piece readable on both button colours.
    Text* body = MakeText(s, b, "Body", help_diagram::Glyph(type, false), {0, 4}, {96, 96}, 70, Color::Rgb(252, 250, 244));
    body->wrap = false;
    Text* line = MakeText(s, b, "Outline", help_diagram::Glyph(type, true), {0, 4}, {96, 96}, 70, Color::Rgb(44, 40, 38));
    line->wrap = false;
    auto* select = b->AddComponent<HelpSelect>();
    select->komaType = type;
    select->image = b->GetComponent<Image>();
    select->helpManager = help;
    OnClick(b, [select] { select->OnClick(); });
    help->helpSelectList.push_back(select);
    help->komaObjectList.push_back(InLandscape(
        help_diagram::BuildBoard(s, koma, fmt::format("Koma Board {}", PieceTypeName(type)), {0, 18}, BoardSquare,
                                 help_diagram::PieceDiagram(type)),
        {-300, -50}));
  }
  TextCard(s, koma, "Help Card", {0, -338}, {660, 230}, &help->helpText, 28);
  help->tryMoveButton = TryButton(s, koma, "Try Move Button", "help.tryPieceMove");
  OnClick(help->tryMoveButton, [help] { help->GoPieceMove(); });

  // Rules view: the page's board between the page arrows, its number and its explanation.
  Node* rules = s.CreateUiNode("Rule View", canvas);
  rules->Stretch();
  help->ruleView = rules;
  // The title starts with the special-rule key, which fits the pages that remain for the pieces
  // help too; InitBeginner sets the key for the two rule helps.
  help->ruleTitle = MakeKeyedText(s, rules, "Rule Title", "k4", {0, 345}, {600, 60}, 40, Felt);
  InLandscape(help->ruleTitle, {320, 120});
  help->ruleTitle->bold = true;
  // All nine boards are built, normal rules first; Open then destroys the ones this help does not
  // use.
  for (int i = 0; i < help_diagram::NormalRulePages + help_diagram::SpecialRulePages; ++i) {
    help->ruleObjectList.push_back(InLandscape(help_diagram::BuildBoard(s, rules, fmt::format("Rule Board {}", i),
                                                                        {0, 58}, BoardSquare, help_diagram::RulePage(i)),
                                               {-300, -50}));
  }
  Node* prev = GlyphButton(s, rules, "Prev Page", "\xE2\x97\x80", {-300, 58}, {88, 120});  // U+25C0
  Node* next = GlyphButton(s, rules, "Next Page", "\xE2\x96\xB6", {300, 58}, {88, 120});   // U+25B6
  InLandscape(prev, {-572, -50});
  InLandscape(next, {-28, -50});
  OnClick(prev, [help] { help->RuleCountChange(-1); });
  OnClick(next, [help] { help->RuleCountChange(1); });
  help->pageText = MakeText(s, rules, "Page Text", "", {0, -205}, {200, 40}, 28, InkSoft);
  help->pageText->wrap = false;
  InLandscape(help->pageText, {320, 60});
  TextCard(s, rules, "Rule Card", {0, -350}, {660, 230}, &help->ruleText, 26);
  help->tryRuleButton = TryButton(s, rules, "Try Rule Button", "help.tryRule");
  OnClick(help->tryRuleButton, [help] { help->OpenRule(); });

  // The guide arrow, nudging from the left of the lesson button it is moved to.
  Node* arrow = s.CreateUiNode("Arrow", koma);
  // The offset is from the centre of the 400-wide try button: 200 to its left edge and 44 more.
  // With a width of 60 the arrow ends 14 units short of the button, so the nudge of 10 does not
  // touch it.
  arrow->Place({-200 - 44, 4}, {60, 60});
  help->arrow = arrow;
  Text* glyph = MakeText(s, arrow, "Arrow Image", "\xE2\x96\xB6", {0, 0}, {60, 60}, 44, Accent);  // U+25B6
  glyph->wrap = false;
  help->arrowImage = &glyph->GetNode();
  {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "ArrowNudge";
    clip->loop = true;
    // The track finds its node by name, so "Arrow Image" must match the child made above. It moves
    // the child rather than the arrow itself, leaving the arrow's own position free for
    // InitBeginner, and it ends where it began so the loop has no jump.
    clip->tracks.push_back(AnimationTrack{"Arrow Image", AnimProperty::Position,
                                          {{0.0f, Vec3(0, 0, 0)}, {0.45f, Vec3(10, 0, 0)}, {0.9f, Vec3(0, 0, 0)}}});
    arrow->AddComponent<AnimationPlayer>()->Play(std::shared_ptr<const AnimationClip>(clip));
  }

  // The chooser of the four special-rule lessons.
  {
    Node* dialog = MakeDialog(s, canvas, "Special Select", {600, 660});
    Node* frame = dialog->Find("Frame");
    MakeKeyedText(s, frame, "Message", "help.chooseSpecial", {0, 250}, {540, 90}, 34, Ink)->bold = true;
    // Label keys and handlers are paired here, and the names below follow the same order; the rows
    // sit at y 140, 40, -60 and -160.
    const std::pair<const char*, void (HelpManager::*)()> lessons[] = {
        {"k7", &HelpManager::GoPromotion},
        {"k8", &HelpManager::GoEnpassant},
        {"k9", &HelpManager::GoCastling},
        {"k10", &HelpManager::GoStalemate},
    };
    const char* names[] = {"Promotion Button", "Enpassant Button", "Castling Button", "Stalemate Button"};
    for (int i = 0; i < 4; ++i) {
      Node* b = MakeKeyedButton(s, frame, names[i], lessons[i].first, {0, 140.0f - i * 100.0f}, {480, 88},
                                ButtonKind::Primary, 32);
      // Copied out so that the listener holds its own value; the lessons array is gone once the
      // screen is built.
      auto fn = lessons[i].second;
      OnClick(b, [help, fn] { (help->*fn)(); });
    }
    Node* close = MakeKeyedButton(s, frame, "Close", "common.close", {0, -265}, {240, 88}, ButtonKind::Quiet, 30, true);
    auto* d = dialog->GetComponent<DialogOpenClose>();
    OnClick(close, [d] { d->Close(); });
    if (Node* filter = dialog->Find("Back Filter")) filter->AddComponent<Button>()->onClick.AddListener([d] { d->Tap(); });
    help->specialSelect = dialog;
  }

  // Has to come last: Open walks the lists and nodes filled above, and parts still missing at that
  // point would be skipped without notice.
  help->Open();
}

void RegisterHelpScreen() { RegisterScreen("Help", BuildHelpScreen, ScreenShape::Turns); }
