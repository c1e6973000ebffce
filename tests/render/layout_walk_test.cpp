// Every screen laid out upright and wide, walked widget by widget with the game's own fonts (the
// look of platform/ui/layout_check.h): shown widgets on the canvas, no text cut off, no text drawn
// under 12 px and no control under 44 px either way on the smallest phone (360 x 640 CSS px, or
// 640 x 360 turned), grey text readable, no overlap within a layer. The screens are built
// headless; only the fonts come from the desktop backend.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../shell/shell_fixture.h"
#include "common/dialog.h"
#include "game/piece_manager.h"
#include "platform/sdl/sdl_text.h"
#include "platform/ui/layout_check.h"
#include "platform/window.h"
#include "records/kifu_slots.h"
#include "records/save_data.h"
#include "records/taikyoku_log.h"
#include "shell/help_manager.h"
#include "shell/kifu_screen.h"
#include "shell/title.h"
#include "view/game_screen.h"

using namespace platform;

namespace {

bool IsDebugPanel(const Node& n) { return n.Name() == "Debug" || n.Name() == "Debug Object"; }

// A desktop window, so that the settings panel shows its full-screen switch and the keys.
class DesktopWindow : public WindowControl {
 public:
  bool Fullscreen() const override { return full_; }
  void SetFullscreen(bool on) override { full_ = on; }
  WindowPlacement Placement() const override { return {0, 0, 450, 800, full_}; }

 private:
  bool full_ = false;
};

// A window, upright and turned, in CSS pixels.
struct WindowShape {
  const char* name;
  int width, height;          // upright
  int wideWidth, wideHeight;  // turned
  bool phone;                 // a touch screen: targets a fingertip wide
};

void PrintTo(const WindowShape& w, std::ostream* os) { *os << w.name; }

class LayoutWalkTest : public shell_test::ShellTest, public ::testing::WithParamInterface<WindowShape> {
 protected:
  void SetUp() override {
    fonts_ = std::make_unique<SdlTextEngine>();
    if (!fonts_->Ready()) GTEST_SKIP() << "no fonts through fontconfig (install fonts-dejavu-core)";
    fontService_.emplace(fonts_.get());
    Localization::EnsureLoaded();
    SaveData::SetLegendShown(true);  // the legend is walked on its own
  }
  void TearDown() override { SetCanvasLandscape(false); }

  // The window of the shape, upright or turned; the canvas takes its shape.
  void Turn(bool wide) {
    const WindowShape& w = GetParam();
    wide_ = wide;
    if (SetCanvasForWindow(wide ? w.wideWidth : w.width, wide ? w.wideHeight : w.height)) scene().Relayout();
    world.Step(2);
  }
  Vec2 Window() const {
    const WindowShape& w = GetParam();
    return wide_ ? Vec2(w.wideWidth, w.wideHeight) : Vec2(w.width, w.height);
  }

  // The walk, in both languages: every shown widget on the canvas, no text cut off or under
  // 12 px, grey text readable, and no overlap within a layer; on a phone no control under 44 px
  // either way, elsewhere as in the first window (450 x 800, or 800 x 450 turned) at the least.
  // Pixels per canvas unit are the window's.
  void Walk(const std::string& what) {
    const Vec2 window = Window();
    const float windowScale = std::min(window.x / CanvasWidth, window.y / CanvasHeight);
    const bool phone = GetParam().phone;
    for (bool japanese : {false, true}) {
      SaveData::SetJapanese(japanese);
      SaveData::SetLanguage();
      world.Step(1);
      SCOPED_TRACE(what + (CanvasLandscape() ? " (wide, " : " (upright, ") + (japanese ? "ja, " : "en, ") +
                   fmt::format("{}x{} window, canvas {}x{})", window.x, window.y, CanvasWidth, CanvasHeight));
      LayoutCheckOptions o;
      o.pixelsPerUnit = phone ? windowScale : std::max(windowScale, 450.0f / CanvasShortSide);
      if (phone) {
        o.minTargetPixels = 44;
        // The keys of the game are shown beside a desktop's window only, never on a phone.
        o.skip = [](const Node& n) { return n.Name() == "Keys Help"; };
      }
      o.placeOnly = IsDebugPanel;
      // On the game screen the board is drawn under the HUD, which leaves it clear.
      if (const GameScreen* game = GameScreen::Current()) o.regions.push_back(game->BoardRegion());
      for (const std::string& p : CheckLayout(scene(), o)) ADD_FAILURE() << p;
    }
    SaveData::SetJapanese(false);
    SaveData::SetLanguage();
    world.Step(1);
  }

