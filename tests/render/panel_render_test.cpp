// The game-setup and settings panels as the game draws them: the real program runs a script of
// taps and screenshots in a window on a virtual display of its own, and the pictures are checked
// where a wrong panel would show. Skipped when no display can be had or the game is not built
// next to this test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "app/wiring/wiring.h"
#include "common/localization.h"
#include "common/shell_style.h"
#include "common/sound_manager.h"
#include "platform/device.h"
#include "platform/render.h"
#include "platform/scene/testing.h"
#include "platform/service.h"
#include "platform/store.h"
#include "shell/screens.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::Vec2;

constexpr int WindowW = 450, WindowH = 800;

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  bool Load(const std::string& path) {
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) return false;
    px.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return true;
  }
  platform::Color At(int x, int y) const {
    const uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
    return platform::Color::Rgb(p[0], p[1], p[2]);
  }
};

float Distance(platform::Color a, platform::Color b) {
  return (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b)) * 255.0f;
}

// Mean difference of a horizontal band (canvas y range) between two pictures, per channel.
float BandDifference(const Picture& a, const Picture& b, int top, int bottom) {
  double sum = 0;
  long n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < a.w; ++x, ++n) sum += Distance(a.At(x, y), b.At(x, y)) / 3.0;
  return n ? static_cast<float>(sum / static_cast<double>(n)) : 0.0f;
}

// A private virtual display for the game, so its window never lies over the windows of tests that
// run beside it (GL read-back of a covered window is undefined). Empty when none can be started.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", fd, "-screen", "0", "1024x1024x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      pid_ = 0;
      close(fds[0]);
      return;
    }
    // The server writes its display number once it takes connections.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~PrivateDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = 0;
  std::string name_;
};

class PanelRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game = fs::read_symlink("/proc/self/exe").parent_path() / "tavelon";
    if (!fs::exists(game)) GTEST_SKIP() << "the game is not built next to this test: " << game;
    display = std::make_unique<PrivateDisplay>();
    if (display->Name().empty() && !std::getenv("DISPLAY"))
      GTEST_SKIP() << "no display: Xvfb could not be started and DISPLAY is not set";
    dir = fs::temp_directory_path() / fmt::format("tavelon_panel_render_{}", getpid());
    fs::create_directories(dir / "data");
    FindPlaces();
  }
  void TearDown() override {
    // TAVELON_KEEP_SHOTS keeps the pictures to look at.
    if (!dir.empty() && !std::getenv("TAVELON_KEEP_SHOTS")) fs::remove_all(dir);
  }

  // Where the widgets sit on the canvas, read off the same screens built headless, so the script
  // follows the layout instead of hard-coding it.
  void FindPlaces() {
    auto store = platform::MakeMemoryStore();
    platform::ScopedService<platform::KeyValueStore> storeService(store.get());
    platform::FakeDevice device;
    platform::ScopedService<platform::Device> deviceService(&device);
    platform::ScopedHeadlessScene world;
    platform::ClearScreens();
    Localization::Reset();
    WireTheGame();
    ResetStartupRouting(true);
    ASSERT_TRUE(world.scene().LoadScreenNow("Title"));
    world.Step(1);
    auto read = [&](std::initializer_list<const char*> names) {
      for (const char* name : names) {
        platform::Node* n = world.scene().Find(name);
        if (!n) {
          // A path below a named node: "Row/Child".
          const std::string s = name;
          const auto slash = s.find('/');
          if (slash != std::string::npos)
            if (platform::Node* row = world.scene().Find(s.substr(0, slash))) n = row->Find(s.substr(slash + 1));
        }
        ASSERT_NE(n, nullptr) << name;
        Vec2 c[4];
        n->WorldCorners(c);
        places[name] = {(c[0] + c[2]) * 0.5f, c[2] - c[0]};
      }
    };
    auto click = [&](const char* button) {
      platform::Node* n = world.scene().Find(button);
      ASSERT_TRUE(n && n->GetComponent<platform::Button>()) << button;
      n->GetComponent<platform::Button>()->Click();
      world.Step(60);  // the panel's opening animation is over
    };
    read({"Game Button", "Setting Button"});
    click("Game Button");
    read({"Toggle CPU", "Toggle Human", "Dropdown CPU Level", "Back Button", "Game Start"});
    click("Back Button");
    click("Setting Button");
    read({"Setting Window/Frame/Heading", "Toggle BGM/Switch", "Toggle JP", "Close Button"});
    SoundManager::Shutdown();
    world.scene().Reset();
    platform::ClearScreens();
    Localization::Reset();
    ResetStartupRouting();
  }

  struct Place {
    Vec2 center, size;
  };
  std::string Tap(const std::string& name, Vec2 offset = {0, 0}) const {
    const Vec2 p = places.at(name).center + offset;
    return fmt::format("tap {} {}\n", static_cast<int>(p.x), static_cast<int>(p.y));
  }
  // The window pixel of a canvas point.
  static std::pair<int, int> Pixel(Vec2 canvas) {
    const auto lb = platform::Letterbox::Fit(WindowW, WindowH);
    return {static_cast<int>(static_cast<float>(lb.x) + canvas.x * lb.scale),
            static_cast<int>(static_cast<float>(lb.y) + (platform::CanvasHeight - canvas.y) * lb.scale)};
  }
  platform::Color Colour(const Picture& p, const std::string& name, Vec2 offset) const {
    const auto [x, y] = Pixel(places.at(name).center + offset);
    return p.At(x, y);
  }

  // Runs the game on a script; returns the program's exit status (-1 when it had to be stopped).
  int Run(const std::string& script, std::string* output) {
    const fs::path scriptPath = dir / "panels.txt";
    std::ofstream(scriptPath) << script;
    const fs::path log = dir / "game.log";
    std::vector<std::string> args = {game.string(), "--script", scriptPath.string(), "--data-dir",
                                     (dir / "data").string(), "--size", fmt::format("{}x{}", WindowW, WindowH)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // An English desktop on the first run, whatever the machine speaks.
    std::vector<std::string> env = {"LC_ALL=en_US.UTF-8", "LANG=en_US.UTF-8", "SDL_AUDIODRIVER=dummy"};
    // Leaks inside system libraries are listed once for the whole project; the game gets the list
    // even when the test was started without it.
    if (!std::getenv("LSAN_OPTIONS"))
      env.push_back(std::string("LSAN_OPTIONS=suppressions=") + TAVELON_SOURCE_DIR + "/tests/lsan.supp");
    const bool ownDisplay = !display->Name().empty();
    if (ownDisplay) env.push_back("DISPLAY=" + display->Name());
    for (char** e = environ; *e; ++e) {
      const std::string kv = *e;
      if (kv.rfind("LC_ALL=", 0) && kv.rfind("LANG=", 0) && kv.rfind("LC_MESSAGES=", 0) &&
          kv.rfind("SDL_AUDIODRIVER=", 0) && kv.rfind("TAVELON_DATA_DIR=", 0) &&
          (!ownDisplay || kv.rfind("DISPLAY=", 0)))
        env.push_back(kv);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, game.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -2;
    int status = 0;
    bool done = false;
    // The script is a fixed number of frames, however long they take; the bound only ends a game
    // that hangs (a sanitizer build on a busy machine needs minutes).
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(20);
    while (std::chrono::steady_clock::now() < until) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        done = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!done) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    std::ifstream in(log);
    output->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!done) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  Picture Shot(const std::string& name) {
    Picture p;
    EXPECT_TRUE(p.Load((dir / (name + ".png")).string())) << name << " was not written";
    return p;
  }

  fs::path game, dir;
  std::map<std::string, Place> places;
  std::unique_ptr<PrivateDisplay> display;
};

