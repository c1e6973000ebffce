// Window tests: the real SDL window and GL renderer (under Xvfb in CI). Without a display they
// are skipped with the reason.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/scene/testing.h"
#include "platform/scene/world.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/sdl_text.h"
#include "platform/ui/ui.h"

using namespace platform;

namespace {

// Pixels are RGBA, row by row from the top left, as stbi_load returns them. At does not check its
// range, so callers keep x below w and y below h.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  const uint8_t* At(int x, int y) const { return &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4]; }
};

class RenderTest : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from this helper only, not from the test that called it. So each test asks
  // IsSkipped() right after Open and returns before it touches a window that is not there.
  void Open(int w, int h) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      GTEST_SKIP() << "no display (set DISPLAY, or run under xvfb-run as scripts/test does)";
    WindowOptions o;
    o.width = w;
    o.height = h;
    o.vsync = false;
    std::string error;
    if (!app.Open(o, &error)) GTEST_SKIP() << "window could not be opened: " << error;
  }
  // One whole turn of the loop with a fixed step of 1/60 s, so the result does not hang on the
  // machine's speed. The picture is read between Draw and Present, because a GL back buffer has
  // undefined contents after the swap.
  Picture Frame() {
    app.PollEvents();
    FrameLoop::Main().Tick(1.0 / 60);
    Scene::Main().SafePoint();
    app.Draw();
    Picture p;
    GlRendererRead(p);
    app.Present();
    return p;
  }
  // Returns void and fills a parameter because ASSERT_* can only be used in a void function. After
  // a failed ASSERT, Frame still goes on, and its picture has no pixels.
  void GlRendererRead(Picture& p) {
    std::string why;
    const std::string path = tmp + "/frame.png";
    ASSERT_TRUE(app.Screenshot(path, &why)) << why;
    int n = 0;
    // The 4 forces four channels whatever the PNG holds, which At's stride relies on.
    unsigned char* data = stbi_load(path.c_str(), &p.w, &p.h, &n, 4);
    ASSERT_NE(data, nullptr) << "the screenshot is not a readable PNG";
    p.px.assign(data, data + static_cast<size_t>(p.w) * static_cast<size_t>(p.h) * 4);
    stbi_image_free(data);
  }
  // Window pixel of a canvas point.
  static Vec2 ToWindow(const Letterbox& lb, Vec2 c) {
    // Canvas y grows upwards and window y downwards, hence the flip. With a canvas 1280 high, a
    // scale of 0.5 and a left bar of 320, the point (20, 20) lands at (330, 630).
    return {lb.x + c.x * lb.scale, lb.y + (CanvasHeight - c.y) * lb.scale};
  }
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's frame.png.
    tmp = (std::filesystem::temp_directory_path() / ("tavelon_render_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(tmp);
  }
  void TearDown() override {
    // The fixture's members are destroyed only after TearDown, so the nodes go while the window
    // and the scene's scope still exist.
    Scene::Main().Reset();
    std::filesystem::remove_all(tmp);
  }

  // Declared before app, so it is made first and destroyed after it.
  ScopedHeadlessScene world;
  SdlApp app;
  std::string tmp;
};

void BuildMeshScene(Scene& s) {
  Node* camNode = s.CreateNode("Camera");
  camNode->SetLocalPosition({0, 0.3f, -2.2f});
  auto* cam = camNode->AddComponent<Camera>();
  cam->fieldOfView = 40;
  // As bytes this is about 26 red and 153 blue, well clear of the limits of 60 and 120 that the
  // letterbox test sets for the background.
  cam->backgroundColor = Color(0.1f, 0.2f, 0.6f, 1);
  Node* light = s.CreateNode("Light");
  light->SetLocalEulerAngles({40, 30, 0});
  light->AddComponent<Light>();
  Node* pawn = s.CreateNode("Pawn");
  pawn->AddComponent<MeshFilter>()->mesh = MakeLathe({{0, 0}, {0.3f, 0}, {0.15f, 0.35f}, {0.22f, 0.5f}, {0, 0.65f}}, 32);
  pawn->AddComponent<MeshRenderer>()->materials = {Material::Make("red", Color(0.9f, 0.1f, 0.1f, 1))};
}

}  // namespace

