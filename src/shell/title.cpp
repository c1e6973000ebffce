#include "shell/title.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "common/dialog.h"
#include "common/localization.h"
#include "common/scene_change.h"
#include "common/shell_style.h"
#include "common/sound_pool.h"
#include "common/widgets.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/links.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/service.h"
#include "platform/split.h"
#include "platform/store.h"
#include "records/kept_game.h"
#include "records/save_data.h"
#include "shell/game_setup_panel.h"
#include "shell/kept_games.h"
#include "shell/help_manager.h"
#include "shell/market_induction.h"
#include "shell/settings_panel.h"

using namespace platform;
using namespace shell_style;

namespace {

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. An empty `from` matches at every position and would keep the loop going forever,
// hence the early return.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}

void SetX(Node* n, float x) {
  if (n) n->Rect().anchoredPosition.x = x;
}

void SetPos(Node* n, Vec2 p) {
  if (n) n->Rect().anchoredPosition = p;
}

void Show(Node* n, bool on) {
  if (n && n->ActiveSelf() != on) n->SetActive(on);
}

// A certificate is dated the day the last lesson was finished; damaged progress may lack the date.
bool HasCertificateDate() {
  return SaveData::BeginnerYear() > 0 && SaveData::BeginnerMonth() >= 1 && SaveData::BeginnerMonth() <= 12 &&
         SaveData::BeginnerDay() >= 1 && SaveData::BeginnerDay() <= 31;
}

}  // namespace

// --- ExitDialog --------------------------------------------------------------------------------

std::vector<std::string> ExitDialog::SplitList(const std::string& stored) {
  if (stored.empty()) return {};
  static constexpr std::string_view Circle = "\xE2\x97\x8F";  // U+25CF, character code 9679
  const std::vector<std::string_view> parts = platform::Split(stored, Circle);
  return {parts.begin(), parts.end()};
}

void ExitDialog::OnShow() {
  ServerUrlButtonUse = ServerUrlButtonUse2();
  ServerButtonUrlString = ServerButtonUrlString2();
  std::vector<std::string> titles = SplitList(ServerButtonTitleString2());
  std::vector<std::string> titlesEn = SplitList(ServerButtonTitleStringEN2());
  std::vector<std::string> urls = SplitList(ServerButtonUrlString2());
  if (!titles.empty() && titles.size() == titlesEn.size() && titles.size() == urls.size()) {
    const int i = CurrentRandom().Range(0, static_cast<int>(titles.size()));
    ServerButtonTitleString = titles[i];
    ServerButtonTitleStringEn = titlesEn[i];
    ReplaceAll(ServerButtonTitleString, "\\n", "\n");
    ReplaceAll(ServerButtonTitleStringEn, "\\n", "\n");
    std::string url = urls[i];
    ReplaceAll(url, "\\r\\n", "");
    ReplaceAll(url, "\r\n", "");
    ReplaceAll(url, "\\n", "\n");
    ServerButtonUrlString = url;
  }
  const bool japanese = SaveData::Japanese();
  if (buttonText) buttonText->text = japanese ? ServerButtonTitleString : ServerButtonTitleStringEn;
  const bool useLink = ServerUrlButtonUse == 1;
  Show(urlButton, useLink);
  Show(rightButton, CurrentDevice().CanQuit());
  const float x = useLink ? SideUsePosition : SideNormalPosition;
  const float w = useLink ? SideUseSize : SideNormalSize;
  for (auto [node, sign] : {std::pair{leftButton, -1.0f}, std::pair{rightButton, 1.0f}}) {
    if (!node) continue;
    node->Rect().anchoredPosition.x = sign * x;
    node->Rect().sizeDelta.x = w;
    // The button's face and label follow its width.
    if (Node* face = node->Find("Face")) {
      face->Rect().sizeDelta.x = w;
      if (Node* label = face->Find("Label")) label->Rect().sizeDelta.x = w - (w < 200 ? 12 : 32);
    }
  }
}

void ExitDialog::UrlButtonOpen() {
  if (ServerButtonUrlString.empty()) return;
  CurrentLinkHandler().OpenLink(ServerButtonUrlString);
}

