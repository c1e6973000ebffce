#include "platform/web/web_app.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene/scene.h"
#include "platform/sdl/gl_renderer.h"

namespace {

platform::WebApp* g_app = nullptr;

// The browser's back button (and a phone's back key) goes back in the page's history: one entry
// of our own is kept on top, so going back reaches the game as its back key and never leaves.
EM_JS(void, tavelon_install_history_back, (), {
  if (!history.state || !history.state.tavelon) history.pushState({tavelon: 1}, '');
  Module.tavelonBack = function() {
    Module.ccall('tavelon_web_back', null, [], []);
    history.pushState({tavelon: 1}, '');
  };
  window.addEventListener('popstate', Module.tavelonBack);
});

EM_JS(void, tavelon_leave_page, (), {
  window.removeEventListener('popstate', Module.tavelonBack);
  history.go(-2);
});

// Text fields: a hidden input element carries the phone's keyboard and the IME; what it takes is
// passed on as typed text and composition.
EM_JS(void, tavelon_install_text_input, (), {
  var el = document.getElementById('ime');
  if (!el) {
    el = document.createElement('input');
    el.id = 'ime';
    el.setAttribute('autocomplete', 'off');
    el.setAttribute('autocapitalize', 'off');
    // Never a target of touches: it lies over the canvas where the field is drawn, and a touch
    // that lands on it would not reach the game. Focus is given by code inside a touch.
    el.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;opacity:0;border:0;padding:0;pointer-events:none;';
    document.body.appendChild(el);
  }
  var composing = false;
  el.addEventListener('compositionstart', function() { composing = true; });
  el.addEventListener('compositionupdate', function(e) {
    Module.ccall('tavelon_web_composition', null, ['string'], [e.data || '']);
  });
  el.addEventListener('compositionend', function(e) {
    composing = false;
    Module.ccall('tavelon_web_composition', null, ['string'], ['']);
    if (e.data) Module.ccall('tavelon_web_text', null, ['string'], [e.data]);
    el.value = '';
  });
  el.addEventListener('input', function(e) {
    if (composing || e.isComposing) return;
    if (el.value) Module.ccall('tavelon_web_text', null, ['string'], [el.value]);
    el.value = '';
  });
  // A phone's keyboard covers the page's bottom (half of it and more in landscape) without
  // resizing it: while a field has the focus, the page is lifted so that the field stays in the
  // visual viewport, its top kept in sight first. Touches follow: they are read on the lifted canvas.
  var lift = function() {
    var vv = window.visualViewport, f = el.tavelonField, shift = 0;
    if (vv && f && document.activeElement === el) {
      var bottom = vv.offsetTop + vv.height - 8;
      if (f.y + f.h > bottom) shift = Math.max(0, Math.min(f.y + f.h - bottom, f.y - vv.offsetTop - 8));
    }
    var t = shift > 0 ? 'translateY(' + (-shift) + 'px)' : '';
    Module.canvas.style.transform = t;
    el.style.transform = t;
    Module.tavelonLift = shift;
  };
  Module.tavelonLiftField = lift;
  el.addEventListener('focus', lift);
  el.addEventListener('blur', lift);
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', lift);
    window.visualViewport.addEventListener('scroll', lift);
  }
});

// Files dropped on the page go to the game as files of its own file system, as a desktop window
// passes the paths of dropped files: each file is read whole, then all of one drop are handed on
// together, in the order dropped. Anywhere on the page, so that a drop never navigates away.
EM_JS(void, tavelon_install_drop, (), {
  var drops = 0;
  window.addEventListener('dragover', function(e) {
    e.preventDefault();
    if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
  });
  window.addEventListener('drop', function(e) {
    e.preventDefault();
    var files = e.dataTransfer ? Array.prototype.slice.call(e.dataTransfer.files || []) : [];
    if (!files.length) return;
    var dir = '/tmp/drop' + (++drops);
    Promise.all(files.map(function(f) {
      return f.arrayBuffer().then(function(b) { return new Uint8Array(b); }, function() { return null; });
    })).then(function(contents) {
      FS.mkdirTree(dir);
      files.forEach(function(f, i) {
        // Only the file's own name (no folders), so that the path stays inside the drop's folder.
        var name = String(f.name || 'file').split('/').join('_').split(String.fromCharCode(92)).join('_');
        if (name.charAt(0) === '.') name = '_' + name;
        var path = dir + '/' + i + '-' + name;
        // A file the browser could not read is passed on absent: the import says it is unreadable.
        if (contents[i]) FS.writeFile(path, contents[i], {canOwn: true});
        Module.ccall('tavelon_web_drop', null, ['string'], [path]);
      });
    });
  });
});