TEST_F(RenderTest, DrawsALitMeshAndTextInsideTheLetterbox) {
  Open(1000, 640);  // wide: a screen that stands upright only keeps the bare canvas, with bars at the sides
  if (IsSkipped()) return;
  Scene& s = world.scene();
  BuildMeshScene(s);
  Node* canvas = s.CreateCanvas("Canvas");
  // Centred 520 above the canvas middle, far from the pawn, so the white panel stays out of the
  // middle third where red is counted.
  Node* panel = MakePanel(s, canvas, "Panel", {0, 520}, {600, 160}, Color::White(), 20);
  Text* label = MakeText(s, panel, "Label", "対局 Chess ♔♘", {0, 0}, {560, 120}, 64, Color::Black());

  const Picture p = Frame();
  const Letterbox lb = app.CurrentLetterbox();
  ASSERT_EQ(p.w, 1000);
  // Must hold before the next lines: the sample at lb.x / 2 is only inside the bar when there is
  // one.
  ASSERT_GT(lb.x, 10);
  // The bars stay black, the camera's background fills the canvas.
  const uint8_t* bar = p.At(lb.x / 2, 320);
  EXPECT_LT(bar[0] + bar[1] + bar[2], 10);
  const Vec2 corner = ToWindow(lb, {20, 20});
  const uint8_t* bg = p.At(static_cast<int>(corner.x), static_cast<int>(corner.y));
  EXPECT_GT(bg[2], 120);
  EXPECT_LT(bg[0], 60);

  // The pawn is red and shaded: brighter and darker reds around the middle of the view.
  int red = 0, minR = 255, maxR = 0;
  for (int y = p.h / 3; y < p.h * 2 / 3; ++y)
    for (int x = lb.x; x < lb.x + lb.width; ++x) {
      const uint8_t* c = p.At(x, y);
      // Red has to lead both other channels by 40, so white, grey, black and the blue background
      // do not count.
      if (c[0] > c[1] + 40 && c[0] > c[2] + 40) {
        ++red;
        minR = std::min(minR, static_cast<int>(c[0]));
        maxR = std::max(maxR, static_cast<int>(c[0]));
      }
    }
  EXPECT_GT(red, 2000);
  EXPECT_GT(maxR - minR, 40) << "the light should shade the mesh";

  // Dark glyph pixels inside the white panel, and none once the text is gone.
  auto darkInPanel = [&](const Picture& pic) {
    // The box is the panel less 20 on each side (canvas x 80 to 640, y 1100 to 1220). The inset
    // matters: the blue background has a red channel below 80 too and would count as dark. The
    // higher canvas y comes first because it is the smaller window y.
    const Vec2 a = ToWindow(lb, {80, 1160 + 60});  // the panel is centred 520 above the canvas middle
    const Vec2 b = ToWindow(lb, {640, 1160 - 60});
    int n = 0;
    for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
      for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x)
        if (pic.At(x, y)[0] < 80) ++n;
    return n;
  };
  EXPECT_GT(darkInPanel(p), 300);
  label->text.clear();
  // The same count on a frame without text shows that the dark pixels were the glyphs and nothing
  // else in the panel.
  EXPECT_EQ(darkInPanel(Frame()), 0);
}

