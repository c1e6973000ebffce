/*
 * Lists the unfinished games in a dialog and resumes the one tapped. BuildKeptGamesList makes the
 * hidden dialog with an empty scroll view; OpenKeptGamesList has the KeptGamesList component
 * rebuild its rows from the store and then opens it. A row's card and its button both lead to
 * ContinueKeptGame, which loads the game again by id, leaves the choice in GameHandoff's static
 * fields and fades to the Game screen.
 */
#include "shell/kept_games.h"

#include <fmt/format.h>

#include "common/dialog.h"
#include "common/localization.h"
#include "common/pgn_text.h"
#include "common/scene_change.h"
#include "common/shell_style.h"
#include "engine/cg_ladder.h"
#include "game/game_handoff.h"
#include "notation/pgn.h"
#include "platform/log.h"
#include "platform/ui/ui.h"

using namespace platform;
using namespace shell_style;

namespace {

constexpr float RowHeight = 128, RowGap = 12, RowWidth = 600;

// A null node or one without a Button is ignored, so callers need no check of their own.
void OnClick(Node* button, std::function<void()> fn) {
  if (auto* b = button ? button->GetComponent<Button>() : nullptr) b->onClick.AddListener(std::move(fn));
}

// One line of text that shrinks down to size 16 instead of wrapping.
Text* Line(Scene& s, Node* parent, std::string name, Vec2 pos, Vec2 size, float fontSize, Color c) {
  Text* t = MakeText(s, parent, std::move(name), "", pos, size, fontSize, c);
  t->alignment = TextAnchor::MiddleLeft;
  t->wrap = false;
  t->bestFit = true;
  t->minFontSize = 16;
  return t;
}

// The list's rows live under the scroll view's content, rebuilt each time it opens.
class KeptGamesList : public ComponentOf<KeptGamesList> {
 public:
  ScrollRect* scroll = nullptr;
  Text* none = nullptr;

  void Fill() {
    Node* content = scroll ? scroll->content : nullptr;
    if (!content) return;
    // Walks a copy of the child list, since destroying rows may change the list itself.
    for (Node* row : std::vector<Node*>(content->Children())) Node::Destroy(row);
    const std::vector<KeptGame> games = KeptGame::List();
    Scene& s = GetNode().GetScene();
    // y is the top edge of the next row and runs downward: -12, -152, -292, each step being 128 +
    // 12.
    float y = -RowGap;
    for (const KeptGame& g : games) {
      Node* row = s.CreateUiNode(fmt::format("Kept Game {}", g.id), content);
      // Anchor and pivot both sit at the top center, so the row's position is measured from the
      // content's top edge to its own.
      row->Rect().anchorMin = row->Rect().anchorMax = {0.5f, 1.0f};
      row->Rect().pivot = {0.5f, 1.0f};
      row->Rect().sizeDelta = {RowWidth, RowHeight};
      row->Rect().anchoredPosition = {0, y};
      Node* card = MakePanel(s, row, "Card", {0, 0}, {RowWidth, RowHeight}, Paper, 22);
      auto* tap = card->AddComponent<Button>();
      tap->targetGraphic = card->GetComponent<Image>();
      // Copied by value for the handlers: g refers into a local vector that is gone when a tap
      // comes.
      const int id = g.id;
      tap->onClick.AddListener([id] { ContinueKeptGame(id); });
      // Measured from the card's center: the text starts at -276 and is 376 wide, so it ends at
      // 100. The button, 168 wide around 204, starts at 120.
      const float left = -RowWidth / 2 + 24, textWidth = RowWidth - 24 - 200;
      Text* summary = Line(s, card, "Summary", {left + textWidth / 2, 22}, {textWidth, 44}, 28, Ink);
      summary->text = KeptGameSummary(g);
      summary->bold = true;
      Text* date = Line(s, card, "Date", {left + textWidth / 2, -26}, {textWidth, 36}, 22, InkSoft);
      date->text = KeptGameDate(g);
      Node* go = MakeKeyedButton(s, card, "Continue Button", "title.continue", {RowWidth / 2 - 96, 0}, {168, 72},
                                 ButtonKind::Primary, 26);
      OnClick(go, [id] { ContinueKeptGame(id); });
      y -= RowHeight + RowGap;
    }
    // After the last row -y is the height used, with one gap left at the bottom: three games give
    // 12 + 3 * 140 = 432.
    content->Rect().sizeDelta.y = std::max(-y, 10.0f);
    if (none) none->GetNode().SetActive(games.empty());
  }
};

}  // namespace