EM_JS(void, tavelon_forget_dropped, (const char* path), {
  try { FS.unlink(UTF8ToString(path)); } catch (e) {}
});

EM_JS(void, tavelon_text_input_focus, (int on, int x, int y, int w, int h), {
  var el = document.getElementById('ime');
  if (!el) return;
  if (on) {
    el.style.left = x + 'px';
    el.style.top = y + 'px';
    el.style.width = Math.max(1, w) + 'px';
    el.style.height = Math.max(1, h) + 'px';
    el.value = '';
    el.tavelonField = {x: x, y: y, w: w, h: h};
    el.focus({preventScroll: true});
    Module.tavelonLiftField();
  } else {
    el.tavelonField = null;
    el.blur();
    el.style.left = '0px';
    el.style.top = '0px';
    el.style.width = '1px';
    el.style.height = '1px';
  }
});

EM_JS(int, tavelon_text_input_focused, (), {
  var el = document.getElementById('ime');
  return el && document.activeElement === el ? 1 : 0;
});

platform::Key MapKey(const char* key) {
  struct Name {
    const char* name;
    platform::Key key;
  };
  static constexpr Name kKeys[] = {
      {"Escape", platform::Key::Escape},   {"BrowserBack", platform::Key::Escape},
      {"Enter", platform::Key::Enter},     {"Backspace", platform::Key::Backspace},
      {"Tab", platform::Key::Tab},         {" ", platform::Key::Space},
      {"ArrowLeft", platform::Key::Left},  {"ArrowRight", platform::Key::Right},
      {"ArrowUp", platform::Key::Up},      {"ArrowDown", platform::Key::Down},
      {"Delete", platform::Key::Delete},   {"Home", platform::Key::Home},
      {"End", platform::Key::End},         {"F1", platform::Key::F1},
      {"Control", platform::Key::Control}, {"Shift", platform::Key::Shift},
      // Apple keyboards (an iPad's, a Mac's) give shortcuts with Command: Cmd+Z as Ctrl+Z.
      {"Meta", platform::Key::Control},
  };
  for (const Name& n : kKeys)
    if (std::strcmp(key, n.name) == 0) return n.key;
  // Letters, for the shortcuts (Ctrl+Z, Ctrl+N).
  if (key[0] != '\0' && key[1] == '\0') return platform::LetterKey(key[0]);
  return platform::Key::Unknown;
}

// With no text field focused the board still takes moves typed in ("e2e4", "Nf3", "O-O"), as on
// the desktop: the printable keys of a move become typed text. Shortcuts do not. While the hidden
// text field has the focus, its own input events carry the text instead.
std::string TypedChar(const EmscriptenKeyboardEvent& e) {
  if (e.ctrlKey || e.altKey || e.metaKey) return {};
  const char c = e.key[0];
  if (c == '\0' || e.key[1] != '\0') return {};  // "Shift", "Enter", "Process" (an IME) and the like
  const bool move = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '+' || c == '=' || c == '#';
  return move ? std::string(1, c) : std::string();
}

