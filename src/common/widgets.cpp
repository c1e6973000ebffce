/*
 * Runs the screens' small widgets from their node callbacks: showing a node texts labels, starts
 * sounds and fits a camera's viewport, per-frame updates drive held buttons, toggle pictures and
 * page snapping, and a routine slides panels. Several widgets look up a sibling component on first
 * use when the layout left it unset. Remap points a copied widget's stored pointers at the copy's
 * own parts, so a new pointer field has to be mapped there too. Sounds are asked of SoundManager
 * by clip name, and keyed texts of Localization, which is handed a reference back to the label.
 */
#include "common/widgets.h"

#include <algorithm>
#include <cmath>

#include "common/sound_manager.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene/scene.h"

using namespace platform;

// --- LocalizationLabel -------------------------------------------------------------------------

LocalizedLabelRef LocalizationLabel::RefFor(Text* t) {
  NodeRef node = t ? t->NodePtr() : nullptr;
  return LocalizedLabelRef{
      [node, t] {
        // The Text is looked for by address among the node's components and not dereferenced, so
        // the check also works after the Text was removed from a node that lives on. A null Text
        // gives a null node and so counts as gone.
        Node* n = node.Get();
        if (!n || n->IsDestroyed()) return false;
        for (const auto& c : n->Components()) {
          if (c.get() == t) return true;
        }
        return false;
      },
      t, [t](const std::string& s) { t->text = s; }};
}

void LocalizationLabel::OnShow() {
  if (!text) text = GetNode().GetComponent<Text>();
  // An empty key leaves the label's present text alone.
  if (!text || key.empty()) return;
  Localization::SetLocalizationText(key, RefFor(text));
}

void LocalizationLabel::SetKey(std::string newKey) {
  key = std::move(newKey);
  // A hidden label only stores the key; OnShow applies it when the node is next shown.
  if (IsActiveAndEnabled()) OnShow();
}

void LocalizationLabel::Remap(const CopyContext& ctx) { text = ctx.Map(text); }

// --- sounds ------------------------------------------------------------------------------------

void PlaySound::OnShow() {
  if (_playOnShow) Play();
}

void PlaySound::Play() {
  if (_bgm) {
    SoundManager::PlayBgm(_name);
  } else {
    SoundManager::PlaySe(_name, false);
  }
}

void PlaySound::Stop() {
  // Music is stopped whatever clip is playing, as there is one music player; an effect is stopped
  // by its name.
  if (_bgm) {
    SoundManager::StopBgm();
  } else {
    SoundManager::StopSe(_name);
  }
}

void ButtonSound::Play(bool cancel) {
  if (!update) return;
  SoundManager::PlaySe(cancel ? "cancel2" : "button2", false);
}

// Call it once per button: the ButtonSound is reused, but each call adds another click listener. A
// node without a Button gets the component and no listener.
void AddButtonSound(Node* button, bool cancel) {
  if (!button) return;
  auto* sound = button->GetOrAddComponent<ButtonSound>();
  auto* b = button->GetComponent<Button>();
  if (!b) return;
  NodeRef ref = button;
  b->onClick.AddListener([ref, sound, cancel] {
    // The pointer is compared with the node's present ButtonSound before it is used, so a click
    // after the node or the component has gone plays nothing.
    if (ref && ref->GetComponent<ButtonSound>() == sound) sound->Play(cancel);
  });
}

// --- ButtonExtention ---------------------------------------------------------------------------

void ButtonExtention::OnPointerDown(const PointerEventData& e) {
  Button::OnPointerDown(e);
  pressing_ = true;
  firstDone_ = false;
  elapsed_ = 0.0f;
}

void ButtonExtention::OnPointerUp(const PointerEventData& e) {
  Button::OnPointerUp(e);
  pressing_ = false;
  firstDone_ = false;
  elapsed_ = 0.0f;
}

// A button hidden while held may not see the release, so the press is dropped here; otherwise it
// could go on repeating when shown again.
void ButtonExtention::OnHide() {
  Button::OnHide();
  pressing_ = false;
  firstDone_ = false;
  elapsed_ = 0.0f;
}