bool ContinueKeptGame(int id) {
  if (SceneLoader::IsActive()) return false;  // a change is under way: this tap does nothing
  // Loaded before anything is changed, so an unknown id leaves the handoff as it was.
  const std::optional<KeptGame> kept = KeptGame::Load(id);
  if (!kept) {
    Log("続ける対局がありません: {}", id);
    return false;
  }
  kept->ApplySetup();
  GameHandoff::ChooseLiveGame();
  GameHandoff::ResumeKept = true;
  // The id comes from the loaded game, not the argument, because an argument of 0 stands for the
  // most recent one.
  GameHandoff::ResumeKeptId = kept->id;
  SceneChange::FadeInOut("Game");
  return true;
}

std::string KeptGameSummary(const KeptGame& g) {
  // The ladder level the game goes on against ("Level 1b"); a game kept without one, its level.
  const std::string opponent =
      g.cpu ? Localization::GetText("t10") + cgLadder::Chosen(g.ladder, g.cpuLevel).suffix : Localization::GetText("t81");
  // Half-moves played, as the saved-games rows count them.
  const std::string moves = std::to_string(g.Nante()) + Localization::GetText("t46");
  // Against the computer, the side the player took; two players share the board.
  if (!g.cpu) return fmt::format("{} \xC2\xB7 {}", opponent, moves);
  const std::string side = Localization::GetText(g.white ? "t11" : "t12");
  return fmt::format("{} \xC2\xB7 {} \xC2\xB7 {}", opponent, side, moves);
}

// A game without a date gives an empty text. Month, day, hour and minute are padded to two digits,
// so minute 7 reads "07".
std::string KeptGameDate(const KeptGame& g) {
  if (!g.date) return "";
  const LocalDateTime& d = *g.date;
  return fmt::format("{}/{:02d}/{:02d} {:02d}:{:02d}", d.year, d.month, d.day, d.hour, d.minute);
}

Node* BuildKeptGamesList(Scene& s, Node* canvas) {
  Node* d = MakeDialog(s, canvas, "Kept Games Dialog", {680, 900});
  Node* frame = d->Find("Frame");
  InLandscape(frame, {0, 0}, {760, 660});
  // The component sits on the dialog node itself, so OpenKeptGamesList can find it from that node
  // alone.
  auto* list = d->AddComponent<KeptGamesList>();
  Text* heading = MakeKeyedText(s, frame, "Heading", "kept.title", {0, 395}, {600, 64}, 38, Felt);
  heading->bold = true;
  InLandscape(heading, {0, 275});
  list->scroll = MakeScrollView(s, frame, "Kept Scroll", {0, 10}, {640, 680}, {640, 100});
  InLandscape(&list->scroll->GetNode(), {0, 0}, {640, 460});
  list->scroll->horizontal = false;
  list->none = MakeKeyedText(s, frame, "None", "kept.none", {0, 100}, {560, 80}, 30, InkSoft);
  InLandscape(list->none, {0, 100});
  Node* close = MarkDefault(MakeKeyedButton(s, frame, "Close Button", "common.close", {0, -385}, {260, 88},
                                            ButtonKind::Primary, 30, true));
  InLandscape(close, {0, -275}, {260, 88});
  auto* anim = d->GetComponent<DialogOpenClose>();
  OnClick(close, [anim] { anim->Close(); });
  d->SetActive(false);
  return d;
}

void OpenKeptGamesList(Node* d) {
  if (!d) return;
  // Filled before it opens, so games kept or finished since the last time are reflected.
  if (auto* list = d->GetComponent<KeptGamesList>()) list->Fill();
  if (auto* anim = d->GetComponent<DialogOpenClose>()) anim->Open();
  else d->SetActive(true);
}
