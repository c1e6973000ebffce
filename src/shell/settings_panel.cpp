#include "shell/settings_panel.h"

#include "common/dialog.h"
#include "common/scene_change.h"
#include "common/shell_style.h"
#include "common/sound_manager.h"
#include "common/widgets.h"
#include "game/piece_manager.h"
#include "platform/log.h"
#include "records/save_data.h"
#include "shell/panel_kit.h"
#include "shell/window_settings.h"

using namespace platform;
using namespace shell_style;
using namespace panel_kit;

namespace {

void SetShown(Node* n, bool on) {
  if (n && n->ActiveSelf() != on) n->SetActive(on);
}

void SetSilently(Toggle* t, bool on) {
  if (t) t->SetIsOnWithoutNotify(on);
}

// The speed only matters while pieces slide; greyed out otherwise.
void EnableSpeed(SettingManager& m, bool anime) {
  for (Toggle* t : {m.toggleAnimeSpeedFast, m.toggleAnimeSpeedSlow})
    if (t) t->interactable = anime;
}

}  // namespace

// --- SettingManager ----------------------------------------------------------------------------

void SettingManager::Init() {
  SetSilently(toggleBGM, !SoundManager::Mute::Bgm());
  SetSilently(toggleSe, !SoundManager::Mute::Se());
  SetSilently(toggleMark, SaveData::Mark());
  SetSilently(toggleFullscreen, WindowSettings::Fullscreen());
  SetSilently(toggleDominance, SaveData::Dominance());
  SetSilently(toggleCoordinates, SaveData::Coordinates());
  SetSilently(toggleAnime, SaveData::ChessAnime());
  EnableSpeed(*this, SaveData::ChessAnime());
  const bool fast = SaveData::ChessAnimeFast();
  SetSilently(toggleAnimeSpeedFast, fast);
  SetSilently(toggleAnimeSpeedSlow, !fast);
  const bool mode2D = SaveData::Mode2D();
  SetSilently(toggleMode2D, mode2D);
  SetSilently(toggleMode3D, !mode2D);
  const bool japanese = SaveData::Japanese();
  SetSilently(toggleJP, japanese);
  SetSilently(toggleUS, !japanese);
}

void SettingManager::ToggleBGM(bool on) { SoundManager::Mute::SetBgm(!on); }

void SettingManager::ToggleSound(bool on) { SoundManager::Mute::SetSe(!on); }

void SettingManager::ToggleMark(bool on) {
  SaveData::SetMark(on);
  // The game shows or hides the marks it has up now.
  if (pieceManager) pieceManager->presenter->ShowMoveEffects(pieceManager->moveEffectList);
}

void SettingManager::ToggleDominance(bool on) {
  SaveData::SetDominance(on);
  if (pieceManager) pieceManager->presenter->ShowDominance(pieceManager->dominanceEffectList);
}

// Our own switch: the board view follows the stored value on its next frame.
void SettingManager::ToggleCoordinates(bool on) { SaveData::SetCoordinates(on); }

void SettingManager::ToggleAnime(bool on) {
  // Switching mid-slide would leave the slide's timing half old and half new.
  if (pieceManager && pieceManager->AnimationNowOnly()) {
    // Nothing is stored; the toggle goes back to what is stored (a switch-off is undone).
    SetSilently(toggleAnime, SaveData::ChessAnime());
    return;
  }
  SaveData::SetChessAnime(on);
  EnableSpeed(*this, on);
}

void SettingManager::ToggleAnimeFast(bool on) { SaveData::SetChessAnimeFast(on); }

void SettingManager::ToggleMode2D(bool on) {
  SaveData::SetMode2D(on);
  // Inside the game the board turns flat or solid at once.
  if (pieceManager) pieceManager->presenter->SetDimension(on);
}

void SettingManager::ToggleModeJP(bool on) {
  SaveData::SetJapanese(on);
  SaveData::SetLanguage();
}

void SettingManager::ToggleFullscreen(bool on) { WindowSettings::SetFullscreen(on); }