TEST_F(RenderTest, AFlatFloorLitAtItsCornersLooksAsLitPerPixel) {
  Open(360, 640);
  if (IsSkipped()) return;
  // A floor of 8 x 8 tiles seen at a slant, under a light with a broad highlight.
  auto floor = std::make_shared<Mesh>();
  // 8 tiles a side need 9 corners, so 81 vertices, spread from -1 to 1 in x and z.
  for (int z = 0; z <= 8; ++z)
    for (int x = 0; x <= 8; ++x) {
      floor->positions.push_back({x * 0.25f - 1.0f, 0, z * 0.25f - 1.0f});
      floor->normals.push_back({0, 1, 0});
      floor->uvs.push_back({x / 8.0f, z / 8.0f});
    }
  for (uint32_t z = 0; z < 8; ++z)
    for (uint32_t x = 0; x < 8; ++x) {
      // Rows are 9 vertices long. For x = 2, z = 1, a is 11, and the tile's triangles are 11, 20,
      // 12 and 12, 20, 21, both wound the same way so that the whole floor faces one side.
      const uint32_t a = z * 9 + x;
      floor->indices.insert(floor->indices.end(), {a, a + 9, a + 1, a + 1, a + 9, a + 10});
    }
  floor->version = 1;
  // Builds the same view from nothing each time, so vertexLit is the only difference between the
  // two pictures. The scene is attached again after the loop's reset, and the second frame is the
  // one kept.
  auto shoot = [&](bool corners) {
    Scene::Main().Reset();
    FrameLoop::Main().Reset();
    Scene::Main().AttachToLoop();
    Scene& s = world.scene();
    Node* camNode = s.CreateNode("Camera");
    camNode->SetLocalPosition({0, 1.2f, -1.6f});
    camNode->SetLocalEulerAngles({35, 0, 0});
    camNode->AddComponent<Camera>()->fieldOfView = 60;
    Node* light = s.CreateNode("Light");
    light->SetLocalEulerAngles({40, 170, 0});  // from beyond the floor: its highlight comes to the camera
    light->AddComponent<Light>();
    Node* n = s.CreateNode("Floor");
    n->AddComponent<MeshFilter>()->mesh = floor;
    auto mat = Material::Make("wood", Color(0.8f, 0.6f, 0.4f, 1));
    mat->texture = Texture::Solid(Color::White());
    mat->smoothness = 0.3f;
    mat->vertexLit = corners;
    n->AddComponent<MeshRenderer>()->materials = {mat};
    Frame();
    return Frame();
  };
  const Picture perPixel = shoot(false), atCorners = shoot(true);
  ASSERT_EQ(perPixel.px.size(), atCorners.px.size());
  double diff = 0;
  int lo = 255, hi = 0, floorPixels = 0;
  for (int y = 0; y < atCorners.h; ++y)
    for (int x = 0; x < atCorners.w; ++x) {
      const uint8_t* a = perPixel.At(x, y);
      const uint8_t* b = atCorners.At(x, y);
      for (int c = 0; c < 3; ++c) diff += std::abs(a[c] - b[c]);
      // Measured on the corner-lit picture, since that is the one whose highlight could get lost.
      if (b[0] > b[2] + 30) {  // the warm floor, not the blue background
        ++floorPixels;
        lo = std::min(lo, static_cast<int>(b[0]));
        hi = std::max(hi, static_cast<int>(b[0]));
      }
    }
  // Guards the comparison below: two pictures without a floor would also match.
  EXPECT_GT(floorPixels, atCorners.w * atCorners.h / 5);
  EXPECT_GT(hi - lo, 20) << "the highlight should still sweep over the floor";
  // Mean difference per channel, out of 255. The background counts in the mean too, so a floor
  // filling a fifth of the picture could differ by up to 7.5 if the rest were equal.
  EXPECT_LT(diff / (atCorners.w * atCorners.h * 3.0), 1.5) << "lit at the corners, the floor should look as lit per pixel";
}

TEST_F(RenderTest, WindowTapsReachTheButtonThroughTheLetterbox) {
  Open(400, 1000);  // tall: the canvas grows to the window's shape (720 x 1800), no bars
  if (IsSkipped()) return;
  Scene& s = world.scene();
  Node* canvas = s.CreateCanvas("Canvas");
  int clicks = 0;
  MakeButton(s, canvas, "Ok", "OK", {0, -500}, {300, 120})->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  // A frame runs before the letterbox and CanvasHeight are read, so both belong to this window's
  // shape.
  Frame();
  const Letterbox lb = app.CurrentLetterbox();
  ASSERT_GT(CanvasHeight, CanvasLongSide);
  EXPECT_LE(std::abs(lb.y), 1);
  EXPECT_LE(std::abs(lb.x), 1);
  // The button is placed from the canvas middle, but ToWindow counts from the bottom edge: 1800 /
  // 2 - 500 = 400.
  const float buttonY = CanvasHeight / 2 - 500;
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(app.Window(), &ww, &wh);
  app.DrawableSize(dw, dh);
  auto send = [&](Uint32 type, Vec2 canvasPoint) {
    const Vec2 px = ToWindow(lb, canvasPoint);
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    // ToWindow gives drawable pixels while SDL mouse events use window units, and the two differ
    // on a high-density display. With 800 pixels across a window of 400, pixel 400 becomes 200.
    e.button.x = static_cast<int>(px.x * ww / dw);
    e.button.y = static_cast<int>(px.y * wh / dh);
    e.button.windowID = SDL_GetWindowID(app.Window());
    SDL_PushEvent(&e);
  };
  send(SDL_MOUSEBUTTONDOWN, {360, buttonY});
  // Press and release are handled in separate frames, as with a real tap.
  Frame();
  send(SDL_MOUSEBUTTONUP, {360, buttonY});
  Frame();
  EXPECT_EQ(clicks, 1);
  // The button reaches 60 above its centre, so 260 is a clear miss and the count must stay at 1.
  send(SDL_MOUSEBUTTONDOWN, {360, buttonY + 260});  // above the button
  Frame();
  send(SDL_MOUSEBUTTONUP, {360, buttonY + 260});
  Frame();
  EXPECT_EQ(clicks, 1);
  // Escape is the back key.
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&k);
  // Polled by hand instead of through Frame, so that the key is read right after BeginFrame with
  // no other step between.
  app.PollEvents();
  Input::BeginFrame();
  EXPECT_TRUE(Input::BackKeyDown());
}

