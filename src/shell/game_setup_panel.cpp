/*
 * Builds the panel on which a new game is set up and keeps its controls in step with the saved
 * settings. BuildGameSetupPanel places the controls for the upright and the wide screen and stores
 * them in a GameSettingManager; Init then loads the saved choices, and the listeners are connected
 * last. From there a valid change goes to SaveData at once, so StartGame has no choices to collect
 * before it fades to the game scene. A position in the strength list has meaning only through
 * ladderIds_, which is refilled together with the list's texts.
 */
#include "shell/game_setup_panel.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "chess/chess_types.h"
#include "common/dialog.h"
#include "common/localization.h"
#include "common/scene_change.h"
#include "common/shell_style.h"
#include "common/widgets.h"
#include "engine/cg_ladder.h"
#include "game/engine_bridge.h"
#include "game/game_handoff.h"
#include "platform/engine_channel.h"
#include "platform/log.h"
#include "records/save_data.h"
#include "shell/panel_kit.h"

using namespace platform;
using namespace shell_style;
using namespace panel_kit;

namespace {

// Levels count from 1 while list positions count from 0, so position 0 reads as level 1. Init and
// ChangeCPU2Level convert between the two.
std::vector<std::string> LevelTexts() {
  std::vector<std::string> out;
  for (int k = 1; k <= SaveData::CPULevelMax; ++k) out.push_back(Localization::GetText("t10") + std::to_string(k));
  return out;
}

// "Level 5 · about 1500"; Level 1, far below the ladder's start, "Level 1 · under 400".
std::string LadderText(const cgLadderLevel& l) {
  const std::optional<int> rating = cgLadder::ShownRating(l);
  std::string about = Localization::GetText(rating ? "ladder.about" : "ladder.under");
  // The number replaces the three characters "{n}", so "about {n}" with 1500 becomes "about 1500".
  // A translation without the placeholder is shown as it is.
  if (const size_t at = about.find("{n}"); at != std::string::npos)
    about.replace(at, 3, std::to_string(rating ? *rating : cgLadder::LadderStart()));
  return Localization::GetText("t10") + l.suffix + " \xC2\xB7 " + about;
}

// Numbers the keys from 0: prefix "d" and count 3 look up "d0", "d1" and "d2".
std::vector<std::string> KeyTexts(const char* prefix, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(Localization::GetText(prefix + std::to_string(i)));
  return out;
}

// Selects without notifying, so showing a stored value does not write it back. An index outside
// the list, such as the -1 of LadderIndex, changes nothing.
void SelectIfInRange(Dropdown* d, int index, int count) {
  if (d && index >= 0 && index < count) d->SetValueWithoutNotify(index);
}

// Accepts a missing node, and calls SetActive only when the state really changes.
void Show(Node* n, bool on) {
  if (n && n->ActiveSelf() != on) n->SetActive(on);
}

}  // namespace

// --- GameSettingManager ------------------------------------------------------------------------

void GameSettingManager::Init() {
  // Both chips of a pair are set here explicitly, as opposites, because setting them silently runs
  // none of the listeners.
  const bool cpu = SaveData::CPU();
  const bool white = SaveData::White();
  if (toggleCPU) toggleCPU->SetIsOnWithoutNotify(cpu);
  if (toggleHuman) toggleHuman->SetIsOnWithoutNotify(!cpu);
  if (toggleWhite) toggleWhite->SetIsOnWithoutNotify(white);
  if (toggleBlack) toggleBlack->SetIsOnWithoutNotify(!white);

  // Has to come before the selections: LadderIndex searches ladderIds_, which this call fills.
  RefreshOptionTexts();
  // A stored value outside the lists is not shown: the list keeps its own selection.
  SelectIfInRange(dropdownCPULevel, LadderIndex(), static_cast<int>(ladderIds_.size()));
  const bool debug = IsDebugBuild();
  Show(debugObject, debug);
  if (debug) SelectIfInRange(dropdownCPU2Level, SaveData::CPU2Level() - 1, SaveData::CPULevelMax);
  ShowCover();
  SelectIfInRange(dropdownDrop, SaveData::Drop(), DropCount);
  SelectIfInRange(dropdownHandicap, SaveData::Handicap(), HandicapCount);
  // The selections above were made silently and the option texts may be new, so each list is told
  // to redraw its caption.
  for (Dropdown* d : {dropdownCPULevel, dropdownCPU2Level, dropdownDrop, dropdownHandicap})
    if (d) d->RefreshShownValue();
}

