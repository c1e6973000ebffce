/*
 * Opens an SDL window with an OpenGL context, turns SDL events into queued Input events in canvas
 * units, and runs the frames. Open has to succeed before frames are run, since drawing and
 * swapping use the window, context and renderer it creates. A frame then polls events, ticks the
 * frame loop, passes the scene's safe point, draws and swaps, in that order. Window units,
 * drawable pixels and canvas units are three separate spaces: the drawable-to-window ratio joins
 * the first two and the letterbox the last two. The windowed placement is kept aside so that full
 * screen can be left again.
 */
#include "platform/sdl/sdl_app.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>

#include <fstream>
#include <set>

#include "platform/device.h"
#include "platform/clipboard.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/scene/scene.h"
#include "platform/sdl/gl_renderer.h"
#include "platform/sdl/sdl_text.h"
#include "platform/service.h"

namespace platform {

namespace {

// Several keys fold onto one Key, such as left and right Shift, or the back key and Escape.
// Unknown tells PollEvents to queue no key event.
Key MapKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_DELETE:
      return Key::Delete;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_END:
      return Key::End;
    case SDLK_F1:
      return Key::F1;
    case SDLK_F11:
      return Key::F11;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return Key::Control;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return Key::Shift;
    default:
      // SDL's letter keycodes are the lowercase ASCII values whatever Shift does, so the narrowing
      // cast loses nothing.
      if (k >= SDLK_a && k <= SDLK_z) return LetterKey(static_cast<char>(k));
      return Key::Unknown;
  }
}

// With no text field focused the IME is off and SDL sends no text; the board still takes moves
// typed in ("e2e4", "Nf3", "O-O"), so plain printable keys become typed text. Shortcuts do not.
std::string TypedChar(const SDL_Keysym& key) {
  if (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return {};
  const SDL_Keycode k = key.sym;
  if (k >= SDLK_a && k <= SDLK_z) {
    // Shift and Caps Lock cancel each other out. Shift with N gives 110 - 97 + 65 = 78, an "N";
    // with Caps Lock on as well it stays "n".
    const bool upper = ((key.mod & KMOD_SHIFT) != 0) != ((key.mod & KMOD_CAPS) != 0);
    return std::string(1, static_cast<char>(upper ? k - 'a' + 'A' : k));
  }
  if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>(k));
  // SDL numbers keypad 1 to 9 in a row and puts 0 after 9, so 0 needs its own case below. Keypad 5
  // is four past keypad 1 and gives '1' + 4 = '5'.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return std::string(1, static_cast<char>('1' + (k - SDLK_KP_1)));
  switch (k) {
    case SDLK_KP_0: return "0";
    case SDLK_MINUS: case SDLK_KP_MINUS: return "-";
    // The keycode names the key without its modifiers, so Shift has to be applied by hand.
    case SDLK_EQUALS: return (key.mod & KMOD_SHIFT) ? "+" : "=";
    case SDLK_PLUS: case SDLK_KP_PLUS: return "+";
    case SDLK_HASH: return "#";
    default: return {};
  }
}

// The GL driver is unloaded at exit before leak checkers look; keeping it mapped lets their reports
// name it (and the suppressions for system libraries match) instead of an unknown module.
void PinGlDriver() {
  // Reads the process's own memory map, so it has to run once the GL context has brought the
  // driver in.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  std::set<std::string> done;
  while (std::getline(maps, line)) {
    const auto slash = line.find('/');
    // Anonymous memory and entries such as [heap] have no file path.
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (path.find("_dri.so") == std::string::npos && path.find("libgallium") == std::string::npos &&
        path.find("libLLVM") == std::string::npos)
      continue;
    // A library is mapped in several segments and shows up on several lines; the set handles each
    // path once. RTLD_NOLOAD loads nothing new, it finds the library already in memory, and
    // RTLD_NODELETE then marks that one to stay.
    if (done.insert(path).second) dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
}

}  // namespace

SdlApp::SdlApp() = default;

