#include "view/board_view.h"

#include <algorithm>
#include <cmath>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene/mesh_raycast.h"
#include "records/save_data.h"
#include "view/game_hud.h"

using namespace platform;

namespace {

// Heights of the flat things above the board, so they never fight for depth.
constexpr float HighlightY = 0.002f;
// The heights and the sorting orders rise together: last-move squares 0.002 (order 0), control
// tiles 0.004 (1), rings 0.006 (2), flat pieces 0.012 (3), move markers 0.02 (5). Change one only
// together with the other.
constexpr float DominanceY = 0.004f;
constexpr float RingY = 0.006f;
constexpr float Sprite2DY = 0.012f;
constexpr float MarkerY = 0.02f;

// 3D home pose of the camera rig; the 2D pose is fixed by Fix2DPosY / Fix2DPosZ.
const Vec3 PivotHomeRotation{52, 0, 0};
// Only a starting distance: in 3D FrameCamera replaces the 6.4 with the distance that fits the
// board area.
const Vec3 HolderHomePosition{0, 0, -6.4f};

// On the bare upright canvas the view is 62 degrees tall; on any other, the same scale on the
// canvas (the 2D board keeps its squares of 80 units), so a wide view is as tall as 720 of the
// 1280 units and a longer phone's view takes in more above and below the board.
constexpr float UprightFieldOfView = 62.0f;
float FieldOfView() {
  return 2.0f * glm::degrees(std::atan(std::tan(glm::radians(UprightFieldOfView / 2)) * CanvasHeight / CanvasLongSide));
}

// Points the 3D view must show: the frame's corners (top and bottom) and the tops of the pieces
// standing on the corner squares and of the kings and queens.
std::vector<Vec3> BoardHull() {
  const float frame = 4 * view_art::ModelSize + 0.17f, squares = 3.5f * view_art::ModelSize;
  std::vector<Vec3> out;
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f}) {
      out.push_back({sx * frame, 0.0f, sz * frame});
      out.push_back({sx * frame, -0.14f, sz * frame});
      out.push_back({sx * squares, 0.55f, sz * squares});
      // The kings and queens in the middle of the back ranks stand taller than the corner rooks:
      // on a wide canvas the height is what binds.
      out.push_back({sx * 0.5f * view_art::ModelSize, 0.61f, sz * squares});
    }
  return out;
}

}  // namespace

// --------------------------------------------------------------------------------- building

void BoardView::Build(Scene& s) {
  scene_ = &s;
  materials = view_art::MakePieceMaterials();
  chessModel = view_art::MakePieceMeshes();
  chess2DSpritePlayer = view_art::MakePieceSprites(true, ModelSize * 0.94f);
  chess2DSpriteEnemy = view_art::MakePieceSprites(false, ModelSize * 0.94f);
  moveSprite = view_art::MakeMoveSprite(ModelSize);
  // The capture picture is drawn at half scale; its base size makes that one square.
  attackSprite = view_art::MakeAttackSprite(ModelSize / attackSpriteScale * 0.98f);
  ringSprite = view_art::MakeRingSprite(ModelSize * 0.96f);
  highlightSprite = view_art::MakeHighlightSprite(ModelSize);
  checkSprite = view_art::MakeCheckSprite(ModelSize);
  hintSprite = view_art::MakeHintSprite(ModelSize);
  dominanceSpriteList = view_art::MakeDominanceSprites(ModelSize);

  // Light: soft, from above White's left shoulder.
  Node* lightNode = s.CreateNode("Directional Light");
  lightNode->SetLocalEulerAngles({58, 35, 0});
  directionalLight = lightNode->AddComponent<Light>();
  directionalLight->color = Color::Rgb(255, 247, 235);
  directionalLight->intensity = 0.9f;
  directionalLight->ambient = Color(0.42f, 0.42f, 0.45f, 1);

  // Camera rig: pivot (turned by the player) > holder (fixed place in 2D) > camera (zoom).
  Node* pivot = s.CreateNode("Observation Camera");
  pivot->SetLocalEulerAngles(PivotHomeRotation);
  observationCamera = pivot->AddComponent<ObservationCamera>();
  cameraFixObject = s.CreateNode("Camera Fix Object", pivot);
  cameraFixObject->SetLocalPosition(HolderHomePosition);
  Node* camNode = s.CreateNode("Main Camera", cameraFixObject);
  mainCamera = camNode->AddComponent<Camera>();
  mainCamera->fieldOfView = 62;
  mainCamera->nearClip = 0.1f;
  mainCamera->farClip = 60;
  mainCamera->backgroundColor = Color::Rgb(33, 58, 52);
  observationCamera->camera = mainCamera;
  observationCamera->use = true;

  // The board root turns ranks to run up the screen and files to the right for White.
  boardRoot = s.CreateNode("Board", nullptr);
  boardRoot->SetLocalEulerAngles({0, -90, 0});
  pieceOriginalPos = {-3.5f * ModelSize, 0, 3.5f * ModelSize};
  BuildBoards(s);
  BuildMarks(s);

  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const Vec3 at = GetPiecePos(static_cast<float>(x), static_cast<float>(y), pieceOriginalPos);
      Node* mark = s.CreateNode(fmt::format("MoveEffect_X{}_Y{}", x, y), boardRoot);
      mark->SetLocalPosition(at + Vec3(0, MarkerY, 0));
      mark->SetLayer(MarkerLayer);
      mark->AddComponent<MoveEffectTag>()->x = x;
      mark->GetComponent<MoveEffectTag>()->y = y;
      auto* box = mark->AddComponent<BoxCollider>();
      box->size = {ModelSize, 0.03f, ModelSize};
      Node* pic = s.CreateNode("Sprite", mark);
      pic->SetLocalEulerAngles({90, 0, 0});
      auto* sr = pic->AddComponent<SpriteRenderer>();
      sr->sprite = moveSprite;
      sr->sortingOrder = 5;
      mark->SetActive(false);
      moveEffectNodes[static_cast<size_t>(y)][static_cast<size_t>(x)] = mark;

      Node* dom = s.CreateNode(fmt::format("DominanceEffect_X{}_Y{}", x, y), boardRoot);
      dom->SetLocalPosition(at + Vec3(0, DominanceY, 0));
      dom->SetLocalEulerAngles({90, 0, 0});
      auto* dsr = dom->AddComponent<SpriteRenderer>();
      dsr->sortingOrder = 1;
      dom->SetActive(false);
      dominanceEffectNodes[static_cast<size_t>(y)][static_cast<size_t>(x)] = dom;
    }

  for (Node** hl : {&prevMoveEffectPiece1, &prevMoveEffectPiece2}) {
    *hl = s.CreateNode(hl == &prevMoveEffectPiece1 ? "PrevMoveEffect1" : "PrevMoveEffect2", boardRoot);
    (*hl)->SetLocalEulerAngles({90, 0, 0});
    auto* sr = (*hl)->AddComponent<SpriteRenderer>();
    sr->sprite = highlightSprite;
    sr->color = hl == &prevMoveEffectPiece1 ? Color::Rgb(246, 220, 110, 110) : Color::Rgb(246, 212, 90, 150);
    sr->sortingOrder = 0;
    (*hl)->SetActive(false);
  }
  // The hint: its own violet frame, apart from the last move's yellow and the overlay's fills.
  for (Node** hl : {&hintFrom_, &hintTo_}) {
    *hl = s.CreateNode(hl == &hintFrom_ ? "HintFrom" : "HintTo", boardRoot);
    (*hl)->SetLocalEulerAngles({90, 0, 0});
    auto* sr = (*hl)->AddComponent<SpriteRenderer>();
    sr->sprite = hintSprite;
    sr->color = hintColor.WithAlpha(hl == &hintFrom_ ? 0.75f : 1.0f);
    sr->sortingOrder = 0;
    (*hl)->SetActive(false);
  }
}