void GameSettingManager::RefreshOptionTexts() {
  // Every level in order of strength with its rating; those played by Stockfish only when one is
  // there to play them, and the line under the list says why they are missing.
  const bool stockfish = StockfishLevelsAvailable();
  // ladderIds_ and the texts grow side by side, one entry each per turn, so a list position leads
  // back to its level. A level left out must be left out of both.
  ladderIds_.clear();
  std::vector<std::string> ladder;
  for (const cgLadderLevel& l : cgLadder::Levels()) {
    if (l.UsesStockfish() && !stockfish) continue;
    ladderIds_.push_back(l.id);
    ladder.push_back(LadderText(l));
  }
  // "Match my level" needs no particular engine level in the list, so it is added last whether or
  // not Stockfish is there.
  ladderIds_.push_back(cgLadder::MatchMyLevel);
  ladder.push_back(Localization::GetText("ladder.match"));
  SetOptionTexts(dropdownCPULevel, ladder);
  Show(levelNote, !stockfish);
  SetOptionTexts(dropdownCPU2Level, LevelTexts());
  SetOptionTexts(dropdownDrop, KeyTexts("d", DropCount));
  SetOptionTexts(dropdownHandicap, KeyTexts("hand", HandicapCount));
}

void GameSettingManager::ShowCover() { Show(cpuLevelCover, !SaveData::CPU()); }

void GameSettingManager::ToggleCPU(bool on) {
  SaveData::SetCPU(on);
  ShowCover();
}

void GameSettingManager::ToggleWhite(bool on) { SaveData::SetWhite(on); }

int GameSettingManager::LadderIndex() const {
  // "Match my level" stays chosen as itself; otherwise the level the store holds.
  const int id = SaveData::CPULadder() == cgLadder::MatchMyLevel
                     ? cgLadder::MatchMyLevel
                     : cgLadder::Chosen(SaveData::CPULadder(), SaveData::CPULevel()).id;
  // A stored level of 1..3 shows only as itself (an out-of-range one keeps the list's choice).
  const int level = SaveData::CPULevel();
  // For example, a stored CPULevel of 0 gives -1 even when the ladder id is valid. "Match my
  // level" is exempt, as it does not name a level.
  if (id != cgLadder::MatchMyLevel && (level < 1 || level > SaveData::CPULevelMax)) return -1;
  const auto it = std::find(ladderIds_.begin(), ladderIds_.end(), id);
  // A level that is not listed, such as a Stockfish level while no Stockfish is available, also
  // gives -1.
  return it == ladderIds_.end() ? -1 : static_cast<int>(it - ladderIds_.begin());
}

// `index` is a position in the list as shown, not a level number: positions shift when Stockfish
// levels are left out. It is therefore checked against ladderIds_ and translated through it.
void GameSettingManager::ChangeCPULevel(int index) {
  if (index < 0 || index >= static_cast<int>(ladderIds_.size())) {
    Log("レベルの選択が範囲外です: {}", index);
    return;
  }
  const int id = ladderIds_[static_cast<size_t>(index)];
  SaveData::SetCPULadder(id);
  // CPULevel keeps a level of 1..3 that an older version knows: the described one nearest.
  const cgLadderLevel* level = cgLadder::Find(id);
  // An id without a level of its own takes the described level of the one chosen at present, so
  // CPULevel is written in either case.
  if (!level) level = &ChosenLadderLevel();
  SaveData::SetCPULevel(level->described);
}

