#pragma once
// The list of screens and what happens when the program shows its first one.
#include <string>
#include <string_view>

#include "platform/scene/scene.h"

inline constexpr const char* BootScreenName = "Boot";

// Registers, in this order, the boot screen (position 0), "Title" (1), then "Game", "Help" and
// "Kifu", along with the fade overlay and the dialog animations, and connects the language
// setting to the text table. The game's main calls it once, first, before loading a screen.
// "Game", "Help" and "Kifu" are short "coming soon" pages with a way back to the title until their
// own code registers them (platform::RegisterScreen with the same name replaces the page and keeps
// its position; a screen registered before this call is left alone).
void RegisterScreens();

// What the boot screen adds besides the shell's own start-up (the application controller).
void SetBootContent(platform::ScreenBuilder builder);

// Start-up routing: once, when the first screen has loaded, go on to "Title" from the boot
// screen; a run started on another screen loads the boot screen first and then that screen again.
void OnScreenLoadedForStartup(const std::string& name);
// Forgets the routing state (tests); with `routed` the start-up counts as done already.
void ResetStartupRouting(bool routed = false);
