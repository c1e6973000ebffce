#include "shell/panel_kit.h"

#include <algorithm>
#include <cmath>

#include "common/shell_style.h"
#include "common/sound_manager.h"
#include "common/widgets.h"

using namespace platform;
using namespace shell_style;

namespace panel_kit {

namespace {

Color OffGrey() { return Color::Rgb(214, 208, 198); }

// Toggles click like buttons. ButtonSound stays silent in a toggle's first frame, so toggles set
// while a panel opens make no noise.
void AddToggleSound(Node* n) {
  // The listener keeps a plain pointer to the sound, so it plays only while the node still exists
  // and still carries that same component.
  auto* sound = n->GetOrAddComponent<ButtonSound>();
  NodeRef ref = n;
  n->GetComponent<Toggle>()->onValueChanged.AddListener([ref, sound](bool) {
    if (ref && ref->GetComponent<ButtonSound>() == sound) sound->Play(false);
  });
}

}  // namespace

Text* MakeRowLabel(Scene& s, Node* parent, std::string name, std::string key, Vec2 pos, Vec2 size, float fontSize) {
  Text* t = MakeKeyedText(s, parent, std::move(name), std::move(key), pos, size, fontSize, Ink);
  t->alignment = TextAnchor::MiddleLeft;
  t->bestFit = true;
  t->minFontSize = std::min(fontSize, 24.0f);  // 12 px on a 360 px wide phone
  return t;
}

Text* MakeHint(Scene& s, Node* parent, std::string name, std::string key, Vec2 pos, Vec2 size, float fontSize) {
  Text* t = MakeKeyedText(s, parent, std::move(name), std::move(key), pos, size, fontSize, InkSoft);
  t->alignment = TextAnchor::UpperLeft;
  t->bestFit = true;
  t->minFontSize = std::min(fontSize, 24.0f);  // 12 px on a 360 px wide phone
  return t;
}

Toggle* MakeChoiceChip(Scene& s, Node* parent, std::string name, std::string key, Vec2 pos, Vec2 size,
                       ToggleGroup* group) {
  const int radius = static_cast<int>(size.y / 2);
  Node* chip = MakePanel(s, parent, std::move(name), pos, size, Color::Rgb(234, 227, 214), radius);
  auto* face = chip->GetComponent<Image>();
  Text* off = MakeKeyedText(s, chip, "Label", key, {0, 0}, size - Vec2(size.y * 0.6f, 8), 30, Ink);
  off->bestFit = true;
  off->wrap = false;
  off->minFontSize = 24;  // 12 px on a 360 px wide phone; longer labels take two lines
  off->wrapWhenTooLong = true;
  // The chosen look covers the plain one while the chip is on.
  Node* on = MakePanel(s, chip, "On", {0, 0}, size, Felt, radius);
  on->GetComponent<Image>()->raycastTarget = false;
  Text* onLabel = MakeKeyedText(s, on, "Label", key, {0, 0}, size - Vec2(size.y * 0.6f, 8), 30, Paper);
  onLabel->bold = true;
  onLabel->bestFit = true;
  onLabel->wrap = false;
  onLabel->minFontSize = 24;
  onLabel->wrapWhenTooLong = true;
  auto* t = chip->AddComponent<Toggle>();
  t->targetGraphic = face;
  t->graphic = on;
  on->SetActive(false);
  if (group) t->SetGroup(group);
  AddToggleSound(chip);
  return t;
}

Toggle* MakeSwitchRow(Scene& s, Node* parent, std::string name, std::string key, Vec2 pos, float width) {
  Node* row = s.CreateUiNode(std::move(name), parent);
  row->Place(pos, {width, RowHeight});
  // A fully transparent image gives the whole row a surface to tap, not just the pill.
  auto* hit = row->AddComponent<Image>();
  hit->color = Color::Clear();
  // The caption ends before the pill. For a width of 600 it spans -300 to 160, while the pill
  // spans 188 to 300.
  MakeRowLabel(s, row, "Label", std::move(key), {-70, 0}, {width - 140, RowHeight});
  // The pill: grey with the knob on the left when off, green with the knob on the right when on.
  const Vec2 pill{112, 60};
  Node* offPill = MakePanel(s, row, "Switch", {width / 2 - pill.x / 2, 0}, pill, OffGrey(), 30);
  Node* offKnob = MakePanel(s, offPill, "Knob", {-26, 0}, {50, 50}, Card, 25);
  offKnob->GetComponent<Image>()->raycastTarget = false;
  // A child of the off pill with the same size and its own knob, so showing it hides the grey pill
  // and the left knob completely.
  Node* onPill = MakePanel(s, offPill, "On", {0, 0}, pill, Accent, 30);
  onPill->GetComponent<Image>()->raycastTarget = false;
  Node* onKnob = MakePanel(s, onPill, "Knob", {26, 0}, {50, 50}, Card, 25);
  onKnob->GetComponent<Image>()->raycastTarget = false;
  auto* t = row->AddComponent<Toggle>();
  t->targetGraphic = offPill->GetComponent<Image>();
  t->graphic = onPill;
  onPill->SetActive(false);
  AddToggleSound(row);
  return t;
}

namespace {

// Moves the children of a node `d` units in from each side: those left of its middle to the
// right, the others to the left; what spans most of it (a caption, a list's rim and fill) narrows
// by 2d, and so do its own children that span it.
void NarrowChildren(Node* n, float d) {
  const float width = n->Rect().sizeDelta.x;
  for (Node* c : n->Children()) {
    // A child stretched over its parent follows the parent's width by itself.
    if (!c->IsRect() || c->Rect().anchorMin.x != c->Rect().anchorMax.x) continue;
    RectTransform r = c->Rect();
    const bool spans = r.sizeDelta.x > width / 2 && r.anchoredPosition.x - r.sizeDelta.x / 2 < 0 &&
                       r.anchoredPosition.x + r.sizeDelta.x / 2 > 0;
    if (spans) r.sizeDelta.x -= 2 * d;
    else r.anchoredPosition.x += r.anchoredPosition.x < 0 ? d : -d;
    InLandscape(c, r);
    if (spans) NarrowChildren(c, d);
  }
}

}  // namespace

Node* InLandscapeRow(Node* row, Vec2 pos, float width) {
  if (!row) return row;
  NarrowChildren(row, (row->Rect().sizeDelta.x - width) / 2);
  return InLandscape(row, pos, {width, row->Rect().sizeDelta.y});
}

Node* InLandscapeButton(Node* button, Vec2 pos, Vec2 size) {
  if (!button) return button;
  InLandscape(button, pos, size);
  InLandscape(button->Find("Face"), {0, 4}, size);
  InLandscape(button->Find("Face/Label"), {0, 0}, size - Vec2(32, 8));
  return button;
}

Dropdown* MakeChoiceList(Scene& s, Node* parent, std::string name, Vec2 pos, Vec2 size) {
  Dropdown* d = MakeDropdown(s, parent, std::move(name), pos, size, {});
  if (auto* img = d->GetNode().GetComponent<Image>()) {
    img->sprite = Sprite::RoundedRect(18);
    img->type = Image::Type::Sliced;
    img->color = Card;
  }
  // A thin walnut rim so the list reads as something to tap.
  Node* rim = MakePanel(s, &d->GetNode(), "Rim", {0, 0}, size + Vec2(6, 6), Walnut, 20);
  rim->GetComponent<Image>()->raycastTarget = false;
  // Moved to the first place among the children so that caption and arrow are drawn over it.
  rim->SetSiblingIndex(0);
  Node* fill = MakePanel(s, rim, "Fill", {0, 0}, size, Card, 18);
  fill->GetComponent<Image>()->raycastTarget = false;
  if (d->captionText) {
    d->captionText->color = Ink;
    d->captionText->fontSize = 30;
    d->captionText->minFontSize = 18;
  }
  if (Node* arrow = d->GetNode().Find("Arrow")) {
    if (auto* at = arrow->GetComponent<Text>()) at->color = Felt;
  }
  d->fontSize = 30;
  d->itemHeight = 80;
  return d;
}

void SetOptionTexts(Dropdown* dropdown, const std::vector<std::string>& texts) {
  if (!dropdown) return;
  // The selection is kept as an index, not as a text, so the new texts must come in the same order
  // as the old ones. It is read before the entries are cleared.
  const int keep = dropdown->Value();
  dropdown->ClearOptions();
  dropdown->AddOptions(texts);
  // Listeners are not told, because the choice is the same and only its wording changed; the
  // caption is therefore refreshed by hand.
  dropdown->SetValueWithoutNotify(keep);
  dropdown->RefreshShownValue();
}

// --- VolumeStepper ---------------------------------------------------------------------------

int VolumeStepper::CurrentStep() {
  const float v = std::clamp(SoundManager::Volume::Se(), 0.0f, 1.0f);
  // Rounds to the nearest step, so a stored 0.5 gives 2.5 and stands at step 3.
  return static_cast<int>(std::lround(v * Steps));
}

void VolumeStepper::SetStep(int step) {
  // Lets the buttons ask for one step too many: minus at step 0 asks for -1 and stays at 0. Step 3
  // is stored as 0.6.
  step = std::clamp(step, 0, Steps);
  SoundManager::Volume::SetSe(static_cast<float>(step) / Steps);
  Refresh();
}

void VolumeStepper::Refresh() {
  const int step = CurrentStep();
  // Bars below the step are lit: step 3 lights indices 0 to 2, and step 0 lights none.
  for (size_t i = 0; i < segments.size(); ++i)
    if (segments[i]) segments[i]->color = static_cast<int>(i) < step ? Accent : OffGrey();
}

void VolumeStepper::Remap(const CopyContext& ctx) {
  for (auto*& seg : segments) seg = ctx.Map(seg);
}

VolumeStepper* MakeVolumeRow(Scene& s, Node* parent, std::string name, std::string key, Vec2 pos, float width) {
  Node* row = s.CreateUiNode(std::move(name), parent);
  row->Place(pos, {width, RowHeight});
  MakeRowLabel(s, row, "Label", std::move(key), {-width / 2 + 130, 0}, {260, RowHeight});
  auto* stepper = row->AddComponent<VolumeStepper>();
  const float right = width / 2;
  const Vec2 button{88, 88};
  Node* minus = MakeButton(s, row, "Minus", "\xE2\x88\x92", {right - 300, 0}, button, Card, Felt, 38);  // U+2212
  Node* plus = MakeButton(s, row, "Plus", "+", {right - button.x / 2, 0}, button, Card, Felt, 38);
  for (Node* b : {minus, plus}) {
    if (auto* label = b->GetComponentInChildren<Text>(true)) {
      label->fontSize = 44;
      label->bold = true;
    }
  }
  // Five bars rising in height, like a phone's volume.
  const float first = right - 300 + 62;
  for (int i = 0; i < VolumeStepper::Steps; ++i) {
    const float h = 22.0f + 8.0f * static_cast<float>(i);
    Node* seg = MakePanel(s, row, "Step " + std::to_string(i + 1), {first + 34.0f * static_cast<float>(i), 0},
                          {24, h}, OffGrey(), 6);
    seg->GetComponent<Image>()->raycastTarget = false;
    stepper->segments.push_back(seg->GetComponent<Image>());
  }
  // The button sound is played after the step is stored, so the player hears the new loudness.
  minus->GetComponent<Button>()->onClick.AddListener([stepper] { stepper->SetStep(VolumeStepper::CurrentStep() - 1); });
  plus->GetComponent<Button>()->onClick.AddListener([stepper] { stepper->SetStep(VolumeStepper::CurrentStep() + 1); });
  AddButtonSound(minus);
  AddButtonSound(plus);
  stepper->Refresh();
  return stepper;
}

}  // namespace panel_kit