void GameSettingManager::ChangeCPU2Level(int index) { SaveData::SetCPU2Level(index + 1); }

// Choosing odds, say position 2, stores 2 and sets the handicap to 0 in both the store and its
// list. Position 0 means no odds and leaves the handicap alone. ChangeHandicap is the mirror
// image; a change to the rule belongs in both.
void GameSettingManager::ChangeDrop(int index) {
  if (index < 0 || index >= DropCount) {
    Log("駒落ちの選択が範囲外です: {}", index);
    return;
  }
  SaveData::SetDrop(index);
  if (dropdownDrop) dropdownDrop->SetValueWithoutNotify(index);
  // Odds and a handicap are never both chosen.
  if (index > 0) {
    SaveData::SetHandicap(0);
    // Silent, so that ChangeHandicap does not run for a change made here.
    if (dropdownHandicap) dropdownHandicap->SetValueWithoutNotify(0);
  }
}

void GameSettingManager::ChangeHandicap(int index) {
  if (index < 0 || index >= HandicapCount) {
    Log("ハンデの選択が範囲外です: {}", index);
    return;
  }
  SaveData::SetHandicap(index);
  if (dropdownHandicap) dropdownHandicap->SetValueWithoutNotify(index);
  if (index > 0) {
    SaveData::SetDrop(0);
    if (dropdownDrop) dropdownDrop->SetValueWithoutNotify(0);
  }
}

// The handoff and the flag are set before the fade, so they are in place when the game scene
// loads. `cpuFellow` is true only for the developer button that lets the computer play itself.
void GameSettingManager::StartGame(bool cpuFellow) {
  SaveData::SetCPUFellow(cpuFellow);
  GameHandoff::ChooseLiveGame();  // no saved game is replayed, no lesson
  SceneChange::FadeInOut("Game");
}

void GameSettingManager::GameStart() { StartGame(false); }
void GameSettingManager::AIGameStart() { StartGame(true); }

// Maps every control, including those that only some builds show. One left out would make a copied
// panel act on the original's control.
void GameSettingManager::Remap(const CopyContext& ctx) {
  toggleCPU = ctx.Map(toggleCPU);
  toggleHuman = ctx.Map(toggleHuman);
  toggleWhite = ctx.Map(toggleWhite);
  toggleBlack = ctx.Map(toggleBlack);
  dropdownCPULevel = ctx.Map(dropdownCPULevel);
  levelNote = ctx.Map(levelNote);
  cpuLevelCover = ctx.Map(cpuLevelCover);
  debugObject = ctx.Map(debugObject);
  dropdownCPU2Level = ctx.Map(dropdownCPU2Level);
  dropdownDrop = ctx.Map(dropdownDrop);
  dropdownHandicap = ctx.Map(dropdownHandicap);
}

// --- layout ------------------------------------------------------------------------------------

