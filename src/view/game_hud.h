#pragma once
// The texts and panels around the board: name tags with the side-to-move marks, capture counters,
// the thinking indicator, the promotion panel, the result panel, the replay controls, the
// take-back button with its dialog, the footer buttons and (debug builds) the debug panel.
// It only reflects the controller's state and forwards button presses to it.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/lifetime.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "view/game_guide.h"
#include "view/leave_dialog.h"
#include "view/lesson_view.h"
#include "view/move_list.h"

class PieceManager;
class BoardView;
class GameSettingPanel;

// A label that shows the text of a key and follows language changes.
class KeyedText : public platform::ComponentOf<KeyedText> {
 public:
  std::string key;
  void Awake() override;
  void SetKey(std::string k);
  // Stops following the key (the label's text is set by hand from now on).
  void Detach();
  KeyedText() = default;
  KeyedText(const KeyedText& o) : ComponentOf<KeyedText>(o), key(o.key) {}

 private:
  platform::Lifetime<KeyedText> life_{this};
};

// One capture counter: a small piece picture and its count.
class PieceCount {
 public:
  platform::Node* node = nullptr;
  platform::Text* countImage = nullptr;
  platform::Image* picture = nullptr;
  // A light plate under a taken piece, so a dark piece reads on the dark table as well as a light one.
  platform::Node* plate = nullptr;
  int count = 0;
  // count = max(0, count + add), then shown.
  void AddPieceCount(int add);
  void SetCount(int c);
  int GetPieceCount() const { return count; }
};

// The result panel.
class ChangeResultUI {
 public:
  platform::Node* root = nullptr;
  platform::Node* lightUI = nullptr;  // glow shown for a win
  platform::Image* resultImageObj = nullptr;
  platform::Text* resultTitle = nullptr;
  platform::Text* resultTextObj = nullptr;
  platform::Node* kifuSaveButton = nullptr;
  platform::Node* reviewButton = nullptr;
  // "Ready for level 5?" after a run of wins at a level, a gentler one after losses; a tap
  // chooses that level and plays again.
  platform::Node* suggestionButton = nullptr;
  platform::Text* suggestionText = nullptr;
  int suggestedLevel = 0;
  bool rateFlg = false;

  // `twoPlayers`: the title names the winning colour instead of "you".
  void SetResult(int result, int nante, const std::string& resultText, bool twoPlayers, bool whiteSide);
  bool RateCheck(int result);
};

// What the HUD draws each frame of the game: filled from the controller by the game screen.
struct HudState {
  bool thinking = false;  // the thinking gauge shown
  float thinkingGaugeWidth = 0;
  bool engineThinking = false;  // its label lit
  bool replayControls = false, liveControls = false, footerButtons = false;
  std::string turnText;  // the replay's counter, or the live game's
  // A replay of a kept game: where it stands, and how the game ended.
  struct Replay {
    int ply = 0, plies = 0;
    int result = 0;
    bool twoPlayers = false, humanWhite = true;
  };
  std::optional<Replay> replay;
  bool takeBackEnabled = false;
  bool hintShown = false, hintEnabled = false;
  bool gameSet = false;
  bool takeBackDialog = false;
  // In the en passant lesson: Black's scripted pawn is about to move.
  std::optional<bool> lessonBlackMoving;
  // The developer panel's line of the controller's state.
  std::string debugTurn;
  bool debugWhiteTurn = true;
};

class GameHud {
 public:
  static constexpr float maxThinkingGaugeSize = 298.0f;
  static constexpr float minThinkingGaugeSize = 22.0f;
  static constexpr float PromotionTopY = 292.5f;
  static constexpr float PromotionUnderY = -250.0f;

