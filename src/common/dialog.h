#pragma once
// Dialogs open with a short animation and close with one; the back key returns to a screen.
#include <memory>
#include <string>

#include "platform/scene/node.h"
#include "platform/ui/ui.h"

// Attached to every dialog: children "Frame" (the box) and "Back Filter" (the dimmed backdrop).
class DialogOpenClose : public platform::ComponentOf<DialogOpenClose> {
 public:
  static constexpr const char* FrameOpenAnimation = "Animation/DialogFrameOpenAnimation";
  static constexpr const char* FilterOpenAnimation = "Animation/DialogFilterOpenAnimation";
  static constexpr const char* FrameCloseAnimation = "Animation/DialogFrameCloseAnimation";
  static constexpr const char* FilterCloseAnimation = "Animation/DialogFilterCloseAnimation";

  platform::Node* frame = nullptr;
  platform::Node* backFilter = nullptr;
  platform::AnimationPlayer* frameAnim = nullptr;
  platform::AnimationPlayer* backFilterAnim = nullptr;
  std::shared_ptr<const platform::AnimationClip> dialogFrameOpenAnim, dialogFrameCloseAnim;
  std::shared_ptr<const platform::AnimationClip> dialogFilterOpenAnim, dialogFilterCloseAnim;
  float closeTimer = 1.0f;
  bool closeFlg = false;
  bool tapedFlg = false;
  bool fast = false;

  void Open();
  void Close();
  void Tap();

  void OnShow() override;
  void Update() override;
  void Remap(const platform::CopyContext& ctx) override;

  // The four built-in animations (start-up; RegisterScreens does it).
  static void RegisterAnimations();
};

// The back key on a screen with a way back.
class EscapeManager : public platform::ComponentOf<EscapeManager> {
 public:
  std::string sceneName;
  void Update() override;
};