Node* BuildGameSetupPanel(Scene& s, Node* canvas) {
  const Vec2 frameSize{FrameWidth, 1180};
  Node* dialog = MakeDialog(s, canvas, "Game Setting Panel", frameSize);
  Node* frame = dialog->Find("Frame");
  auto* m = dialog->AddComponent<GameSettingManager>();
  // Wide, two columns: who plays on the left, the variants on the right, the start under them.
  // `L` and `R` are the columns' centres.
  // The columns keep the kit's margin inside the frame: 30 units at the sides, 60 between them.
  InLandscape(frame, {0, 0}, {1240, 690});
  // Each column reaches 280 to either side of its centre: the left one from -590 to -30, the right
  // one from 30 to 590. The wide frame ends at -620 and 620.
  const float L = -310, R = 310, wideWidth = 560;

  Text* heading = MakeKeyedText(s, frame, "Heading", "setup.title", {0, 525}, {600, 70}, 44, Felt);
  heading->bold = true;
  InLandscape(heading, {0, 302});
  Node* rule = MakePanel(s, frame, "Rule", {0, 478}, {620, 3}, Cream);
  rule->GetComponent<Image>()->raycastTarget = false;
  InLandscape(rule, {0, 262}, {1180, 3});

  // Upright, a label fills -310 to -110 and the two chips -90 to 100 and 120 to 310, which leaves
  // 20 units between neighbours. Widening one means moving the others.
  const float labelX = -210, labelW = 200;
  const Vec2 chip{190, 88};  // a fingertip (44 CSS px) on a 360 px wide phone

  // Opponent and colour: two chips each.
  InLandscape(MakeRowLabel(s, frame, "Opponent Label", "setup.opponent", {labelX, 410}, {labelW, 80}), {L - 195, 196}, {170, 80});
  auto* opponents = frame->AddComponent<ToggleGroup>();
  m->toggleCPU = InLandscape(MakeChoiceChip(s, frame, "Toggle CPU", "setup.cpu", {5, 410}, chip, opponents), {L - 10, 196});
  m->toggleHuman =
      InLandscape(MakeChoiceChip(s, frame, "Toggle Human", "setup.human", {215, 410}, chip, opponents), {L + 185, 196});

  // The colours get a group on a node of their own, as the frame already carries the opponents'
  // group. In one shared group, picking a colour would switch off the chosen opponent. Stretched
  // over the frame, the node lets its chips use the frame's coordinates.
  Node* colours = s.CreateUiNode("Colour Group", frame);
  colours->Stretch();
  auto* colourGroup = colours->AddComponent<ToggleGroup>();
  InLandscape(MakeRowLabel(s, frame, "Colour Label", "setup.color", {labelX, 310}, {labelW, 80}), {L - 195, 96}, {170, 80});
  m->toggleWhite =
      InLandscape(MakeChoiceChip(s, colours, "Toggle White", "setup.white", {5, 310}, chip, colourGroup), {L - 10, 96});
  m->toggleBlack =
      InLandscape(MakeChoiceChip(s, colours, "Toggle Black", "setup.black", {215, 310}, chip, colourGroup), {L + 185, 96});

  // Strength, covered while two people play.
  InLandscape(MakeRowLabel(s, frame, "Level Label", "setup.level", {labelX, 210}, {labelW, 80}), {L - 195, -4}, {170, 80});
  m->dropdownCPULevel = MakeChoiceList(s, frame, "Dropdown CPU Level", {110, 210}, {400, 88});
  InLandscapeRow(m->dropdownCPULevel, {L + 88, -4}, 385);
  {
    // Made after the list so that it lies on top, and slightly larger: 410 by 90 over 400 by 88.
    // ShowCover switches it with the opponent.
    Node* cover = MakePanel(s, frame, "CPU Level Cover", {110, 210}, {410, 90}, Paper.WithAlpha(0.94f), 20);
    InLandscapeRow(cover, {L + 88, -4}, 395);
    cover->GetComponent<Image>()->raycastTarget = true;  // the list underneath cannot be opened
    Text* t = MakeKeyedText(s, cover, "Label", "setup.levelHuman", {0, 0}, {380, 80}, 26, InkSoft);
    t->bestFit = true;
    t->minFontSize = 16;
    m->cpuLevelCover = cover;
  }
  {
    // The browser has nothing to install: its engine could not be loaded.
    Text* note = MakeHint(s, frame, "Level Note", platform::EngineRunsInBrowser() ? "ladder.noWorker" : "ladder.noStockfish",
                          {110, 158}, {410, 40});
    InLandscape(note, {L + 110, -56});
    // Kept as a node because RefreshOptionTexts shows or hides it each time it checks for
    // Stockfish.
    m->levelNote = &note->GetNode();
  }

  // Piece odds and the extra-move handicap, each with a short word on what it does.
  InLandscape(MakeRowLabel(s, frame, "Drop Label", "setup.drop", {0, 124}, {620, 56}), {R, 214}, {wideWidth, 56});
  m->dropdownDrop = InLandscapeRow(MakeChoiceList(s, frame, "Dropdown Drop", {0, 50}, {620, 88}), {R, 140}, wideWidth);
  InLandscape(MakeHint(s, frame, "Drop Hint", "setup.dropHelp", {0, -45}, {620, 92}), {R, 46}, {wideWidth, 92});

  InLandscape(MakeRowLabel(s, frame, "Handicap Label", "setup.handicap", {0, -122}, {620, 56}), {R, -30}, {wideWidth, 56});
  m->dropdownHandicap = InLandscapeRow(MakeChoiceList(s, frame, "Dropdown Handicap", {0, -200}, {620, 88}), {R, -104}, wideWidth);
  InLandscape(MakeHint(s, frame, "Handicap Hint", "setup.handicapHelp", {0, -295}, {620, 92}), {R, -198}, {wideWidth, 92});

  // Developer controls: the computer against itself.
  {
    Node* debug = s.CreateUiNode("Debug Object", frame);
    // Upright, the row spans -434 to -346, between the handicap hint, which ends at -341, and the
    // start button, whose top is at -445. Init hides it outside debug builds.
    debug->Place({0, -390}, {620, 88});
    InLandscape(MakeRowLabel(s, debug, "Label", "setup.cpu2Level", {-220, 0}, {180, 80}, 26), {-190, 0});
    m->dropdownCPU2Level = MakeChoiceList(s, debug, "Dropdown CPU2 Level", {-20, 0}, {200, 76});
    InLandscapeRow(m->dropdownCPU2Level, {0, 0}, 190);
    Node* ai = MakeKeyedButton(s, debug, "AI Game Start", "setup.aiStart", {200, 0}, {220, 76}, ButtonKind::Secondary, 24);
    InLandscapeButton(ai, {190, 0}, {180, 76});
    ai->GetComponent<Button>()->onClick.AddListener([m] { m->AIGameStart(); });
    m->debugObject = debug;
    InLandscape(debug, {L, -110}, {wideWidth, 88});
  }

  Node* back = MakeKeyedButton(s, frame, "Back Button", "common.back", {-205, -495}, {210, 92}, ButtonKind::Quiet, 32, true);
  InLandscapeButton(back, {L - 190, -250}, {180, 92});  // wide, under who plays: the variants' hints need the room
  auto* d = dialog->GetComponent<DialogOpenClose>();
  back->GetComponent<Button>()->onClick.AddListener([d] { d->Close(); });
  Node* start = MarkDefault(MakeKeyedButton(s, frame, "Game Start", "setup.start", {105, -495}, {390, 100}, ButtonKind::Primary, 40));
  InLandscapeButton(start, {L + 95, -250}, {370, 100});
  start->GetComponent<Button>()->onClick.AddListener([m] { m->GameStart(); });
  if (Node* filter = dialog->Find("Back Filter")) {
    filter->AddComponent<Button>()->onClick.AddListener([d] { d->Tap(); });
  }

  // Runs once all the controls are stored and before any listener is connected, so loading the
  // saved choices cannot count as a change by the player.
  m->Init();
  // One listener per pair is enough: picking the other chip switches this one off through the
  // group, and the false it reports stands for the human opponent. The colours work the same way,
  // with false for black.
  m->toggleCPU->onValueChanged.AddListener([m](bool on) { m->ToggleCPU(on); });
  m->toggleWhite->onValueChanged.AddListener([m](bool on) { m->ToggleWhite(on); });
  m->dropdownCPULevel->onValueChanged.AddListener([m](int i) { m->ChangeCPULevel(i); });
  m->dropdownCPU2Level->onValueChanged.AddListener([m](int i) { m->ChangeCPU2Level(i); });
  m->dropdownDrop->onValueChanged.AddListener([m](int i) { m->ChangeDrop(i); });
  m->dropdownHandicap->onValueChanged.AddListener([m](int i) { m->ChangeHandicap(i); });
  return dialog;
}