// Tears down in the reverse of Open's order. It also cleans up after an Open that failed halfway,
// so each step allows for a member that was never set.
SdlApp::~SdlApp() {
  // Clears the slot if it still holds this engine; one that somebody else installed since then
  // stays.
  if (Service<TextEngine>::TryGet() == text_.get()) Service<TextEngine>::Set(nullptr);
  text_.reset();
  // GL calls act on the current context, so ours is made current before the renderer goes, and is
  // deleted after it.
  if (gl_) SDL_GL_MakeCurrent(window_, gl_);
  renderer_.reset();
  if (gl_) SDL_GL_DeleteContext(gl_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlOwned_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// On failure whatever was already created stays in the members, and the destructor releases it.
bool SdlApp::Open(const WindowOptions& o, std::string* error) {
  // Hints are set before the video system starts, so the window is created with them in force. The
  // second keeps SDL from asking an X11 window manager to bypass its compositor.
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("no display: ") + SDL_GetError();
    return false;
  }
  sdlOwned_ = true;
  // These have to be set before SDL_CreateWindow, because the window's pixel format is chosen from
  // them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // High-DPI displays get a drawable larger than the window: everything is drawn in its pixels.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = o.width, height = o.height;
  bool fullscreen = false;
  const std::vector<DisplayArea> displays = Displays();
  // A saved placement wins over sizeFromDisplay, which wins over the plain width and height.
  // Without a placement the window is centred.
  if (o.placement) {
    const WindowPlacement p = OntoDisplays(*o.placement, displays);
    if (p.x != o.placement->x || p.y != o.placement->y || p.width != o.placement->width ||
        p.height != o.placement->height)
      Log("window: the last place {}x{} at ({}, {}) is off the displays; now {}x{} at ({}, {})", o.placement->width,
          o.placement->height, o.placement->x, o.placement->y, p.width, p.height, p.x, p.y);
    x = p.x, y = p.y, width = p.width, height = p.height;
    fullscreen = p.fullscreen;
  } else if (o.sizeFromDisplay && !displays.empty()) {
    const WindowPlacement p = WindowFromDisplay(displays.front(), false);
    width = p.width, height = p.height;
  }
  window_ = SDL_CreateWindow(o.title.c_str(), x, y, width, height, flags);
  if (!window_) {
    if (error) *error = std::string("window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 180, 180);
  windowed_ = Placement();
  // The window is first created at its normal bounds and then switched, so leaving full screen has
  // a real place to go back to.
  if (fullscreen) SetFullscreen(true);
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) {
    if (error) *error = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
    return false;
  }
  // Acts on the current context, which SDL_GL_CreateContext has just made ours.
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  PinGlDriver();
  renderer_ = std::make_unique<GlRenderer>();
  if (!renderer_->Init(error)) return false;
  text_ = std::make_unique<SdlTextEngine>();
  Service<TextEngine>::Set(text_.get());
  // Agrees with textInput_, which starts false. PollEvents switches the IME when that flag
  // changes, so the two must begin in step.
  SDL_StopTextInput();  // only while a text field has the focus
  int dw = 0, dh = 0;
  DrawableSize(dw, dh);
  DefaultDesktopDevice().SetScreenSize(dw, dh);
  Log("window {}x{} (drawable {}x{}), GL {}", width, height, dw, dh, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  FollowWindowShape();
  return true;
}

std::vector<DisplayArea> SdlApp::Displays() {
  std::vector<DisplayArea> out;
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect r{};
    // Prefers the area without task bars and docks. The full bounds are asked for if that fails,
    // and a display that answers neither is left out.
    if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) continue;
    if (r.w > 0 && r.h > 0) out.push_back({r.x, r.y, r.w, r.h});
  }
  return out;
}

bool SdlApp::Fullscreen() const {
  // SDL's desktop full-screen flag includes the SDL_WINDOW_FULLSCREEN bit, so this one test covers
  // both kinds.
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlApp::SetFullscreen(bool on) {
  if (!window_ || Fullscreen() == on) return;
  if (on) {
    // Has to come before the window is moved and stretched below, or the display's bounds would be
    // remembered as the windowed ones.
    windowed_ = Placement();
    // Cover the display first: where no window manager honours full screen (a bare X server) the
    // window still fills it, and where one does, it takes over from here.
    const int index = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect r{};
    if (index >= 0 && SDL_GetDisplayBounds(index, &r) == 0) {
      SDL_SetWindowPosition(window_, r.x, r.y);
      SDL_SetWindowSize(window_, r.w, r.h);
    }
  }
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log("window: full screen {}: {}", on ? "on" : "off", SDL_GetError());
    return;
  }
  if (!on) {
    // The window was stretched over the display on the way in, so the size SDL restores may be
    // that one. The remembered bounds are set explicitly.
    SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  // Lets SDL take in the window system's answers now, so size queries that follow are more up to
  // date. The events stay queued for PollEvents.
  SDL_PumpEvents();
}

WindowPlacement SdlApp::Placement() const {
  if (!window_) return {};
  // The live bounds are the display's while full screen, so the remembered ones are reported. A
  // 450x800 window sent full screen on a 1920x1080 display still reports 450x800, with fullscreen
  // set.
  if (Fullscreen()) {
    WindowPlacement p = windowed_;
    p.fullscreen = true;
    return p;
  }
  WindowPlacement p;
  SDL_GetWindowPosition(window_, &p.x, &p.y);
  SDL_GetWindowSize(window_, &p.width, &p.height);
  return p;
}

void SdlApp::Resize(int w, int h) {
  if (!window_ || w <= 0 || h <= 0) return;
  SDL_SetWindowSize(window_, w, h);
  SDL_PumpEvents();
}

void SdlApp::FollowWindowShape() {
  int w = 0, h = 0;
  DrawableSize(w, h);
  // This runs on every poll, so the costly relayout is kept for a canvas that really changed.
  if (!SetCanvasForWindow(w, h)) return;
  Log("canvas {}x{} for a {}x{} window", CanvasWidth, CanvasHeight, w, h);
  Scene::Main().Relayout();
}

void SdlApp::DrawableSize(int& w, int& h) const {
  SDL_GL_GetDrawableSize(window_, &w, &h);
}

Letterbox SdlApp::CurrentLetterbox() const {
  int w = 0, h = 0;
  DrawableSize(w, h);
  return Letterbox::Fit(w, h);
}

FrameStats SdlApp::LastFrame() const { return renderer_ ? renderer_->LastFrame() : FrameStats{}; }

void SdlApp::PollEvents() {
  // Comes before the letterbox is worked out, so that pointer positions are mapped onto the canvas
  // as it now stands.
  FollowWindowShape();
  int ww = 1, wh = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  DrawableSize(dw, dh);
  // Analytics and the ad banner ask the device for the screen: the window's pixels, kept current.
  DefaultDesktopDevice().SetScreenSize(dw, dh);
  const Letterbox lb = Letterbox::Fit(dw, dh);
  // Drawable pixels per window unit. A 900-pixel drawable in a 450-wide window gives 2, so a click
  // at x = 100 is pixel 200 before the letterbox is applied. The max keeps a zero-sized window
  // from dividing by zero.
  const float sx = static_cast<float>(dw) / static_cast<float>(std::max(1, ww));
  const float sy = static_cast<float>(dh) / static_cast<float>(std::max(1, wh));
  auto fromWindow = [&](float x, float y) { return lb.ToCanvas({x * sx, y * sy}); };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Events are still taken off SDL's queue, so they do not pile up and arrive in a burst when
    // script mode ends.
    if (scriptMode_ && e.type != SDL_QUIT) continue;
    switch (e.type) {
      case SDL_QUIT:
        Input::RequestQuit();
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT)
          Input::Queue({InputEvent::Kind::PointerDown, 0, fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), Key::Unknown, {}});
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT)
          Input::Queue({InputEvent::Kind::PointerUp, 0, fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), Key::Unknown, {}});
        break;
      case SDL_MOUSEMOTION:
        Input::Queue({InputEvent::Kind::PointerMove, 0, fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), Key::Unknown, {}});
        break;
      case SDL_MOUSEWHEEL:
        // The position slot carries the wheel's movement here, not a place on the canvas, so it is
        // not mapped.
        Input::Queue({InputEvent::Kind::Wheel, 0, {0, static_cast<float>(e.wheel.y)}, Key::Unknown, {}});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const InputEvent::Kind k = e.type == SDL_FINGERDOWN ? InputEvent::Kind::TouchDown
                                   : e.type == SDL_FINGERUP ? InputEvent::Kind::TouchUp
                                                            : InputEvent::Kind::TouchMove;
        // Finger positions are fractions of the window.
        const Vec2 p = lb.ToCanvas({e.tfinger.x * static_cast<float>(dw), e.tfinger.y * static_cast<float>(dh)});
        Input::Queue({k, static_cast<int>(e.tfinger.fingerId), p, Key::Unknown, {}});
        break;
      }
      case SDL_KEYDOWN:
        // With a field focused the same key press also arrives as SDL_TEXTINPUT, and typing it
        // here too would double the letter.
        if (!textInput_ && !e.key.repeat) {
          if (std::string typed = TypedChar(e.key.keysym); !typed.empty())
            Input::Queue({InputEvent::Kind::Text, 0, {}, Key::Unknown, std::move(typed)});
        }
        // Auto-repeat is dropped except for Backspace, so holding that key keeps deleting.
        if (!e.key.repeat || MapKey(e.key.keysym.sym) == Key::Backspace) {
          const Key k = MapKey(e.key.keysym.sym);
          if (k != Key::Unknown) {
            // A release goes in first, so that each repeat reads as a new press and not as a key
            // still held.
            if (e.key.repeat) Input::Queue({InputEvent::Kind::KeyUp, 0, {}, k, {}});
            Input::Queue({InputEvent::Kind::KeyDown, 0, {}, k, {}});
          }
        }
        break;
      case SDL_KEYUP: {
        const Key k = MapKey(e.key.keysym.sym);
        if (k != Key::Unknown) Input::Queue({InputEvent::Kind::KeyUp, 0, {}, k, {}});
        break;
      }
      case SDL_TEXTINPUT:
        // Committed text, which may hold several characters at once; text still being composed
        // goes out as Composition instead.
        Input::Queue({InputEvent::Kind::Text, 0, {}, Key::Unknown, e.text.text});
        break;
      case SDL_TEXTEDITING:
        Input::Queue({InputEvent::Kind::Composition, 0, {}, Key::Unknown, e.edit.text});
        break;
      case SDL_DROPFILE:
        if (e.drop.file) QueueDroppedFile(e.drop.file);
        // SDL hands ownership of the file name to whoever receives the event, so it is freed here
        // whether or not it was queued.
        SDL_free(e.drop.file);
        break;
      default:
        break;
    }
  }
  // The IME is up exactly while a text field has the focus, placed under it.
  if (Input::TextInputActive() != textInput_) {
    textInput_ = Input::TextInputActive();
    if (textInput_) {
      const Vec4 r = Input::TextInputRect();
      // Goes back from canvas to window units. Canvas y grows upwards and window y downwards, so
      // the top edge is CanvasHeight - y - height: with a canvas 800 high, a field at y = 100 that
      // is 40 high starts 660 from the top. Dividing by sx and sy undoes the high-DPI ratio.
      SDL_Rect rect{static_cast<int>((lb.x + r.x * lb.scale) / sx),
                    static_cast<int>((lb.y + (CanvasHeight - r.y - r.w) * lb.scale) / sy),
                    static_cast<int>(r.z * lb.scale / sx), static_cast<int>(r.w * lb.scale / sy)};
      SDL_SetTextInputRect(&rect);
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  }
}

void SdlApp::Draw() {
  int w = 0, h = 0;
  DrawableSize(w, h);
  renderer_->Render(Scene::Main(), w, h);
}

void SdlApp::Finish() { glFinish(); }

void SdlApp::Present() { SDL_GL_SwapWindow(window_); }

void SdlApp::Frame(double dt) {
  // Events come first so that this tick can already act on them.
  PollEvents();
  FrameLoop::Main().Tick(dt);
  // Runs after the tick and before drawing, so the picture shows the scene as the safe point
  // leaves it.
  Scene::Main().SafePoint();
  Draw();
  Present();
}

bool SdlApp::Screenshot(const std::string& path, std::string* error) {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  // Before Open has made a renderer, and when the read-back fails, the caller gets the same
  // reason.
  if (!renderer_ || !renderer_->ReadPixels(w, h, px)) {
    if (error) *error = "nothing drawn yet";
    return false;
  }
  return WritePng(path, w, h, px, error);
}

}  // namespace platform
