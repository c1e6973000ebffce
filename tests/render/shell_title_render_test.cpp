// The title screen in a real window (Xvfb in CI): the picture is not blank, its texts are drawn
// in both languages, and the back key opens and closes the exit dialog.
#include <gtest/gtest.h>

// Our own private copy of the decoder, so other render tests may have theirs.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/wiring/wiring.h"
#include "common/dialog.h"
#include "common/localization.h"
#include "common/sound_manager.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/links.h"
#include "platform/log.h"
#include "platform/scene/scene.h"
#include "platform/sdl/sdl_app.h"
#include "platform/service.h"
#include "platform/store.h"
#include "platform/ui/ui.h"
#include "shell/screens.h"

namespace {

// Rows lie top to bottom without padding, three bytes a pixel. With w = 450, the pixel x = 2, y =
// 1 starts at byte (450 + 2) * 3 = 1356. At does no range check, so callers keep x and y inside
// the picture.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

struct Box {
  int x0, y0, x1, y1;  // window pixels, top-left origin, exclusive ends
};

// The weights add up to 1, so the result stays in 0..255, the scale of the brightness thresholds
// used below.
float Luma(const uint8_t* p) { return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]; }

// The parameter picks the language: true runs the test in Japanese, false in English.
class TitleRender : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
      GTEST_SKIP() << "no display to open a window on: set DISPLAY, or run under xvfb-run as scripts/test does";
    }
    platform::WindowOptions o;
    o.width = 450;
    o.height = 800;
    o.vsync = false;
    std::string error;
    // A skip here leaves opened_ false, and TearDown, which still runs after a skip, then leaves
    // the scene and the screens alone.
    if (!app_.Open(o, &error)) GTEST_SKIP() << "no window could be opened here: " << error;
    opened_ = true;
    // Set before the boot screen loads, because the label expected on the play button depends on
    // it.
    device_.language = GetParam() ? "Japanese" : "English";
    // Scene, screens and localization outlive a single test, so both language runs begin by
    // clearing them, and only then is the game wired up.
    platform::ClearScreens();
    platform::Scene::Main().Reset();
    platform::Scene::Main().onScreenLoaded = nullptr;
    Localization::Reset();
    WireTheGame();
    ResetStartupRouting();
    // As the game starts: the boot screen loads the stored language, then the title comes.
    ASSERT_TRUE(platform::Scene::Main().LoadScreenNow(BootScreenName));
    // The process id keeps test processes running at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("tavelon-render-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    SoundManager::Shutdown();
    if (opened_) {
      platform::Scene::Main().Reset();
      platform::Scene::Main().onScreenLoaded = nullptr;
      platform::ClearScreens();
      ResetStartupRouting();
      Localization::Reset();
    }
    // The error_code overload reports a failed removal through ec instead of throwing out of the
    // clean-up.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Advances by a fixed step, not by the clock: 30 frames are half a second of game time on a slow
  // machine too.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) app_.Frame(1.0 / 60.0);
  }
  // Takes the picture through a PNG file and reads it back. The last argument of stbi_load forces
  // three channels whatever the file holds, which At relies on. If decoding fails, the test is
  // marked failed but goes on, and rgb stays empty.
  Picture Shot(const std::string& name) {
    Picture p;
    const std::string path = (dir_ / (name + ".png")).string();
    std::string error;
    EXPECT_TRUE(app_.Screenshot(path, &error)) << error;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.w, &p.h, &n, 3);
    EXPECT_NE(data, nullptr) << "cannot read back " << path;
    if (data) {
      p.rgb.assign(data, data + static_cast<size_t>(p.w) * p.h * 3);
      stbi_image_free(data);
    }
    if (const char* keep = std::getenv("TAVELON_KEEP_SHOTS")) {
      // The language prefix stops the second run from overwriting the pictures of the first. The
      // folder must exist already, since copy_file does not create it.
      std::filesystem::copy_file(path, std::filesystem::path(keep) / (std::string(GetParam() ? "ja_" : "en_") + name + ".png"),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    return p;
  }
  // A node's rect in window pixels.
  Box BoxOf(platform::Node* n) {
    platform::Vec2 c[4];
    n->WorldCorners(c);
    platform::Letterbox lb = app_.CurrentLetterbox();
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    // Taking the extremes of all four corners makes the result independent of their order.
    for (auto& v : c) {
      minX = std::min(minX, v.x);
      maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y);
      maxY = std::max(maxY, v.y);
    }
    // Canvas y grows upwards and window y downwards, so maxY gives the top edge. With scale 0.5
    // and lb.y = 20, a node whose top is 100 units below the canvas top starts at 20 + 50 = 70.
    return {lb.x + static_cast<int>(minX * lb.scale), lb.y + static_cast<int>((platform::CanvasHeight - maxY) * lb.scale),
            lb.x + static_cast<int>(maxX * lb.scale), lb.y + static_cast<int>((platform::CanvasHeight - minY) * lb.scale)};
  }
  // Pixels of the box that are much lighter than the button face they sit on: the label's ink.
  static int LightPixels(const Picture& p, Box b) {
    int count = 0;
    // Clamping to the picture keeps At in range for a box that reaches past the window's edge.
    for (int y = std::max(0, b.y0); y < std::min(p.h, b.y1); ++y)
      for (int x = std::max(0, b.x0); x < std::min(p.w, b.x1); ++x) count += Luma(p.At(x, y)) > 170;
    return count;
  }
  static float MeanLuma(const Picture& p, Box b) {
    double sum = 0;
    int n = 0;
    for (int y = std::max(0, b.y0); y < std::min(p.h, b.y1); ++y)
      for (int x = std::max(0, b.x0); x < std::min(p.w, b.x1); ++x, ++n) sum += Luma(p.At(x, y));
    // An empty box, or one wholly outside the picture, counts as 0.
    return n ? static_cast<float>(sum / n) : 0.0f;
  }
  static float MeanDifference(const Picture& a, const Picture& b) {
    // Pictures that can't be compared get the largest possible difference, so a check for "nearly
    // the same" fails on them.
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 255;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return static_cast<float>(sum / a.rgb.size());
  }

  platform::SdlApp app_;
  bool opened_ = false;
  // Each object is declared before the ScopedService that points to it: members are destroyed in
  // reverse order, so the registration goes first. Being members, the services are also in place
  // before SetUp runs.
  std::unique_ptr<platform::KeyValueStore> store_ = platform::MakeMemoryStore();
  platform::ScopedService<platform::KeyValueStore> storeService_{store_.get()};
  platform::FakeDevice device_;
  platform::ScopedService<platform::Device> deviceService_{&device_};
  std::unique_ptr<platform::Audio> audio_ = platform::MakeHeadlessAudio();
  platform::ScopedService<platform::Audio> audioService_{audio_.get()};
  platform::RecordingLinkHandler links_;
  platform::ScopedService<platform::LinkHandler> linkService_{&links_};
  std::filesystem::path dir_;
};

