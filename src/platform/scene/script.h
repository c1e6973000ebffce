#pragma once
// Script mode: a file of lines that drive the game frame by frame, for pictures that come out the
// same every run.
//
//   wait 30                 frames
//   tap 360 640             canvas units: press this frame, release the next; a coordinate
//                           may count from the middle (m, m+40, m-40) or the far edge (e-60: from
//                           the right, or the top) of a canvas of any shape
//   drag 100 900 600 900 20 press, 20 frames of moves, release
//   key escape              a key (escape, enter, backspace, tab, space, arrows, home, end,
//                           f11, a .. z), or a chord held together: key ctrl+z
//   text "対局 \"1\""       typed text (\" and \\ escapes)
//   shot out/title.png      the frame as drawn, as a PNG
//   size 1280 720           the window's new size in pixels (the layout turns with its shape)
//   check layout            fails the script when the shown layout has faults (see layout_check.h)
//   quit
//
// Blank lines and lines starting with # are skipped. ParseScript reports the first bad line;
// ScriptRunner::Step is called once per frame before the frame runs.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/math.h"

namespace platform {

struct ScriptCommand {
  enum class Kind { Wait, Tap, Drag, Key, Text, Shot, Size, Check, Quit };
  Kind kind = Kind::Wait;
  int line = 0;
  int frames = 0;
  Vec2 a{0}, b{0};  // size: a is the width and height
  // Where a and b count from, as fractions of the canvas (0: left or bottom, 0.5, 1).
  Vec2 aFrom{0}, bFrom{0};
  // The canvas points of a and b on the canvas shown now.
  Vec2 PointA() const;
  Vec2 PointB() const;
  std::string text;  // key name, typed text or file
};

struct ScriptParseResult {
  std::vector<ScriptCommand> commands;
  std::string error;  // "line 3: ..." when the script is bad
  bool ok() const { return error.empty(); }
};

ScriptParseResult ParseScript(const std::string& source);

// Scripts are short; a longer file is refused rather than read without end.
inline constexpr std::size_t MaxScriptBytes = 1 << 20;
// Reads and parses a script: a file, or a stream read to its end (a pipe, /dev/stdin, <(...)).
// A folder, a missing file or more than MaxScriptBytes is refused; the error then names the file
// and the reason.
ScriptParseResult LoadScript(const std::string& path);

class ScriptRunner {
 public:
  // `shot` writes the picture of the frame being drawn; it returns false with a reason.
  using ShotFn = std::function<bool(const std::string& path, std::string* error)>;
  using ResizeFn = std::function<void(int width, int height)>;
  // Looks at the shown screen for `check WHAT`; answers the faults found (none: it passes).
  using CheckFn = std::function<std::vector<std::string>(const std::string& what)>;
  explicit ScriptRunner(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}
  // Who changes the window's size for `size` lines (without one, they fail the script).
  void OnResize(ResizeFn fn) { resize_ = std::move(fn); }
  void OnCheck(CheckFn fn) { check_ = std::move(fn); }

  // Queues this frame's input. Returns false once the script has finished (or failed).
  bool Step();
  // After the frame is drawn: takes the shots that were asked for in this frame.
  void AfterDraw(const ShotFn& shot);
  bool Finished() const { return finished_; }
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }
  bool QuitAsked() const { return quit_; }

 private:
  std::vector<ScriptCommand> commands_;
  ResizeFn resize_;
  CheckFn check_;
  size_t next_ = 0;
  int waitLeft_ = 0;
  // A tap or drag in progress.
  const ScriptCommand* gesture_ = nullptr;
  int gestureFrame_ = 0;
  std::vector<std::pair<std::string, int>> shots_;
  bool finished_ = false, quit_ = false;
  std::string error_;
};

}  // namespace platform