platform::Vec2 ToCanvas(double cssX, double cssY) {
  platform::WebApp* app = platform::WebApp::Current();
  const double r = app ? app->PixelRatio() : 1.0;
  const platform::Letterbox lb = app ? app->CurrentLetterbox() : platform::Letterbox::Fit(720, 1280);
  return lb.ToCanvas({static_cast<float>(cssX * r), static_cast<float>(cssY * r)});
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
  platform::WebApp* app = platform::WebApp::Current();
  if (!app) return EM_FALSE;
  static int primary = -1;
  using Kind = platform::InputEvent::Kind;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const platform::Vec2 p = ToCanvas(t.targetX, t.targetY);
    const int id = static_cast<int>(t.identifier);
    Kind touch = Kind::TouchMove, pointer = Kind::PointerMove;
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      touch = Kind::TouchDown;
      pointer = Kind::PointerDown;
    } else if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
      touch = Kind::TouchUp;
      pointer = Kind::PointerUp;
    }
    platform::Input::Queue({touch, id, p, platform::Key::Unknown, {}});
    // The first finger down is also the primary button, as the desktop's touch-to-mouse does.
    if (touch == Kind::TouchDown && primary < 0) primary = id;
    if (id == primary) {
      platform::Input::Queue({pointer, 0, p, platform::Key::Unknown, {}});
      if (touch == Kind::TouchUp) primary = -1;
    }
  }
  // A tap on a text field opens the phone's keyboard: browsers allow that only inside the touch.
  if (type == EMSCRIPTEN_EVENT_TOUCHEND && platform::Input::TextInputActive() && !tavelon_text_input_focused())
    app->SyncTextInput();
  return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
  using Kind = platform::InputEvent::Kind;
  const platform::Vec2 p = ToCanvas(e->targetX, e->targetY);
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    platform::Input::Queue({Kind::PointerMove, 0, p, platform::Key::Unknown, {}});
  } else if (e->button == 0) {
    platform::Input::Queue({type == EMSCRIPTEN_EVENT_MOUSEDOWN ? Kind::PointerDown : Kind::PointerUp, 0, p,
                            platform::Key::Unknown, {}});
  }
  return EM_FALSE;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
  // One notch of a mouse wheel is about 100 pixels; the desktop counts notches, up positive.
  const float notches = static_cast<float>(-e->deltaY / (e->deltaMode == DOM_DELTA_PIXEL ? 100.0 : 1.0));
  platform::Input::Queue({platform::InputEvent::Kind::Wheel, 0, {0, notches}, platform::Key::Unknown, {}});
  return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  using Kind = platform::InputEvent::Kind;
  if (type == EMSCRIPTEN_EVENT_KEYDOWN && !e->repeat && !tavelon_text_input_focused()) {
    if (std::string typed = TypedChar(*e); !typed.empty())
      platform::Input::Queue({Kind::Text, 0, {}, platform::Key::Unknown, std::move(typed)});
  }
  const platform::Key k = MapKey(e->key);
  if (k == platform::Key::Unknown) return EM_FALSE;
  if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
    if (e->repeat && k != platform::Key::Backspace) return EM_TRUE;
    if (e->repeat) platform::Input::Queue({Kind::KeyUp, 0, {}, k, {}});
    platform::Input::Queue({Kind::KeyDown, 0, {}, k, {}});
  } else {
    platform::Input::Queue({Kind::KeyUp, 0, {}, k, {}});
  }
  // Space and arrows would scroll the page; Backspace and Tab stay with a focused text field, and
  // so does everything while it has the focus (a space typed into a title).
  if (tavelon_text_input_focused()) return EM_FALSE;
  return k == platform::Key::Space || k == platform::Key::Up || k == platform::Key::Down ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnContextLost(int, const void*, void*) {
  platform::Log("WebGL context lost; the page must be reloaded");
  return EM_TRUE;
}

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void tavelon_web_drop(const char* path) {
  if (!path || !*path) return;
  platform::QueueDroppedFile(path);
  if (platform::WebApp* app = platform::WebApp::Current()) app->NoteDroppedFile(path);
}
EMSCRIPTEN_KEEPALIVE void tavelon_web_back() { platform::Input::QueueKey(platform::Key::Escape); }
EMSCRIPTEN_KEEPALIVE void tavelon_web_text(const char* utf8) {
  if (utf8 && *utf8) platform::Input::QueueText(utf8);
}
EMSCRIPTEN_KEEPALIVE void tavelon_web_composition(const char* utf8) {
  platform::Input::Queue({platform::InputEvent::Kind::Composition, 0, {}, platform::Key::Unknown, utf8 ? utf8 : ""});
}
}

