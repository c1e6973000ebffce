// Two small screens of the runtime itself: shown when no game screens are registered, and used by
// the render tests and the frame-time figures. "RuntimeCheck" is a lit 3D board with a few
// pieces under a UI; "RuntimeUi" is widgets only.
#include "app/game/check_screens.h"

#include <string>

#include "platform/scene/scene.h"
#include "platform/scene/world.h"
#include "platform/ui/ui.h"

using namespace platform;

namespace {

// Counts taps so a script can see the button work.
class TapCounter : public ComponentOf<TapCounter> {
 public:
  // Not owned, and may stay null: taps are then counted without being shown.
  Text* label = nullptr;
  int count = 0;
  void Bump() {
    ++count;
    if (label) label->text = "タップ " + std::to_string(count) + " / taps " + std::to_string(count);
  }
};

// Both screens get the same widgets under the same names, so one script can drive either. With a
// 3D scene behind it the panels are partly transparent and the full-size background is left out,
// since it would cover the board.
void BuildUi(Scene& s, bool over3d) {
  Node* canvas = s.CreateCanvas("Canvas");
  const Color panel = over3d ? Color(0.08f, 0.09f, 0.12f, 0.78f) : Color::Rgb(34, 38, 52);
  if (!over3d) MakePanel(s, canvas, "Background", {0, 0}, {720, 1280}, Color::Rgb(236, 231, 220));
  Node* header = MakePanel(s, canvas, "Header", {0, 540}, {660, 150}, panel, 28);
  Text* title = MakeText(s, header, "Title", "Tavelon Chess", {0, 30}, {620, 64}, 48, Color::White());
  title->bold = true;
  MakeText(s, header, "Subtitle", "はじめてのチェス ♔♕♖♗♘♙", {0, -34}, {620, 50}, 34, Color::Rgb(255, 214, 120));

  Node* foot = MakePanel(s, canvas, "Controls", {0, -470}, {660, 300}, panel, 28);
  Node* btn = MakeButton(s, foot, "TapButton", "タップ / Tap", {-150, 80}, {300, 96}, Color::Rgb(70, 140, 230),
                         Color::White(), 24);
  // The starting text repeats the format that Bump writes, with a count of 0; change the two
  // together.
  Text* count = MakeText(s, foot, "TapCount", "タップ 0 / taps 0", {160, 80}, {300, 60}, 28, Color::White());
  auto* counter = foot->AddComponent<TapCounter>();
  counter->label = count;
  // The listener holds a plain pointer to the counter. That is sound because the counter sits on
  // the footer node and the button is a child of the same node.
  btn->GetComponent<Button>()->onClick.AddListener([counter] { counter->Bump(); });

  Node* colours = s.CreateUiNode("Colours", foot);
  colours->Place({0, -20}, {600, 70});
  auto* group = colours->AddComponent<ToggleGroup>();
  Toggle* white = MakeToggle(s, colours, "White", "白 White", {-150, 0}, {280, 64}, group);
  MakeToggle(s, colours, "Black", "黒 Black", {150, 0}, {280, 64}, group);
  // Has to come after both toggles are made, since it recolours the labels that exist under this
  // node at that moment.
  for (Text* t : colours->GetComponentsInChildren<Text>()) t->color = Color::White();
  // The starting choices of the toggle and the dropdown are set without notifying, so that no
  // listener takes them for a player's action.
  white->SetIsOnWithoutNotify(true);
  Dropdown* level = MakeDropdown(s, foot, "Level", {-150, -105}, {280, 70}, {"レベル 1", "レベル 2", "レベル 3"});
  level->SetValueWithoutNotify(1);
  MakeInputField(s, foot, "Name", "名前 / name", {150, -105}, {280, 70});
}

// Everything is laid out around the origin: the board is centred there, its upper face lies at
// height 0, and the camera pivot stands there too.
void BuildBoard(Scene& s) {
  Node* pivot = s.CreateNode("Camera Pivot");
  pivot->SetLocalEulerAngles({45, 20, 0});
  Node* camNode = s.CreateNode("Main Camera", pivot);
  // The camera sits 7.5 units back on the pivot's own axis, so turning the pivot swings it round
  // the board's centre at a constant distance.
  camNode->SetLocalPosition({0, 0, -7.5f});
  auto* cam = camNode->AddComponent<Camera>();
  cam->fieldOfView = 40;
  cam->backgroundColor = Color::Rgb(48, 66, 92);
  Node* lightNode = s.CreateNode("Directional Light");
  lightNode->SetLocalEulerAngles({50, -30, 0});
  lightNode->AddComponent<Light>()->intensity = 0.9f;

  const float sq = 0.4445f;
  // One mesh and two materials are shared by all 64 squares; changing one of them changes every
  // square that uses it.
  auto box = MakeBox({sq, 0.08f, sq});
  auto light = Material::Make("Light square", Color::Rgb(238, 216, 178));
  auto dark = Material::Make("Dark square", Color::Rgb(168, 112, 76));
  Node* board = s.CreateNode("Board");
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      Node* cell = s.CreateNode("Square", board);
      // Subtracting 3.5 centres the eight squares: x = 0 gives -1.556 and x = 7 gives +1.556.
      // Lowering by half the 0.08 thickness brings the top face to height 0, where the pieces
      // stand.
      cell->SetLocalPosition({(x - 3.5f) * sq, -0.04f, (y - 3.5f) * sq});
      cell->AddComponent<MeshFilter>()->mesh = box;
      // An even sum is dark, so the corner x = 0, y = 0 is dark and x = 7, y = 0 is light, as on a
      // real board.
      cell->AddComponent<MeshRenderer>()->materials = {((x + y) % 2) ? light : dark};
      cell->AddComponent<BoxCollider>()->size = {sq, 0.08f, sq};
    }
  // A pawn: body and base are two material slots of one mesh.
  auto body = MakeLathe({{0, 0.06f}, {0.11f, 0.06f}, {0.06f, 0.2f}, {0.045f, 0.3f}, {0.09f, 0.34f},
                         {0.09f, 0.42f}, {0.05f, 0.47f}, {0, 0.49f}},
                        28);
  // Profile points are radius and height, starting and ending at radius 0 so that the shape is
  // closed. The base reaches up to 0.07 while the body starts at 0.06, and this small overlap
  // leaves no gap between them.
  auto base = MakeLathe({{0, 0}, {0.15f, 0}, {0.15f, 0.04f}, {0.12f, 0.07f}, {0, 0.07f}}, 28);
  // The order of the parts is the order of the material slots, body first and base second; the
  // material lists given to the pawns below must follow it.
  auto pawn = Combine({{body, Mat4(1.0f)}, {base, Mat4(1.0f)}});
  auto whiteMat = Material::Make("White", Color::Rgb(242, 238, 228));
  whiteMat->smoothness = 0.6f;
  auto whiteBase = Material::Make("WhiteNone", Color::Rgb(90, 130, 200));
  auto blackMat = Material::Make("Black", Color::Rgb(40, 40, 46));
  blackMat->smoothness = 0.6f;
  auto blackBase = Material::Make("BlackNone", Color::Rgb(200, 80, 70));
  for (int x = 0; x < 8; ++x)
    for (int side = 0; side < 2; ++side) {
      Node* p = s.CreateNode("Pawn", board);
      // Side 0 stands on row 1 at z = -1.111 and side 1 on row 6 at +1.111.
      p->SetLocalPosition({(x - 3.5f) * sq, 0, ((side ? 6 : 1) - 3.5f) * sq});
      // At this scale the base is 0.39 wide, still inside a square of 0.4445.
      p->SetLocalScale(Vec3(1.3f));
      p->AddComponent<MeshFilter>()->mesh = pawn;
      p->AddComponent<MeshRenderer>()->materials = side ? std::vector{blackMat, blackBase} : std::vector{whiteMat, whiteBase};
      p->SetLayer(8);
      auto* col = p->AddComponent<BoxCollider>();
      // Centred at 0.25 with a height of 0.5, the collider reaches from the board to just over the
      // pawn's top at 0.49. The node's scale enlarges both alike.
      col->center = {0, 0.25f, 0};
      col->size = {0.3f, 0.5f, 0.3f};
    }
  // A flat marker sprite on a square, as move markers lie on the board.
  Node* mark = s.CreateNode("Marker", board);
  // Half a square right of the centre and half a square towards row 0 is the middle of x = 4, y =
  // 3, which is e4. The height of 0.01 keeps the marker from flickering against the square's face
  // at 0.
  mark->SetLocalPosition({0.5f * sq, 0.01f, -0.5f * sq});
  mark->SetLocalEulerAngles({90, 0, 0});
  auto* sr = mark->AddComponent<SpriteRenderer>();
  // The last argument is pixels per unit: 64 / 0.3556 is about 180, which makes the ring 80% of a
  // square wide.
  sr->sprite = Sprite::FromTexture(Texture::Ring(64, 8), "Ring", 64 / (sq * 0.8f));
  sr->color = Color::Cyan();
}

}  // namespace

void RegisterCheckScreens() {
  // The builders run when a screen is loaded, not here; the names are what --screen accepts.
  RegisterScreen("RuntimeCheck", [](Scene& s) {
    BuildBoard(s);
    BuildUi(s, true);
  });
  RegisterScreen("RuntimeUi", [](Scene& s) { BuildUi(s, false); });
}