// Makes both boards under the same root and from the same origin, so a square has one position in
// 2D and 3D. SetDimension shows one and hides the other.
void BoardView::BuildBoards(Scene& s) {
  const float side = 8 * ModelSize;
  // 3D: wood squares inlaid in a walnut frame.
  board3D = s.CreateNode("Board3D", boardRoot);
  {
    Node* sq = s.CreateNode("Squares", board3D);
    sq->AddComponent<MeshFilter>()->mesh = view_art::MakeSquaresMesh(pieceOriginalPos);
    auto light = Material::Make("BoardLight", Color::White());
    light->texture = view_art::MakeWoodTexture(Color::Rgb(232, 208, 166), 3);
    light->smoothness = 0.25f;
    // Flat squares under a broad sheen: lit at their corners, the square edges hide the seams.
    light->vertexLit = true;
    auto dark = Material::Make("BoardDark", Color::White());
    dark->texture = view_art::MakeWoodTexture(Color::Rgb(150, 100, 66), 11);
    dark->smoothness = 0.25f;
    dark->vertexLit = true;
    sq->AddComponent<MeshRenderer>()->materials = {light, dark};
    Node* frame = s.CreateNode("Frame", board3D);
    // The box is 0.14 high around -0.071, so its top lies at -0.001, just under the squares at 0.
    // The inlay's top falls between them at -0.0005, so the three surfaces do not fight for depth.
    frame->SetLocalPosition({0, -0.071f, 0});
    frame->AddComponent<MeshFilter>()->mesh = MakeBox({side + 0.34f, 0.14f, side + 0.34f});
    auto walnut = Material::Make("Frame", Color::Rgb(84, 54, 38));
    walnut->texture = view_art::MakeWoodTexture(Color::Rgb(255, 255, 255), 5);
    walnut->smoothness = 0.35f;
    frame->AddComponent<MeshRenderer>()->materials = {walnut};
    // It reaches 0.025 past the squares on each side, and that thin strip is all that shows of it.
    Node* inlay = s.CreateNode("Inlay", board3D);
    inlay->SetLocalPosition({0, -0.0015f, 0});
    inlay->AddComponent<MeshFilter>()->mesh = MakeBox({side + 0.05f, 0.002f, side + 0.05f});
    inlay->AddComponent<MeshRenderer>()->materials = {Material::Make("Inlay", Color::Rgb(214, 178, 110))};
  }
  // 2D: flat, calm colours and a thin frame, drawn without light so it stays crisp.
  board2D = s.CreateNode("Board2D", boardRoot);
  {
    Node* sq = s.CreateNode("Squares", board2D);
    sq->AddComponent<MeshFilter>()->mesh = view_art::MakeSquaresMesh(pieceOriginalPos);
    auto light = Material::Make("Board2DLight", Color::Rgb(238, 220, 186));
    light->unlit = true;
    auto dark = Material::Make("Board2DDark", Color::Rgb(176, 134, 100));
    dark->unlit = true;
    sq->AddComponent<MeshRenderer>()->materials = {light, dark};
    // CanvasExtent finds this node, and its 3D twin, by the name "Frame". The border beyond the
    // squares is 0.18 wide; the 2D labels, 0.13 high and centred 0.092 out, cover 0.027 to 0.157
    // of it.
    Node* frame = s.CreateNode("Frame", board2D);
    frame->SetLocalPosition({0, -0.02f, 0});
    // Wide enough for the coordinates along its edges.
    frame->AddComponent<MeshFilter>()->mesh = MakeBox({side + 0.36f, 0.02f, side + 0.36f});
    auto m = Material::Make("Frame2D", Color::Rgb(92, 64, 46));
    m->unlit = true;
    frame->AddComponent<MeshRenderer>()->materials = {m};
  }
}

// --------------------------------------------------------------------------------- camera

Vec3 BoardView::GetPiecePos(float x, float y, Vec3 p) const {
  // Rank y runs along local x and file x runs backwards along local z. With p at the usual origin,
  // square (4, 1) lies at x = -2.5 and z = -0.5 squares. Fractions are allowed, which is how
  // SlidePiece and the edge labels reach places between or outside the squares. The result is
  // local to boardRoot, not a world position.
  return {p.x + y * ModelSize, p.y, p.z - x * ModelSize};
}

bool BoardView::HumanWhite() const { return !state_.flipped; }