void ButtonExtention::Update() {
  Button::Update();
  // While the button is not interactable the hold time stands still, but the press itself is kept.
  if (!pressing_ || !IsInteractable()) return;
  elapsed_ += static_cast<float>(FrameLoop::Main().DeltaTime());
  if (!firstDone_) {
    if (elapsed_ < firstLongPressIntervalSeconds) return;
    firstDone_ = true;
    // Only the first wait is taken off, so time beyond it counts towards the repeats. With the
    // default 0.5 and 0.1, a frame that brings the hold to 0.72 leaves 0.22: two repeats fire and
    // 0.02 carries over.
    elapsed_ -= firstLongPressIntervalSeconds;
  }
  // One long frame can fire several repeats. The test for a positive interval keeps a zero
  // interval from looping forever.
  while (elapsed_ >= longPressIntervalSeconds && longPressIntervalSeconds > 0.0f) {
    elapsed_ -= longPressIntervalSeconds;
    onLongPress.Invoke();
  }
}

// --- ButtonRectSet -----------------------------------------------------------------------------

void ButtonRectSet::OnPointerDown(const PointerEventData& e) {
  Button::OnPointerDown(e);
  pressedOnMe_ = true;
  pressAt_ = e.position;
}

// Watches the global release instead of OnPointerUp, so letting go outside the button still
// counts. With a rangeSize of 40, a drift of (24, 32) is exactly 40 and clicks, while (30, 30) is
// about 42.4 and does not.
void ButtonRectSet::Update() {
  Button::Update();
  if (!pressedOnMe_ || !Input::GetMouseButtonUp(0)) return;
  pressedOnMe_ = false;
  const Vec2 d = Input::MousePosition() - pressAt_;
  if (std::sqrt(d.x * d.x + d.y * d.y) <= rangeSize && IsInteractable()) onClick.Invoke();
}

// --- ToggleImage -------------------------------------------------------------------------------

void ToggleImage::Update() {
  if (!toggle) toggle = GetNode().GetComponent<Toggle>();
  if (!toggle) return;
  const bool on = toggle->IsOn();
  // SetActive is called only when the picture's state differs, so the nodes are not switched again
  // each frame.
  if (onimg && onimg->ActiveSelf() != on) onimg->SetActive(on);
  if (offimg && offimg->ActiveSelf() == on) offimg->SetActive(!on);
}

void ToggleImage::Remap(const CopyContext& ctx) {
  toggle = ctx.Map(toggle);
  onimg = ctx.Map(onimg);
  offimg = ctx.Map(offimg);
}

// --- SlideButton -------------------------------------------------------------------------------

SlideButton::SlideButton(const SlideButton& o)
    : ComponentOf<SlideButton>(o),
      moveSpeed(o.moveSpeed),
      arrow(o.arrow),
      background(o.background),
      backImage(o.backImage),
      button(o.button) {}

void SlideButton::OnClick() {
  if (moving_ || !background) return;
  // The direction comes from where the panel stands, not from a stored flag, so a panel the layout
  // places at the top first slides down.
  const bool wasUp = background->Rect().anchoredPosition.y >= UpPosiionY;
  if (arrow) arrow->SetLocalEulerAngles(wasUp ? Vec3(180, 0, 0) : Vec3(0, 0, 0));
  scope_.Start(Move(!wasUp));
}

// Moves by a fixed step per frame, so its duration depends on the frame rate: 670 units at 5 a
// frame take 134 steps. The button is disabled and moving_ set until the end, which keeps a second
// slide from starting.
Routine SlideButton::Move(bool up) {
  if (!button) button = GetNode().GetComponent<Button>();
  moving_ = true;
  if (button) button->interactable = false;
  while (true) {
    float y = background->Rect().anchoredPosition.y + (up ? moveSpeed : -moveSpeed);
    const bool arrived = up ? y >= UpPosiionY : y <= 0.0f;
    // Clamped to the exact end, since OnClick compares with UpPosiionY to tell whether the panel
    // is up.
    if (arrived) y = up ? UpPosiionY : 0.0f;
    background->Rect().anchoredPosition.y = y;
    // The backdrop is clearest when the panel is up: alpha is 0.5 at y 0, 0.25 at 335 and 0 at
    // 670.
    if (backImage) backImage->color.a = (1.0f - y / UpPosiionY) * defaltAlpha;
    if (arrived) break;
    co_await NextFrame{};
  }
  if (button) button->interactable = true;
  moving_ = false;
}

void SlideButton::Remap(const CopyContext& ctx) {
  arrow = ctx.Map(arrow);
  background = ctx.Map(background);
  backImage = ctx.Map(backImage);
  button = ctx.Map(button);
}

// --- ScrollSnapSelector ------------------------------------------------------------------------

int ScrollSnapSelector::PageFor(float position, int pages) {
  // Fewer than two pages would divide by zero below. With 3 pages the step is 0.5, so position 0.6
  // rounds to page 1; positions beyond the ends are clamped to the first or last page.
  if (pages < 2) return 0;
  const float step = 1.0f / static_cast<float>(pages - 1);
  const int index = static_cast<int>(std::lround(position / step));
  return std::clamp(index, 0, pages - 1);
}

