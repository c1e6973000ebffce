#pragma once
// Pointer, touch and key input of this frame.
//
//   if (platform::Input::GetMouseButtonDown(0)) { Vec2 p = platform::Input::MousePosition(); ... }
//   if (platform::Input::BackKeyDown()) ...          // Escape on the desktop
//   if (platform::Input::PointerOverUI()) ...         // the press began on a UI widget
//
// Positions are canvas units (720x1280, origin bottom left, y up) whatever the window size, so
// layouts, scripts and tests agree. The backend (SDL or a test) queues events; the frame loop's
// first step (Input::BeginFrame) applies them, so "down" and "up" flags hold for exactly one frame.
// Pointer 0 is the mouse or the first finger (the primary button); touches lists fingers only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/math.h"

namespace platform {

enum class Key : int {
  Unknown = 0,
  Escape = 1,
  Enter = 2,
  Backspace = 3,
  Tab = 4,
  Space = 5,
  Left = 6,
  Right = 7,
  Up = 8,
  Down = 9,
  Delete = 10,
  Home = 11,
  End = 12,
  F1 = 13,
  F11 = 14,
  Control = 15,  // either Ctrl key (held with a letter for a shortcut)
  Shift = 16,
  // The letter keys, by their place in the alphabet (A + 0 .. A + 25).
  A = 32,
  Z = 57,
};
// "escape", "enter", "backspace", "f11", "ctrl", "a" ... "z" (the names scripts use); Unknown for
// others.
Key KeyFromName(std::string_view name);
inline Key LetterKey(char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (c < 'a' || c > 'z') return Key::Unknown;
  return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
}

enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int fingerId = 0;
  Vec2 position{0};
  Vec2 deltaPosition{0};
  TouchPhase phase = TouchPhase::Began;
};

struct InputEvent {
  enum class Kind : int { PointerDown, PointerMove, PointerUp, TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, Text, Composition, Wheel };
  Kind kind = Kind::PointerMove;
  int id = 0;      // finger id for touches
  Vec2 position{0};
  Key key = Key::Unknown;
  std::string text;  // Text: committed UTF-8; Composition: the IME's text being composed
};

class Input {
 public:
  // Queue an event for the next frame (backends and tests).
  static void Queue(InputEvent e);
  static void QueuePointerDown(Vec2 p);
  static void QueuePointerMove(Vec2 p);
  static void QueuePointerUp(Vec2 p);
  static void QueueKey(Key k);  // down now, up the frame after
  static void QueueText(std::string utf8);
  // Applies queued events; the scene calls it first thing each frame.
  static void BeginFrame();
  static void Reset();

  static bool GetMouseButtonDown(int button);  // only button 0 (primary) exists
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static Vec2 MousePosition();
  static Vec2 MouseDelta();
  static float WheelDelta();

  static int TouchCount();
  static Touch GetTouch(int index);
  static const std::vector<Touch>& Touches();
  // Off: only the first finger down is tracked until it lifts (the game's start-up switches it
  // off). A mode, not frame state: Reset() leaves it as it is.
  static void SetMultiTouchEnabled(bool on);
  static bool MultiTouchEnabled();

  static bool GetKeyDown(Key k);
  static bool GetKey(Key k);
  static bool GetKeyUp(Key k);
  static bool BackKeyDown() { return GetKeyDown(Key::Escape); }
  static bool AnyKeyDown();
  // A shortcut: Ctrl held and `k` pressed this frame.
  static bool CtrlKeyDown(Key k) { return GetKey(Key::Control) && GetKeyDown(k); }
  // The press of `k` has been acted on (a dialog's default button took Enter): later readers of
  // this frame no longer see it.
  static void UseKeyDown(Key k);

  // UTF-8 typed this frame and the IME's text under composition.
  static const std::string& TextTyped();
  static const std::string& CompositionText();

  // True while the primary press (or the hovering mouse) is over a UI raycast target;
  // the 3D world ignores such presses.
  static bool PointerOverUI();
  static void SetPointerOverUI(bool on);

  // The text field asking for IME input (the backend shows the IME while one is set).
  static void SetTextInputActive(bool on, Vec4 canvasRect = {});
  static bool TextInputActive();
  static Vec4 TextInputRect();

  // Set by the backend: whether a quit was asked for (window closed).
  static bool QuitRequested();
  // The backend's request (the window was closed). A guard installed by the app may hold it back
  // (returning false), for instance to ask first; Quit() then ends the run.
  static void RequestQuit();
  static void SetQuitGuard(std::function<bool()> guard);
  static void Quit();
};

}  // namespace platform