// Exchanges each pointer for its counterpart in the copied tree, so that the copy works on its own
// nodes. A node or component pointer added to the class needs a line here.
void ExitDialog::Remap(const CopyContext& ctx) {
  buttonText = ctx.Map(buttonText);
  urlButton = ctx.Map(urlButton);
  leftButton = ctx.Map(leftButton);
  rightButton = ctx.Map(rightButton);
}

// --- TitleManager ------------------------------------------------------------------------------

void TitleManager::OnShow() { generalController.Show(); }

void TitleManager::Update() {
  if (!Input::BackKeyDown()) return;
  // One layer a press: the dialog on top closes first (the exit dialog itself, the prompts, the
  // contact form, the certificate, the panels); only on the bare menu does the key ask to quit. A
  // forced update cannot be closed, so over it the key asks to quit as well.
  Node* exitNode = exitDialog ? exitDialog->NodePtr() : nullptr;
  std::vector<DialogOpenClose*> dialogs = GetNode().GetComponentsInChildren<DialogOpenClose>();
  bool forcedUpdate = false;
  for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
    DialogOpenClose* d = *it;
    if (!d->NodePtr()->ActiveSelf()) continue;
    if (d->closeFlg) return;  // already closing: this press is spent on it
    auto isForced = [d](MarketInduction* m) {
      return m->dialogObject == d->NodePtr() && m->closeButton && !m->closeButton->ActiveSelf();
    };
    if (d->NodePtr() != exitNode) {
      const auto updates = GetNode().GetComponentsInChildren<MarketInduction>();
      if (std::any_of(updates.begin(), updates.end(), isForced)) {
        forcedUpdate = true;
        break;
      }
    }
    d->Close();
    return;
  }
  if (!forcedUpdate) {
    for (Node* panel : {gameSetupPanel, settingPanel, certificationWindow}) {
      if (!panel || !panel->ActiveSelf() || panel->GetComponent<DialogOpenClose>()) continue;
      panel->SetActive(false);
      return;
    }
  }
  // A browser tab is the player's to close: there the key has nothing to ask.
  if (!CurrentDevice().CanQuit()) return;
  if (exitDialog && !exitNode->ActiveSelf()) exitDialog->Open();
}

void TitleManager::ExitButton() {
  Log("Title: quit");
  Input::RequestQuit();
}

void TitleManager::GoHelp(int helpType) {
  if (SceneLoader::IsActive()) return;  // a change is under way: this tap does nothing
  // A static field, so the choice outlasts this screen's objects. It is written only after the
  // check above, so a tap during a screen change cannot alter a choice already made.
  HelpManager::HelpTypeStatic = static_cast<HelpManager::HelpType>(helpType);
  SceneChange::FadeInOut(HelpScene);
}

// The number is cast straight to HelpManager::HelpType, so these three values must keep in step
// with that enum.
void TitleManager::GoPieceMove() { GoHelp(0); }
void TitleManager::GoNormalRule() { GoHelp(1); }
void TitleManager::GoSpecialRule() { GoHelp(2); }
void TitleManager::GoKifu() { SceneChange::FadeInOut(KifuScene); }

void TitleManager::OpenPanel(Node* panel) {
  if (!panel) return;
  if (auto* d = panel->GetComponent<DialogOpenClose>()) {
    d->Open();
  } else {
    // The settings holder comes this way: it has no DialogOpenClose of its own, and becoming
    // active runs SettingManager::OnShow, which shows the window inside it and reloads the
    // toggles.
    panel->SetActive(true);
  }
}

void TitleManager::GoGame() {
  if (KeptGame::Exists()) ContinueGame();
  else OpenPanel(gameSetupPanel);
}

void TitleManager::GoNewGame() { OpenPanel(gameSetupPanel); }

void TitleManager::ContinueGame() { ContinueKeptGame(0); }

void TitleManager::OpenKeptList() { OpenKeptGamesList(keptList); }