// For Black the rig and the light go half round together, so the board is lit the same way from
// either seat. The turn is applied to the present pose, so a second call for Black in the same
// scene would undo it.
void BoardView::InitCamera(bool white) {
  Node& pivot = observationCamera->GetNode();
  if (!white) {
    const Quat turn = EulerToQuat({0, 180, 0});
    Node& light = directionalLight->GetNode();
    light.SetLocalRotation(turn * light.LocalRotation());
    // With the turn on the left it goes about the parent's vertical axis, so the downward tilt of
    // the pivot stays as it was.
    pivot.SetLocalRotation(turn * pivot.LocalRotation());
  }
  // Read after the turn, so the saved home already belongs to the human's side. SetCamera and
  // FrameCamera rely on these values.
  observationCameraDefaultPos = pivot.LocalPosition();
  observationCameraDefaultRot = pivot.LocalEulerAngles();
  cameraFixObjectDefaultPos = cameraFixObject->LocalPosition();
  cameraFixObjectDefaultRot = cameraFixObject->LocalEulerAngles();
}

void BoardView::FrameCamera() {
  if (!mainCamera || !cameraFixObject || !observationCamera) return;
  const bool wide = CanvasLandscape();
  mainCamera->fieldOfView = FieldOfView();
  const Vec4 area = hud ? hud->BoardArea() : Vec4(0, 0, CanvasWidth, CanvasHeight);
  const Vec2 centre{(area.x + area.z) / 2, (area.y + area.w) / 2};
  auto toNdc = [](Vec2 p) { return Vec2(p.x / CanvasWidth * 2 - 1, p.y / CanvasHeight * 2 - 1); };
  if (mode2D_) {
    // Upright the flat board stays where it always was, in the middle; wide, at the area's centre.
    mainCamera->lensShift = wide ? toNdc(centre) : Vec2(0, 0);
    return;
  }
  // 3D: from the home turn, the nearest distance at which the board fits the area, with the
  // board's picture centred in it.
  Node& pivot = observationCamera->GetNode();
  Node& cam = mainCamera->GetNode();
  const Quat turned = pivot.LocalRotation();
  const Vec3 zoom = cam.LocalPosition();
  pivot.SetLocalEulerAngles(observationCameraDefaultRot);
  cam.SetLocalPosition({0, 0, 0});
  // The hull, and the pieces as they stand by their bounds (on a long wide canvas the height
  // binds, and a tall piece's box reaches past the hull's points); only the camera moves.
  std::vector<Vec3> points = ExtentPoints();
  const Mat4 toWorld = boardRoot->WorldMatrix();
  for (const Vec3& p : BoardHull()) points.push_back(Vec3(toWorld * Vec4(p, 1)));
  auto bounds = [&](float distance, Vec4& box) {
    cameraFixObject->SetLocalPosition({0, 0, -distance});
    box = {1e9f, 1e9f, -1e9f, -1e9f};
    for (const Vec3& p : points) {
      const Vec3 sp = mainCamera->WorldToScreenPoint(p);
      if (sp.z <= 0) return false;
      box = {std::min(box.x, sp.x), std::min(box.y, sp.y), std::max(box.z, sp.x), std::max(box.w, sp.y)};
    }
    return true;
  };
  Vec2 shift = toNdc(centre);
  float distance = HolderHomePosition.z * -1;
  for (int round = 0; round < 3; ++round) {
    mainCamera->lensShift = shift;
    float nearD = 2.0f, farD = 30.0f;
    for (int i = 0; i < 40; ++i) {
      const float mid = (nearD + farD) / 2;
      Vec4 box;
      const bool fits = bounds(mid, box) && box.x >= area.x && box.y >= area.y && box.z <= area.z && box.w <= area.w;
      (fits ? farD : nearD) = mid;
    }
    distance = farD;
    Vec4 box;
    bounds(distance, box);
    // Centre the picture (a tilted board is wider at the near edge) and fit again.
    const Vec2 off = centre - Vec2((box.x + box.z) / 2, (box.y + box.w) / 2);
    shift += Vec2(off.x / CanvasWidth * 2, off.y / CanvasHeight * 2);
  }
  mainCamera->lensShift = shift;
  cameraFixObjectDefaultPos = {0, 0, -distance};
  cameraFixObject->SetLocalPosition(cameraFixObjectDefaultPos);
  pivot.SetLocalRotation(turned);
  cam.SetLocalPosition(zoom);
}

std::vector<Vec3> BoardView::ExtentPoints() const {
  std::vector<Vec3> out;
  if (!boardRoot) return out;
  auto addBounds = [&](const Node* n) {
    const auto* filter = n ? n->GetComponent<MeshFilter>() : nullptr;
    if (!filter || !filter->mesh) return;
    const Vec3 lo = filter->mesh->BoundsMin(), hi = filter->mesh->BoundsMax();
    const Mat4 toWorld = n->WorldMatrix();
    for (int k = 0; k < 8; ++k)
      out.push_back(Vec3(toWorld * Vec4(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z, 1)));
  };
  addBounds((mode2D_ ? board2D : board3D)->Find("Frame"));
  if (!mode2D_)
    for (const auto& [id, n] : pieces_)
      if (const Node* model = PieceModel(id); model && model->ActiveInHierarchy()) addBounds(model);
  return out;
}

Vec4 BoardView::CanvasExtent() const {
  Vec4 box{1e9f, 1e9f, -1e9f, -1e9f};
  if (!mainCamera) return box;
  for (const Vec3& p : ExtentPoints()) {
    const Vec3 sp = mainCamera->WorldToScreenPoint(p);
    box = {std::min(box.x, sp.x), std::min(box.y, sp.y), std::max(box.z, sp.x), std::max(box.w, sp.y)};
  }
  return box;
}

