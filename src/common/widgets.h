#pragma once
// Small reusable widgets of the screens, and the components that give labels their keyed text and
// buttons their sounds.
#include <string>

#include "common/localization.h"
#include "platform/routine.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/ui/ui.h"

// Gives its label the text of `key` in the current language, and again whenever it changes.
class LocalizationLabel : public platform::ComponentOf<LocalizationLabel> {
 public:
  platform::Text* text = nullptr;  // the node's own Text when not set
  std::string key;

  void OnShow() override;
  bool UsesUpdate() const override { return false; }
  void Remap(const platform::CopyContext& ctx) override;
  // Switches the label to another key (shows it at once when shown).
  void SetKey(std::string newKey);
  // The reference the text table keeps of this label.
  static LocalizedLabelRef RefFor(platform::Text* text);
};

// Plays a clip by name; with _playOnShow it starts when its node is shown (screen music).
class PlaySound : public platform::ComponentOf<PlaySound> {
 public:
  bool _bgm = false;
  std::string _name;
  bool _playOnShow = false;

  void OnShow() override;
  void Play();
  void Stop();
};

// The click sound of a button. Silent in the frame it becomes active, so toggles set while a
// panel opens make no noise.
class ButtonSound : public platform::ComponentOf<ButtonSound> {
 public:
  bool update = false;

  void OnShow() override { update = false; }
  void Update() override { update = true; }
  void Play(bool cancel);
};

// Adds a ButtonSound to a button and plays it on each click.
void AddButtonSound(platform::Node* button, bool cancel = false);

// A button that repeats while held: after firstLongPressIntervalSeconds, onLongPress fires each
// time longPressIntervalSeconds have gone by.
class ButtonExtention : public platform::Button {
 public:
  float firstLongPressIntervalSeconds = 0.5f;
  float longPressIntervalSeconds = 0.1f;
  platform::Signal<> onLongPress;

  std::unique_ptr<platform::Component> Clone() const override { return std::make_unique<ButtonExtention>(*this); }
  void OnPointerDown(const platform::PointerEventData& e) override;
  void OnPointerUp(const platform::PointerEventData& e) override;
  void OnHide() override;
  void Update() override;
  bool IsLongPressing() const { return pressing_ && firstDone_; }

 private:
  bool pressing_ = false;
  bool firstDone_ = false;
  float elapsed_ = 0.0f;
};

// A button that forgives a finger drifting a little: released within rangeSize units of where it
// was pressed, anywhere, it clicks.
class ButtonRectSet : public platform::Button {
 public:
  float rangeSize = 40.0f;

  std::unique_ptr<platform::Component> Clone() const override { return std::make_unique<ButtonRectSet>(*this); }
  void OnPointerClick(const platform::PointerEventData&) override {}  // decided on release instead
  void OnPointerDown(const platform::PointerEventData& e) override;
  void Update() override;

 private:
  bool pressedOnMe_ = false;
  platform::Vec2 pressAt_{0};
};

// Shows `onimg` while its toggle is on, else `offimg`.
class ToggleImage : public platform::ComponentOf<ToggleImage> {
 public:
  platform::Toggle* toggle = nullptr;  // the node's own Toggle when not set
  platform::Node* onimg = nullptr;
  platform::Node* offimg = nullptr;

  void Update() override;
  void Remap(const platform::CopyContext& ctx) override;
};

// Slides a panel up to UpPosiionY or back down to 0, fading its backdrop on the way.
class SlideButton : public platform::ComponentOf<SlideButton> {
 public:
  static constexpr float UpPosiionY = 670.0f;
  static constexpr float defaltAlpha = 0.5f;
  float moveSpeed = 5.0f;  // units per frame
  platform::Node* arrow = nullptr;
  platform::Node* background = nullptr;
  platform::Image* backImage = nullptr;
  platform::Button* button = nullptr;  // the node's own Button when not set

  void OnClick();
  bool IsMoving() const { return moving_; }
  void Remap(const platform::CopyContext& ctx) override;
  SlideButton() = default;
  SlideButton(const SlideButton& o);

 private:
  platform::Routine Move(bool up);
  bool moving_ = false;
  platform::RoutineScope scope_;
};

// Pages of a scroll view: a drag ends by easing to the nearest page.
class ScrollSnapSelector : public platform::ComponentOf<ScrollSnapSelector> {
 public:
  platform::ScrollRect* scrollRect = nullptr;  // the node's own ScrollRect when not set
  int horizontalPages = 3;
  int verticalPages = 3;
  float smooth = 10.0f;

  void Update() override;
  void Remap(const platform::CopyContext& ctx) override;
  platform::Vec2 Target() const { return target_; }
  // Page index on each axis for a normalised position.
  static int PageFor(float position, int pages);

 private:
  bool wasDragging_ = false;
  bool hasTarget_ = false;
  platform::Vec2 target_{0};
};

namespace MG {

// Letterboxes a camera to a design aspect (9 by 16) on any screen.
class AdjustAspect : public platform::ComponentOf<AdjustAspect> {
 public:
  platform::Camera* camera = nullptr;  // the node's own Camera when not set
  float Width = 9.0f;
  float Height = 16.0f;

  void OnShow() override;
  void Remap(const platform::CopyContext& ctx) override;
  // The viewport (left, bottom, width, height) for a design of w x h on a W x H screen; applied to
  // `camera` when there is one.
  static platform::Vec4 Adjust(platform::Camera* camera, float w, float h, float W, float H);
};

}  // namespace MG

// A screen with a board at the left of a wide canvas and a column of parts at its right: on a
// canvas longer than the bare one the column keeps to the right edge (the board, centred in what
// is left, stays in the middle of its room), and upright the parts along the top (within
// `topBand` of it) keep to the top and those along the foot to the foot.
void PinBoardScreen(platform::Node* root, float topBand = 100);