void TitleManager::InitContinue() {
  const size_t keptCount = KeptGame::List().size();
  const bool kept = keptCount > 0;
  Show(newGameButton, kept);
  Show(keptListButton, keptCount > 1);
  if (Text* label = ButtonLabel(gameButton))
    if (auto* keyed = label->GetNode().GetComponent<LocalizationLabel>()) keyed->SetKey(kept ? "title.continue" : "title.game");
  if (!kept || !gameButton) return;
  // Room for the smaller buttons: the lesson buttons step down under them.
  const float below = 58;
  for (Node* n : {pieveMoveButton, normalRuleButton, specialRuleButton}) {
    if (n) n->Rect().anchoredPosition.y -= below;
  }
  const Vec2 at = gameButton->Rect().anchoredPosition;
  const float apart = keptCount > 1 ? 156 : 0;
  if (newGameButton) newGameButton->Rect().anchoredPosition = {at.x - apart, at.y - 71};
  if (keptListButton) keptListButton->Rect().anchoredPosition = {at.x + apart, at.y - 71};
}
void TitleManager::GoSetting() { OpenPanel(settingPanel); }

void TitleManager::OpenCertification() {
  // Recorded before the date is checked, so the certificate opens by itself only the first time:
  // InitBeginner calls here just while Clear is not yet set. Later calls come from the certificate
  // button.
  SaveData::SaveBeginner(BeginnerType::Clear);
  if (!HasCertificateDate()) {
    Log("Title: the lesson progress has no completion date; no certificate is shown");
    return;
  }
  const int y = SaveData::BeginnerYear(), m = SaveData::BeginnerMonth(), d = SaveData::BeginnerDay();
  const bool japanese = SaveData::Japanese();
  if (certificationDate) {
    // Day and month take two digits in both forms: day 7 of month 3 is /03/07 after the year in
    // Japanese and 07/03/ before it in English.
    certificationDate->text = japanese ? fmt::format("{}/{:02}/{:02}", y, m, d) : fmt::format("{:02}/{:02}/{}", d, m, y);
  }
  if (certificationImage) {
    auto sprite = japanese ? certificationSpriteJp : certificationSpriteEn;
    if (sprite) certificationImage->sprite = sprite;
  }
  OpenPanel(certificationWindow);
}

void TitleManager::InitBeginner() {
  const bool pieceMoveDone = SaveData::GetBeginner(BeginnerType::PieveMove);
  const bool normalRuleDone = SaveData::GetBeginner(BeginnerType::NormalRule);
  Show(normalRuleButton, pieceMoveDone);
  Show(specialRuleButton, normalRuleDone);
  if (!pieceMoveDone) {
    SetPos(gameButton, {0, CenterTwoButtonY});
    SetPos(pieveMoveButton, {0, -CenterTwoButtonY});
  } else if (!normalRuleDone) {
    SetPos(gameButton, {0, CenterThreeButtonY});
    SetPos(pieveMoveButton, {0, 0});
    SetPos(normalRuleButton, {0, -CenterThreeButtonY});
  }
  if (!SaveData::GetBeginner(BeginnerType::Clear) && SaveData::GetNextBeginner() == BeginnerType::None) {
    OpenCertification();
  }
  // Without a certificate to show, the three other buttons of the row close up.
  const bool certificate = SaveData::GetBeginner(BeginnerType::Clear) && HasCertificateDate();
  Show(certificationButton, certificate);
  if (!certificate) {
    SetX(kifuButton, -UnderThreeButtonX);
    SetX(puzzlesButton, 0);
    SetX(settingButton, UnderThreeButtonX);
  }
  if (arrow) {
    Node* target = nullptr;
    switch (static_cast<ArrowType>(SaveData::BeginnerArrow())) {
      case ArrowType::PieceMove: target = pieveMoveButton; break;
      case ArrowType::NormalRule: target = normalRuleButton; break;
      case ArrowType::SpecialRule: target = specialRuleButton; break;
      default: break;
    }
    if (target) {
      const Vec2 offset = arrow->Rect().anchoredPosition;
      arrow->SetParent(target);
      arrow->Rect().anchoredPosition = offset;  // same place relative to whichever button
    }
    Show(arrow, target != nullptr && target->ActiveSelf());
  }
  if (titleImage) {
    auto sprite = SaveData::Japanese() ? titleSpriteJp : titleSpriteEn;
    if (sprite) titleImage->sprite = sprite;
  }
}