// Puts the rig back in the home pose of the current mode. FrameCamera must run before the poses
// are set, as it works out the holder's 3D distance.
void BoardView::SetCamera() {
  Node& pivot = observationCamera->GetNode();
  // This has to come before FrameCamera, which saves the camera's present zoom and puts it back.
  mainCamera->GetNode().SetLocalPosition({0, 0, 0});  // zoom back home too
  FrameCamera();
  if (!mode2D_) {
    ObservationCamera::Mode2D = false;
    pivot.SetLocalPosition(observationCameraDefaultPos);
    pivot.SetLocalEulerAngles(observationCameraDefaultRot);
    cameraFixObject->SetLocalPosition(cameraFixObjectDefaultPos);
    cameraFixObject->SetLocalEulerAngles(cameraFixObjectDefaultRot);
  } else {
    // The flat view looks straight down, turned half round for Black, with the holder at its fixed
    // place instead of the fitted distance.
    ObservationCamera::Mode2D = true;
    pivot.SetLocalPosition(observationCameraDefaultPos);
    pivot.SetLocalEulerAngles({90, HumanWhite() ? 0.0f : 180.0f, 0});
    cameraFixObject->SetLocalPosition({0, Fix2DPosY, Fix2DPosZ});
    cameraFixObject->SetLocalEulerAngles({0, 0, 0});
  }
}

// Steps through the preset angles, starting each step from the home pose. With three presets,
// calls one to three show them in turn and the fourth goes back to home with the count at 0.
// ObservationCamera::Mode2D is also set while a preset is shown in 3D.
void BoardView::ChangeCamera() {
  SetCamera();
  cameraCount += 1;
  if (cameraCount > static_cast<int>(cameraRotList.size())) {
    cameraCount = 0;
    if (!mode2D_) ObservationCamera::Mode2D = false;
    return;
  }
  ObservationCamera::Mode2D = true;
  observationCamera->GetNode().SetLocalEulerAngles(cameraRotList[static_cast<size_t>(cameraCount - 1)]);
}

void BoardView::SetDimension(bool mode2D) {
  state_.mode2D = mode2D;
  ApplyBoardDimension();
}

void BoardView::ApplyBoardDimension() {
  mode2D_ = state_.mode2D;
  const bool mode2D = mode2D_;
  if (board3D) board3D->SetActive(!mode2D);
  if (board2D) board2D->SetActive(mode2D);
  for (auto& [id, n] : pieces_) ApplyDimension(n);
  if (observationCamera) SetCamera();
  cameraCount = 0;
  PlaceCoordinates();
  if (hud) hud->RefreshDimensionLabel();
}

// --------------------------------------------------------------------------------- pieces

BoardView::PieceNodes& BoardView::Ensure(const Piece& piece) {
  // Returns the piece's record, building its nodes if there is none or its node has been
  // destroyed. A new record has no model or picture until ChangeModel runs, so code that uses the
  // model has to check for null. Needs the scene stored by Build.
  auto it = pieces_.find(piece.id);
  if (it != pieces_.end() && it->second.node && !it->second.node->IsDestroyed()) return it->second;
  PieceNodes n;
  n.node = scene_->CreateNode(piece.name.empty() ? "Piece" : piece.name, boardRoot);
  n.node->SetLayer(PieceLayer);
  n.node->AddComponent<PieceTag>()->id = piece.id;
  auto* box = n.node->AddComponent<BoxCollider>();
  box->size = {ModelSize * 0.8f, 0.5f, ModelSize * 0.8f};
  box->center = {0, 0.25f, 0};
  // The 3D model hangs under one child and the flat picture under the other, so the modes can be
  // switched without touching the piece node, whose active state means alive or captured. The ring
  // is a child too and travels with the piece.
  n.animator = scene_->CreateNode("Animator", n.node);
  n.spriteNode = scene_->CreateNode("Sprite2D", n.node);
  n.spriteNode->SetLocalPosition({0, Sprite2DY, 0});
  n.sprite2D = n.spriteNode->AddComponent<SpriteRenderer>();
  n.sprite2D->sortingOrder = 3;
  Node* ring = scene_->CreateNode("SelectEffect", n.node);
  ring->SetLocalPosition({0, RingY, 0});
  ring->SetLocalEulerAngles({90, 0, 0});
  n.selectEffect = ring->AddComponent<SpriteRenderer>();
  n.selectEffect->sprite = ringSprite;
  n.selectEffect->sortingOrder = 2;
  n.selectEffect->SetEnabled(false);
  return pieces_[piece.id] = n;
}

// Unlike Ensure this only looks: an unknown id or a destroyed node gives null and nothing is
// created.
const BoardView::PieceNodes* BoardView::Find(int id) const {
  auto it = pieces_.find(id);
  if (it == pieces_.end() || !it->second.node || it->second.node->IsDestroyed()) return nullptr;
  return &it->second;
}

// Sets the world rotation, which cancels the piece node's own 0 or 180 degrees. Turning the node
// afterwards would carry the sprite along, so call this after any such turn.
void BoardView::OrientSprite(PieceNodes& n) {
  // Upright for the human whichever way the piece node is turned.
  n.spriteNode->SetRotation(EulerToQuat({90, HumanWhite() ? 0.0f : 180.0f, 0}));
}

// The model shows only in 3D and only while modelShown is set; the flat sprite ignores that flag.
void BoardView::ApplyDimension(PieceNodes& n) {
  if (n.spriteNode) n.spriteNode->SetActive(mode2D_);
  if (n.animator) n.animator->SetActive(!mode2D_ && n.modelShown);
}

// Works from n.isPlayer, so ChangeModel sets that first. The slot list is copied, changed and
// written back as a whole, and a mesh with one slot or none is accepted. The tint goes back to
// white, so the materials show their own colours.
void BoardView::SetMaterial(PieceNodes& n) {
  if (!n.model) return;
  auto* r = n.model->GetComponent<MeshRenderer>();
  if (!r) return;
  auto slots = r->materials;
  const auto& a = n.isPlayer ? materials.matWhite : materials.matBlack;
  const auto& b = n.isPlayer ? materials.matWhiteNone : materials.matBlackNone;
  if (!slots.empty()) slots[0] = a;
  if (slots.size() >= 2) slots[1] = b;
  r->materials = slots;
  r->tint = Color::White();
}

// Sets the node's name, side, square and visibility; the mesh and the picture come from
// ChangeModel.
void BoardView::CreatePiece(const Piece& piece) {
  PieceNodes& n = Ensure(piece);
  n.node->SetName(piece.name);
  // Black pieces keep the template's turn; White ones face the other way.
  n.node->SetLocalEulerAngles({0, piece.isPlayer ? 0.0f : 180.0f, 0});
  n.node->SetLocalPosition(GetPiecePos(static_cast<float>(piece.x), static_cast<float>(piece.y), pieceOriginalPos));
  n.node->SetActive(!piece.isDead);
  OrientSprite(n);
  ApplyDimension(n);
}