TEST_F(PanelRenderTest, BothPanelsDrawTheirChoicesInEnglishAndJapanese) {
  const std::string d = dir.string();
  // A shot is taken as its frame is drawn, so each is followed by a frame with no touch: the
  // next tap would otherwise already press a widget in the picture.
  const auto shot = [&](const char* name) { return fmt::format("shot {}/{}.png\nwait 1\n", d, name); };
  std::string s = "wait 10\n";
  s += Tap("Game Button") + "wait 60\n" + shot("setup_en");
  s += Tap("Toggle Human", {-60, 0}) + "wait 10\n" + shot("setup_friend_en");
  s += Tap("Back Button") + "wait 60\n";
  s += Tap("Setting Button") + "wait 60\n" + shot("settings_en");
  s += Tap("Toggle BGM/Switch") + "wait 10\n" + shot("settings_music_off");
  s += Tap("Toggle JP", {-60, 0}) + "wait 10\n" + shot("settings_ja");
  s += Tap("Close Button") + "wait 60\n";
  s += Tap("Game Button") + "wait 60\n" + shot("setup_ja");
  s += "quit\n";
  std::string output;
  const int status = Run(s, &output);
  ASSERT_EQ(status, 0) << output;

  const Picture setupEn = Shot("setup_en"), friendEn = Shot("setup_friend_en"), settingsEn = Shot("settings_en"),
                musicOff = Shot("settings_music_off"), settingsJa = Shot("settings_ja"), setupJa = Shot("setup_ja");
  ASSERT_FALSE(setupEn.px.empty() || friendEn.px.empty() || settingsEn.px.empty() || musicOff.px.empty() ||
               settingsJa.px.empty() || setupJa.px.empty());
  ASSERT_EQ(setupEn.w, WindowW);
  ASSERT_EQ(setupEn.h, WindowH);

  using shell_style::Felt;
  const platform::Color chipOff = platform::Color::Rgb(234, 227, 214);
  // The chosen opponent is filled green, the other plain; a tap on "Two players" swaps them.
  // (Sampled between the label and the chip's upper edge.)
  EXPECT_LT(Distance(Colour(setupEn, "Toggle CPU", {0, 30}), Felt), 40);
  EXPECT_LT(Distance(Colour(setupEn, "Toggle Human", {0, 30}), chipOff), 40);
  EXPECT_LT(Distance(Colour(friendEn, "Toggle Human", {0, 30}), Felt), 40);
  EXPECT_LT(Distance(Colour(friendEn, "Toggle CPU", {0, 30}), chipOff), 40);
  // The strength list's walnut rim is covered once two people play.
  const Vec2 rim{-places.at("Dropdown CPU Level").size.x / 2 - 1.5f, 0};
  EXPECT_LT(Distance(Colour(setupEn, "Dropdown CPU Level", rim), shell_style::Walnut), 60);
  EXPECT_GT(Distance(Colour(friendEn, "Dropdown CPU Level", rim), shell_style::Walnut), 150);
  // The start button stands out in green.
  EXPECT_LT(Distance(Colour(setupEn, "Game Start", {-150, 4}), Felt), 40);

  // The music switch: orange with the knob right when on, the knob on the left when off.
  EXPECT_LT(Distance(Colour(settingsEn, "Toggle BGM/Switch", {-30, 0}), shell_style::Accent), 40);
  EXPECT_LT(Distance(Colour(musicOff, "Toggle BGM/Switch", {-30, 0}), shell_style::Card), 30);

  // Switching the language re-texts the open panel at once, and the setup panel after it.
  const auto [hx, hy] = Pixel(places.at("Setting Window/Frame/Heading").center + Vec2(0, 35));
  const auto [hx2, hy2] = Pixel(places.at("Setting Window/Frame/Heading").center - Vec2(0, 35));
  EXPECT_GT(BandDifference(settingsEn, settingsJa, hy, hy2), 2.0f);
  EXPECT_GT(BandDifference(setupEn, setupJa, hy, hy2), 2.0f);
  // ... and a heading was drawn at all: dark ink in the heading band.
  for (const Picture* p : {&setupEn, &settingsEn, &settingsJa, &setupJa}) {
    int ink = 0;
    for (int y = hy; y < hy2; ++y)
      for (int x = 0; x < p->w; ++x) ink += Distance(p->At(x, y), Felt) < 60 ? 1 : 0;
    EXPECT_GT(ink, 100);
  }
  (void)hx;
  (void)hx2;
}

}  // namespace
