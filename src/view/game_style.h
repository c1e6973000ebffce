#pragma once
// The game screen's look, shared by its parts (the HUD, the guide, the lesson parts, the move
// list): one palette and the keyed label.
#include <string>

#include "platform/ui/ui.h"

namespace game_style {

// Deep felt around the board, ivory and walnut tags, one warm accent.
inline constexpr platform::Color Felt = platform::Color::Rgb(33, 58, 52);
inline constexpr platform::Color FeltLight = platform::Color::Rgb(52, 86, 76);
inline constexpr platform::Color Paper = platform::Color::Rgb(246, 241, 231);
inline constexpr platform::Color Ink = platform::Color::Rgb(48, 42, 38);
inline constexpr platform::Color Ebony = platform::Color::Rgb(44, 38, 36);
inline constexpr platform::Color Accent = platform::Color::Rgb(236, 160, 64);
inline constexpr platform::Color Card = platform::Color::Rgb(255, 252, 246);
inline constexpr platform::Color CounterPlate = platform::Color::Rgb(226, 214, 190);  // a light square's tone

// `t`, given a KeyedText for `key`: it shows the key's text and follows language changes.
platform::Text* Keyed(platform::Text* t, const std::string& key);

}  // namespace game_style
