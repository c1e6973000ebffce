/*
 * Runs a dialog's opening and closing, and gives the back key its meaning on a screen.
 * RegisterAnimations has to run before a dialog is shown, because OnShow looks the clips up by
 * name and starts the opening ones. Close only starts the closing clips and a countdown; Update
 * runs that down and then switches the node off. EscapeManager closes one dialog per press and
 * changes the scene when it finds none to close.
 */
#include "common/dialog.h"

#include "common/scene_change.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/scene/scene.h"

using namespace platform;

namespace {

// The second track is added only when keys2 has entries, so a clip with one property leaves out
// the last two arguments.
std::shared_ptr<const AnimationClip> Clip(std::string name, AnimProperty prop, std::vector<AnimationKey> keys,
                                          AnimProperty prop2 = AnimProperty::Alpha,
                                          std::vector<AnimationKey> keys2 = {}) {
  auto c = std::make_shared<AnimationClip>();
  c->name = std::move(name);
  c->tracks.push_back(AnimationTrack{"", prop, std::move(keys)});
  if (!keys2.empty()) c->tracks.push_back(AnimationTrack{"", prop2, std::move(keys2)});
  return c;
}

}  // namespace

void DialogOpenClose::RegisterAnimations() {
  // A gentle pop: the box grows from 90% while it fades in; the backdrop just fades.
  RegisterAnimationClip(FrameOpenAnimation,
                        Clip(FrameOpenAnimation, AnimProperty::Scale,
                             {{0.0f, Vec3(0.9f)}, {0.12f, Vec3(1.03f)}, {0.2f, Vec3(1.0f)}}, AnimProperty::Alpha,
                             {{0.0f, Vec3(0.0f)}, {0.12f, Vec3(1.0f)}}));
  RegisterAnimationClip(FilterOpenAnimation,
                        Clip(FilterOpenAnimation, AnimProperty::Alpha, {{0.0f, Vec3(0.0f)}, {0.2f, Vec3(1.0f)}}));
  RegisterAnimationClip(FrameCloseAnimation,
                        Clip(FrameCloseAnimation, AnimProperty::Scale, {{0.0f, Vec3(1.0f)}, {0.2f, Vec3(0.92f)}},
                             AnimProperty::Alpha, {{0.0f, Vec3(1.0f)}, {0.2f, Vec3(0.0f)}}));
  RegisterAnimationClip(FilterCloseAnimation,
                        Clip(FilterCloseAnimation, AnimProperty::Alpha, {{0.0f, Vec3(1.0f)}, {0.28f, Vec3(0.0f)}}));
}

// Clears both flags, so a dialog that was closed before can be closed again. Children and clips
// are looked up on each show, and a missing one just skips its animation.
void DialogOpenClose::OnShow() {
  closeFlg = false;
  tapedFlg = false;
  frame = GetNode().Find("Frame");
  backFilter = GetNode().Find("Back Filter");
  frameAnim = frame ? frame->GetOrAddComponent<AnimationPlayer>() : nullptr;
  backFilterAnim = backFilter ? backFilter->GetOrAddComponent<AnimationPlayer>() : nullptr;
  dialogFrameOpenAnim = FindAnimationClip(FrameOpenAnimation);
  dialogFilterOpenAnim = FindAnimationClip(FilterOpenAnimation);
  dialogFrameCloseAnim = FindAnimationClip(FrameCloseAnimation);
  dialogFilterCloseAnim = FindAnimationClip(FilterCloseAnimation);
  if (!dialogFrameOpenAnim || !dialogFrameCloseAnim) {
    Log("DialogOpenClose: dialog animations are not registered; {} opens without them", GetNode().Name());
  }
  // The speed stays set on the players, so the closing clips run at it too.
  const float speed = fast ? 1.5f : 1.0f;
  if (frameAnim) {
    frameAnim->speed = speed;
    if (dialogFrameOpenAnim) frameAnim->Play(dialogFrameOpenAnim);
  }
  if (backFilterAnim) {
    backFilterAnim->speed = speed;
    if (dialogFilterOpenAnim) backFilterAnim->Play(dialogFilterOpenAnim);
  }
}

void DialogOpenClose::Open() { GetNode().SetActive(true); }

void DialogOpenClose::Close() {
  // Stays set until the next OnShow, so further taps during the closing neither restart the clips
  // nor extend the countdown.
  if (tapedFlg) return;
  if (frameAnim && dialogFrameCloseAnim) frameAnim->Play(dialogFrameCloseAnim);
  if (backFilterAnim && dialogFilterCloseAnim) backFilterAnim->Play(dialogFilterCloseAnim);
  if (frame) frame->SetActive(true);
  if (backFilter) backFilter->SetActive(true);
  closeFlg = true;
  tapedFlg = true;
  // Outlasts the longest closing clip, the backdrop's 0.28 s; when fast, that clip takes 0.28 /
  // 1.5 = 0.19 s against 0.33 s.
  closeTimer = fast ? 0.33333334f : 0.5f;
}

void DialogOpenClose::Tap() { Close(); }

void DialogOpenClose::Update() {
  if (!closeFlg) return;
  double dt = FrameLoop::Main().DeltaTime();
  // A frame with no elapsed time counts as 15 ms, so the dialog still closes while time stands
  // still: 0.5 s takes 34 such frames.
  if (dt == 0.0) dt = 0.015;
  closeTimer -= static_cast<float>(dt);
  if (closeTimer < 0.0f) {
    closeFlg = false;
    GetNode().SetActive(false);
  }
}

// In a copied dialog these pointers still lead to the original's nodes and players until they are
// mapped. The clips are shared and need no mapping.
void DialogOpenClose::Remap(const CopyContext& ctx) {
  frame = ctx.Map(frame);
  backFilter = ctx.Map(backFilter);
  frameAnim = ctx.Map(frameAnim);
  backFilterAnim = ctx.Map(backFilterAnim);
}

void EscapeManager::Update() {
  if (!Input::BackKeyDown()) return;
  // One layer a press: a dialog open on the screen closes before the screen is left.
  for (DialogOpenClose* d : Scene::Main().FindAll<DialogOpenClose>()) {
    // A dialog already closing is passed over, so a second press reaches the next dialog or the
    // scene change.
    if (!d->closeFlg) {
      d->Close();
      return;
    }
  }
  if (sceneName.empty()) {
    Log("EscapeManager: no screen to go back to on {}", GetNode().Name());
    return;
  }
  SceneChange::FadeInOut(sceneName);
}