// The record goes along with the node, so a later Ensure for the same id starts afresh. An unknown
// id does nothing.
void BoardView::DestroyPiece(const Piece& piece) {
  auto it = pieces_.find(piece.id);
  if (it == pieces_.end()) return;
  if (it->second.node && !it->second.node->IsDestroyed()) Node::Destroy(it->second.node);
  pieces_.erase(it);
}

// Gives a piece the mesh, touch box, materials and flat picture of its present type and side,
// replacing an earlier model. The type is used directly as an index into the mesh and sprite
// lists.
void BoardView::ChangeModel(const Piece& piece) {
  PieceNodes& n = Ensure(piece);
  if (n.model) Node::Destroy(n.model);
  const auto type = static_cast<size_t>(piece.pieceType);
  n.isPlayer = piece.isPlayer;
  n.model = scene_->CreateNode(PieceTypeName(piece.pieceType), n.animator);
  n.model->SetLocalScale({1, 1, 1});
  n.model->AddComponent<MeshFilter>()->mesh = chessModel[type];
  // The touch box follows the model, so a tall piece behind a pawn can still be touched above it.
  if (auto* box = n.node->GetComponent<BoxCollider>()) {
    // The box is as high as the mesh but at least 0.2, and its centre at half the height keeps its
    // foot on the board. A mesh 0.5 high gets a centre of 0.25.
    const float h = std::max(0.2f, chessModel[type]->BoundsMax().y);
    box->size = {ModelSize * 0.8f, h, ModelSize * 0.8f};
    box->center = {0, h / 2, 0};
  }
  // White's pair also creates the two slots that SetMaterial then overwrites for Black, so this
  // must come first.
  n.model->AddComponent<MeshRenderer>()->materials = {materials.matWhite, materials.matWhiteNone};
  if (!piece.isPlayer) SetMaterial(n);
  n.sprite2D->sprite = piece.isPlayer ? chess2DSpritePlayer[type] : chess2DSpriteEnemy[type];
  n.node->SetName(piece.name);
  OrientSprite(n);
  ApplyDimension(n);
}

void BoardView::PlacePiece(const Piece& piece) {
  PieceNodes& n = Ensure(piece);
  if (piece.id == dropId_) dropId_ = -1;
  n.node->SetLocalPosition(GetPiecePos(static_cast<float>(piece.x), static_cast<float>(piece.y), pieceOriginalPos));
}

// A fade may have left the sprite transparent, so its colour is reset while the node is hidden.
// The model's scale is not touched here; RestorePieceMaterials resets that.
void BoardView::SetPieceAlive(const Piece& piece, bool alive) {
  PieceNodes& n = Ensure(piece);
  n.node->SetActive(alive);
  if (!alive) n.sprite2D->color = Color::White();
}

// In 2D the choice is only remembered and takes effect on the return to 3D.
void BoardView::SetPieceModelShown(const Piece& piece, bool shown) {
  PieceNodes& n = Ensure(piece);
  n.modelShown = shown;
  ApplyDimension(n);
}

void BoardView::SetRing(const Piece& piece, RingKind ring) {
  PieceNodes& n = Ensure(piece);
  n.selectEffect->SetEnabled(ring != RingKind::None);
  Node& rn = n.selectEffect->GetNode();
  // A world rotation, so the ring lies the same way under White and Black pieces. The green ring
  // is told apart by a turn of 45 degrees as well as by its colour.
  const Vec3 worldYaw{90, ring == RingKind::Green ? 45.0f : 0.0f, 0};
  rn.SetRotation(EulerToQuat(worldYaw));
  n.selectEffect->color = ring == RingKind::Green ? Color::Rgb(80, 220, 110) : Color::White();
}

void BoardView::SlidePiece(const Piece& piece, float boardX, float boardY, float hop) {
  PieceNodes& n = Ensure(piece);
  if (piece.id != dropId_) {
    n.node->SetLocalPosition(GetPiecePos(boardX, boardY, pieceOriginalPos) + Vec3(0, hop, 0));
    return;
  }
  // Let go of by a drag: on from where it was let go to its square, as far as the slide has come.
  const Vec2 from(static_cast<float>(piece.x), static_cast<float>(piece.y));
  const Vec2 to(static_cast<float>(dropTo_.x), static_cast<float>(dropTo_.y));
  const float whole = glm::length(to - from);
  const float t = whole > 0 ? std::clamp(glm::length(Vec2(boardX, boardY) - from) / whole, 0.0f, 1.0f) : 1.0f;
  const Vec3 end = GetPiecePos(to.x, to.y, pieceOriginalPos);
  n.node->SetLocalPosition(dropPos_ + (end - dropPos_) * t);
  if (t >= 1.0f) dropId_ = -1;
}

// The sprite fades through its alpha, but the model shrinks instead: at 0.5 it stands at half
// size. Reaching 0 does not deactivate the node; that is left to SetPieceAlive.
void BoardView::FadePiece(const Piece& piece, float visibility) {
  PieceNodes& n = Ensure(piece);
  const float v = std::clamp(visibility, 0.0f, 1.0f);
  n.sprite2D->color = Color(1, 1, 1, v);
  if (n.model) n.model->SetLocalScale({v, v, v});
  if (v > 0 && !n.node->ActiveSelf()) n.node->SetActive(true);  // a take-back brings it back while fading in
}

// Undoes FadePiece on both the model and the sprite, so a piece that was faded out can be shown
// whole again.
void BoardView::RestorePieceMaterials(const Piece& piece) {
  PieceNodes& n = Ensure(piece);
  if (n.model) n.model->SetLocalScale({1, 1, 1});
  n.sprite2D->color = Color::White();
  SetMaterial(n);
}

