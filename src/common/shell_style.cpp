#include "common/shell_style.h"

#include "common/dialog.h"
#include "common/widgets.h"

using namespace platform;

namespace shell_style {

Text* MakeKeyedText(Scene& s, Node* parent, std::string name, std::string key, Vec2 pos, Vec2 size, float fontSize,
                    Color color) {
  Text* t = MakeText(s, parent, std::move(name), "", pos, size, fontSize, color);
  auto* label = t->GetNode().AddComponent<LocalizationLabel>();
  label->text = t;
  label->key = std::move(key);
  // Both text and key must be set before this call, which fills the one from the other.
  label->OnShow();  // texted at once, also when built hidden
  return t;
}

Node* MakeKeyedButton(Scene& s, Node* parent, std::string name, std::string key, Vec2 pos, Vec2 size, ButtonKind kind,
                      float fontSize, bool cancelSound) {
  // A secondary button has a pale felt face of its own, so it stands out on a card as well.
  Color bg = SecondaryFace, fg = Felt;
  if (kind == ButtonKind::Primary) {
    bg = Felt;
    fg = Paper;
  } else if (kind == ButtonKind::Quiet) {
    bg = Color::Rgb(234, 227, 214);
    fg = Ink;
  }
  const int radius = static_cast<int>(size.y / 2);
  // The button's own rect is a soft shadow (and the tap area); the face sits on it, lifted.
  Node* button = s.CreateUiNode(std::move(name), parent);
  button->Place(pos, size);
  auto* shadow = button->AddComponent<Image>();
  shadow->sprite = Sprite::RoundedRect(radius);
  shadow->type = Image::Type::Sliced;
  shadow->color = Shadow;
  Node* faceNode = s.CreateUiNode("Face", button);
  faceNode->Place({0, 4}, size);
  auto* face = faceNode->AddComponent<Image>();
  face->sprite = Sprite::RoundedRect(radius);
  face->type = Image::Type::Sliced;
  face->color = bg;
  face->raycastTarget = false;
  auto* b = button->AddComponent<Button>();
  b->targetGraphic = face;
  const float padding = size.x < 200 ? 12.0f : 32.0f;  // small buttons give their label the room
  Text* t = MakeText(s, faceNode, "Label", "", {0, 0}, size - Vec2(padding, 8), fontSize, fg);
  t->bold = kind == ButtonKind::Primary;
  t->bestFit = true;
  t->wrap = false;
  t->wrapWhenTooLong = true;  // shrink first, then two lines: a label never runs past its button
  t->minFontSize = fontSize * 0.6f;
  auto* label = t->GetNode().AddComponent<LocalizationLabel>();
  label->text = t;
  label->key = std::move(key);
  label->OnShow();
  AddButtonSound(button, cancelSound);
  return button;
}

Text* ButtonLabel(Node* button) { return button ? button->GetComponentInChildren<Text>(true) : nullptr; }

Node* MakePlainButton(Scene& s, Node* parent, std::string name, Vec2 pos, Vec2 size, ButtonKind kind, float fontSize,
                      bool cancelSound) {
  Node* b = MakeKeyedButton(s, parent, std::move(name), "", pos, size, kind, fontSize, cancelSound);
  if (Text* t = ButtonLabel(b)) {
    if (auto* label = t->GetNode().GetComponent<LocalizationLabel>()) t->GetNode().RemoveComponent(label);
  }
  return b;
}

// Passes the node through, null included, so it can wrap the call that makes the button.
Node* MarkDefault(Node* button) {
  if (auto* b = button ? button->GetComponent<Button>() : nullptr) b->isDefault = true;
  return button;
}

DialogNodes MakeDialogNodes(Scene& s, Node* canvas, std::string name, Vec2 size) {
  Node* root = s.CreateUiNode(std::move(name), canvas);
  root->Stretch();
  // Created before the frame so that it lies under the card and dims what is behind the dialog,
  // not the dialog itself.
  Node* filter = s.CreateUiNode("Back Filter", root);
  filter->Stretch();
  filter->AddComponent<CanvasGroup>();
  auto* dim = filter->AddComponent<Image>();
  dim->color = Color::Rgb(20, 24, 22, 140);
  dim->raycastTarget = true;  // taps behind the dialog go nowhere
  Node* frame = s.CreateUiNode("Frame", root);
  frame->Place({0, 0}, size);
  frame->AddComponent<CanvasGroup>();
  // Shadow and card follow the frame's size, so a dialog can take another size when wide.
  Node* cardShadow = MakePanel(s, frame, "Shadow", {0, -8}, size, Shadow, 28);
  cardShadow->Stretch();
  // Set after Stretch, so the shadow keeps its drop of 8 whatever size the frame takes.
  cardShadow->Rect().anchoredPosition = {0, -8};
  cardShadow->GetComponent<Image>()->raycastTarget = false;
  Node* card = MakePanel(s, frame, "Card", {0, 0}, size, Card, 28);
  card->Stretch();
  // A tap on the card stops here and does not reach the filter behind it.
  card->GetComponent<Image>()->raycastTarget = true;
  root->AddComponent<DialogOpenClose>();
  // Hidden at the end, so a caller can fill the frame before anything shows.
  root->SetActive(false);
  return {root, filter, frame};
}

Node* MakeDialog(Scene& s, Node* canvas, std::string name, Vec2 size) {
  return MakeDialogNodes(s, canvas, std::move(name), size).root;
}

}  // namespace shell_style