void ScrollSnapSelector::Update() {
  if (!scrollRect) scrollRect = GetNode().GetComponent<ScrollRect>();
  if (!scrollRect) return;
  if (scrollRect->IsDragging()) {
    wasDragging_ = true;
    return;
  }
  Vec2 pos = scrollRect->NormalizedPosition();
  // The first frame after a drag picks the target. An axis that does not scroll or has under two
  // pages keeps its present position, and the view's own movement is stopped so that it does not
  // work against the easing.
  if (wasDragging_) {
    wasDragging_ = false;
    hasTarget_ = true;
    target_ = pos;
    if (scrollRect->horizontal && horizontalPages >= 2) {
      target_.x = PageFor(pos.x, horizontalPages) / static_cast<float>(horizontalPages - 1);
    }
    if (scrollRect->vertical && verticalPages >= 2) {
      target_.y = PageFor(pos.y, verticalPages) / static_cast<float>(verticalPages - 1);
    }
    scrollRect->StopMovement();
  }
  // The target stays set after arrival, so the view is held on its page until the next drag.
  if (!hasTarget_) return;
  // Capped at 1 so that a long frame lands on the target instead of overshooting. At the default
  // smooth of 10, a frame of 0.02 s covers a fifth of the remaining way.
  const float k = std::min(1.0f, smooth * static_cast<float>(FrameLoop::Main().DeltaTime()));
  Vec2 next = pos + (target_ - pos) * k;
  if (std::fabs(target_.x - next.x) < 0.009f) next.x = target_.x;
  if (std::fabs(target_.y - next.y) < 0.009f) next.y = target_.y;
  if (next != pos) scrollRect->SetNormalizedPosition(next);
}

void ScrollSnapSelector::Remap(const CopyContext& ctx) { scrollRect = ctx.Map(scrollRect); }

// --- MG::AdjustAspect --------------------------------------------------------------------------

namespace MG {

Vec4 AdjustAspect::Adjust(Camera* cam, float w, float h, float W, float H) {
  Vec4 rect{0, 0, 1, 1};
  if (w > 0 && h > 0 && W > 0 && H > 0) {
    // Short side over long side, so the two shapes compare whichever way each is turned. A 9 by 16
    // design on 1080 x 2400 has 0.5625 against 0.45 and gets height 0.8, with bars of 0.1 above
    // and below; on 1536 x 2048 it gets width 0.75. A size that is not positive keeps the full
    // viewport.
    const float r1 = std::min(w, h) / std::max(w, h);
    const float r2 = std::min(W, H) / std::max(W, H);
    float width = 1.0f, height = 1.0f;
    if (r1 > r2) {
      if (W > H) width = H / h * w / W;
      else height = W / w * h / H;
    } else if (w > h) {
      height = W / w * h / H;
    } else if (w < h) {
      width = H / h * w / W;
    }
    rect = {(1.0f - width) / 2.0f, (1.0f - height) / 2.0f, width, height};
  }
  if (!cam) {
    Log("cameraが設定されていません。");
    return rect;
  }
  cam->rect = rect;
  return rect;
}

void AdjustAspect::OnShow() {
  if (!camera) camera = GetNode().GetComponent<Camera>();
  Device& d = CurrentDevice();
  Adjust(camera, Width, Height, static_cast<float>(d.ScreenWidth()), static_cast<float>(d.ScreenHeight()));
}

void AdjustAspect::Remap(const CopyContext& ctx) { camera = ctx.Map(camera); }

}  // namespace MG

void PinBoardScreen(Node* root, float topBand) {
  if (!root) return;
  // Only direct children with an Oriented part are pinned; the rest keep their anchors.
  for (Node* n : root->Children()) {
    const auto* o = n->GetComponent<Oriented>();
    if (!o) continue;
    const float y = o->portrait.anchoredPosition.y, half = o->portrait.sizeDelta.y / 2;
    // Positions are measured from the canvas centre with y upwards. A part counts as top or foot
    // when its edge reaches into the band, and the top is tested first, so one tall enough to
    // reach both goes to the top.
    const Vec2 upright = y + half > CanvasLongSide / 2 - topBand   ? PinTop
                         : y - half < -CanvasLongSide / 2 + topBand ? PinBottom
                                                                    : PinNone;
    // In the wide layout a part centred right of the middle belongs to the column; a board at x 0
    // or less stays unpinned.
    Pin(n, upright, o->landscape.anchoredPosition.x > 0 ? PinRight : PinNone);
  }
}