Node* BoardView::PieceNode(int id) const {
  const PieceNodes* n = Find(id);
  return n ? n->node : nullptr;
}
SpriteRenderer* BoardView::PieceSprite(int id) const {
  const PieceNodes* n = Find(id);
  return n ? n->sprite2D : nullptr;
}
Node* BoardView::PieceModel(int id) const {
  const PieceNodes* n = Find(id);
  return n ? n->model : nullptr;
}
SpriteRenderer* BoardView::PieceRing(int id) const {
  const PieceNodes* n = Find(id);
  return n ? n->selectEffect : nullptr;
}
// Expects x and y from 0 to 7. The picture is a child of the marker node, while a control tile
// carries its renderer itself.
SpriteRenderer* BoardView::MarkerRenderer(int x, int y) const {
  Node* m = moveEffectNodes[static_cast<size_t>(y)][static_cast<size_t>(x)];
  return m ? m->Find("Sprite")->GetComponent<SpriteRenderer>() : nullptr;
}
SpriteRenderer* BoardView::DominanceRenderer(int x, int y) const {
  Node* d = dominanceEffectNodes[static_cast<size_t>(y)][static_cast<size_t>(x)];
  return d ? d->GetComponent<SpriteRenderer>() : nullptr;
}

// --------------------------------------------------------------------------------- overlays

void BoardView::ShowMoveEffects(const BoardGrid<MoveEffect>& markers) {
  BoardState s = state_;
  s.destinations.clear();
  s.targets.clear();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const MoveEffect& m = markers[static_cast<size_t>(y)][static_cast<size_t>(x)];
      if (!m.active) continue;
      s.destinations.push_back(rules::SquareAt(x, y));
      s.targets.push_back(m.attack                                ? BoardState::Target::Capture
                          : m.enpassantPlace || m.castlingPlace ? BoardState::Target::Special
                          : m.danger                            ? BoardState::Target::Danger
                                                                : BoardState::Target::Move);
    }
  Show(s);
  // The same markers again after the Mark setting changed: shown or hidden at once.
  if (SaveData::Mark() != shownMark_) SetMark();
}

void BoardView::DrawDestinations() {
  const bool mark = SaveData::Mark();
  shownMark_ = mark;
  BoardGrid<int> target{};
  for (auto& row : target) row.fill(-1);
  for (size_t i = 0; i < state_.destinations.size(); ++i) {
    const rules::Square sq = state_.destinations[i];
    target[static_cast<size_t>(rules::RankOf(sq))][static_cast<size_t>(rules::FileOf(sq))] =
        static_cast<int>(i < state_.targets.size() ? state_.targets[i] : BoardState::Target::Move);
  }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int kind = target[static_cast<size_t>(y)][static_cast<size_t>(x)];
      Node* node = moveEffectNodes[static_cast<size_t>(y)][static_cast<size_t>(x)];
      if (!node) continue;
      node->SetActive(kind >= 0);
      if (kind < 0) continue;
      SpriteRenderer* sr = MarkerRenderer(x, y);
      float scale = moveSpriteScale;
      switch (static_cast<BoardState::Target>(kind)) {
        case BoardState::Target::Capture:
          sr->sprite = attackSprite;
          sr->color = Color::Cyan();
          scale = attackSpriteScale;
          break;
        case BoardState::Target::Special:
          sr->sprite = moveSprite;
          sr->color = Color::Cyan();
          break;
        default:
          sr->sprite = moveSprite;
          sr->color = kind == static_cast<int>(BoardState::Target::Danger) ? moveDominanceColor : Color::White();
      }
      sr->GetNode().SetLocalScale({scale, scale, scale});
      sr->SetEnabled(mark);
    }
}

void BoardView::ShowDominance(const BoardGrid<DominanceEffect>& control) {
  BoardState s = state_;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int index = control[static_cast<size_t>(y)][static_cast<size_t>(x)].spriteIndex;
      s.control[static_cast<size_t>(rules::SquareAt(x, y))] = static_cast<int8_t>(index >= 0 && index < 7 ? index : -1);
    }
  Show(s);
  if (SaveData::Dominance() != shownDominance_) SetDominance();
}

void BoardView::DrawControl() {
  const bool on = SaveData::Dominance();
  shownDominance_ = on;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int index = state_.control[static_cast<size_t>(rules::SquareAt(x, y))];
      Node* node = dominanceEffectNodes[static_cast<size_t>(y)][static_cast<size_t>(x)];
      if (!node) continue;
      node->SetActive(index >= 0);
      if (index < 0) continue;
      auto* sr = node->GetComponent<SpriteRenderer>();
      sr->sprite = dominanceSpriteList[static_cast<size_t>(index)];
      sr->SetEnabled(on);
    }
}

// Flips the renderers of all 64 markers, hidden ones included, and leaves the nodes' active state
// to the game.
void BoardView::SetMark() {
  shownMark_ = SaveData::Mark();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (SpriteRenderer* sr = MarkerRenderer(x, y)) sr->SetEnabled(shownMark_);
}

void BoardView::SetDominance() {
  shownDominance_ = SaveData::Dominance();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (SpriteRenderer* sr = DominanceRenderer(x, y)) sr->SetEnabled(shownDominance_);
}

// Compares the saved settings with what was last shown, so only a changed one costs a pass over
// the board. Each of the three calls records the new value itself.
void BoardView::SyncSettings() {
  if (SaveData::Mark() != shownMark_) SetMark();
  if (SaveData::Dominance() != shownDominance_) SetDominance();
  if (SaveData::Coordinates() != shownCoordinates_) PlaceCoordinates();
}

void BoardView::Show(const BoardState& state) {
  const BoardState old = std::move(state_);
  state_ = state;
  if (state_.mode2D != mode2D_) ApplyBoardDimension();
  if (state_.destinations != old.destinations || state_.targets != old.targets) DrawDestinations();
  if (state_.control != old.control) DrawControl();
  if (state_.lastMove != old.lastMove) DrawLastMove();
  if (state_.hint != old.hint) DrawHint();
  if (state_.check != old.check) DrawCheck();
}

void BoardView::ShowLastMove(int fromX, int fromY, int toX, int toY) {
  BoardState s = state_;
  s.lastMove = std::pair(rules::SquareAt(fromX, fromY), rules::SquareAt(toX, toY));
  Show(s);
}

void BoardView::HideLastMove() {
  BoardState s = state_;
  s.lastMove.reset();
  Show(s);
}

void BoardView::ShowHint(int fromX, int fromY, int toX, int toY) {
  BoardState s = state_;
  s.hint = std::pair(rules::SquareAt(fromX, fromY), rules::SquareAt(toX, toY));
  Show(s);
}

