#pragma once
// The look of the screens and of the game screen's dialogs: one calm palette and a few widget
// makers, so every menu and dialog reads the same way.
#include <string>

#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace shell_style {

// Ivory paper, deep green felt, walnut and cream of a wooden board, one warm accent.
inline constexpr platform::Color Paper = platform::Color::Rgb(245, 240, 230);
inline constexpr platform::Color Felt = platform::Color::Rgb(47, 93, 80);
inline constexpr platform::Color FeltLight = platform::Color::Rgb(62, 114, 100);
inline constexpr platform::Color FeltDark = platform::Color::Rgb(36, 74, 63);
inline constexpr platform::Color Ink = platform::Color::Rgb(52, 46, 42);
inline constexpr platform::Color InkSoft = platform::Color::Rgb(112, 104, 96);
inline constexpr platform::Color Cream = platform::Color::Rgb(240, 217, 181);
inline constexpr platform::Color Walnut = platform::Color::Rgb(181, 136, 99);
inline constexpr platform::Color Accent = platform::Color::Rgb(224, 138, 60);
inline constexpr platform::Color Card = platform::Color::Rgb(255, 253, 249);
inline constexpr platform::Color Shadow = platform::Color::Rgb(60, 50, 40, 40);
inline constexpr platform::Color SecondaryFace = platform::Color::Rgb(218, 232, 225);

enum class ButtonKind { Primary, Secondary, Quiet };

// A rounded button whose label shows the keyed text; it clicks with a soft sound.
platform::Node* MakeKeyedButton(platform::Scene& s, platform::Node* parent, std::string name, std::string key,
                                platform::Vec2 pos, platform::Vec2 size, ButtonKind kind,
                                float fontSize = 34, bool cancelSound = false);
// Makes `button` its dialog's default answer (Enter presses it); returns it.
platform::Node* MarkDefault(platform::Node* button);
// A label showing the keyed text.
platform::Text* MakeKeyedText(platform::Scene& s, platform::Node* parent, std::string name, std::string key,
                              platform::Vec2 pos, platform::Vec2 size, float fontSize, platform::Color color);
// A dialog: hidden root stretched over the canvas with "Back Filter" and a "Frame" card of `size`.
struct DialogNodes {
  platform::Node* root;
  platform::Node* backFilter;
  platform::Node* frame;  // what the dialog's widgets go on
};
DialogNodes MakeDialogNodes(platform::Scene& s, platform::Node* canvas, std::string name, platform::Vec2 size);
// The same, returning the root (the card is root->Find("Frame")).
platform::Node* MakeDialog(platform::Scene& s, platform::Node* canvas, std::string name, platform::Vec2 size);
// The label Text of a button made by MakeKeyedButton.
platform::Text* ButtonLabel(platform::Node* button);
// A button in the same look whose label the code (or the server) texts: no keyed text overwrites it.
platform::Node* MakePlainButton(platform::Scene& s, platform::Node* parent, std::string name, platform::Vec2 pos,
                                platform::Vec2 size, ButtonKind kind, float fontSize, bool cancelSound = false);

}  // namespace shell_style