namespace platform {

WebApp::WebApp() { g_app = this; }

WebApp::~WebApp() {
  emscripten_cancel_main_loop();
  renderer_.reset();
  if (context_) emscripten_webgl_destroy_context(context_);
  if (g_app == this) g_app = nullptr;
}

WebApp* WebApp::Current() { return g_app; }

bool WebApp::Open(std::string* error) {
  EmscriptenWebGLContextAttributes a;
  emscripten_webgl_init_context_attributes(&a);
  a.majorVersion = 2;
  a.minorVersion = 0;
  a.alpha = EM_FALSE;
  a.depth = EM_TRUE;
  a.stencil = EM_FALSE;
  // As on the desktop (no multisampling there): at a phone's pixel ratio edges are fine without it,
  // and a multisampled buffer of that size is heavy for software WebGL.
  a.antialias = EM_FALSE;
  // Screenshots of the tests read the page's canvas after the frame was shown.
  a.preserveDrawingBuffer = EM_TRUE;
  a.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  // The renderer uses WebGL 2 itself and no extension; turning every extension on costs a round
  // trip to the browser's GPU process each, a large part of the start on a first visit.
  a.enableExtensionsByDefault = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context("#canvas", &a);
  if (ctx <= 0) {
    if (error) *error = "this browser gives no WebGL 2";
    return false;
  }
  context_ = static_cast<int>(ctx);
  emscripten_webgl_make_context_current(ctx);
  FitCanvas();
  // Its shaders are compiled at the first frame (Draw): the first call that waits for an answer
  // of the GPU process waits until that process is ready, and the store and the first screen are
  // made in that time.
  renderer_ = std::make_unique<GlRenderer>();

  emscripten_set_touchstart_callback("#canvas", nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback("#canvas", nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback("#canvas", nullptr, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback("#canvas", nullptr, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback("#canvas", nullptr, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback("#canvas", nullptr, EM_TRUE, OnMouse);
  emscripten_set_wheel_callback("#canvas", nullptr, EM_TRUE, OnWheel);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
  emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_TRUE,
                                           reinterpret_cast<em_webgl_context_callback>(OnContextLost));
  tavelon_install_history_back();
  tavelon_install_text_input();
  tavelon_install_drop();
  Log("page {}x{} px at pixel ratio {}, {}", pixelWidth_, pixelHeight_, ratio_,
      reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return true;
}

void WebApp::FitCanvas() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  ratio_ = std::max(0.5, emscripten_get_device_pixel_ratio());
  const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio_)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio_)));
  if (w != pixelWidth_ || h != pixelHeight_) {
    emscripten_set_canvas_element_size("#canvas", w, h);
    pixelWidth_ = w;
    pixelHeight_ = h;
  }
  // A page wider than tall (a tablet or a phone turned, a laptop) gets the landscape layout, live
  // on every resize or turn; the scene keeps its state and lays itself out again.
  if (SetCanvasForWindow(w, h)) {
    Log("canvas {}x{} for a {}x{} page", CanvasWidth, CanvasHeight, w, h);
    Scene::Main().Relayout();
  }
}

void WebApp::SyncTextInput() {
  const bool want = Input::TextInputActive();
  if (want == textInput_ && (!want || tavelon_text_input_focused())) return;
  textInput_ = want;
  const Letterbox lb = CurrentLetterbox();
  const Vec4 r = Input::TextInputRect();
  const double css = 1.0 / ratio_;
  tavelon_text_input_focus(want ? 1 : 0, static_cast<int>((lb.x + r.x * lb.scale) * css),
                           static_cast<int>((lb.y + (CanvasHeight - r.y - r.w) * lb.scale) * css),
                           static_cast<int>(r.z * lb.scale * css), static_cast<int>(r.w * lb.scale * css));
}

bool WebApp::Draw(std::string* error) {
  if (!renderer_) return false;
  if (!rendererReady_) {
    if (!renderer_->Init(error)) return false;
    rendererReady_ = true;
  }
  renderer_->Render(Scene::Main(), pixelWidth_, pixelHeight_);
  return true;
}

void WebApp::LeavePage() { tavelon_leave_page(); }

FrameStats WebApp::LastFrame() const { return renderer_ ? renderer_->LastFrame() : FrameStats{}; }

void WebApp::Run(std::function<void(double)> frame) {
  frame_ = std::move(frame);
  lastTime_ = emscripten_get_now();
  // 0: the browser's own rate (requestAnimationFrame). Does not return to the caller's caller:
  // main's stack is unwound and the page runs on.
  emscripten_set_main_loop_arg(&WebApp::Step, this, 0, EM_TRUE);
}

void WebApp::Step(void* self) {
  auto* app = static_cast<WebApp*>(self);
  const double now = emscripten_get_now();
  const double dt = std::clamp((now - app->lastTime_) / 1000.0, 1e-4, 0.1);
  app->lastTime_ = now;
  app->FitCanvas();
  if (app->frame_) app->frame_(dt);
  // Once the game has taken the dropped files (it reads them whole when it takes them), the
  // page's copies in memory go; a drop while the game still loads waits for its first frames.
  if (!app->dropped_.empty() && !DroppedFilesWaiting()) {
    for (const std::string& path : app->dropped_) tavelon_forget_dropped(path.c_str());
    app->dropped_.clear();
  }
}

}  // namespace platform