  bool wide_ = false;
  std::unique_ptr<SdlTextEngine> fonts_;
  std::optional<ScopedService<TextEngine>> fontService_;
  DesktopWindow window_;
  ScopedService<WindowControl> windowService_{&window_};
};

}  // namespace

TEST_P(LayoutWalkTest, TitleAndItsPanelsFitBothWays) {
  for (bool wide : {false, true}) {
    Turn(wide);
    Open("Title");
    Turn(wide);
    Walk("title");
    for (const char* panel : {"Game Setting Panel", "Setting Window", "Certification Window", "Exit Dialog"}) {
      Node* p = Find(panel);
      ASSERT_NE(p, nullptr) << panel;
      if (std::string(panel).starts_with("Setting")) p->Parent()->SetActive(true);
      if (auto* d = p->GetComponent<DialogOpenClose>()) d->Open();
      else p->SetActive(true);
      world.Step(90);  // past the open animation
      Walk(panel);
      p->SetActive(false);
      world.Step(1);
    }
    // Turned while open, a panel keeps open and takes its other place.
    Node* setup = Find("Game Setting Panel");
    setup->GetComponent<DialogOpenClose>()->Open();
    world.Step(90);
    Turn(!wide);
    EXPECT_TRUE(setup->ActiveInHierarchy());
    Walk("setup after a turn");
    Turn(wide);
  }
}

TEST_P(LayoutWalkTest, GameScreenFitsBothWaysIn2DAnd3D) {
  for (bool mode2D : {true, false}) {
    for (bool wide : {false, true}) {
      SaveData::SetMode2D(mode2D);
      SaveData::SetCPU(true);
      SaveData::SetCPULevel(1);
      GameHandoff::ChooseLiveGame();
      Turn(wide);
      Open("Game");
      Turn(wide);
      Walk(mode2D ? "game 2D" : "game 3D");
      // A move typed from the keyboard shows its entry line; the move list holds a move.
      GameScreen* game = GameScreen::Current();
      ASSERT_NE(game, nullptr);
      world.Tap(game->board.SquareToCanvas(4, 1, 0.15f));  // e2e4
      world.Step(1);
      world.Tap(game->board.SquareToCanvas(4, 3, 0.02f));
      for (int i = 0; i < 600 && (game->pieceManager->nante < 2 || game->pieceManager->animationCount > 0); ++i)
        world.Step(1);
      Input::QueueText("d2");
      world.Step(2);
      ASSERT_TRUE(game->keys.entryBox->ActiveSelf());
      Walk(mode2D ? "game 2D, typing" : "game 3D, typing");
    }
  }
}