void TitleManager::Remap(const CopyContext& ctx) {
  exitDialog = ctx.Map(exitDialog);
  keptList = ctx.Map(keptList);
  keptListButton = ctx.Map(keptListButton);
  for (Node** n : {&gameButton, &newGameButton, &pieveMoveButton, &normalRuleButton, &specialRuleButton, &certificationButton,
                   &kifuButton, &puzzlesButton, &settingButton, &certificationWindow, &arrow, &prButton, &gameSetupPanel, &settingPanel}) {
    *n = ctx.Map(*n);
  }
  certificationDate = ctx.Map(certificationDate);
  certificationImage = ctx.Map(certificationImage);
  titleImage = ctx.Map(titleImage);
}

// --- layout ------------------------------------------------------------------------------------

namespace {

void OnClick(Node* button, std::function<void()> fn) {
  if (auto* b = button ? button->GetComponent<Button>() : nullptr) b->onClick.AddListener(std::move(fn));
}

// The king at the top: a chess glyph from the system fonts, with a plain disc behind it so the
// header still reads as a badge where no font has the glyph.
Node* Emblem(Scene& s, Node* parent, Vec2 pos) {
  Node* disc = MakePanel(s, parent, "Emblem", pos, {176, 176}, FeltLight, 88);
  disc->GetComponent<Image>()->raycastTarget = false;
  Node* inner = MakePanel(s, disc, "Emblem Ring", {0, 0}, {156, 156}, Felt, 78);
  inner->GetComponent<Image>()->raycastTarget = false;
  Text* king = MakeText(s, disc, "King", "\xE2\x99\x9A", {0, 6}, {170, 170}, 118, Cream);  // U+265A
  king->wrap = false;
  return disc;
}

// The store file the player was last told about: the word comes once, on the first title after
// the program found its store damaged and moved the file aside, or found it unusable and kept
// this run in memory.
std::string& ToldAbout() {
  static std::string told;
  return told;
}

void StoreDamageNotice(Scene& s, Node* canvas) {
  auto* opened = Service<StoreOpenResult>::TryGet();
  if (!opened) return;
  // Nothing of this run will be kept: that comes first, naming the folder the player can look at.
  const bool memory = opened->inMemory;
  std::string where = opened->movedAsideTo;
  if (memory) {
    where = std::filesystem::path(opened->path).parent_path().string();
    if (where.empty()) where = opened->path;
  }
  if ((!memory && where.empty()) || where == ToldAbout()) return;
  ToldAbout() = where;
  Node* dialog = MakeDialog(s, canvas, "Store Notice", {640, 480});
  Node* frame = dialog->Find("Frame");
  MakeKeyedText(s, frame, "Message", memory ? "title.storeMemory" : "title.storeDamaged", {0, 110}, {560, 170}, 30, Ink);
  Text* path = MakeText(s, frame, "Path", where, {0, -30}, {560, 110}, 24, InkSoft);
  path->bestFit = true;
  path->minFontSize = 14;
  Node* ok = MarkDefault(MakeKeyedButton(s, frame, "Ok Button", "common.ok", {0, -165}, {240, 84}, ButtonKind::Primary, 32));
  auto* d = dialog->GetComponent<DialogOpenClose>();
  OnClick(ok, [d] { d->Close(); });
  d->Open();
}

// Where the parts stand upright, and (...Wide) on a wide canvas: the header down the left side,
// the menu beside it.
constexpr Vec2 HeaderSize{CanvasShortSide, 500}, HeaderSizeWide{560, CanvasShortSide};
constexpr Vec2 MenuPos{0, -120}, MenuSize{CanvasShortSide, 500}, MenuPosWide{280, 80};
constexpr Vec2 MenuButtonSize{470, 88};  // a fingertip (44 CSS px) on a 360 px wide phone
constexpr Vec2 UnderRowPos{0, -450}, UnderRowSize{CanvasShortSide, 100}, UnderRowPosWide{280, -222};
constexpr Vec2 UnderButtonSize{160, 88};
constexpr Vec2 VersionPos{0, -608}, VersionSize{300, 36}, VersionPosWide{280, -330};  // clear of the contact button
constexpr Vec2 ContactPosWide{530, -312};
constexpr Vec2 ContactFrameSizeWide{660, 704};
constexpr Vec2 CertificateSize{600, 560};
constexpr Vec2 ExitDialogSize{640, 340};

// Green felt with a strip of board squares along its lower edge, the emblem, the name and the
// subtitle. Returns the header's picture.
Image* BuildHeader(Scene& s, Node* canvas) {
  Node* header = MakePanel(s, canvas, "Header", {0, CanvasLongSide / 2 - HeaderSize.y / 2}, HeaderSize, Felt);
  header->GetComponent<Image>()->raycastTarget = false;
  InLandscape(header, {-CanvasLongSide / 2 + HeaderSizeWide.x / 2, 0}, HeaderSizeWide);
  const float sq = HeaderSize.x / 8, sqWide = HeaderSizeWide.x / 8;
  for (int i = 0; i < 8; ++i) {
    for (int row = 0; row < 2; ++row) {
      const bool dark = (i + row) % 2 == 0;
      // Offsets run from the header's lower left corner to the cell centres. Wide, the header of
      // 560 gives cells 70 by 35: the first centre lies at x -245, which is -280 plus half of 70,
      // and the second row sits 35 above the first.
      Node* cell = MakePanel(s, header, fmt::format("Square {}{}", i, row),
                             {-HeaderSize.x / 2 + sq / 2 + i * sq, -HeaderSize.y / 2 + sq / 4 + row * sq / 2},
                             {sq, sq / 2}, dark ? FeltDark : FeltLight);
      cell->GetComponent<Image>()->raycastTarget = false;
      InLandscape(cell, {-HeaderSizeWide.x / 2 + sqWide / 2 + i * sqWide, -HeaderSizeWide.y / 2 + sqWide / 4 + row * sqWide / 2},
                  {sqWide, sqWide / 2});
    }
  }
  InLandscape(Emblem(s, header, {0, 120}), {0, 150});
  Text* name = MakeText(s, header, "Title", "Tavelon Chess", {0, -16}, {660, 80}, 68, Paper);
  name->bold = true;
  name->wrap = false;
  name->bestFit = true;  // the side panel is narrower than the name at full size
  name->minFontSize = 48;
  InLandscape(name, {0, -4}, {480, 80});
  InLandscape(MakeKeyedText(s, header, "Subtitle", "title.subtitle", {0, -88}, {660, 56}, 32, Cream), {0, -80},
              {520, 56});
  return header->GetComponent<Image>();
}

struct Menu {
  Node* game;
  Node* newGame;  // under the game button while a game is kept
  Node* keptList;  // beside it while several are kept
  Node* pieceMove;
  Node* normalRule;
  Node* specialRule;
  Node* arrow;  // points at the next lesson
};

// The game first, then the lessons in the order a newcomer takes them.
Menu BuildMenu(Scene& s, Node* canvas) {
  Node* menu = s.CreateUiNode("Menu", canvas);
  menu->Place(MenuPos, MenuSize);
  InLandscape(menu, MenuPosWide);
  const Vec2 big = MenuButtonSize;
  Menu m{};
  m.game = MakeKeyedButton(s, menu, "Game Button", "title.game", {0, 150}, big, ButtonKind::Primary, 38);
  m.pieceMove = MakeKeyedButton(s, menu, "Piece Move Button", "title.pieceMove", {0, 50}, big, ButtonKind::Secondary);
  m.normalRule = MakeKeyedButton(s, menu, "Normal Rule Button", "title.normalRule", {0, -50}, big, ButtonKind::Secondary);
  m.specialRule = MakeKeyedButton(s, menu, "Special Rule Button", "title.specialRule", {0, -150}, big, ButtonKind::Secondary);
  m.newGame = MakeKeyedButton(s, menu, "New Game Button", "title.newGame", {0, 79}, {300, 50}, ButtonKind::Quiet, 26);
  m.newGame->SetActive(false);
  m.keptList = MakeKeyedButton(s, menu, "Kept List Button", "kept.others", {0, 79}, {300, 50}, ButtonKind::Quiet, 26);
  m.keptList->SetActive(false);

  // The guide arrow, from the button's left.
  m.arrow = s.CreateUiNode("Arrow", menu);
  m.arrow->Place({-big.x / 2 - 40, 4}, {56, 56});
  Text* arrowGlyph = MakeText(s, m.arrow, "Glyph", "\xE2\x96\xB6", {0, 0}, {56, 56}, 40, Accent);  // U+25B6
  arrowGlyph->wrap = false;
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "ArrowNudge";
  clip->loop = true;
  clip->tracks.push_back(AnimationTrack{"Glyph", AnimProperty::Position,
                                        {{0.0f, Vec3(0, 0, 0)}, {0.45f, Vec3(10, 0, 0)}, {0.9f, Vec3(0, 0, 0)}}});
  m.arrow->AddComponent<AnimationPlayer>()->Play(std::shared_ptr<const AnimationClip>(clip));
  return m;
}

struct UnderButtons {
  Node* kifu;
  Node* puzzles;
  Node* certification;  // once earned
  Node* setting;
};

// The second row: saved games, the certificate, settings.
UnderButtons BuildUnderButtons(Scene& s, Node* canvas) {
  Node* row = s.CreateUiNode("Under Buttons", canvas);
  row->Place(UnderRowPos, UnderRowSize);
  InLandscape(row, UnderRowPosWide);
  const Vec2 small = UnderButtonSize;
  return {MakeKeyedButton(s, row, "Kifu Button", "title.kifu", {-255, 0}, small, ButtonKind::Quiet, 28),
          MakeKeyedButton(s, row, "Puzzles Button", "title.puzzles", {-85, 0}, small, ButtonKind::Quiet, 28),
          MakeKeyedButton(s, row, "Certification Button", "title.certification", {85, 0}, small, ButtonKind::Quiet, 28),
          MakeKeyedButton(s, row, "Setting Button", "title.setting", {255, 0}, small, ButtonKind::Quiet, 28)};
}

struct Certificate {
  Node* window;
  Image* paper;
  Text* date;
};

// The dated certificate of the finished lessons.
Certificate BuildCertificate(Scene& s, Node* canvas) {
  const DialogNodes cert = MakeDialogNodes(s, canvas, "Certification Window", CertificateSize);
  Node* border = MakePanel(s, cert.frame, "Border", {0, 0}, {560, 520}, Walnut, 20);
  border->GetComponent<Image>()->raycastTarget = false;
  Node* paper = MakePanel(s, border, "Paper", {0, 0}, {540, 500}, Card, 16);
  Text* crown = MakeText(s, paper, "Crown", "\xE2\x99\x94", {0, 170}, {140, 110}, 92, Walnut);  // U+2654
  crown->wrap = false;
  Text* heading = MakeKeyedText(s, paper, "Heading", "cert.title", {0, 80}, {480, 64}, 46, Felt);
  heading->bold = true;
  MakeKeyedText(s, paper, "Message", "cert.message", {0, -10}, {480, 110}, 28, Ink);
  Text* date = MakeText(s, paper, "Date", "", {0, -95}, {480, 44}, 28, InkSoft);
  Node* close = MakeKeyedButton(s, paper, "Close", "common.close", {0, -180}, {220, 88}, ButtonKind::Primary, 30, true);
  auto* d = cert.root->GetComponent<DialogOpenClose>();
  OnClick(close, [d] { d->Close(); });
  return {cert.root, paper->GetComponent<Image>(), date};
}

// The exit dialog on the back key: stay, quit, and the server's extra link between them.
DialogOpenClose* BuildExitDialog(Scene& s, Node* canvas, TitleManager* title) {
  const DialogNodes dialog = MakeDialogNodes(s, canvas, "Exit Dialog", ExitDialogSize);
  Node* frame = dialog.frame;
  Text* msg = MakeKeyedText(s, frame, "Message", "exit.message", {0, 60}, {560, 120}, 38, Ink);
  msg->bold = true;
  auto* exit = dialog.root->AddComponent<ExitDialog>();
  exit->leftButton = MakeKeyedButton(s, frame, "Left Button", "exit.cancel", {-150, -90}, {220, 88}, ButtonKind::Quiet, 32, true);
  exit->rightButton = MarkDefault(MakeKeyedButton(s, frame, "Right Button", "exit.quit", {150, -90}, {220, 88}, ButtonKind::Primary, 32));
  exit->urlButton = s.CreateUiNode("Url Button", frame);
  exit->urlButton->Place({0, -90}, {175, 88});
  auto* img = exit->urlButton->AddComponent<Image>();
  img->sprite = Sprite::RoundedRect(42);
  img->type = Image::Type::Sliced;
  img->color = Accent;
  exit->urlButton->AddComponent<Button>();
  exit->buttonText = MakeText(s, exit->urlButton, "Label", "", {0, 0}, {160, 76}, 26, Paper);
  exit->buttonText->bestFit = true;
  exit->buttonText->minFontSize = 16;
  AddButtonSound(exit->urlButton);
  exit->urlButton->SetActive(false);
  auto* d = dialog.root->GetComponent<DialogOpenClose>();
  OnClick(exit->leftButton, [d] { d->Close(); });
  OnClick(exit->rightButton, [title] { title->ExitButton(); });
  OnClick(exit->urlButton, [exit] { exit->UrlButtonOpen(); });
  dialog.backFilter->AddComponent<Button>()->onClick.AddListener([d] { d->Tap(); });
  return d;
}

}  // namespace

