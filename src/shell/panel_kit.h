#pragma once
// Widgets shared by the game-setup and settings panels: big choice chips, switch rows, a styled
// choice list and the effects-volume stepper. Everything is sized for a finger on the 720x1280
// canvas (rows of 88 units) and every label shows a keyed text.
#include <string>
#include <vector>

#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace panel_kit {

inline constexpr float RowHeight = 88.0f;
inline constexpr float FrameWidth = 680.0f;

// A left-aligned caption of a row.
platform::Text* MakeRowLabel(platform::Scene& s, platform::Node* parent, std::string name, std::string key,
                             platform::Vec2 pos, platform::Vec2 size, float fontSize = 32);
// A small explanation under a row.
platform::Text* MakeHint(platform::Scene& s, platform::Node* parent, std::string name, std::string key,
                         platform::Vec2 pos, platform::Vec2 size, float fontSize = 24);

// One of a group of rounded chips; the chosen one is filled with the accent green.
platform::Toggle* MakeChoiceChip(platform::Scene& s, platform::Node* parent, std::string name, std::string key,
                                 platform::Vec2 pos, platform::Vec2 size, platform::ToggleGroup* group);

// A whole row that switches something on and off: caption on the left, a pill switch on the
// right. The row itself is the tap target.
platform::Toggle* MakeSwitchRow(platform::Scene& s, platform::Node* parent, std::string name, std::string key,
                                platform::Vec2 pos, float width);

// A row of the kit (a switch row, the volume row, a choice list) placed at `pos` and `width` wide when the canvas
// is wide: what stands at its left end keeps to the left end, what stands at its right end keeps
// to the right end, and what spans its middle (the caption) gives up the difference.
platform::Node* InLandscapeRow(platform::Node* row, platform::Vec2 pos, float width);
template <class T>
T* InLandscapeRow(T* c, platform::Vec2 pos, float width) {
  if (c) InLandscapeRow(c->NodePtr(), pos, width);
  return c;
}

// A button of the kit (MakeKeyedButton) at another place and size when the canvas is wide, its
// face and label sized with it.
platform::Node* InLandscapeButton(platform::Node* button, platform::Vec2 pos, platform::Vec2 size);

// A choice list in the panels' look.
platform::Dropdown* MakeChoiceList(platform::Scene& s, platform::Node* parent, std::string name,
                                   platform::Vec2 pos, platform::Vec2 size);

// Replaces the entries by `texts`, keeping the selection and showing it.
void SetOptionTexts(platform::Dropdown* dropdown, const std::vector<std::string>& texts);

// Effects volume in five steps, with "-" and "+" buttons; writes the stored volume at once.
class VolumeStepper : public platform::ComponentOf<VolumeStepper> {
 public:
  static constexpr int Steps = 5;
  std::vector<platform::Image*> segments;

  // The step the stored effects volume stands at (0..Steps).
  static int CurrentStep();
  void SetStep(int step);
  void Refresh();
  void OnShow() override { Refresh(); }
  void Remap(const platform::CopyContext& ctx) override;
};

VolumeStepper* MakeVolumeRow(platform::Scene& s, platform::Node* parent, std::string name, std::string key,
                             platform::Vec2 pos, float width);

}  // namespace panel_kit

