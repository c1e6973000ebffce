#pragma once
// The board on the scene graph: the 2D and the 3D board, the piece nodes with their models and
// pictures, destination markers, the square-control overlay, rings, last-move highlights, the
// camera rig, and the touch handler. It draws a BoardState value and the piece slides the game
// gives it, reports touches as events and decides no rule.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "game/board_presenter.h"
#include "game/point.h"
#include "platform/scene/scene.h"
#include "platform/scene/world.h"
#include "view/observation_camera.h"
#include "view/piece_art.h"
#include "view/state_board.h"

class GameHud;

// On a piece node: which piece of the controller it shows.
class PieceTag : public platform::ComponentOf<PieceTag> {
 public:
  int id = -1;
};

// On a destination marker node: its square.
class MoveEffectTag : public platform::ComponentOf<MoveEffectTag> {
 public:
  int x = 0, y = 0;
};

// What the player does on the board, for its owner to answer (the rules decide).
struct BoardEvents {
  std::function<void()> pressedWhileClosed;     // a press on the board while it takes none
  std::function<void(int id)> piecePressed;     // a piece touched (-1: a touch on none)
  std::function<void(int x, int y)> markerPressed;  // a destination marker touched
  std::function<void(int x, int y)> squarePressed;  // an empty square touched, or a drag let go there
};

class BoardView : public BoardPresenter {
 public:
  static constexpr float ModelSize = view_art::ModelSize;
  static constexpr float Fix2DPosY = -0.0f;
  static constexpr float Fix2DPosZ = -5.9f;
  // Layers of the touch ray: markers are asked first, so a marker on an occupied square wins.
  static constexpr int PieceLayer = 8;
  static constexpr int MarkerLayer = 9;
  static constexpr float RayLength = 10.0f;
  // Picture scales of the destination markers and their colours.
  static constexpr float moveSpriteScale = 0.7f;
  static constexpr float attackSpriteScale = 0.5f;
  static constexpr platform::Color moveDominanceColor{0.8901961f, 0.3019608f, 0.3019608f, 1.0f};
  // The square of a king in check.
  static constexpr platform::Color checkColor{0.86f, 0.16f, 0.13f, 0.85f};
  // The hint in violet: apart from White's blue and Black's red of the overlay.
  static constexpr platform::Color hintColor{0.58f, 0.27f, 0.86f, 1.0f};
  static inline const std::vector<platform::Vec3> cameraRotList = {
      {45, 0, 0}, {45, -90, 0}, {45, 180, 0}, {45, 90, 0}, {20, 0, 0}, {20, -90, 0}, {20, 180, 0}, {20, 90, 0},
  };

  // --- the scene --------------------------------------------------------------------------------
  ObservationCamera* observationCamera = nullptr;
  platform::Node* cameraFixObject = nullptr;
  platform::Light* directionalLight = nullptr;
  platform::Camera* mainCamera = nullptr;
  platform::Node* boardRoot = nullptr;  // parent of the boards, pieces and markers
  platform::Node* board3D = nullptr;
  platform::Node* board2D = nullptr;
  platform::Node* prevMoveEffectPiece1 = nullptr;
  platform::Node* hintFrom_ = nullptr;
  platform::Node* hintTo_ = nullptr;
  platform::Node* prevMoveEffectPiece2 = nullptr;
  // Square (0, 0) in the board root's space; pieces and markers share it.
  platform::Vec3 pieceOriginalPos{0};
  view_art::PieceMaterials materials;
  std::array<std::shared_ptr<platform::Mesh>, 6> chessModel;
  std::array<std::shared_ptr<platform::Sprite>, 6> chess2DSpritePlayer, chess2DSpriteEnemy;
  std::shared_ptr<platform::Sprite> moveSprite, attackSprite, ringSprite, highlightSprite, checkSprite, hintSprite;
  std::array<std::shared_ptr<platform::Sprite>, 7> dominanceSpriteList;
  std::array<std::array<platform::Node*, 8>, 8> moveEffectNodes{};       // [y][x]
  std::array<std::array<platform::Node*, 8>, 8> dominanceEffectNodes{};  // [y][x]
  platform::Vec3 observationCameraDefaultPos{0}, observationCameraDefaultRot{0};
  platform::Vec3 cameraFixObjectDefaultPos{0}, cameraFixObjectDefaultRot{0};
  int cameraCount = 0;
  uint32_t hitMask = (1u << PieceLayer) | (1u << MarkerLayer);