void BoardView::HideHint() {
  BoardState s = state_;
  s.hint.reset();
  Show(s);
}

namespace {

Vec3 SquarePos(const BoardView& b, rules::Square sq, float lift) {
  return b.GetPiecePos(static_cast<float>(rules::FileOf(sq)), static_cast<float>(rules::RankOf(sq)),
                       b.pieceOriginalPos) +
         Vec3(0, lift, 0);
}

}  // namespace

void BoardView::DrawLastMove() {
  if (!prevMoveEffectPiece1 || !prevMoveEffectPiece2) return;  // not built yet
  const bool shown = state_.lastMove.has_value();
  if (shown) {
    prevMoveEffectPiece1->SetLocalPosition(SquarePos(*this, state_.lastMove->first, HighlightY));
    prevMoveEffectPiece2->SetLocalPosition(SquarePos(*this, state_.lastMove->second, HighlightY));
  }
  prevMoveEffectPiece1->SetActive(shown);
  prevMoveEffectPiece2->SetActive(shown);
}

void BoardView::DrawHint() {
  if (!hintFrom_ || !hintTo_) return;
  const bool shown = state_.hint.has_value();
  if (shown) {
    hintFrom_->SetLocalPosition(SquarePos(*this, state_.hint->first, HighlightY * 1.5f));
    hintTo_->SetLocalPosition(SquarePos(*this, state_.hint->second, HighlightY * 1.5f));
  }
  hintFrom_->SetActive(shown);
  hintTo_->SetActive(shown);
}

// --------------------------------------------------------------------------------- touch

const BoardState::PieceAt* BoardView::PieceOf(int id) const {
  for (const BoardState::PieceAt& p : state_.pieces)
    if (p.id == id) return &p;
  return nullptr;
}

void BoardView::PlaceOnSquare(int id) {
  const BoardState::PieceAt* p = PieceOf(id);
  auto it = pieces_.find(id);
  if (!p || it == pieces_.end() || !it->second.node || it->second.node->IsDestroyed()) return;
  if (id == dropId_) dropId_ = -1;
  it->second.node->SetLocalPosition(GetPiecePos(static_cast<float>(p->x), static_cast<float>(p->y), pieceOriginalPos));
}

void BoardView::UpdateRay() {
  if (!mainCamera || !events.piecePressed) return;
  if (drag_.id >= 0) {
    const Ray ray = mainCamera->ScreenPointToRay(Input::MousePosition());
    // The release frame's place counts too.
    if (FollowDrag(ray) && (Input::GetMouseButtonUp(0) || !Input::GetMouseButton(0))) EndDrag();
  }
  // A release always frees the camera: the game may have ended (or the computer moved) while the
  // finger was down, and the player must still be able to turn the final position.
  if (Input::GetMouseButtonUp(0)) ObservationCamera::StopCamera = false;
  if (!Input::GetMouseButtonDown(0) || Input::PointerOverUI()) return;
  const Ray ray = mainCamera->ScreenPointToRay(Input::MousePosition());
  if (!state_.touch.accepts) {
    // A press on the board while it is closed: the controller may say whose turn it is.
    if (SquareUnderRay(ray)) Press(events.pressedWhileClosed);
    return;
  }
  // Markers first: a shown marker on an occupied square must take the touch from the piece on it.
  // Markers of a piece that may not move are about to be cleared and can not be touched.
  if (state_.touch.moveOK && state_.touch.selected >= 0) {
    if (auto hit = Physics::Raycast(ray, RayLength, 1u << MarkerLayer)) {
      if (auto* tag = hit->node->GetComponentInParent<MoveEffectTag>()) {
        if (events.markerPressed) events.markerPressed(tag->x, tag->y);
        return;
      }
    }
  }
  int piece = -1;
  if (auto hit = PickPiece(ray)) {
    if (auto* tag = hit->GetComponentInParent<PieceTag>())
      if (const BoardState::PieceAt* p = PieceOf(tag->id); p && p->alive) piece = p->id;
  }
  if (piece < 0) {
    if (auto square = SquareUnderRay(ray)) {
      if (events.squarePressed) events.squarePressed(square->x, square->y);
      return;
    }
  }
  events.piecePressed(piece);
  // A piece that may move now can be dragged from here (the state is the one after the press).
  const BoardState::PieceAt* p = PieceOf(piece);
  if (p && state_.touch.moveOK && state_.touch.selected == piece && !state_.touch.hypothetical)
    if (auto at = OnBoardPlane(ray)) drag_ = {piece, {at->x, at->z}, false, p->x, p->y};
}

std::optional<Vec3> BoardView::OnBoardPlane(const Ray& ray) const {
  const Mat4 toLocal = glm::inverse(boardRoot->WorldMatrix());
  const Vec3 o = Vec3(toLocal * Vec4(ray.origin, 1));
  const Vec3 d = Vec3(toLocal * Vec4(ray.direction, 0));
  if (std::abs(d.y) < 1e-6f) return std::nullopt;
  const float t = (pieceOriginalPos.y - o.y) / d.y;
  if (t < 0 || t > RayLength * 4) return std::nullopt;
  return o + d * t;
}

bool BoardView::FollowDrag(const Ray& ray) {
  const bool held = state_.touch.selected >= 0 && state_.touch.selected == drag_.id;
  const PieceNodes* n = Find(drag_.id);
  if (!n || !held || !state_.touch.moveOK || !state_.touch.accepts) {
    // The selection went (a key, a dialog): the piece is no longer held.
    if (n && held) PlaceOnSquare(drag_.id);
    drag_ = {};
    return false;
  }
  const auto at = OnBoardPlane(ray);
  if (!at) return true;
  // A finger's tremble is still a tap: a drag starts a fifth of a square away from the press.
  if (!drag_.moving && glm::length(Vec2(at->x, at->z) - drag_.pressedAt) < ModelSize * 0.2f) return true;
  drag_.moving = true;
  // It keeps the place under the finger where it was pressed, held a little above the board so
  // that it is drawn over the pieces it passes.
  const Vec3 home = GetPiecePos(static_cast<float>(drag_.fromX), static_cast<float>(drag_.fromY), pieceOriginalPos);
  const float lift = ModelSize * 0.25f;
  n->node->SetLocalPosition({home.x + at->x - drag_.pressedAt.x, home.y + lift, home.z + at->z - drag_.pressedAt.y});
  return true;
}

