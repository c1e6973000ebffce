#pragma once
// What the game screen explains around the board: the "Check!" banner, the one-line reason for a
// refused touch, the "?" legend of the board's marks, and the button that brings a result panel
// back after "View the board". Each widget is built by itself and placed by one call, so a layout
// can put it where it fits.
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

class PieceManager;
class BoardView;

class GameGuide {
 public:
  // Seconds the banner and the reason line stay, then fade.
  static constexpr float BannerTime = 1.0f;
  static constexpr float ReasonTime = 2.6f;
  static constexpr float FadeTime = 0.35f;

  platform::Node* checkBanner = nullptr;
  platform::Node* reasonLine = nullptr;
  platform::Text* reasonText = nullptr;
  platform::Node* legendButton = nullptr;
  platform::Node* legendPanel = nullptr;
  platform::Node* resultBackButton = nullptr;

  PieceManager* pm = nullptr;

  // `board` gives the legend the board's own marker pictures.
  void Build(platform::Scene& s, platform::Node* canvas, const BoardView* board);
  // Default places (portrait).
  void PlaceCheckBanner(platform::Vec2 pos);
  void PlaceReasonLine(platform::Vec2 pos);
  void PlaceLegendButton(platform::Vec2 pos);
  void PlaceResultBackButton(platform::Vec2 pos);

  void ShowCheckBanner();
  void HideCheckBanner();
  void ShowReason(std::string_view textKey);
  // Something the player must not miss (a save that failed): the same line, over everything of
  // the screen, shown twice as long.
  void ShowNotice(std::string_view textKey);
  const std::string& ReasonKey() const { return reasonKey_; }

  void OpenLegend();
  void CloseLegend();
  bool LegendOpen() const;

  // "View the board": hides `panel` and offers the button that shows it again.
  void SeeBoard(platform::Node* panel);
  void BringResultBack();

  // Every frame: timers, the first-game legend, and the result button's state.
  void Update(float deltaTime);

 private:
  void SetAlpha(platform::Node* n, float a);
  float bannerTimer_ = 0, reasonTimer_ = 0;
  std::string reasonKey_;
  platform::Node* hiddenPanel_ = nullptr;
  bool legendChecked_ = false;
};