// The layers the game opens over the board: the legend, the question before leaving a game,
// the result and the save dialog over it.
TEST_P(LayoutWalkTest, GameDialogsFitBothWays) {
  for (bool wide : {false, true}) {
    SaveData::SetMode2D(true);
    SaveData::SetCPU(true);
    SaveData::SetWhite(true);
    GameHandoff::ChooseLiveGame();
    Turn(wide);
    Open("Game");
    Turn(wide);
    GameScreen* game = GameScreen::Current();
    ASSERT_NE(game, nullptr);
    PieceManager& pm = *game->pieceManager;

    game->hud.guide.OpenLegend();
    world.Step(2);
    Walk("legend");
    game->hud.guide.CloseLegend();
    world.Step(2);

    world.Tap(game->board.SquareToCanvas(4, 1, 0.15f));  // e2e4
    world.Step(1);
    world.Tap(game->board.SquareToCanvas(4, 3, 0.02f));
    for (int i = 0; i < 240 && pm.animationCount > 0; ++i) world.Step(1);
    ASSERT_GT(pm.nante, 0);
    for (int i = 0; i < 600 && (pm.whiteTurn != pm.White() || pm.animationCount > 0); ++i) world.Step(1);
    game->hud.LeaveTo([] {});
    world.Step(30);
    ASSERT_TRUE(game->hud.leaveDialog.IsOpen());
    Walk("leave dialog");
    game->hud.leaveDialog.Close();
    world.Step(2);

    pm.Resign();
    world.Step(60);
    Walk("result");
    ASSERT_NE(Find("Kifu Save Button"), nullptr);
    Click("Kifu Save Button");
    world.Step(60);
    Walk("save dialog");
  }
}

TEST_P(LayoutWalkTest, HelpFitsBothWaysOnEveryView) {
  for (bool wide : {false, true}) {
    for (HelpManager::HelpType type : {HelpManager::HelpType::Koma, HelpManager::HelpType::SpecialRule}) {
      HelpManager::HelpTypeStatic = type;
      Turn(wide);
      Open("Help");
      Turn(wide);
      auto* help = Get<HelpManager>("Canvas");
      ASSERT_NE(help, nullptr);
      Walk(type == HelpManager::HelpType::Koma ? "help, pieces" : "help, rules");
      if (type == HelpManager::HelpType::SpecialRule) {
        help->OpenRule();
        world.Step(90);
        Walk("help, the special lessons");
      }
    }
  }
  HelpManager::HelpTypeStatic = HelpManager::HelpType::Koma;
}

// The saved games with rows, their edit dialog, and both pages of the statistics.
TEST_P(LayoutWalkTest, SavedGamesAndStatisticsFitBothWays) {
  const std::string log =
      TaikyokuLogData({2024, 5, 1, 13, 45, 7}, PlayerType::Cpu2, 0, 57, TaikyokuLogData::WIN, 0, 0, "").GetToString();
  KifuSlots::KifuSave("Pe2_Pe4", log, "Sunday game with grandpa");  // as long as a title goes
  KifuSlots::KifuSave("Pe2_Pe4", log, "Second");
  // Every result among the recent games, each in its own colour.
  for (int i = 0; i < 6; ++i)
    TaikyokuLogManager::SetKyokumenLogData(
        TaikyokuLogData({2024, 1, i + 1, 9, 0, 0}, PlayerType::Player, 1, 20, i % 3, 0, 0, ""), true);
  for (bool wide : {false, true}) {
    KifuScreenTab = 0;
    Turn(wide);
    Open("Kifu");
    Turn(wide);
    Walk("saved games");
    auto* list = scene().FindFirst<KifuLocalUserDataManager>(true);
    ASSERT_NE(list, nullptr);
    list->EditButton(1);
    world.Step(90);
    Walk("saved game's edit dialog");
    list->kifuEditDialog->SetActive(false);
    Click("Record Tab");
    world.Step(2);
    Walk("statistics");
    Click("Record Next Button");
    world.Step(90);
    Walk("statistics, counters");
  }
  KifuScreenTab = 0;
}