void BuildTitleScreen(Scene& s) {
  Node* canvas = s.CreateCanvas("Canvas");
  auto* title = canvas->AddComponent<TitleManager>();
  auto* music = canvas->AddComponent<PlaySound>();
  music->_bgm = true;
  music->_name = BgmTitle;
  music->_playOnShow = true;
  music->Play();

  Node* bg = MakePanel(s, canvas, "Background", {0, 0}, {CanvasWidth, CanvasHeight}, Paper);
  bg->Stretch();  // the whole canvas, whichever way it stands
  bg->GetComponent<Image>()->raycastTarget = false;

  title->titleImage = BuildHeader(s, canvas);
  const Menu menu = BuildMenu(s, canvas);
  title->gameButton = menu.game;
  title->newGameButton = menu.newGame;
  title->keptListButton = menu.keptList;
  title->pieveMoveButton = menu.pieceMove;
  title->normalRuleButton = menu.normalRule;
  title->specialRuleButton = menu.specialRule;
  title->arrow = menu.arrow;
  const UnderButtons under = BuildUnderButtons(s, canvas);
  title->kifuButton = under.kifu;
  title->puzzlesButton = under.puzzles;
  title->certificationButton = under.certification;
  title->settingButton = under.setting;

  Text* version = MakeText(s, canvas, "Version", "v" + CurrentDevice().AppVersion(), VersionPos, VersionSize, 24, InkSoft);
  version->wrap = false;
  InLandscape(version, VersionPosWide);

  title->gameSetupPanel = BuildGameSetupPanel(s, canvas);
  title->settingPanel = BuildSettingPanel(s, canvas, nullptr);
  if (title->gameSetupPanel) title->gameSetupPanel->SetActive(false);
  if (title->settingPanel) title->settingPanel->SetActive(false);

  const Certificate cert = BuildCertificate(s, canvas);
  title->certificationWindow = cert.window;
  title->certificationImage = cert.paper;
  title->certificationDate = cert.date;

  // The update prompt, the server's offer and the contact form.
  const ContactForm contact = BuildTitlePrompts(s, canvas);
  StoreDamageNotice(s, canvas);
  // The contact button belongs to the menu: the panels and dialogs cover it like the rest.
  contact.button->SetSiblingIndex(version->GetNode().SiblingIndex() + 1);
  InLandscape(contact.button, ContactPosWide);
  InLandscape(contact.frame, {0, 0}, ContactFrameSizeWide);

  title->keptList = BuildKeptGamesList(s, canvas);

  // The exit dialog, last so that it covers everything.
  title->exitDialog = BuildExitDialog(s, canvas, title);

  OnClick(title->gameButton, [title] { title->GoGame(); });
  OnClick(title->newGameButton, [title] { title->GoNewGame(); });
  OnClick(title->keptListButton, [title] { title->OpenKeptList(); });
  OnClick(title->pieveMoveButton, [title] { title->GoPieceMove(); });
  OnClick(title->normalRuleButton, [title] { title->GoNormalRule(); });
  OnClick(title->specialRuleButton, [title] { title->GoSpecialRule(); });
  OnClick(title->certificationButton, [title] { title->OpenCertification(); });
  OnClick(title->kifuButton, [title] { title->GoKifu(); });
  // The tactics trainer, beside the lessons.
  OnClick(title->puzzlesButton, [] { SceneChange::FadeInOut("Puzzles"); });
  OnClick(title->settingButton, [title] { title->GoSetting(); });

  // Laid out as it is built, so the first frame already shows the player's own menu.
  title->InitBeginner();
  title->InitContinue();
}