void SettingManager::Show(bool show) {
  if (!activeObject) return;
  if (show) {
    SetShown(activeObject, true);
    return;
  }
  if (!activeObject->ActiveSelf()) return;
  if (auto* d = activeObject->GetComponent<DialogOpenClose>()) {
    d->Close();
  } else {
    activeObject->SetActive(false);
  }
}

bool SettingManager::IsOpen() const { return activeObject && activeObject->ActiveInHierarchy(); }

void SettingManager::OnShow() {
  if (!opened_) {
    opened_ = true;
    inGame_ = GetNode().GetScene().ScreenName() == GameSceneName;
    for (Node* n : gameDispList) SetShown(n, inGame_);
    for (Node* n : gameHideList) SetShown(n, !inGame_);
    SetShown(activeObject, !inGame_);
    if (!inGame_) Init();
    return;
  }
  // The title menu shows the holder each time it opens the panel.
  if (!inGame_) {
    SetShown(activeObject, true);
    Init();
  }
}

void SettingManager::Update() {
  // On the title menu the holder goes with the panel, so the menu can open it again.
  if (!inGame_ && activeObject && !activeObject->ActiveSelf()) GetNode().SetActive(false);
}

void SettingManager::Remap(const CopyContext& ctx) {
  activeObject = ctx.Map(activeObject);
  for (auto* list : {&gameDispList, &gameHideList})
    for (Node*& n : *list) n = ctx.Map(n);
  for (Toggle** t : {&toggleBGM, &toggleSe, &toggleMark, &toggleDominance, &toggleCoordinates, &toggleAnime, &toggleAnimeSpeedFast,
                     &toggleAnimeSpeedSlow, &toggleMode2D, &toggleMode3D, &toggleJP, &toggleUS, &toggleFullscreen})
    *t = ctx.Map(*t);
}

// --- layout ------------------------------------------------------------------------------------

