// tavelon in the browser: the same screens and frame loop as the desktop program, on the web
// backend. The page (index.html) loads this script; the frame loop runs on animation frames.
#include <emscripten.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/game/check_screens.h"
#include "app/wiring/wiring.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/scene/scene.h"
#include "platform/service.h"
#include "platform/store.h"
#include "platform/ui/text_engine.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_walk.h"
#include "platform/web/web_app.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_services.h"
#include "platform/web/web_store.h"
#include "platform/web/web_text.h"

namespace {

// "?debug" in the address: the developer log (in the browser's console) and the debug panels.
EM_JS(int, tavelon_page_debug, (), {
  return new URLSearchParams(location.search).has('debug') ? 1 : 0;
});

EM_JS(void, tavelon_mark, (const char* name), {
  if (Module.tavelonMark) Module.tavelonMark(UTF8ToString(name));
});

EM_JS(void, tavelon_page_started, (), {
  if (Module.onGameStarted) Module.onGameStarted();
});

struct Game {
  platform::WebApp app;
  std::unique_ptr<platform::JournaledStore> store;
  std::unique_ptr<platform::Audio> audio;
  platform::WebTextEngine text;
  platform::WebLinkHandler links;
  platform::WebClipboard clipboard;
  platform::WebDevice device;
  bool opened = false;   // the window (GL context, renderer) is there
  bool ready = false;    // the store is loaded and the first screen is up
  bool started = false;  // the first game frame was drawn
  bool leaving = false;
};

Game* g_game = nullptr;
// How long each game frame took (the frame loop, drawing): the budget figures read them.
std::vector<double> g_frameMs;

// Runs once the stored settings are loaded: every screen reads them from its first frame.
void StartGame() {
  tavelon_mark("store");
  Game& g = *g_game;
  std::string message;
  g.store = platform::OpenWebStore(&message);
  if (!message.empty()) platform::Log("store: {}", message);
  platform::Service<platform::KeyValueStore>::Set(g.store.get());
  platform::FrameLoop::Main().SetTargetFrameRate(60);
  WireTheGame();
  RegisterCheckScreens();
  const std::string first = platform::ScreenNameAt(0);
  platform::Scene::Main().LoadScreenNow(first);
  tavelon_mark("screen");
  g.ready = true;
}

void Frame(double dt) {
  Game& g = *g_game;
  if (!g.ready) return;
  const double begin = emscripten_get_now();
  g.app.SyncTextInput();
  // The page follows the browser's window (a resize, a phone turned).
  g.device.SetScreenSize(g.app.PixelWidth(), g.app.PixelHeight());
  platform::FrameLoop::Main().Tick(dt);
  platform::Scene::Main().SafePoint();
  std::string error;
  if (!g.app.Draw(&error)) {
    platform::Log("tavelon: {}", error);
    EM_ASM({ if (Module.onGameFailed) Module.onGameFailed(UTF8ToString($0)); }, error.c_str());
    g.ready = false;  // no more frames
    return;
  }
  if (g_frameMs.size() < 100000) g_frameMs.push_back(emscripten_get_now() - begin);
  if (!g.started) {
    g.started = true;
    tavelon_page_started();
  }
  if (platform::Input::QuitRequested() && !g.leaving) {
    g.leaving = true;
    g.app.LeavePage();
  }
}

}  // namespace

// What the store holds under a key, as text ("" when absent): the page's tests look at it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tavelon_web_store_text(const char* key) {
  static std::string out;
  out.clear();
  if (!g_game || !g_game->store || !key) return out.c_str();
  if (const platform::StoreValue* v = g_game->store->Find(key)) out = v->text;
  return out.c_str();
}

// The buttons, toggles and fields on screen, one a line, in drawing order (the last of a name is the topmost):
// "name<TAB>left bottom right top" in canvas units. The page's tests tap them by name, so a
// button that moves in a new layout is still found.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tavelon_web_buttons() {
  static std::string out;
  out.clear();
  platform::WalkUi(platform::Scene::Main(), [](platform::Node& n, const platform::UiWalkState& st) {
    if (st.culled || st.alpha <= 0.01f || !st.blocksRaycasts || !n.GetComponent<platform::Selectable>()) return;
    out += fmt::format("{}\t{} {} {} {}\n", n.Name(), st.box.x, st.box.y, st.box.z, st.box.w);
  });
  return out.c_str();
}

// The texts on screen, one a line (a line break inside one becomes a space), in drawing order:
// the page's tests read what the game said.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tavelon_web_texts() {
  static std::string out;
  out.clear();
  platform::WalkUi(platform::Scene::Main(), [](platform::Node& n, const platform::UiWalkState& st) {
    const auto* t = n.GetComponent<platform::Text>();
    if (!t || st.culled || st.alpha <= 0.01f || t->text.empty()) return;
    std::string line = t->text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    out += line + "\n";
  });
  return out.c_str();
}

// The canvas as it stands, "width height" in canvas units (it turns with the page).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tavelon_web_canvas() {
  static std::string out;
  out = fmt::format("{} {}", platform::CanvasWidth, platform::CanvasHeight);
  return out.c_str();
}

// "frames avg p95 max" in milliseconds since the last call, which starts a new count.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tavelon_web_frame_times() {
  static std::string out;
  std::vector<double> v = std::move(g_frameMs);
  g_frameMs.clear();
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  const auto at = [&](double p) { return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))]; };
  out = std::to_string(v.size()) + " " + std::to_string(v.empty() ? 0 : sum / v.size()) + " " + std::to_string(at(0.95)) +
        " " + std::to_string(v.empty() ? 0 : v.back());
  return out.c_str();
}

int main() {
  tavelon_mark("main");
  if (tavelon_page_debug()) platform::SetDebugBuild(true);
  // The resources packed with the page.
  setenv("TAVELON_RESOURCE_DIR", "/resources", 1);

  g_game = new Game();  // lives as long as the page
  Game& g = *g_game;
  // The stored settings are read from IndexedDB while the window is made; the game starts when
  // both are done (the answer comes in a later task, never inside Open).
  platform::MountWebStorage([](bool, std::string) {
    if (g_game->opened) StartGame();
  });
  std::string error;
  if (!g.app.Open(&error)) {
    platform::Log("tavelon: {}", error);
    EM_ASM({ if (Module.onGameFailed) Module.onGameFailed(UTF8ToString($0)); }, error.c_str());
    return 1;
  }
  g.opened = true;
  platform::Service<platform::TextEngine>::Set(&g.text);
  platform::Service<platform::LinkHandler>::Set(&g.links);
  platform::Service<platform::Clipboard>::Set(&g.clipboard);
  platform::Service<platform::Device>::Set(&g.device);
  g.device.SetScreenSize(g.app.PixelWidth(), g.app.PixelHeight());
  tavelon_mark("window");
  g.audio = platform::MakeWebAudio();
  platform::Service<platform::Audio>::Set(g.audio.get());
  tavelon_mark("audio");
  g.app.Run(Frame);
  return 0;
}
