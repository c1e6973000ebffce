/*
 * Taps the settings panel's switches and checks the result in three places: the stored values, the
 * live objects that should follow them (sound sources, labels, board view, window) and the panel
 * itself when it opens again. The title tests write the store first and then open the panel, since
 * they check what it shows on opening. The in-game tests build a screen in which a PieceManager
 * and the panel are joined through a presenter, so showing and hiding go through the controller.
 * The last groups put a fake desktop window behind the window settings and measure the panels'
 * layout in an upright and a wide canvas.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/localization.h"
#include "common/shell_style.h"
#include "common/sound_manager.h"
#include "common/widgets.h"
#include "panel_fixture.h"
#include "platform/window.h"
#include "records/save_data.h"
#include "shell/panel_kit.h"
#include "shell/window_settings.h"

namespace {

using panel_test::DimensionPresenter;
using panel_test::PanelTest;

class SettingsPanelTest : public PanelTest {
 protected:
  // Labels of the open settings panel.
  std::vector<LocalizationLabel*> PanelLabels() {
    // Find's result is used unchecked, so the panel must have been built before this is called.
    return Find("Setting Window")->GetComponentsInChildren<LocalizationLabel>(false);
  }
};

TEST_F(SettingsPanelTest, OpensWithTheStoredValues) {
  struct Case {
    const char* name;
    bool stored;  // every setting written as this (the mutes as its opposite)
  };
  for (const Case& c : {Case{"all on", true}, Case{"all off", false}}) {
    SCOPED_TRACE(c.name);
    // Both cases share one store, so the first one's values are cleared before the second writes
    // its own.
    store->DeleteAll();
    const int v = c.stored ? 1 : 0;
    for (const char* key : {"SaveData.MarkKey", "SaveData.DominanceKey", "SaveData.ChessAnimeKey",
                            "SaveData.ChessAnimeFastKey", "SaveData.Mode2DKey", "SaveData.LanguageKey"})
      store->SetInt(key, v);
    // The sound switches show "not muted" while the store holds "muted", hence the inverted value:
    // for "all on" v is 1, the mutes get 0 and both sound toggles must be on.
    store->SetInt(SoundManager::Mute::BgmKey, 1 - v);
    store->SetInt(SoundManager::Mute::SeKey, 1 - v);
    OpenSettings();
    for (const char* on : {"Toggle BGM", "Toggle Se", "Toggle Mark", "Toggle Dominance", "Toggle Anime", "Toggle Fast",
                           "Toggle 2D", "Toggle JP"})
      EXPECT_EQ(On(on), c.stored) << on;
    // Slow, 3D and US are the other halves of Fast, 2D and JP, so exactly one of each pair is on.
    for (const char* partner : {"Toggle Slow", "Toggle 3D", "Toggle US"}) EXPECT_EQ(On(partner), !c.stored) << partner;
  }
}

TEST_F(SettingsPanelTest, EachSwitchIsStoredTheMomentItIsTapped) {
  struct Case {
    const char* tap;
    std::function<bool()> stored;  // the stored setting the tap changes
    bool after;
  };
  // The rows run in order on one open panel, each starting from what the earlier ones left:
  // effects go off in the second row and on again in the eleventh. Fast, 2D and JP can only show a
  // change because Slow, 3D and US were tapped before them. The animation row stays last because
  // the checks after the loop need it off.
  const Case cases[] = {
      {"Toggle BGM", [] { return !SoundManager::Mute::Bgm(); }, false},
      {"Toggle Se", [] { return !SoundManager::Mute::Se(); }, false},
      {"Toggle Mark", [] { return SaveData::Mark(); }, false},
      {"Toggle Dominance", [] { return SaveData::Dominance(); }, true},
      {"Toggle Slow", [] { return SaveData::ChessAnimeFast(); }, false},
      {"Toggle 3D", [] { return SaveData::Mode2D(); }, false},
      {"Toggle US", [] { return SaveData::Japanese(); }, false},
      {"Toggle Fast", [] { return SaveData::ChessAnimeFast(); }, true},
      {"Toggle 2D", [] { return SaveData::Mode2D(); }, true},
      {"Toggle JP", [] { return SaveData::Japanese(); }, true},
      {"Toggle Se", [] { return !SoundManager::Mute::Se(); }, true},
      {"Toggle Anime", [] { return SaveData::ChessAnime(); }, false},
  };
  // Starts in Japanese so that the tap on US is a real change.
  SaveData::SetJapanese(true);
  OpenSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tap);
    TapOn(c.tap);
    EXPECT_EQ(c.stored(), c.after);
  }
  // With the animation off (the last tap above) its speed cannot be chosen.
  TapOn("Toggle Slow");
  // Still fast from the "Toggle Fast" row: the tap on Slow had no effect.
  EXPECT_TRUE(SaveData::ChessAnimeFast());
  TapOn("Toggle Anime");
  TapOn("Toggle Slow");
  EXPECT_FALSE(SaveData::ChessAnimeFast());
  TapOn("Toggle Fast");
  // The players follow the mutes at once.
  EXPECT_TRUE(SoundManager::BgmSource().Mute());
  // The first row left the music muted, while the effects were muted and then unmuted, so the two
  // must differ here.
  EXPECT_FALSE(SoundManager::SeSource("button2")->Mute());
  TapOn("Toggle Se");
  EXPECT_TRUE(SoundManager::SeSource("piece_move1")->Mute());
}

TEST_F(SettingsPanelTest, EffectsVolumeStepsBetweenSilentAndFull) {
  OpenSettings();
  TapOn("Minus");
  TapOn("Minus");
  // One tap is a step of 0.2, so two taps from full give 1.0 - 0.4 = 0.6.
  EXPECT_FLOAT_EQ(SoundManager::Volume::Se(), 0.6f);
  EXPECT_FLOAT_EQ(SoundManager::SeSource("button2")->Volume(), 0.6f);
  // Three taps bring 0.6 down to zero; the other three must leave it there instead of going
  // negative. Likewise, five of the seven taps on Plus reach 1.0 and two are spare.
  for (int i = 0; i < 6; ++i) TapOn("Minus");
  EXPECT_FLOAT_EQ(SoundManager::Volume::Se(), 0.0f);
  for (int i = 0; i < 7; ++i) TapOn("Plus");
  EXPECT_FLOAT_EQ(SoundManager::Volume::Se(), 1.0f);
  // The bars show the stored step.
  store->SetFloat(SoundManager::Volume::SeKey, 0.4f);
  auto* stepper = scene().FindFirst<panel_kit::VolumeStepper>();
  // The value was written straight to the store, past the stepper, so it has to be told to read it
  // again.
  stepper->Refresh();
  ASSERT_EQ(stepper->segments.size(), 5u);
  // At 0.4 two of the five segments are lit: index 1 is the last lit one and index 2 the first
  // unlit.
  EXPECT_EQ(stepper->segments[1]->color, shell_style::Accent);
  EXPECT_NE(stepper->segments[2]->color, shell_style::Accent);
}

TEST_F(SettingsPanelTest, SwitchingTheLanguageRetextsEveryShownLabelAtOnce) {
  SaveData::SetJapanese(true);
  SaveData::SetLanguage();
  OpenSettings();
  // Gathered once and used for both languages, so the very labels already on screen must change
  // their text.
  const auto labels = PanelLabels();
  // Keeps the loops below from passing on an empty or nearly empty list.
  ASSERT_GT(labels.size(), 10u);
  TapOn("Toggle US");
  for (auto* l : labels) {
    EXPECT_EQ(l->text->text, Localization::GetText(l->key, "English")) << l->key;
    // The comparison above would also hold if both texts were empty, so a key without a text is
    // caught here.
    EXPECT_FALSE(l->text->text.empty()) << l->key;
  }
  // The title menu behind the panel too.
  EXPECT_EQ(Find("Game Button")->GetComponentInChildren<platform::Text>()->text, "Play");
  TapOn("Toggle JP");
  for (auto* l : labels) EXPECT_EQ(l->text->text, Localization::GetText(l->key, "Japanese")) << l->key;
}

TEST_F(SettingsPanelTest, OnTheTitleThePanelOpensShownAndCanBeOpenedAgainAfterClosing) {
  OpenSettings();
  EXPECT_TRUE(Shown("Close Button"));
  EXPECT_FALSE(Shown("Back To Game"));
  EXPECT_FALSE(Shown("To Title"));
  EXPECT_FALSE(Settings()->InGame());
  TapOn("Close Button");
  world.Step(60);
  EXPECT_FALSE(Shown("Setting Window"));
  // On the title, closing hides the whole panel and not just its window; in a game the outer node
  // stays shown.
  EXPECT_FALSE(Shown("Setting Panel"));
  // Stored elsewhere while closed; the panel shows it when it opens again.
  SaveData::SetMark(false);
  Click("Setting Button");
  world.Step(60);
  EXPECT_TRUE(Shown("Setting Window"));
  EXPECT_FALSE(On("Toggle Mark"));
}

// What the panel stores is what the next game's board and slides do.
TEST_F(SettingsPanelTest, TheNextGameUsesTheBoardAndAnimationChosenHere) {
  struct Case {
    const char* name;
    std::vector<const char*> taps;
    bool mode2D;
    // The fast slide lasts 0.25 + 0.2 = 0.45 s, or 27 frames, and the slow one 0.5 + 0.2 = 0.7 s,
    // or 42 frames; the ranges allow three frames either way.
    int minSlides, maxSlides;  // frames of a two-square slide at 60 per second (0.25 or 0.5 s + 0.2 s)
  };
  const Case cases[] = {
      {"defaults: 2D, fast slides", {}, true, 24, 30},
      {"3D, slow slides", {"Toggle 3D", "Toggle Slow"}, false, 39, 45},
      {"no slides", {"Toggle Anime"}, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Back to the defaults, which the first case relies on and the others change by tapping.
    store->DeleteAll();
    OpenSettings();
    for (const char* t : c.taps) TapOn(t);
    TapOn("Close Button");
    world.Step(60);

    // A new view and controller for each case, so the slide count starts at zero and the settings
    // are taken up as a new game would.
    DimensionPresenter view;
    PieceManager pm(&view);
    pm.Start();
    EXPECT_GE(view.dimensionCalls, 1);
    EXPECT_EQ(view.lastMode2D, c.mode2D);
    ASSERT_TRUE(pm.StartPieceMove(4, 1, 4, 3, false, false));  // e2-e4
    // Sixty frames outlast even the slow slide of about 42, so the move must be finished and the
    // turn passed on.
    world.Step(60);
    EXPECT_EQ(pm.animationCount, 0);
    EXPECT_FALSE(pm.whiteTurn);
    const int slides = static_cast<int>(view.slides.size());
    EXPECT_GE(slides, c.minSlides);
    EXPECT_LE(slides, c.maxSlides);
  }
}

// The game screen as the board's code builds it: its controller, and the panel over the board.
class InGameSettingsTest : public SettingsPanelTest {
 protected:
  // Shows and hides the panel as the controller asks, like the board view does.
  class PanelPresenter : public DimensionPresenter {
   public:
    SettingManager* panel = nullptr;
    platform::NodeRef holder;
    void ShowSettingPanel(bool show) override {
      // The holder is empty until the screen's builder fills it in; a request before that is
      // dropped instead of reaching a null panel.
      if (holder) panel->Show(show);
    }
  };

  InGameSettingsTest() {
    // Only registers the builder; it runs when a test opens "Game". The order inside matters: the
    // panel is built around an existing controller, and the view gets its panel and holder before
    // Init and Start, so requests to show or hide made from then on reach the panel.
    platform::RegisterScreen("Game", [this](platform::Scene& s) {
      platform::Node* canvas = s.CreateCanvas("Canvas");
      pm = std::make_unique<PieceManager>(&view);
      platform::Node* holder = BuildSettingPanel(s, canvas, pm.get());
      view.panel = holder->GetComponent<SettingManager>();
      view.holder = holder;
      view.panel->Init();
      pm->Start();
    });
  }
  ~InGameSettingsTest() override { pm.reset(); }

  // Declared before pm so that it outlives the controller, which works through a pointer to it.
  PanelPresenter view;
  std::unique_ptr<PieceManager> pm;
};

TEST_F(InGameSettingsTest, StaysClosedUntilTheControllerOpensItAndOffersTheWayBack) {
  Open("Game");
  world.Step(2);
  EXPECT_TRUE(Shown("Setting Panel"));
  EXPECT_FALSE(Shown("Setting Window"));
  EXPECT_TRUE(Settings()->InGame());
  pm->SettingOpen();
  world.Step(60);
  EXPECT_TRUE(Shown("Setting Window"));
  EXPECT_TRUE(Shown("Back To Game"));
  EXPECT_TRUE(Shown("To Title"));
  EXPECT_FALSE(Shown("Close Button"));
  EXPECT_FALSE(pm->AcceptsTouch());  // the board is closed while the panel covers it

  // The board turns solid at once.
  TapOn("Toggle 3D");
  EXPECT_FALSE(SaveData::Mode2D());
  // The tap reached the running game's view through the controller, not just the store.
  EXPECT_FALSE(view.lastMode2D);

  TapOn("Back To Game");
  world.Step(60);
  EXPECT_FALSE(pm->settingOpen);
  EXPECT_FALSE(Shown("Setting Window"));
  EXPECT_TRUE(Shown("Setting Panel"));  // ready to open again
  EXPECT_TRUE(pm->AcceptsTouch());
}

TEST_F(InGameSettingsTest, AnimationCannotBeSwitchedOffWhileAPieceSlides) {
  Open("Game");
  pm->SettingOpen();
  world.Step(60);
  // Set by hand, so the slide lasts exactly as long as the test needs.
  pm->animationCount = 1;  // a slide is under way
  TapOn("Toggle Anime");
  EXPECT_TRUE(On("Toggle Anime"));
  EXPECT_TRUE(SaveData::ChessAnime());
  // The refused tap wrote nothing at all: the true above is the default, not a stored value.
  EXPECT_FALSE(store->HasKey("SaveData.ChessAnimeKey"));
  pm->animationCount = 0;
  TapOn("Toggle Anime");
  EXPECT_FALSE(On("Toggle Anime"));
  EXPECT_FALSE(SaveData::ChessAnime());
}

TEST_F(InGameSettingsTest, ToTitleLeavesTheGame) {
  Open("Game");
  pm->SettingOpen();
  world.Step(60);
  TapOn("To Title");
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(scene().ScreenName(), "Title");
}

}  // namespace

namespace {

// The desktop's window, as far as the panel can tell.
class FakeWindow : public platform::WindowControl {
 public:
  bool Fullscreen() const override { return full; }
  void SetFullscreen(bool on) override { full = on; }
  // Place and size are fixed and only the flag follows SetFullscreen, so a stored 30, 40, 450, 800
  // can only have come from this window.
  platform::WindowPlacement Placement() const override { return {30, 40, 450, 800, full}; }
  bool full = false;
};

}  // namespace

TEST_F(SettingsPanelTest, TheFullScreenSwitchAndTheKeysShowOnlyWithADesktopWindow) {
  OpenSettings();
  // The switch is not built at all, rather than built and hidden.
  EXPECT_EQ(Find("Toggle Fullscreen"), nullptr) << "no window to switch (a browser, a phone)";
  EXPECT_EQ(Find("Keys Help"), nullptr);
}

TEST_F(SettingsPanelTest, TheFullScreenSwitchMovesTheWindowAndIsStoredWithItsPlace) {
  FakeWindow window;
  // Registered before the panel opens, because the panel decides while being built whether to
  // offer the switch.
  platform::ScopedService<platform::WindowControl> service(&window);
  OpenSettings();
  ASSERT_TRUE(Shown("Keys Help"));
  EXPECT_FALSE(On("Toggle Fullscreen"));
  TapOn("Toggle Fullscreen");
  EXPECT_TRUE(window.full);
  const auto stored = WindowSettings::Load();
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, (platform::WindowPlacement{30, 40, 450, 800, true}));
  // F11 (the same switch) while the panel is shut; the panel shows it when it opens again.
  WindowSettings::ToggleFullscreen();
  EXPECT_FALSE(window.full);
  EXPECT_FALSE(WindowSettings::Load()->fullscreen);
}

// A run with --size: full screen is still the player's choice and stored; the place and size
// stored by an earlier run stay as they were.
TEST(WindowSettings, ASizeFromTheCommandLineIsNotStored) {
  auto store = platform::MakeMemoryStore();
  platform::ScopedService<platform::KeyValueStore> service(store.get());
  FakeWindow window;
  platform::ScopedService<platform::WindowControl> windowService(&window);
  // Values unlike the fake window's, so the check below can tell which of the two was kept.
  WindowSettings::Save({5, 6, 800, 450, false});
  WindowSettings::SetSizedByCommandLine(true);
  WindowSettings::ToggleFullscreen();
  WindowSettings::Save(window.Placement());
  // The flag lasts beyond a single call, so it is cleared before the checks and does not reach
  // later tests.
  WindowSettings::SetSizedByCommandLine(false);
  // Only the full-screen flag changed: the toggle set it, and the Save of 30, 40, 450, 800 left
  // the stored place and size alone.
  EXPECT_EQ(WindowSettings::Load(), (platform::WindowPlacement{5, 6, 800, 450, true}));
  // Without --size the window as it is is stored again.
  WindowSettings::Save(window.Placement());
  EXPECT_EQ(WindowSettings::Load(), (platform::WindowPlacement{30, 40, 450, 800, true}));
}

TEST(WindowSettings, StoredValuesThatMakeNoWindowAreNotUsed) {
  auto store = platform::MakeMemoryStore();
  platform::ScopedService<platform::KeyValueStore> service(store.get());
  EXPECT_FALSE(WindowSettings::Load()) << "first run";
  struct Case {
    int width, height, x;
    bool used;
  };
  // The first row is usable; each of the others spoils a single value: too narrow, too tall, too
  // far to the side, negative width.
  for (const Case& c : {Case{800, 450, 10, true}, Case{5, 800, 0, false}, Case{800, 99999, 0, false},
                        Case{800, 450, 1 << 30, false}, Case{-800, 450, 0, false}}) {
    store->SetInt("Tavelon.WindowWidth", c.width);
    store->SetInt("Tavelon.WindowHeight", c.height);
    store->SetInt("Tavelon.WindowX", c.x);
    EXPECT_EQ(WindowSettings::Load().has_value(), c.used) << c.width << "x" << c.height << " at " << c.x;
    EXPECT_EQ(store->GetInt("Tavelon.WindowWidth", 0), c.width) << "a refused value is kept as it was";
  }
}

namespace {

// Upright and wide, what the game-setup and the settings panels show keeps the kit's margin from
// the sides of their frame.
class PanelShapeTest : public PanelTest, public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override {
    // The canvas shape outlives a test, so the upright one is put back for whichever test runs
    // next.
    platform::SetCanvasForWindow(450, 800);
    PanelTest::TearDown();
  }
  void ExpectInsideTheFrame(const char* panelName) {
    platform::Node* panel = Find(panelName);
    ASSERT_NE(panel, nullptr) << panelName;
    platform::Node* frame = panel->Find("Frame");
    ASSERT_NE(frame, nullptr) << panelName;
    platform::Vec2 c[4];
    frame->WorldCorners(c);
    // Corners 0 and 2 lie diagonally opposite, so their smaller and larger x are the sides
    // whichever comes first.
    const float left = std::min(c[0].x, c[2].x), right = std::max(c[0].x, c[2].x);
    std::vector<platform::Node*> shown;
    // A text with nothing in it draws nothing, so its box may lie anywhere.
    for (auto* t : frame->GetComponentsInChildren<platform::Text>(false))
      if (!t->text.empty()) shown.push_back(t->NodePtr());
    for (auto* s : frame->GetComponentsInChildren<platform::Selectable>(false)) shown.push_back(s->NodePtr());
    // Guards against a pass with hardly anything measured.
    ASSERT_GT(shown.size(), 10u);
    for (platform::Node* n : shown) {
      n->WorldCorners(c);
      // The margin is 20 canvas units: with the frame's left side at 100, nothing may begin before
      // 120.
      EXPECT_GE(std::min(c[0].x, c[2].x), left + 20) << n->Path();
      EXPECT_LE(std::max(c[0].x, c[2].x), right - 20) << n->Path();
    }
  }
};

TEST_P(PanelShapeTest, BothPanelsKeepTheKitsMarginFromTheirFrame) {
  // Set before the panels open, so they are laid out for this shape.
  platform::SetCanvasForWindow(GetParam() ? 1280 : 450, GetParam() ? 720 : 800);
  OpenSetup();
  ExpectInsideTheFrame("Game Setting Panel");
  OpenSettings();
  ExpectInsideTheFrame("Setting Window");
}

INSTANTIATE_TEST_SUITE_P(Shapes, PanelShapeTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Wide" : "Upright"; });

}  // namespace