  platform::Node* canvas = nullptr;
  platform::Image* playerNameTag = nullptr;
  platform::Image* enemyNameTag = nullptr;
  platform::Text* playerNameText = nullptr;
  platform::Text* enemyNameText = nullptr;
  platform::Text* enemyLevelText = nullptr;
  platform::Node* playerTag3 = nullptr;
  platform::Node* enemyTag3 = nullptr;
  ChangeResultUI changeResultUI;
  LessonView lesson;  // the lesson's banner, rule button and panels
  GameGuide guide;    // check banner, refusal reasons, legend, the result brought back
  MoveListView moveList;  // the moves so far, Copy PGN and Copy FEN
  platform::Node* thinkingObject = nullptr;
  platform::Image* thinkingGauge = nullptr;
  platform::Text* thinkingText = nullptr;
  platform::Node* whitePieceCountObject = nullptr;
  platform::Node* blackPieceCountObject = nullptr;
  std::array<PieceCount, 5> whitePieceCountList;  // Black pieces taken by White
  std::array<PieceCount, 5> blackPieceCountList;  // White pieces taken by Black
  platform::Node* promotionObject = nullptr;
  std::array<platform::Image*, 4> promotionPictures{};  // queen, rook, bishop, knight
  platform::Node* kifuPlayObject = nullptr;
  platform::Text* kifuTurnText = nullptr;
  platform::Node* liveControls = nullptr;
  platform::Node* resignButton = nullptr;
  platform::Node* footerButtons = nullptr;
  platform::Node* prevTwoButton = nullptr;
  // Against the computer: the strongest level's move for the player.
  platform::Node* hintButton = nullptr;
  platform::Node* prevTwoDialog = nullptr;
  platform::Node* resignDialog = nullptr;
  platform::Node* settingPanel = nullptr;  // the settings panel's node, built on first use
  platform::Node* settingButton = nullptr;
  platform::Node* dimensionButton = nullptr;
  platform::Text* dimensionText = nullptr;
  platform::Node* debugObject = nullptr;
  platform::Text* turnText = nullptr;
  platform::Text* fpsText = nullptr;
  platform::Text* timeText = nullptr;
  platform::Text* debugWhiteText = nullptr;
  platform::Text* debugMarkText = nullptr;
  platform::Text* debugAnimeText = nullptr;
  // Saved positions of the counter groups, swapped for a human who plays Black; upright and wide.
  platform::Vec2 humanCounterPos{0}, opponentCounterPos{0};
  platform::Vec2 humanCounterPosWide{0}, opponentCounterPosWide{0};

  PieceManager* pm = nullptr;
  BoardView* board = nullptr;

  // The back key's layer under the panels: what is typed or selected on the board (true when it
  // closed one).
  std::function<bool()> closeBoardLayer;

  // Asks before a game that is still going is left.
  LeaveGameDialog leaveDialog;

  GameHud() = default;
  ~GameHud();
  GameHud(const GameHud&) = delete;
  GameHud& operator=(const GameHud&) = delete;

  void Build(platform::Scene& s);
  // Leaves through `leave` at once, or after the question when a game is still going.
  void LeaveTo(std::function<void()> leave);

  void InitTag();
  void InitPieceCount();
  // The canvas turned: the placed-by-code parts follow (counters, promotion panel).
  void OnCanvasChanged();
  // Anchors the HUD's parts to the canvas edges they belong to (see Pin).
  void PinToEdges();
  // Where the board may be seen (left, bottom, right, top in canvas units): clear of the tags,
  // the move list and, wide, the whole column.
  platform::Vec4 BoardArea() const;
  void RefreshDimensionLabel();
  void ShowTurn(bool humanToMove);
  void SetPieceCount(bool byWhite, int index, int count);
  void ShowPromotionPanel(bool show, bool top);
  void ShowResult(int result, int nante, std::string_view reasonKey);
  // The in-game settings panel: built and set from the stored values when the screen opens.
  void InitSettingPanel();
  // The result panel's suggestion of another level, after a rated game.
  void ShowSuggestion();
  void ShowSettingPanel(bool show);
  void SetClockText(std::string_view text);
  // Every frame, after the controller's duties and the back key: thinking gauge, replay label,
  // take-back button, dialogs, debug texts, as the game screen found them.
  void Update(const HudState& state, float deltaTime);
  // The back key on the game screen.
  void BackKey();

  // Button handlers (also used by scripts and tests through the buttons).
  void OnResign();
  void OnPrevTwo();

 private:
  void PlacePromotionPanel();
  platform::Scene* scene_ = nullptr;
  GameSettingPanel* settings_ = nullptr;
  std::string clock_;
  bool promotionTop_ = true;
  platform::Node* topBar_ = nullptr;
  platform::Node* footer_ = nullptr;
};