void BoardView::EndDrag() {
  const Drag drag = drag_;
  drag_ = {};
  if (!drag.moving) return;  // a tap: the piece stays selected for the square's tap
  const PieceNodes* n = Find(drag.id);
  if (state_.touch.selected < 0 || state_.touch.selected != drag.id || !n || !PieceOf(drag.id)) return;
  // The square it is let go over: the one under the piece as it is drawn.
  const Vec3 p = n->node->LocalPosition();
  const int y = static_cast<int>(std::floor((p.x - pieceOriginalPos.x) / ModelSize + 0.5f));
  const int x = static_cast<int>(std::floor((pieceOriginalPos.z - p.z) / ModelSize + 0.5f));
  const std::optional<MG::Point> square =
      x >= 0 && x < 8 && y >= 0 && y < 8 ? std::optional<MG::Point>(MG::Point(x, y)) : std::nullopt;
  if (square && (square->x != drag.fromX || square->y != drag.fromY)) {
    dropId_ = drag.id;
    dropPos_ = n->node->LocalPosition();
    dropTo_ = *square;
    // The rules decide, as for a tap on the square.
    if (events.squarePressed) events.squarePressed(square->x, square->y);
  }
  // Nothing started: back to its square.
  const BoardState::PieceAt* piece = PieceOf(drag.id);
  if (piece && piece->x == drag.fromX && piece->y == drag.fromY && !state_.touch.animating) {
    dropId_ = -1;
    PlaceOnSquare(drag.id);
  }
}

// Turns a ray into a board square by meeting the board's plane, without using colliders. Gives
// nothing when the ray misses the 8 by 8 squares.
std::optional<MG::Point> BoardView::SquareUnderRay(const Ray& ray) const {
  // The squares lie in the board root's y = 0 plane.
  const Mat4 toLocal = glm::inverse(boardRoot->WorldMatrix());
  const Vec3 o = Vec3(toLocal * Vec4(ray.origin, 1));
  // The 0 as fourth value keeps the board's position out of the direction; only its turn applies.
  const Vec3 d = Vec3(toLocal * Vec4(ray.direction, 0));
  if (std::abs(d.y) < 1e-6f) return std::nullopt;
  // Solves o.y + t * d.y = 0: from height 5 with d.y = -1, t is 5. The test above keeps a ray
  // parallel to the board from dividing by almost zero, and a negative t means the board lies
  // behind the ray.
  const float t = -o.y / d.y;
  if (t < 0 || t > RayLength * 4) return std::nullopt;
  const Vec3 p = o + d * t;
  // The reverse of GetPiecePos, rounded to the nearest square centre: 1.1 squares from the origin
  // gives floor(1.6) = 1. It has to be floor: at -0.6, just off the board, it gives -1 and is
  // refused, while a plain cast would give 0.
  const int y = static_cast<int>(std::floor((p.x - pieceOriginalPos.x) / ModelSize + 0.5f));
  const int x = static_cast<int>(std::floor((pieceOriginalPos.z - p.z) / ModelSize + 0.5f));
  if (x < 0 || x >= 8 || y < 0 || y >= 8) return std::nullopt;
  return MG::Point(x, y);
}

// Finds the piece node a press is meant for. The boxes choose the candidates; in 3D the mesh hit
// nearest along the ray decides among them.
Node* BoardView::PickPiece(const Ray& ray) const {
  // Both masks apply: without the piece layer in hitMask nothing is ever picked.
  const auto hits = Physics::RaycastAll(ray, RayLength, hitMask & (1u << PieceLayer));
  if (hits.empty()) return nullptr;
  if (mode2D_) return hits.front().node;
  // In 3D a piece's box is wider than its model near the top, so the nearest box can belong to a
  // tall piece standing in front of the one the player sees: the drawn model decides.
  Node* best = nullptr;
  float bestDistance = 0;
  for (const RaycastHit& hit : hits) {
    const auto* tag = hit.node->GetComponentInParent<PieceTag>();
    const PieceNodes* n = tag ? Find(tag->id) : nullptr;
    if (!n || !n->model || !n->model->ActiveInHierarchy()) continue;
    const auto* filter = n->model->GetComponent<MeshFilter>();
    if (!filter || !filter->mesh) continue;
    if (auto d = RaycastMesh(*filter->mesh, n->model->WorldMatrix(), ray, RayLength)) {
      if (!best || *d < bestDistance) {
        best = hit.node;
        bestDistance = *d;
      }
    }
  }
  // A press inside a box that misses every model still counts for the first box hit, so slim
  // pieces are not hard to touch.
  return best ? best : hits.front().node;
}

// Gives the canvas point h above a square's centre. GetPiecePos is local to the board, so the
// root's matrix has to be applied before projecting.
Vec2 BoardView::SquareToCanvas(int x, int y, float h) const {
  const Vec3 local = GetPiecePos(static_cast<float>(x), static_cast<float>(y), pieceOriginalPos) + Vec3(0, h, 0);
  const Vec3 world = Vec3(boardRoot->WorldMatrix() * Vec4(local, 1));
  const Vec3 p = mainCamera->WorldToScreenPoint(world);
  return {p.x, p.y};
}

// --------------------------------------------------------------------------------- HUD

void BoardView::ShowPromotionPanel(bool show, bool top) {
  if (hud) hud->ShowPromotionPanel(show, top);
}
void BoardView::ShowResult(int result, int nante, std::string_view reasonKey) {
  if (hud) hud->ShowResult(result, nante, reasonKey);
}
void BoardView::ShowSettingPanel(bool show) {
  ObservationCamera::OnObject = show;
  if (hud) hud->ShowSettingPanel(show);
}
void BoardView::ShowTurn(bool humanToMove) {
  if (hud) hud->ShowTurn(humanToMove);
}
void BoardView::SetPieceCount(bool byWhite, int index, int count) {
  if (hud) hud->SetPieceCount(byWhite, index, count);
}
void BoardView::SetClockText(std::string_view text) {
  if (hud) hud->SetClockText(text);
}