// The lessons with their banner, goal strip and rule panel, the stalemate puzzles' stage bar, the
// settings panel opened in a game, and a replay's controls.
TEST_P(LayoutWalkTest, LessonsSettingsInAGameAndReplayFitBothWays) {
  for (bool wide : {false, true}) {
    SaveData::SetMode2D(true);
    SaveData::SetWhite(true);
    PieceManager::LoadKifuNo = 0;
    for (BeginnerType type : {BeginnerType::PieveMove, BeginnerType::Stalemate}) {
      PieceManager::SetBeginner(type, true);
      Turn(wide);
      Open("Game");
      Turn(wide);
      GameScreen* game = GameScreen::Current();
      ASSERT_NE(game, nullptr);
      Walk(type == BeginnerType::Stalemate ? "stalemate lesson, banner" : "piece lesson, banner");
      world.Step(300);  // the banner has gone
      Walk(type == BeginnerType::Stalemate ? "stalemate lesson" : "piece lesson");
      game->hud.lesson.ShowRulePanel(true, type == BeginnerType::Stalemate ? "t71" : "t56");
      world.Step(60);
      ASSERT_TRUE(game->hud.lesson.ruleObject->ActiveInHierarchy());
      Walk("lesson rule panel");
    }
    PieceManager::SetBeginner(BeginnerType::None, true);

    Open("Game");
    Turn(wide);
    GameScreen::Current()->pieceManager->SettingOpen();
    world.Step(60);
    ASSERT_TRUE(GameScreen::Current()->hud.settingPanel->ActiveInHierarchy());
    Walk("settings in a game");

    KifuSlots::KifuSaveDirect("Pe2_Pe4 Pe7_Pe5 Ng1_Nf3 Nb8_Nc6", "2024/05/01 13:45:07,2,0,4,0,0,0,Four moves", 1);
    PieceManager::LoadKifuNo = 1;
    Open("Game");
    Turn(wide);
    world.Step(30);
    ASSERT_TRUE(GameScreen::Current()->hud.kifuPlayObject->ActiveInHierarchy());
    // The move list's chips are tapped in a replay: they are walked as controls.
    const MoveListView& moves = GameScreen::Current()->hud.moveList;
    ASSERT_EQ(moves.Items().size(), 4u);
    ASSERT_NE(moves.ChipOf(3), nullptr);
    ASSERT_NE(moves.ChipOf(3)->GetComponent<Button>(), nullptr);
    Walk("replay");
    PieceManager::LoadKifuNo = 0;
  }
}

// Every overlay the title and the game screen hold (each node with a "Back Filter": dialogs,
// prompts, the contact form, the legend), opened one at a time.
TEST_P(LayoutWalkTest, EveryOverlayFitsBothWays) {
  for (bool wide : {false, true}) {
    for (const char* screen : {"Title", "Game"}) {
      SaveData::SetMode2D(true);
      GameHandoff::ChooseLiveGame();
      Turn(wide);
      Open(screen);
      Turn(wide);
      std::vector<Node*> overlays;
      std::function<void(Node*)> collect = [&](Node* n) {
        if (n->FindInChildren("Back Filter") && n->Name() != "Back Filter") overlays.push_back(n);
        for (int i = 0; i < n->ChildCount(); ++i) collect(n->Child(i));
      };
      for (Node* root : scene().Roots()) collect(root);
      EXPECT_GE(overlays.size(), 3u) << screen;
      for (Node* o : overlays) {
        std::vector<Node*> opened;
        for (Node* p = o; p; p = p->Parent())
          if (!p->ActiveSelf()) p->SetActive(true), opened.push_back(p);
        world.Step(90);  // past the open animation
        Walk(std::string(screen) + ": " + o->Path());
        for (Node* p : opened) p->SetActive(false);
        world.Step(1);
      }
    }
  }
}

// The smallest phone (the bare canvas), the longer phones, a tablet, and the desktop's windows:
// the first window (9:16) turned to 16:10, and a 3:4 window turned to 5:4.
INSTANTIATE_TEST_SUITE_P(Windows, LayoutWalkTest,
                         ::testing::Values(WindowShape{"Phone360x640", 360, 640, 640, 360, true},
                                           WindowShape{"Phone390x844", 390, 844, 844, 390, true},
                                           WindowShape{"Phone412x915", 412, 915, 915, 412, true},
                                           WindowShape{"Tablet768x1024", 768, 1024, 1024, 768, true},
                                           WindowShape{"Desktop450x800", 450, 800, 1440, 900, false},
                                           WindowShape{"Desktop600x800", 600, 800, 1280, 1024, false}),
                         [](const ::testing::TestParamInfo<WindowShape>& i) { return std::string(i.param.name); });
