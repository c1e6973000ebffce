/*
 * Reads and writes the window's placement through the key-value store, and switches full screen
 * through the window service. Both services are looked up on each call and may be absent, in which
 * case loading gives nothing and the setters do nothing. SetFullscreen ends in Save, so the
 * command-line flag governs what it stores too.
 */
#include "shell/window_settings.h"

#include <string_view>

#include "platform/log.h"
#include "platform/service.h"
#include "platform/store.h"

using namespace platform;

namespace {

constexpr std::string_view XKey = "Tavelon.WindowX";
constexpr std::string_view YKey = "Tavelon.WindowY";
constexpr std::string_view WidthKey = "Tavelon.WindowWidth";
constexpr std::string_view HeightKey = "Tavelon.WindowHeight";
constexpr std::string_view FullscreenKey = "Tavelon.WindowFullscreen";
// Sizes outside these make no window worth restoring.
constexpr int MinSide = 100, MaxSide = 16384, MaxPosition = 1 << 20;

bool sizedByCommandLine = false;

KeyValueStore* Store() { return Service<KeyValueStore>::TryGet(); }
WindowControl* Window() { return Service<WindowControl>::TryGet(); }

}  // namespace

namespace WindowSettings {

std::optional<WindowPlacement> Load() {
  // Width and height together mark a stored placement; a missing position or full-screen value
  // just reads as 0.
  KeyValueStore* s = Store();
  if (!s || !s->HasKey(WidthKey) || !s->HasKey(HeightKey)) return std::nullopt;
  WindowPlacement p;
  p.width = s->GetInt(WidthKey, 0);
  p.height = s->GetInt(HeightKey, 0);
  p.x = s->GetInt(XKey, 0);
  p.y = s->GetInt(YKey, 0);
  p.fullscreen = s->GetInt(FullscreenKey, 0) == 1;
  // Limits are inclusive and positions may be negative: x = -1920 passes, while a width of 99
  // rejects the whole placement, full screen included.
  if (p.width < MinSide || p.height < MinSide || p.width > MaxSide || p.height > MaxSide || p.x < -MaxPosition ||
      p.x > MaxPosition || p.y < -MaxPosition || p.y > MaxPosition) {
    Log("window: the stored placement {}x{} at ({}, {}) makes no window; the window is sized from the display",
        p.width, p.height, p.x, p.y);
    return std::nullopt;
  }
  return p;
}

void Save(const WindowPlacement& p) {
  KeyValueStore* s = Store();
  if (!s || p.width <= 0 || p.height <= 0) return;
  StoreTransaction t(*s);
  if (!sizedByCommandLine) {
    s->SetInt(XKey, p.x);
    s->SetInt(YKey, p.y);
    s->SetInt(WidthKey, p.width);
    s->SetInt(HeightKey, p.height);
  }
  s->SetInt(FullscreenKey, p.fullscreen ? 1 : 0);
  t.Commit();
}

void SetSizedByCommandLine(bool on) { sizedByCommandLine = on; }

bool Available() { return Window() != nullptr; }

bool Fullscreen() { return Window() && Window()->Fullscreen(); }

void SetFullscreen(bool on) {
  WindowControl* w = Window();
  if (!w) return;
  if (w->Fullscreen() != on) w->SetFullscreen(on);
  WindowPlacement p = w->Placement();
  // The requested state is what gets stored, whatever Placement() reports right after the switch.
  p.fullscreen = on;
  Save(p);
}

// With no window, Fullscreen() is false and SetFullscreen(true) returns before storing anything.
void ToggleFullscreen() { SetFullscreen(!Fullscreen()); }

}  // namespace WindowSettings