TEST_F(RenderTest, DeviceScreenSizeIsTheWindowsPixelsAndFollowsAResize) {
  Open(400, 640);
  if (IsSkipped()) return;
  Frame();
  int dw = 0, dh = 0;
  app.DrawableSize(dw, dh);
  EXPECT_EQ(DefaultDesktopDevice().ScreenWidth(), dw);
  EXPECT_EQ(DefaultDesktopDevice().ScreenHeight(), dh);
  EXPECT_NE(DefaultDesktopDevice().ScreenWidth(), 720) << "not the canvas size";
  SDL_SetWindowSize(app.Window(), 560, 480);
  // The X server takes the new size at its own pace: a busy one may need seconds.
  const Uint64 until = SDL_GetTicks64() + 60000;
  // dh still holds the old height here. Each turn runs a frame, which polls the window's events;
  // at the deadline the loop just ends and the checks below fail.
  while (DefaultDesktopDevice().ScreenHeight() == dh && SDL_GetTicks64() < until) {
    SDL_Delay(5);
    Frame();
  }
  app.DrawableSize(dw, dh);
  // Compares the shape, not the pixels, so it holds at any pixel density: 560 wide gives 480, 1120
  // gives 960.
  EXPECT_EQ(dh, 480 * dw / 560) << "the window took the new size";
  EXPECT_EQ(DefaultDesktopDevice().ScreenWidth(), dw);
  EXPECT_EQ(DefaultDesktopDevice().ScreenHeight(), dh);
}

TEST_F(RenderTest, SameFramesGiveTheSamePicture) {
  Open(360, 640);
  if (IsSkipped()) return;
  // Scene and loop both start over, so the second run repeats the first from the same state, and
  // each run keeps its second frame.
  auto build = [&] {
    Scene::Main().Reset();
    FrameLoop::Main().Reset();
    Scene::Main().AttachToLoop();
    BuildMeshScene(world.scene());
    Node* canvas = world.scene().CreateCanvas("Canvas");
    MakeText(world.scene(), canvas, "T", "同じ絵 same picture", {0, 0}, {600, 100}, 48, Color::White());
  };
  build();
  Frame();
  const Picture a = Frame();
  build();
  Frame();
  const Picture b = Frame();
  ASSERT_EQ(a.px.size(), b.px.size());
  // Byte for byte, with no tolerance: a single differing channel fails.
  EXPECT_TRUE(a.px == b.px);
}

// Uses no fixture and opens no window, so it also runs without a display.
TEST(RenderFonts, JapaneseLatinAndChessGlyphsHaveFontsAndAMissingOneIsReportedOnce) {
  ScopedDebugBuild debug(true);
  // Made before the engine, so that lines logged while the engine starts are caught too.
  LogCapture log;
  SdlTextEngine engine;
  ASSERT_TRUE(engine.Ready());
  bool dejavu = false, noto = false;
  for (auto& f : engine.FontFiles()) {
    dejavu |= f.find("DejaVuSans") != std::string::npos;
    noto |= f.find("NotoSansCJK") != std::string::npos;
  }
  EXPECT_TRUE(dejavu);
  EXPECT_TRUE(noto);
  for (char32_t cp : {U'A', U'対', U'♔', U'♞', U'ー'}) EXPECT_TRUE(engine.HasGlyph(cp)) << static_cast<uint32_t>(cp);
  EXPECT_GT(engine.Advance(U'対', 32), engine.Advance(U'i', 32));
  auto line = engine.RenderLine("対局 Chess ♔", 32, false);
  ASSERT_NE(line, nullptr);
  EXPECT_GT(line->Width(), 100);
  int ink = 0;
  // Starts at the fourth byte and steps by four, so it looks at alpha only and counts the pixels
  // that are more than half opaque.
  for (size_t i = 3; i < line->Pixels().size(); i += 4) ink += line->Pixels()[i] > 128;
  EXPECT_GT(ink, 100);

  const char32_t nowhere = 0x10FFFD;  // private use: no font has it
  EXPECT_FALSE(engine.HasGlyph(nowhere));
  // The "x" gives the line one glyph that can be drawn beside the missing one.
  EXPECT_NE(engine.RenderLine(EncodeUtf8(std::u32string(1, nowhere)) + "x", 32, false), nullptr);  // never fatal
  engine.Advance(nowhere, 20);
  int reports = 0;
  for (auto& l : log.Lines()) reports += l.find("U+10FFFD") != std::string::npos;
  // The code point was asked for three times, by HasGlyph, RenderLine and Advance, and at sizes 32
  // and 20, yet it may be logged only once.
  EXPECT_EQ(reports, 1);
}
