#pragma once
// A headless world for the shell: the shared test world (memory store, fixed clock, seeded random
// source, recorded uploads, a fresh hand-off), the scene, a device that speaks the language the
// test asks for, and a link handler that only records.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/wiring/wiring.h"
#include "common/localization.h"
#include "common/scene_change.h"
#include "common/sound_manager.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/links.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene/scene.h"
#include "platform/scene/testing.h"
#include "platform/service.h"
#include "platform/store.h"
#include "platform/ui/ui.h"
#include "shell/screens.h"
#include "support/test_world.h"

namespace shell_test {

class ShellTest : public ::testing::Test, public testsupport::TestWorld {
 protected:
  ShellTest() : TestWorld({.now = platform::LocalDateTime{2024, 3, 9, 10, 20, 30}, .seed = 7}) {
    platform::ClearScreens();
    platform::Scene::Main().onScreenLoaded = nullptr;
    Localization::Reset();
    WireTheGame();
    ResetStartupRouting(true);  // tests open screens directly; the routing test asks for it
  }
  ~ShellTest() override {
    SoundManager::Shutdown();
    platform::Scene::Main().Reset();
    platform::Scene::Main().onScreenLoaded = nullptr;
    platform::ClearScreens();
    ResetStartupRouting();
    Localization::Reset();
  }

  platform::Scene& scene() { return world.scene(); }
  platform::Node* Find(std::string_view name) { return scene().Find(name); }
  template <class T>
  T* Get(std::string_view name) {
    platform::Node* n = Find(name);
    return n ? n->GetComponent<T>() : nullptr;
  }
  // Builds a screen at once, as the start-up would show it.
  void Open(std::string_view name) {
    ASSERT_TRUE(scene().LoadScreenNow(name)) << name;
    world.Step(1);
  }
  void Click(std::string_view buttonName) {
    auto* b = Get<platform::Button>(buttonName);
    ASSERT_NE(b, nullptr) << buttonName;
    b->Click();
  }
  // Steps until no screen change runs (at most `frames`).
  bool StepUntilIdle(int frames = 600) {
    for (int i = 0; i < frames; ++i) {
      if (!SceneLoader::IsActive() && !scene().ScreenChangePending()) return true;
      world.Step(1);
    }
    return false;
  }
  bool Shown(std::string_view name) {
    platform::Node* n = Find(name);
    return n && n->ActiveInHierarchy();
  }

  platform::ScopedDebugBuild debug{true};
  platform::FakeDevice device;
  platform::ScopedService<platform::Device> deviceService{&device};
  platform::RecordingLinkHandler links;
  platform::ScopedService<platform::LinkHandler> linkService{&links};
  platform::ScopedHeadlessScene world;
};

}  // namespace shell_test
