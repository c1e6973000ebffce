#pragma once
// The pictures of the board made by code: piece models (surfaces of revolution, the knight an
// extruded profile) with two material slots, the 2D piece pictures, the board squares, markers,
// rings and the seven square-control tiles. Built once per game screen.
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "chess/chess_types.h"
#include "platform/scene/world.h"

namespace view_art {

// Side of a square in scene units.
inline constexpr float ModelSize = 0.4445f;

// Two material slots per piece: slot 0 the body, slot 1 the base and trim.
struct PieceMaterials {
  std::shared_ptr<platform::Material> matWhite, matWhiteNone, matBlack, matBlackNone;
};
PieceMaterials MakePieceMaterials();

// The six model meshes by PieceType, each with exactly two sub-meshes (body, trim). The model's
// origin is the centre of its base; it stands along +Y and faces +X (the knight's head).
std::array<std::shared_ptr<platform::Mesh>, 6> MakePieceMeshes();

// A polygon in the X-Y plane (any simple polygon, either winding) as triangles.
std::vector<uint32_t> Triangulate(const std::vector<platform::Vec2>& polygon);
// The polygon extruded along Z by `depth`, centred on z = 0, with flat normals.
std::shared_ptr<platform::Mesh> Extrude(const std::vector<platform::Vec2>& polygon, float depth);

// 2D pictures: chess glyphs of the text engine when it can draw them, else drawn shapes.
// Index by PieceType; `white` picks the side.
std::array<std::shared_ptr<platform::Sprite>, 6> MakePieceSprites(bool white, float worldSize);

// Board squares as one mesh with two sub-meshes (light squares, dark squares) laid out in the
// board's local space: square (x, y) centred at `origin` + (y, 0, -x) * ModelSize.
std::shared_ptr<platform::Mesh> MakeSquaresMesh(platform::Vec3 origin, float inset = 0.0f);

// Marker and ring pictures (white; tinted by the renderer's colour).
std::shared_ptr<platform::Sprite> MakeMoveSprite(float worldSize);
std::shared_ptr<platform::Sprite> MakeAttackSprite(float worldSize);
std::shared_ptr<platform::Sprite> MakeRingSprite(float worldSize);
std::shared_ptr<platform::Sprite> MakeHighlightSprite(float worldSize);
// The hint's two squares: a thick frame with a light wash inside.
std::shared_ptr<platform::Sprite> MakeHintSprite(float worldSize);
// The square of a king in check: a red glow, strongest at the middle (tinted by the renderer).
std::shared_ptr<platform::Sprite> MakeCheckSprite(float worldSize);
// One short line of text (a file letter, a rank number) in white, `worldHeight` high; a blank
// picture where the text engine draws nothing (headless).
std::shared_ptr<platform::Sprite> MakeLabelSprite(std::string_view text, float worldHeight);
// The seven square-control states: White controls once / more, Black once / more, balanced,
// White ahead, Black ahead.
std::array<std::shared_ptr<platform::Sprite>, 7> MakeDominanceSprites(float worldSize);

// The game's icon, `size` pixels square: the knight on a corner of the board, in a rounded square
// with clear corners.
std::shared_ptr<platform::Texture> MakeIconPicture(int size);

// A wood-grain texture for the board squares (light or dark), deterministic.
std::shared_ptr<platform::Texture> MakeWoodTexture(platform::Color base, int seed);

}  // namespace view_art
