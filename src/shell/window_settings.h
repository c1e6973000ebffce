#pragma once
// The desktop window remembered between runs: its place, size and full screen, kept in the
// settings store under keys of their own (Tavelon.Window*). F11 and the settings panel switch full
// screen here, so the window and the stored value change together.
#include <optional>

#include "platform/window.h"

namespace WindowSettings {

// The placement of the last run, or none (first run, or stored values that make no window: those
// are logged and left as they are).
std::optional<platform::WindowPlacement> Load();
// One transaction: a kill leaves the old placement or the new one.
void Save(const platform::WindowPlacement& placement);
// A window sized on the command line (--size) belongs to that run: from then on Save keeps the
// stored place and size as they are and stores only full screen.
void SetSizedByCommandLine(bool on);

// Whether there is a window that can go full screen (a desktop), and whether it is.
bool Available();
bool Fullscreen();
// Switches the window and stores the choice with the window's placement.
void SetFullscreen(bool on);
void ToggleFullscreen();

}  // namespace WindowSettings
