#pragma once
// The title screen with its two panels, driven by taps on the canvas as a player would.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/dialog.h"
#include "game/board_presenter.h"
#include "game/piece_manager.h"
#include "game/recording_presenter.h"
#include "shell/game_setup_panel.h"
#include "shell/settings_panel.h"
#include "shell_fixture.h"

namespace panel_test {

// Remembers the board dimension the controller asked for.
class DimensionPresenter : public RecordingBoardPresenter {
 public:
  int dimensionCalls = 0;
  bool lastMode2D = false;
  void SetDimension(bool mode2D) override {
    ++dimensionCalls;
    lastMode2D = mode2D;
  }
};

class PanelTest : public shell_test::ShellTest {
 protected:
  static platform::Vec2 Center(platform::Node* n) {
    platform::Vec2 c[4];
    n->WorldCorners(c);
    return (c[0] + c[2]) * 0.5f;
  }
  // A finger on the middle of a shown node.
  void TapOn(std::string_view name) {
    platform::Node* n = Find(name);
    ASSERT_NE(n, nullptr) << name;
    ASSERT_TRUE(n->ActiveInHierarchy()) << name;
    world.Tap(Center(n));
  }
  // Opens the list and taps an entry, as a player chooses from it.
  void Choose(std::string_view dropdownName, int index) {
    TapOn(dropdownName);
    auto* d = Get<platform::Dropdown>(dropdownName);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->IsExpanded()) << dropdownName;
    platform::Node* item = d->ListNode()->FindInChildren("Item " + std::to_string(index));
    ASSERT_NE(item, nullptr);
    world.Tap(Center(item));
    world.Step(1);
  }
  // The title menu with the game-setup panel open and its opening animation over.
  void OpenSetup() {
    Open("Title");
    Click("Game Button");
    world.Step(60);
    ASSERT_TRUE(Shown("Game Setting Panel"));
  }
  void OpenSettings() {
    Open("Title");
    Click("Setting Button");
    world.Step(60);
    ASSERT_TRUE(Shown("Setting Window"));
  }
  GameSettingManager* SetupPanel() { return scene().FindFirst<GameSettingManager>(true); }
  SettingManager* Settings() { return scene().FindFirst<SettingManager>(true); }
  bool On(std::string_view toggleName) {
    auto* t = Get<platform::Toggle>(toggleName);
    return t && t->IsOn();
  }
  int Selected(std::string_view dropdownName) {
    auto* d = Get<platform::Dropdown>(dropdownName);
    return d ? d->Value() : -1;
  }
  std::string Caption(std::string_view dropdownName) {
    auto* d = Get<platform::Dropdown>(dropdownName);
    return d && d->captionText ? d->captionText->text : std::string();
  }
};

}  // namespace panel_test
