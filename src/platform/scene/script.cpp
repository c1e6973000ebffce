/*
 * Turns script text into a list of commands and plays that list back as queued input, one step per
 * frame. Parsing checks every line before anything runs and stops at the first bad one, so the
 * runner receives either a whole script or none of it. The runner keeps its place between frames
 * in three pieces of state: the gesture in progress, the frames left to wait and the index of the
 * next command. Step goes before each frame and AfterDraw after it is drawn, because shots are
 * only noted by Step and are taken and cleared by AfterDraw.
 */
#include "platform/scene/script.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/charconv.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/scene/scene.h"

namespace platform {

namespace {

// "escape", "ctrl+z": the keys of a chord, none when a name is unknown.
std::vector<Key> ChordKeys(std::string_view name) {
  std::vector<Key> keys;
  while (true) {
    // Without a plus, find gives npos and substr(0, npos) takes the whole rest, so a single key is
    // a chord of one.
    const size_t plus = name.find('+');
    const Key k = KeyFromName(name.substr(0, plus));
    if (k == Key::Unknown) return {};
    keys.push_back(k);
    if (plus == std::string_view::npos) return keys;
    name.remove_prefix(plus + 1);
  }
}

// The whole string must be consumed, so "12px" fails. On failure `out` may already have been
// written; callers must go by the result alone.
bool ParseNumber(const std::string& s, float& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto r = FromChars(b, e, out);
  // "nan" and "inf" read as numbers too, but no point of the canvas is either.
  return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

// A coordinate: a number of canvas units, or one counted from the middle ("m", "m+40") or the far
// edge ("e-60") of the canvas; `from` is where it counts from.
bool ParseCoordinate(const std::string& s, float& out, float& from) {
  // Splits a coordinate into an offset and a fraction of the canvas: "e-60" gives out = -60 and
  // from = 1, "m" gives 0 and 0.5, a plain "360" gives 360 and 0. The canvas size is not applied
  // here, since it may change before the command runs.
  from = 0;
  if (s.empty() || (s[0] != 'm' && s[0] != 'e')) return ParseNumber(s, out);
  from = s[0] == 'm' ? 0.5f : 1.0f;
  if (s.size() == 1) return out = 0, true;
  // A sign must follow the letter, so "m40" is refused.
  if (s[1] != '+' && s[1] != '-') return false;
  if (!ParseNumber(s.substr(2), out)) return false;
  if (s[1] == '-') out = -out;
  return true;
}

bool ParseInt(const std::string& s, int& out) {
  const std::optional<int> v = WholeNumber<int>(s);
  if (v) out = *v;
  return v.has_value();
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  std::string x;
  while (in >> x) w.push_back(x);
  return w;
}

// The quoted argument of `text`, with \" \\ and \n.
bool ParseQuoted(const std::string& rest, std::string& out, std::string& why) {
  size_t i = rest.find_first_not_of(" \t");
  if (i == std::string::npos || rest[i] != '"') {
    why = "text needs a quoted argument";
    return false;
  }
  ++i;
  out.clear();
  for (; i < rest.size(); ++i) {
    const char c = rest[i];
    // A backslash makes the next character literal, except that n becomes a line break; this is
    // how \" gets past the closing quote test below. A backslash at the very end of the line has
    // nothing to escape and is kept as it is.
    if (c == '\\' && i + 1 < rest.size()) {
      const char n = rest[++i];
      out.push_back(n == 'n' ? '\n' : n);
    } else if (c == '"') {
      if (rest.find_first_not_of(" \t\r", i + 1) != std::string::npos) {
        why = "text has something after its closing quote";
        return false;
      }
      return true;
    } else {
      out.push_back(c);
    }
  }
  why = "text is missing its closing quote";
  return false;
}

}  // namespace

ScriptParseResult ParseScript(const std::string& source) {
  ScriptParseResult r;
  std::istringstream in(source);
  std::string line;
  int n = 0;
  // Drops the commands parsed so far, so a failed result never carries half a script. It returns
  // nothing, which is why callers write `return fail(...), r`.
  auto fail = [&](const std::string& why) {
    r.error = "line " + std::to_string(n) + ": " + why;
    r.commands.clear();
  };
  while (std::getline(in, line)) {
    ++n;
    // getline leaves the carriage return of a CRLF line in place.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto w = Words(line);
    if (w.empty() || w[0][0] == '#') continue;
    ScriptCommand c;
    c.line = n;
    const std::string& op = w[0];
    // `count` leaves out the command word itself, hence the + 1.
    auto needArgs = [&](size_t count) {
      if (w.size() != count + 1) {
        fail(op + " takes " + std::to_string(count) + " argument" + (count == 1 ? "" : "s"));
        return false;
      }
      return true;
    };
    if (op == "wait") {
      c.kind = ScriptCommand::Kind::Wait;
      if (!needArgs(1)) return r;
      if (!ParseInt(w[1], c.frames) || c.frames < 0) return fail("wait needs a frame count of 0 or more"), r;
    } else if (op == "tap") {
      c.kind = ScriptCommand::Kind::Tap;
      if (!needArgs(2)) return r;
      if (!ParseCoordinate(w[1], c.a.x, c.aFrom.x) || !ParseCoordinate(w[2], c.a.y, c.aFrom.y))
        return fail("tap needs two coordinates"), r;
    } else if (op == "drag") {
      c.kind = ScriptCommand::Kind::Drag;
      if (!needArgs(5)) return r;
      if (!ParseCoordinate(w[1], c.a.x, c.aFrom.x) || !ParseCoordinate(w[2], c.a.y, c.aFrom.y) ||
          !ParseCoordinate(w[3], c.b.x, c.bFrom.x) || !ParseCoordinate(w[4], c.b.y, c.bFrom.y) ||
          !ParseInt(w[5], c.frames) || c.frames < 1)
        return fail("drag needs X1 Y1 X2 Y2 and a frame count of 1 or more"), r;
    } else if (op == "key") {
      c.kind = ScriptCommand::Kind::Key;
      if (!needArgs(1)) return r;
      // Checked here so that Step can resolve the same text again and get at least one key.
      if (ChordKeys(w[1]).empty()) return fail("unknown key '" + w[1] + "'"), r;
      c.text = w[1];
    } else if (op == "text") {
      c.kind = ScriptCommand::Kind::Text;
      std::string why;
      // The argument is cut from the raw line, because splitting into words would lose the spacing
      // inside the quotes. The first "text" in the line is the command itself, as only whitespace
      // can stand before it.
      const size_t at = line.find("text") + 4;
      if (!ParseQuoted(line.substr(at), c.text, why)) return fail(why), r;
    } else if (op == "shot") {
      c.kind = ScriptCommand::Kind::Shot;
      if (!needArgs(1)) return r;
      c.text = w[1];
    } else if (op == "size") {
      c.kind = ScriptCommand::Kind::Size;
      if (!needArgs(2)) return r;
      int width = 0, height = 0;
      if (!ParseInt(w[1], width) || !ParseInt(w[2], height) || width < 64 || height < 64 || width > 8192 ||
          height > 8192)
        return fail("size needs a width and a height in pixels, 64 to 8192"), r;
      c.a = {static_cast<float>(width), static_cast<float>(height)};
    } else if (op == "check") {
      c.kind = ScriptCommand::Kind::Check;
      if (!needArgs(1)) return r;
      if (w[1] != "layout") return fail("check knows only 'layout'"), r;
      c.text = w[1];
    } else if (op == "quit") {
      c.kind = ScriptCommand::Kind::Quit;
      if (!needArgs(0)) return r;
    } else {
      return fail("unknown command '" + op + "'"), r;
    }
    r.commands.push_back(std::move(c));
  }
  return r;
}

// Worked out on each call, so a point follows the canvas as it is now: "m+40" across a canvas 720
// wide is 40 + 0.5 * 720 = 400, and 680 once the width is 1280.
Vec2 ScriptCommand::PointA() const { return a + aFrom * Vec2(CanvasWidth, CanvasHeight); }
Vec2 ScriptCommand::PointB() const { return b + bFrom * Vec2(CanvasWidth, CanvasHeight); }

ScriptParseResult LoadScript(const std::string& path) {
  const TextFileRead file = ReadTextStream(path, MaxScriptBytes);
  if (!file.ok()) {
    ScriptParseResult r;
    r.error = "cannot read script " + file.message;
    if (file.error == FileError::TooLarge) r.error += " (a script holds at most 1 MiB)";
    return r;
  }
  ScriptParseResult r = ParseScript(file.text);
  if (!r.ok()) r.error = path + ": " + r.error;
  return r;
}

// A gesture in progress comes first, then a wait, and only then new commands, so a command that
// takes frames is over before the next one starts. True means that a frame should still be run.
bool ScriptRunner::Step() {
  if (finished_) return false;
  if (gesture_) {
    ++gestureFrame_;
    const ScriptCommand& g = *gesture_;
    if (g.kind == ScriptCommand::Kind::Tap) {
      Input::QueuePointerUp(g.PointA());
      // The release uses up this frame; the next command starts on the following step.
      gesture_ = nullptr;
    } else if (gestureFrame_ <= g.frames) {
      // Runs from 1/frames to exactly 1, so the last move lands on the end point. With 20 frames a
      // drag takes 22 steps: the press, 20 moves and the release.
      const float t = static_cast<float>(gestureFrame_) / static_cast<float>(g.frames);
      Input::QueuePointerMove(g.PointA() + (g.PointB() - g.PointA()) * t);
    } else {
      Input::QueuePointerUp(g.PointB());
      gesture_ = nullptr;
    }
    return true;
  }
  if (waitLeft_ > 0) {
    --waitLeft_;
    return true;
  }
  // Commands that take no frame run together; the first one that takes a frame ends the step.
  while (next_ < commands_.size()) {
    const ScriptCommand& c = commands_[next_++];
    switch (c.kind) {
      case ScriptCommand::Kind::Wait:
        if (c.frames == 0) continue;
        // The current step counts as the first waited frame: "wait 3" leaves 2 here, and the next
        // command runs on the fourth step.
        waitLeft_ = c.frames - 1;
        return true;
      case ScriptCommand::Kind::Tap:
      case ScriptCommand::Kind::Drag:
        Input::QueuePointerMove(c.PointA());
        Input::QueuePointerDown(c.PointA());
        // Points into commands_, which must not change while a gesture is in progress.
        gesture_ = &c;
        gestureFrame_ = 0;
        return true;
      case ScriptCommand::Kind::Key:
      {
        // A chord ("ctrl+z"): all down in order, all up the frame after.
        const std::vector<Key> keys = ChordKeys(c.text);
        for (Key k : keys) Input::Queue({InputEvent::Kind::KeyDown, 0, {}, k, {}});
        // Released in reverse order, so for ctrl+z the z goes up before ctrl.
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) Input::Queue({InputEvent::Kind::KeyUp, 0, {}, *it, {}});
        return true;
      }
      case ScriptCommand::Kind::Text:
        Input::QueueText(c.text);
        return true;
      case ScriptCommand::Kind::Shot:
        // The picture of the frame about to be drawn.
        shots_.emplace_back(c.text, c.line);
        continue;
      case ScriptCommand::Kind::Size:
        if (!shots_.empty()) {
          // Steps back to meet this same line again on the next step. That only gets past here
          // once AfterDraw has emptied shots_.
          --next_;  // the pictures asked for first are of the window as it is
          return true;
        }
        if (!resize_) {
          error_ = "line " + std::to_string(c.line) + ": size: this run cannot change its window";
          finished_ = true;
          return false;
        }
        resize_(static_cast<int>(c.a.x), static_cast<int>(c.a.y));
        return true;
      case ScriptCommand::Kind::Check: {
        if (!check_) {
          error_ = "line " + std::to_string(c.line) + ": check: this run cannot look at its screen";
          finished_ = true;
          return false;
        }
        const std::vector<std::string> faults = check_(c.text);
        // A check that passes takes no frame, so the next command runs in the same step.
        if (faults.empty()) continue;
        error_ = "line " + std::to_string(c.line) + ": check " + c.text + ": " + std::to_string(faults.size()) + " fault" +
                 (faults.size() == 1 ? "" : "s");
        for (const std::string& f : faults) error_ += "\n  " + f;
        finished_ = true;
        return false;
      }
      case ScriptCommand::Kind::Quit:
        quit_ = true;
        finished_ = true;
        // With shots waiting, this step still answers true although finished_ is set; the next
        // call then returns false at the top.
        return !shots_.empty();  // one more frame to take pending shots
    }
  }
  finished_ = true;
  return !shots_.empty();
}

void ScriptRunner::AfterDraw(const ShotFn& shot) {
  for (auto& [path, line] : shots_) {
    std::string why;
    // Only the first error is kept, but the remaining shots are still attempted.
    if (!shot(path, &why) && error_.empty()) {
      error_ = "line " + std::to_string(line) + ": shot " + path + ": " + why;
      finished_ = true;
    }
  }
  shots_.clear();
}

}  // namespace platform
