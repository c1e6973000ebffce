#pragma once
// The list of screens and what happens when the program shows its first one.
#include <string>
#include <string_view>

#include "platform/scene/scene.h"

inline constexpr const char* BootScreenName = "Boot";

// Registers, in this order, the boot screen (position 0), "Title" (1), "Game", "Help" and "Kifu",
// along with the fade overlay and the dialog animations, and starts the ad module's
// configuration. app/wiring calls it once, before loading a screen; later calls do nothing.
void RegisterScreens();

// Start-up routing: once, when the first screen has loaded, go on to "Title" from the boot
// screen; a run started on another screen loads the boot screen first and then that screen again.
void OnScreenLoadedForStartup(const std::string& name);
// Forgets the routing state (tests); with `routed` the start-up counts as done already.
void ResetStartupRouting(bool routed = false);
