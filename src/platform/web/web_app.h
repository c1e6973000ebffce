#pragma once
// The browser page: a WebGL 2 context on the page's canvas (sized to the screen at the device's
// pixel ratio), html5 touch, mouse and keyboard into platform::Input, the browser's back button
// as the back key, files dropped on the page, and the frame loop on the browser's animation frames.
//
//   platform::WebApp app;
//   if (!app.Open(&error)) ...
//   app.Run([&](double dt) { ... one frame ...; app.Draw(&error); });   // returns at once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render.h"

namespace platform {

class GlRenderer;

class WebApp {
 public:
  WebApp();
  ~WebApp();
  WebApp(const WebApp&) = delete;
  WebApp& operator=(const WebApp&) = delete;

  // Creates the WebGL 2 context and installs the event handlers; false with the reason.
  bool Open(std::string* error);
  // Hands `frame` to the browser's frame loop (emscripten_set_main_loop); it gets the seconds
  // since the last frame, clamped as on the desktop.
  void Run(std::function<void(double)> frame);
  // Matches the canvas's drawing buffer to its size on screen times the pixel ratio.
  void FitCanvas();
  // Draws the main scene; the first call also readies the renderer (false with the reason when
  // it cannot be: then nothing is drawn).
  bool Draw(std::string* error);
  // The IME and the text field: follows Input's text-input state.
  void SyncTextInput();
  // A file dropped on the page, written to the page's file system and queued for the game
  // (platform::QueueDroppedFile); removed once the game has taken it.
  void NoteDroppedFile(std::string path) { dropped_.push_back(std::move(path)); }
  // Leaves the page (the game's own quit): back in the browser's history.
  void LeavePage();

  Letterbox CurrentLetterbox() const { return Letterbox::Fit(pixelWidth_, pixelHeight_); }
  int PixelWidth() const { return pixelWidth_; }
  int PixelHeight() const { return pixelHeight_; }
  double PixelRatio() const { return ratio_; }
  FrameStats LastFrame() const;

  // Event handlers reach the app through this (one page, one app).
  static WebApp* Current();

 private:
  std::unique_ptr<GlRenderer> renderer_;
  std::function<void(double)> frame_;
  std::vector<std::string> dropped_;
  int context_ = 0;
  int pixelWidth_ = 1, pixelHeight_ = 1;
  double ratio_ = 1.0;
  double lastTime_ = 0.0;
  bool textInput_ = false;
  bool rendererReady_ = false;
  static void Step(void* self);
};

}  // namespace platform