  GameHud* hud = nullptr;
  BoardEvents events;

  // --- the state drawn ----------------------------------------------------------------------
  // Draws what differs from the state shown: the board of a view, the destinations, the square
  // control, the last move, the hint, the king in check; the pieces and the touch are kept for
  // the touch handler.
  void Show(const BoardState& state);
  const BoardState& Shown() const { return state_; }

  // --- the king in check and the coordinates (board_marks.cpp) ---------------------------------
  platform::Node* checkMark = nullptr;
  platform::Node* coordinates = nullptr;               // parent of the 16 labels
  std::array<platform::Node*, 8> fileLabels{};         // a..h
  std::array<platform::Node*, 8> rankLabels{};         // 1..8
  void BuildMarks(platform::Scene& s);
  // Lays the labels along the human's near and left edges, upright for the human, on the frame of
  // the board shown; shown by the Coordinates setting.
  void PlaceCoordinates();

  // Builds the 3D part of the screen (camera rig, light, boards, markers).
  void Build(platform::Scene& s);

  // --- camera and dimension ---------------------------------------------------------------------
  void InitCamera(bool white);
  // Shows the board and pieces of a view and puts the camera home (also the presenter's call).
  void SetDimension(bool mode2D) override;
  void SetCamera();
  void ChangeCamera();
  // Fits the camera to the canvas and the board's place on it (GameHud::BoardArea): the field of
  // view and the lens shift by orientation and, in 3D, the home distance that shows the whole
  // board with its frame there. The camera's turn and zoom are kept.
  void FrameCamera();
  platform::Vec3 GetPiecePos(float x, float y, platform::Vec3 originalPos) const;
  bool Mode2DShown() const { return mode2D_; }
  // The shown board with its frame (in 3D up to the pieces' height) as the camera draws it on
  // the canvas: left, bottom, right, top.
  platform::Vec4 CanvasExtent() const;
  // World points of the frame's and the shown pieces' bounds (what CanvasExtent projects).
  std::vector<platform::Vec3> ExtentPoints() const;

  // --- touch ------------------------------------------------------------------------------------
  // The touch handler, once per frame before the controller's duties. Beside touching a piece
  // and then a square, a piece of the side to move can be dragged to its square: it follows the
  // pointer and the square it is let go on is touched as if tapped; where that is no move for it,
  // it goes back to its square and stays selected.
  void UpdateRay();
  // The piece being dragged (-1 for none), for tests.
  int DraggedPiece() const { return drag_.moving ? drag_.id : -1; }
  // Where the centre of square (x, y) (at height h) appears on the canvas (scripts, tests).
  platform::Vec2 SquareToCanvas(int x, int y, float h = 0.0f) const;
  // The square of the board plane a ray meets, if any.
  std::optional<MG::Point> SquareUnderRay(const platform::Ray& ray) const;

  // --- lookups for tests and the HUD ------------------------------------------------------------
  platform::Node* PieceNode(int id) const;
  platform::SpriteRenderer* PieceSprite(int id) const;
  platform::Node* PieceModel(int id) const;
  platform::SpriteRenderer* PieceRing(int id) const;
  platform::SpriteRenderer* MarkerRenderer(int x, int y) const;
  platform::SpriteRenderer* DominanceRenderer(int x, int y) const;

  // Keeps the marker and overlay pictures in step with the Mark and Dominance settings (the
  // settings panel may change them at any time).
  void SetMark();
  void SetDominance();
  void SyncSettings();

