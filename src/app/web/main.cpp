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
#include "common/localization.h"
#include "platform/audio.h"
#include "platform/files.h"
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

// A line over the page's top with a button that closes it (the page's own, outside the canvas:
// it is about the page, and shows whatever screen is up).
EM_JS(void, tavelon_page_notice, (const char* text, const char* close), {
  var box = document.getElementById('notice');
  if (!box) {
    box = document.createElement('div');
    box.id = 'notice';
    box.setAttribute('role', 'alert');
    box.style.cssText = 'position:fixed;left:8px;right:8px;top:8px;z-index:10;padding:12px 14px;border-radius:10px;' +
      'background:#f5efe0;color:#2a2a2a;font:16px/1.35 sans-serif;box-shadow:0 2px 10px rgba(0,0,0,.4);' +
      'display:flex;gap:12px;align-items:center;';
    var p = document.createElement('div');
    p.id = 'notice-text';
    p.style.flex = '1';
    var b = document.createElement('button');
    b.id = 'notice-close';
    b.style.cssText = 'min-width:64px;min-height:44px;font:16px sans-serif;border:0;border-radius:8px;background:#2f5e50;color:#fff;';
    b.addEventListener('click', function() { box.style.display = 'none'; });
    box.appendChild(p);
    box.appendChild(b);
    document.body.appendChild(box);
  }
  document.getElementById('notice-text').textContent = UTF8ToString(text);
  document.getElementById('notice-close').textContent = UTF8ToString(close);
  box.style.display = 'flex';
});

struct Game {
  platform::WebApp app;
  std::unique_ptr<platform::JournaledStore> store;
  std::unique_ptr<platform::Audio> audio;
  platform::WebTextEngine text;
  platform::WebLinkHandler links;
  platform::WebClipboard clipboard;
  platform::WebFileOffer files;
  platform::WebDevice device;
  bool opened = false;   // the window (GL context, renderer) is there
  bool mounted = false;  // the stored settings were read (or could not be)
  bool toldNotKept = false;
  bool handingOver = false;  // another tab asked for the store
  double lastRetry = 0;  // when saving what is kept nowhere was last tried (ms)
  bool ready = false;    // the store is loaded and the first screen is up
  bool started = false;  // the first game frame was drawn
  bool leaving = false;
};

Game* g_game = nullptr;
// How long each game frame took (the frame loop, drawing): the budget figures read them.
std::vector<double> g_frameMs;

// Why nothing could be kept, as the player is told it.
std::string NotKeptReason(const std::string& why) {
  if (why.find("SecurityError") != std::string::npos) return Localization::GetText("storage.blocked");
  if (why.find("Quota") != std::string::npos) return Localization::GetText("storage.full");
  std::string line = Localization::GetText("storage.refused");
  if (const size_t at = line.find("{detail}"); at != std::string::npos) line.replace(at, 8, why.substr(0, 160));
  return line;
}

// Said once a run: what the player does from then on is not kept, and why. The store keeps trying.
void TellNotKept(const std::string& why) {
  Game& g = *g_game;
  if (g.toldNotKept) return;
  g.toldNotKept = true;
  std::string line = Localization::GetText("storage.notKept");
  if (const size_t at = line.find("{why}"); at != std::string::npos) line.replace(at, 5, NotKeptReason(why));
  tavelon_page_notice(line.c_str(), Localization::GetText("common.ok").c_str());
}

// Runs once the stored settings are loaded: every screen reads them from its first frame.
void StartGame() {
  tavelon_mark("store");
  Game& g = *g_game;
  std::string message;
  g.store = platform::OpenWebStore(&message);
  if (!message.empty()) platform::Log("store: {}", message);
  g.store->OnNotKept(TellNotKept);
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
  // What could not be kept is tried again now and then, so that it is kept once storage has room.
  if (g.store->KeptNowhere() && begin - g.lastRetry > 10000) {
    g.lastRetry = begin;
    g.store->Flush();
  }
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

// Another tab takes the store over: this one stops (no frame, no write reaches the store) and
// tells the page once its last save has landed.
extern "C" EMSCRIPTEN_KEEPALIVE void tavelon_web_hand_over() {
  if (!g_game || !g_game->store || g_game->handingOver) return;
  Game& g = *g_game;
  g.handingOver = true;
  g.ready = false;
  platform::Log("store: handed over to another tab");
  g.store->Release([] { EM_ASM({ if (Module.onHandedOver) Module.onHandedOver(); }); });
}

// What the store holds under a key, as text ("" when absent): the page's tests look at it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tavelon_web_store_text(const char* key) {
  static std::string out;
  out.clear();
  if (!g_game || !g_game->store || !key) return out.c_str();
  if (const platform::StoreValue* v = g_game->store->Find(key)) out = v->text;
  return out.c_str();
}

// 1 while a write is kept nowhere (storage refused or full): the page's tests look at it.
extern "C" EMSCRIPTEN_KEEPALIVE int tavelon_web_store_kept_nowhere() {
  return g_game && g_game->store && g_game->store->KeptNowhere() ? 1 : 0;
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

// The faults of the shown layout, one a line ("" when none), with `cssPixelsPerUnit` CSS pixels
// per canvas unit, as on a touch screen: the page's tests look over every screen with it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tavelon_web_layout(double cssPixelsPerUnit) {
  static std::string out;
  out.clear();
  for (const std::string& f : CheckShownLayout(static_cast<float>(cssPixelsPerUnit), true)) out += f + "\n";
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
  // both are done. The answer comes later, or at once (inside this call) when the browser
  // refuses IndexedDB.
  platform::MountWebStorage([](bool, std::string) {
    g_game->mounted = true;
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
  platform::Service<platform::FileOffer>::Set(&g.files);
  platform::Service<platform::Device>::Set(&g.device);
  g.device.SetScreenSize(g.app.PixelWidth(), g.app.PixelHeight());
  tavelon_mark("window");
  g.audio = platform::MakeWebAudio();
  platform::Service<platform::Audio>::Set(g.audio.get());
  tavelon_mark("audio");
  if (g.mounted) StartGame();
  g.app.Run(Frame);
  return 0;
}
