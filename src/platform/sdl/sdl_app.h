#pragma once
// The desktop window: SDL2 with a GL 3.3 core context, input into platform::Input, the GL
// renderer, SDL2_ttf text.
//
//   platform::SdlApp app;
//   if (!app.Open({450, 800, "Tavelon Chess"}, &error)) ...
//   while (!Input::QuitRequested()) app.Frame(1.0 / 60);   // poll, scene + routines, draw
//   app.Screenshot("shot.png", &error);                   // the last drawn frame
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render.h"
#include "platform/window.h"

struct SDL_Window;

namespace platform {

class GlRenderer;
class SdlTextEngine;
class Scene;

struct WindowOptions {
  int width = 450;
  int height = 800;
  std::string title = "Tavelon Chess";
  bool vsync = true;
  bool hidden = false;
  // Without a placement: sized from the display (width and height are then unused) or not.
  bool sizeFromDisplay = false;
  // The last run's window, brought onto a display if it would land off every one.
  std::optional<WindowPlacement> placement;
};

class SdlApp : public WindowControl {
 public:
  SdlApp();
  ~SdlApp() override;
  SdlApp(const SdlApp&) = delete;
  SdlApp& operator=(const SdlApp&) = delete;

  // Opens the window and installs the text engine; false with the reason (no display, no GL 3.3).
  bool Open(const WindowOptions& options, std::string* error);
  // Reads window events into Input's queue; first turns the canvas to the window's shape.
  void PollEvents();
  // One frame: events, the frame loop (scene updates, routines), the safe point, drawing, swap.
  // With `beforeSwap` a caller can read the frame back before it is shown.
  void Frame(double dt);
  void Draw();
  void Present();
  bool Screenshot(const std::string& path, std::string* error);
  // Waits for the GPU (frame timing).
  void Finish();
  // Scripts drive the input: the window's own pointer, keys and text are ignored (not quitting).
  void SetScriptMode(bool on) { scriptMode_ = on; }
  Letterbox CurrentLetterbox() const;
  FrameStats LastFrame() const;
  SDL_Window* Window() const { return window_; }
  // Pixels of the drawable (high-DPI aware).
  void DrawableSize(int& w, int& h) const;
  // Asks for a new window size (scripts); the canvas turns with it on the next frame.
  void Resize(int w, int h);
  // Turns the canvas to the window's orientation and re-lays the scene out when it changed.
  void FollowWindowShape();

  // Full screen on the desktop's own resolution; back to the window as it stood.
  bool Fullscreen() const override;
  void SetFullscreen(bool on) override;
  WindowPlacement Placement() const override;
  // The usable areas of the displays (after Open).
  static std::vector<DisplayArea> Displays();

 private:
  SDL_Window* window_ = nullptr;
  void* gl_ = nullptr;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<SdlTextEngine> text_;
  bool textInput_ = false;
  bool scriptMode_ = false;
  bool sdlOwned_ = false;
  WindowPlacement windowed_;  // where the window stood before it went full screen
};

}  // namespace platform