TEST_P(TitleRender, TitleIsDrawnWithItsTextsAndTheBackKeyOpensAndClosesTheExitDialog) {
  Frames(30);
  ASSERT_EQ(platform::Scene::Main().ScreenName(), "Title");
  Picture title = Shot("title");
  ASSERT_GT(title.w, 0);

  // Not blank: many colours and real contrast.
  std::set<int> colours;
  double sum = 0, sq = 0;
  for (int y = 0; y < title.h; y += 2)
    for (int x = 0; x < title.w; x += 2) {
      const uint8_t* p = title.At(x, y);
      // Keeps the top five bits of each channel, so tiny shade differences don't count as new
      // colours: (255, 128, 8) becomes 31, 16, 1.
      colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
      const float l = Luma(p);
      sum += l;
      sq += l * l;
    }
  // Matches the every-second-pixel sampling for even sizes: 450x800 gives 225 * 400 = 90000
  // samples.
  const double n = (title.w / 2) * (title.h / 2);
  // The variance is the mean of the squares less the square of the mean.
  const double stddev = std::sqrt(sq / n - (sum / n) * (sum / n));
  EXPECT_GT(colours.size(), 30u);
  EXPECT_GT(stddev, 25.0);

  // Text drawn: the play button's label puts light ink on its green face, and only the label does.
  platform::Node* game = platform::Scene::Main().Find("Game Button");
  ASSERT_NE(game, nullptr);
  platform::Node* label = game->Find("Face/Label");
  ASSERT_NE(label, nullptr);
  // Measured while the label still has its text, and used again for the picture without it, so
  // both counts cover the same pixels.
  const Box labelBox = BoxOf(label);
  const int ink = LightPixels(title, labelBox);
  EXPECT_GT(ink, 80) << "no label drawn on the play button";
  auto* text = label->GetComponent<platform::Text>();
  const std::string shown = text->text;
  EXPECT_EQ(shown, GetParam() ? "対局する" : "Play");
  text->text = "";
  // The emptied text shows only once another frame is drawn.
  Frames(1);
  EXPECT_LT(LightPixels(Shot("no_label"), labelBox), ink / 10);
  // The text must be back before the last check, which compares the closed dialog's picture with
  // the first one.
  text->text = shown;

  // Back key: the exit dialog comes up over a dimmed title...
  const Box header = BoxOf(platform::Scene::Main().Find("Header"));
  // The key is only queued here; the frames that follow handle it and let the dialog appear.
  platform::Input::QueueKey(platform::Key::Escape);
  Frames(30);
  Picture open = Shot("exit_dialog");
  auto* dialog = platform::Scene::Main().Find("Exit Dialog");
  ASSERT_TRUE(dialog->ActiveSelf());
  EXPECT_LT(MeanLuma(open, header), MeanLuma(title, header) - 15);
  const Box card = BoxOf(dialog->Find("Frame/Card"));
  EXPECT_GT(MeanLuma(open, card), 200);
  EXPECT_GT(MeanLuma(open, BoxOf(dialog->Find("Frame/Message"))), 0);
  const Box msg = BoxOf(dialog->Find("Frame/Message"));
  int dark = 0;
  for (int y = msg.y0; y < msg.y1; ++y)
    for (int x = msg.x0; x < msg.x1; ++x) dark += Luma(open.At(x, y)) < 110;
  EXPECT_GT(dark, 80) << "the dialog's question is not drawn";

  // ...and the back key again closes it: the title looks as before.
  platform::Input::QueueKey(platform::Key::Escape);
  Frames(45);
  EXPECT_FALSE(dialog->ActiveSelf());
  // A small mean difference is allowed instead of asking for identical pixels.
  EXPECT_LT(MeanDifference(Shot("closed"), title), 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Languages, TitleRender, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? std::string("Japanese") : std::string("English"); });

}  // namespace