  // --- BoardPresenter ---------------------------------------------------------------------------
  void CreatePiece(const Piece& piece) override;
  void DestroyPiece(const Piece& piece) override;
  void ChangeModel(const Piece& piece) override;
  void PlacePiece(const Piece& piece) override;
  void SetPieceAlive(const Piece& piece, bool alive) override;
  void SetPieceModelShown(const Piece& piece, bool shown) override;
  void SetRing(const Piece& piece, RingKind ring) override;
  void SlidePiece(const Piece& piece, float boardX, float boardY, float hop) override;
  void FadePiece(const Piece& piece, float visibility) override;
  void RestorePieceMaterials(const Piece& piece) override;
  void ShowMoveEffects(const BoardGrid<MoveEffect>& markers) override;
  void ShowDominance(const BoardGrid<DominanceEffect>& control) override;
  void ShowLastMove(int fromX, int fromY, int toX, int toY) override;
  void HideLastMove() override;
  void ShowHint(int fromX, int fromY, int toX, int toY) override;
  void HideHint() override;
  void ShowPromotionPanel(bool show, bool top) override;
  void ShowResult(int result, int nante, std::string_view reasonKey) override;
  void ShowSettingPanel(bool show) override;
  void ShowTurn(bool humanToMove) override;
  void SetPieceCount(bool byWhite, int index, int count) override;
  void SetClockText(std::string_view text) override;
  void ShowCheck(bool shown, int x, int y) override;
  void ShowCheckBanner() override;
  void ShowReason(std::string_view textKey) override;
  void ShowStoreFailure(std::string_view textKey) override;
  // Lessons (defined in lesson_view.cpp).
  void ShowRuleEffect(std::string_view textKey) override;
  void ShowRuleButton(bool show, std::string_view textKey) override;
  void SetRuleButtonCounter(std::string_view prefixKey, int count, std::string_view suffixKey) override;
  void ShowRulePanel(bool show, std::string_view textKey) override;
  void ShowBeginnerResult(const BeginnerResultView& panel) override;
  void SetStalemateStageText(std::string_view text) override;

 private:
  struct PieceNodes {
    platform::Node* node = nullptr;
    platform::Node* animator = nullptr;  // holds the 3D model
    platform::Node* model = nullptr;
    platform::Node* spriteNode = nullptr;
    platform::SpriteRenderer* sprite2D = nullptr;
    platform::SpriteRenderer* selectEffect = nullptr;
    bool isPlayer = true;
    bool modelShown = true;
  };
  struct Drag {
    int id = -1;  // the piece pressed, -1 for none
    platform::Vec2 pressedAt{0};  // on the board's plane (x, z)
    bool moving = false;  // the pointer went far enough from where it pressed
    int fromX = 0, fromY = 0;
  };
  Drag drag_;
  // A piece let go on its destination slides on from where it was let go, not from its square.
  int dropId_ = -1;
  platform::Vec3 dropPos_{0};
  MG::Point dropTo_{0, 0};
  // The press, the hold and the release of a drag; false when there is none to follow.
  bool FollowDrag(const platform::Ray& ray);
  void EndDrag();
  // Where a ray meets the plane of the pieces' feet, in the board root's space.
  std::optional<platform::Vec3> OnBoardPlane(const platform::Ray& ray) const;
  PieceNodes& Ensure(const Piece& piece);
  // The piece node a touch ray picks: in 3D by the drawn model, in 2D by the touch box.
  platform::Node* PickPiece(const platform::Ray& ray) const;
  const PieceNodes* Find(int id) const;
  void ApplyDimension(PieceNodes& n);
  void SetMaterial(PieceNodes& n);
  void OrientSprite(PieceNodes& n);
  bool HumanWhite() const;
  void BuildBoards(platform::Scene& s);
  // The board of a view with its pieces, markers and camera home.
  void ApplyBoardDimension();
  void DrawLastMove();
  void DrawHint();
  void DrawCheck();
  void DrawDestinations();
  void DrawControl();
  // The piece's node back on the square the state has for it.
  void PlaceOnSquare(int id);
  const BoardState::PieceAt* PieceOf(int id) const;
  void Press(const std::function<void()>& event) const {
    if (event) event();
  }

  platform::Scene* scene_ = nullptr;
  BoardState state_;
  std::map<int, PieceNodes> pieces_;
  bool mode2D_ = false;
  bool shownMark_ = true, shownDominance_ = false;
  bool settingsKnown_ = false;
  bool shownCoordinates_ = true;
};