Node* BuildSettingPanel(Scene& s, Node* canvas, PieceManager* pieceManager) {
  Node* holder = s.CreateUiNode("Setting Panel", canvas);
  holder->Stretch();
  holder->SetActive(false);  // hooks run once everything below is in place
  auto* m = holder->AddComponent<SettingManager>();
  m->pieceManager = pieceManager;

  const Vec2 frameSize{FrameWidth, 1250};
  Node* dialog = MakeDialog(s, holder, "Setting Window", frameSize);
  m->activeObject = dialog;
  Node* frame = dialog->Find("Frame");
  // Wide, the rows stand in two columns: sound and the board on the left, animation, language
  // and the way out on the right. `L` and `R` are the columns' centres.
  // The columns keep the kit's margin inside the frame: 30 units at the sides, 60 between them.
  InLandscape(frame, {0, 0}, {1240, 690});
  const float L = -310, R = 310, wideWidth = 560;
  Text* heading = MakeKeyedText(s, frame, "Heading", "settings.title", {0, 545}, {600, 70}, 44, Felt);
  heading->bold = true;
  InLandscape(heading, {0, 302});
  Node* rule = MakePanel(s, frame, "Rule", {0, 498}, {620, 3}, Cream);
  rule->GetComponent<Image>()->raycastTarget = false;
  InLandscape(rule, {0, 262}, {1180, 3});

  const float width = 620;
  const float labelX = -210, labelW = 200;
  const Vec2 chip{190, 88};  // a fingertip (44 CSS px) on a 360 px wide phone
  auto divider = [&](float y, Vec2 wide) {
    Node* d = MakePanel(s, frame, "Divider", {0, y}, {width, 2}, Color::Rgb(234, 227, 214));
    d->GetComponent<Image>()->raycastTarget = false;
    InLandscape(d, wide, wide == Vec2(0, 0) ? Vec2(0, 0) : Vec2(wideWidth, 2));
  };

  // Sound.
  m->toggleBGM = InLandscapeRow(MakeSwitchRow(s, frame, "Toggle BGM", "settings.bgm", {0, 440}, width), {L, 206}, wideWidth);
  m->toggleSe = InLandscapeRow(MakeSwitchRow(s, frame, "Toggle Se", "settings.se", {0, 352}, width), {L, 118}, wideWidth);
  Node* volume = InLandscapeRow(MakeVolumeRow(s, frame, "Se Volume", "settings.volume", {0, 264}, width), {L, 30}, wideWidth)->NodePtr();
  // Wide, the caption gives the narrower row's room to the stepper.
  if (auto* o = volume->Find("Label") ? volume->Find("Label")->GetComponent<Oriented>() : nullptr) {
    o->landscape.anchoredPosition.x = -180;
    o->landscape.sizeDelta.x = 200;
    o->Apply();
  }
  divider(218, {L, -16});

  // The board.
  InLandscape(MakeRowLabel(s, frame, "Board Label", "settings.board", {labelX, 176}, {labelW, 80}), {L - 195, -58}, {170, 80});
  Node* boardGroup = s.CreateUiNode("Board Group", frame);
  boardGroup->Stretch();
  auto* boards = boardGroup->AddComponent<ToggleGroup>();
  m->toggleMode2D = MakeChoiceChip(s, boardGroup, "Toggle 2D", "settings.mode2D", {5, 176}, chip, boards);
  InLandscape(m->toggleMode2D, {L - 10, -58});
  m->toggleMode3D = MakeChoiceChip(s, boardGroup, "Toggle 3D", "settings.mode3D", {215, 176}, chip, boards);
  InLandscape(m->toggleMode3D, {L + 185, -58});
  m->toggleMark = InLandscapeRow(MakeSwitchRow(s, frame, "Toggle Mark", "settings.mark", {0, 88}, width), {L, -146}, wideWidth);
  m->toggleDominance =
      InLandscapeRow(MakeSwitchRow(s, frame, "Toggle Dominance", "settings.dominance", {0, 0}, width), {L, -234}, wideWidth);
  // Wide, the coordinates switch stands in the right column, under the language.
  m->toggleCoordinates = InLandscapeRow(
      MakeSwitchRow(s, frame, "Toggle Coordinates", "settings.coordinates", {0, -88}, width), {R, -82}, wideWidth);
  divider(-132, {0, 0});  // wide, the columns part these groups: no line (its size is 0 there)

  // Piece animation.
  m->toggleAnime = InLandscapeRow(MakeSwitchRow(s, frame, "Toggle Anime", "settings.anime", {0, -176}, width), {R, 206}, wideWidth);
  InLandscape(MakeRowLabel(s, frame, "Speed Label", "settings.animeSpeed", {labelX, -264}, {labelW, 80}), {R - 195, 114}, {170, 80});
  Node* speedGroup = s.CreateUiNode("Speed Group", frame);
  speedGroup->Stretch();
  auto* speeds = speedGroup->AddComponent<ToggleGroup>();
  m->toggleAnimeSpeedFast = MakeChoiceChip(s, speedGroup, "Toggle Fast", "settings.animeFast", {5, -264}, chip, speeds);
  InLandscape(m->toggleAnimeSpeedFast, {R - 10, 114});
  m->toggleAnimeSpeedSlow = MakeChoiceChip(s, speedGroup, "Toggle Slow", "settings.animeSlow", {215, -264}, chip, speeds);
  InLandscape(m->toggleAnimeSpeedSlow, {R + 185, 114});
  divider(-304, {R, 64});

  // Language: each name in its own script, so either reader finds theirs.
  Text* languageLabel = MakeRowLabel(s, frame, "Language Label", "settings.language", {labelX, -352}, {labelW, 80}, 26);
  languageLabel->wrap = false;  // both names on one line, shrunk to fit (two lines at the smallest size)
  languageLabel->wrapWhenTooLong = true;
  InLandscape(languageLabel, {R - 195, 14}, {170, 80});
  Node* languageGroup = s.CreateUiNode("Language Group", frame);
  languageGroup->Stretch();
  auto* languages = languageGroup->AddComponent<ToggleGroup>();
  m->toggleJP = MakeChoiceChip(s, languageGroup, "Toggle JP", "settings.japanese", {5, -352}, chip, languages);
  InLandscape(m->toggleJP, {R - 10, 14});
  m->toggleUS = MakeChoiceChip(s, languageGroup, "Toggle US", "settings.english", {215, -352}, chip, languages);
  InLandscape(m->toggleUS, {R + 185, 14});

  // On a desktop: full screen, and the keys of the game at the foot (wide: under the left column).
  if (WindowSettings::Available()) {
    m->toggleFullscreen =
        InLandscapeRow(MakeSwitchRow(s, frame, "Toggle Fullscreen", "settings.fullscreen", {0, -440}, width), {R, -170}, wideWidth);
    Text* keys = MakeHint(s, frame, "Keys Help", "keys.help", {0, -601}, {width, 54}, 20);
    keys->alignment = TextAnchor::MiddleCenter;
    keys->minFontSize = 20;  // never below a readable size: the box is sized for two lines
    InLandscape(keys, {L, -308}, {wideWidth, 60});
  }

  // The way out: a plain close on the title menu; back to the game or to the title in a game.
  auto* dialogAnim = dialog->GetComponent<DialogOpenClose>();
  Node* close = MarkDefault(MakeKeyedButton(s, frame, "Close Button", "common.close", {0, -530}, {360, 88}, ButtonKind::Primary, 36, true));
  InLandscape(close, {R, -262});
  close->GetComponent<Button>()->onClick.AddListener([dialogAnim] { dialogAnim->Close(); });
  m->gameHideList.push_back(close);

  Node* toGame = MarkDefault(MakeKeyedButton(s, frame, "Back To Game", "settings.toGame", {105, -530}, {390, 88}, ButtonKind::Primary, 34, true));
  InLandscapeButton(toGame, {R + 95, -262}, {370, 88});
  toGame->GetComponent<Button>()->onClick.AddListener([m] {
    if (m->pieceManager) {
      m->pieceManager->SettingClose();
    } else {
      m->Show(false);
    }
  });
  Node* toTitle = MakeKeyedButton(s, frame, "To Title", "common.toTitle", {-205, -530}, {210, 88}, ButtonKind::Quiet, 28, true);
  InLandscapeButton(toTitle, {R - 190, -262}, {180, 88});
  toTitle->GetComponent<Button>()->onClick.AddListener([m] {
    if (m->leaveToTitle) m->leaveToTitle();
    else SceneChange::FadeInOut("Title");
  });
  m->gameDispList.push_back(toGame);
  m->gameDispList.push_back(toTitle);
  toGame->SetActive(false);
  toTitle->SetActive(false);

  if (Node* filter = dialog->Find("Back Filter")) {
    filter->AddComponent<Button>()->onClick.AddListener([m] {
      if (m->pieceManager) {
        m->pieceManager->SettingClose();
      } else {
        m->Show(false);
      }
    });
  }

  m->toggleBGM->onValueChanged.AddListener([m](bool on) { m->ToggleBGM(on); });
  m->toggleSe->onValueChanged.AddListener([m](bool on) { m->ToggleSound(on); });
  m->toggleMark->onValueChanged.AddListener([m](bool on) { m->ToggleMark(on); });
  m->toggleDominance->onValueChanged.AddListener([m](bool on) { m->ToggleDominance(on); });
  m->toggleCoordinates->onValueChanged.AddListener([m](bool on) { m->ToggleCoordinates(on); });
  m->toggleAnime->onValueChanged.AddListener([m](bool on) { m->ToggleAnime(on); });
  m->toggleAnimeSpeedFast->onValueChanged.AddListener([m](bool on) { m->ToggleAnimeFast(on); });
  m->toggleMode2D->onValueChanged.AddListener([m](bool on) { m->ToggleMode2D(on); });
  m->toggleJP->onValueChanged.AddListener([m](bool on) { m->ToggleModeJP(on); });
  if (m->toggleFullscreen) m->toggleFullscreen->onValueChanged.AddListener([m](bool on) { m->ToggleFullscreen(on); });
  m->Init();

  // Inside the game the holder is up from the start and the panel waits for the controller.
  if (s.ScreenName() == SettingManager::GameSceneName) holder->SetActive(true);
  return holder;
}
