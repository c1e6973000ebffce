// Game scripts: the script-mode parser, then the commands it accepts played into a small screen
// of widgets (a button, a text field, a scroll view) for a bounded number of frames.
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "platform/scene/script.h"
#include "platform/scene/testing.h"
#include "platform/ui/ui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Fresh();
  const platform::ScriptParseResult parsed = platform::ParseScript(std::string(fuzzsupport::Text(data, size)));
  FUZZ_CHECK(parsed.ok() || parsed.commands.empty());
  FUZZ_CHECK(parsed.ok() || parsed.error.rfind("line ", 0) == 0);
  int lastLine = 0;
  for (const platform::ScriptCommand& c : parsed.commands) {
    FUZZ_CHECK(c.line > lastLine);
    lastLine = c.line;
    FUZZ_CHECK(std::isfinite(c.a.x) && std::isfinite(c.a.y) && std::isfinite(c.b.x) && std::isfinite(c.b.y));
    FUZZ_CHECK(c.frames >= 0);
    if (c.kind == platform::ScriptCommand::Kind::Drag) FUZZ_CHECK(c.frames >= 1);
  }
  if (!parsed.ok()) return 0;

  platform::ScopedHeadlessScene world;
  platform::Scene& s = world.scene();
  platform::Node* canvas = s.CreateCanvas("Canvas");
  platform::MakeButton(s, canvas, "B", "B", {0, 0}, {200, 100});
  platform::MakeInputField(s, canvas, "F", "", {0, -300}, {400, 80});
  platform::MakeScrollView(s, canvas, "V", {0, 400}, {600, 200}, {600, 800});
  platform::ScriptRunner runner(parsed.commands);
  for (int frame = 0; frame < 300 && runner.Step(); ++frame) {
    world.Step();
    // No pictures are written while fuzzing; the script goes on as if they were.
    runner.AfterDraw([](const std::string&, std::string*) { return true; });
  }
  return 0;
}
