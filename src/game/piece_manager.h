#pragma once
// PieceManager: the controller of the game screen. It owns the game layer of the board (pieces,
// squares, turn, game flags), decides every rule and turn question, keeps the engine's board in
// step, writes the game record and tells the board presenter what to show. One instance lives
// while the game screen is open; every game starts from a fresh one.
//
// Headless by design: with the null presenter and no seams installed a game can be opened,
// played through and finished without a window.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chess/chess_types.h"
#include "engine/cg_board.h"
#include "engine/cg_engine.h"
#include "engine/cg_move.h"
#include "game/board_presenter.h"
#include "game/screen_events.h"
#include "game/engine_bridge.h"
#include "game/game_handoff.h"
#include "game/game_seams.h"
#include "game/piece.h"
#include "game/point.h"
#include "platform/routine.h"
#include "records/taikyoku_log.h"

// The game layer between two moves, as one value: everything that playing a move, a promotion,
// a game end or a step back along the record changes. PieceManager derives from it, so the
// fields keep their names there, and a snapshot of the game is one copy of it (with the pieces'
// own PieceState and the engine board's depth, PieceManager::Snapshot). A new field that a move
// changes belongs here; everything else lives in PieceManagerParts.
struct PieceManagerState {
  bool stopTurn = false;  // the promotion choice is open
  bool whiteTurn = true;
  bool isResign = false;
  bool isCheck = false;
  bool isCheckmate = false;
  bool isStalemate = false;
  bool isPowerLack = false;
  bool isThreefoldRepetition = false;
  int count50 = 0;
  // The fifty-move counter reached 50 with this move; decided after the mate test.
  bool count50Reached = false;
  Piece* enpassantTargetPiece = nullptr;
  BoardGrid<MoveCheck> moveCheckList{};
  float playerTime = 0.0f;
  float enemyTime = 0.0f;
  float playTime = 0.0f;
  // The move in progress: in engine form, the moving piece, its squares and kind, the piece it takes.
  cgSimpleMove simpleMoveWork = cgSimpleMove::Null();
  Piece* hitPieceCurrent = nullptr;
  bool moveOK = false;  // the selected piece may be moved now
  int originalX = 0, originalY = 0, moveX = 0, moveY = 0;
  bool attack = false, castling = false, kingSide = false, enpassant = false;
  Piece* enemy = nullptr;
  Piece* promotionPiece = nullptr;
  // Working flags of the move rules.
  bool isPlayerCheck = false, playerKingCheck = false, enemyKingCheck = false, kingCheckMode = false,
       notDispSelectEffect = false;
  bool castlingCheckMode = false;
  bool dominanceCheckMode = false;
  // The last-move highlight a step back leaves: the move before the one taken back (from x, y,
  // to x, y), none at the start of the record.
  std::optional<std::array<int, 4>> backStepHighlight;
  // The rook of a castling on its way: the highlight keeps the king's move.
  const Piece* castlingRook = nullptr;
  // The game record, the record shown so far, and their fifty-move columns.
  std::string kifuAll, kifu, c50All, c50;
  bool logSave = true;  // the finished game is logged and counted
  int ladderLevel = 0;  // the ladder level the computer plays (engine/cg_ladder.h); 0 none
  bool ladderRated = false;  // the finished game went into the player's rating (LadderLog)
  bool gameSet = false;
  int nante = 0;
  std::string log;  // the game-log line of the finished game
  int beginnerEnpassantCount = 0;
  // Captured pieces: [0] Black pieces taken by White, [1] White pieces taken by Black; by
  // PieceType Pawn..Queen, a promoted pawn counted as a pawn. Never below 0.
  std::array<std::array<int, 5>, 2> pieceCount{};

  bool operator==(const PieceManagerState&) const = default;
};

// The rest of PieceManager's fields, none of which a snapshot keeps: what the screen opened with,
// the pieces themselves, the engine board, what runs over frames, what the view reads, the
// engines and the seams.
struct PieceManagerParts {
  // --- fixed when the screen opens
  VSMode vsMode = VSMode::PlayerVsPlayer;
  bool ignoreTurn = false;  // debug: pieces of either side may be moved
  bool generate = false;    // the pieces and markers have been created once
  std::vector<std::string> WidthName{"a", "b", "c", "d", "e", "f", "g", "h"};
  std::vector<std::string> PieceTypeStringList{"P", "R", "N", "B", "Q", "K"};
  std::optional<TaikyokuLogData> taikyokuLog;  // the log entry of the replayed slot
  cgBoard::Squares defaultStartPosition{};     // the engine start position with odds applied
  int handiTurn = 0;

  // --- the pieces, dead or alive, in creation order; White's and Black's in the same order
  std::vector<Piece*> pieceList;
  std::vector<Piece*> piecePlayerList;
  std::vector<Piece*> pieceEnemyList;
  // The engine's copy of the position; a snapshot keeps its depth and reverts to it.
  std::unique_ptr<cgBoard> abstractBoard = std::make_unique<cgBoard>();

  // --- what runs over frames
  bool isAIThinking = false;
  int animationCount = 0;  // piece slides running
  bool prevTwo = false;    // a two-move take-back is running
  bool hintThinking = false;  // the engine is looking for the hint; the board waits for it
  // While set, a game that ends is only marked (gameSet and the flags): nothing is logged,
  // counted, uploaded or shown.
  bool hypothetical = false;
  // True while the kept game's moves are played back at the screen's opening: no slides, sounds
  // or computer requests, and nothing is kept until the position is whole again.
  bool restoring = false;
  bool barelyLoad = false;
  std::string captureBoardInfo;

  // --- what the view reads
  BoardGrid<MoveEffect> moveEffectList{};
  BoardGrid<DominanceEffect> dominanceEffectList{};
  bool settingOpen = false;
  bool ruleOpen = false;  // a lesson's rule panel covers the board
  // The thinking indicator and the width of its gauge bar.
  static constexpr float maxThinkingGaugeSize = 298.0f;
  static constexpr float minThinkingGaugeSize = 22.0f;
  bool thinkingObjectActive = false;
  float thinkingGaugeWidth = maxThinkingGaugeSize;
  // The replay label, the replay controls (kifuPlayObject), the live-game controls and footer
  // buttons, the take-back button and its confirmation dialog.
  std::string kifuTurnText;
  bool kifuPlayObjectActive = false;
  bool liveControlsActive = true;
  bool footerButtonsActive = true;
  bool prevTwoButtonInteractable = false;
  bool prevTwoDialogActive = false;
  // The hint shown (from x, y, to x, y) until the next move, and the hints asked for in this game
  // (kept with the unfinished game; no statistic counts them).
  std::optional<std::array<int, 4>> hintMove;
  int hints = 0;

  // --- the engines: aiEngine plays the computer's side (White in computer-versus-computer),
  // aiEngine2 Black there; gaugeEngine is the one whose progress the gauge shows.
  std::unique_ptr<cgEngineBase> aiEngine;
  std::unique_ptr<cgEngineBase> aiEngine2;
  cgEngineBase* gaugeEngine = nullptr;
  TraceHolder traceHolder;

  // --- the view and the seams; all optional. The presenter is not owned.
  BoardPresenter* presenter = nullptr;
  ScreenEvents* events = nullptr;
  EngineBridge* engineBridge = nullptr;
  LessonHooks* lessonHooks = nullptr;
  ReplayHooks* replayHooks = nullptr;
  AdHooks* adHooks = nullptr;
  ScreenHooks* screenHooks = nullptr;

 protected:
  std::vector<std::unique_ptr<Piece>> pieces_;
  std::unique_ptr<cgEngineBase> hintEngine_;
  platform::RoutineScope routines_;
  bool resumed_ = false;  // this screen continues a kept game, with its setup

 public:
  // This game's entry among the kept games; 0 until its first move is kept.
  int keptId = 0;
  // The screen is being left: a result now is logged, counted and uploaded but not shown.
  bool resultUnseen = false;

 protected:
  platform::FrameLoop::UpdateId updateId_ = 0;  // last: no tail padding for a field of PieceManager itself
};

class PieceManager : public PieceManagerState, public PieceManagerParts, public GameHandoff {
 public:
  // Piece odds: White starts without these pieces.
  enum class Drop : int { None = 0, N = 1, R = 2, B = 3, Q = 4, QR = 5, QRN = 6, QRNB = 7, Max = 8 };
  // Move handicap: White makes two or three moves in a row at the start.
  enum class Handicap : int { None = 0, Two = 1, Three = 2, Max = 3 };

  // One parsed token of the game record.
  struct KifuData {
    struct Data {
      PieceType pieceType = PieceType::Pawn;
      int32_t x = 0;
      int32_t y = 0;
      bool success = false;
      bool operator==(const Data&) const = default;
    };
    Data posData;
    Data moveData;
    Data enemyData;
    bool castling = false;
    bool kingSide = false;
    bool promotion = false;
    PieceType promotionType = PieceType::Pawn;
    bool failure = false;
  };

  // --- notation ------------------------------------------------------------------------------
  static constexpr char SplitTurnChar = ' ';
  static constexpr char SplitPosChar = '_';
  static constexpr char PromotionChar = '=';
  static inline const std::string CastlingKingSideString = "O-O";
  static inline const std::string CastlingQueenSideString = "O-O-O";
  static constexpr const char* AppVersion = "14";

  // --- state that lives across screens -------------------------------------------------------
  static inline float ChessTime = 1800.0f;
  // The start position, in the engine board's square order.
  static inline const std::vector<int> BoardInfo{cgBoard::defaultStartPosition.begin(),
                                                 cgBoard::defaultStartPosition.end()};
  // The hand-off to the next game screen (LoadKifuNo, Beginner, ..., ResumeKept) is GameHandoff.
  // Chooses the replay of a saved slot: no lesson, LoadKifuNo = slot. False (and nothing changed)
  // when the slot is not filled.
  static bool PrepareReplay(int slot);

  explicit PieceManager(BoardPresenter* presenter = nullptr, ScreenEvents* events = nullptr);
  template <class View>
    requires BoardAndEvents<View, BoardPresenter>
  explicit PieceManager(View* view) : PieceManager(static_cast<BoardPresenter*>(view), static_cast<ScreenEvents*>(view)) {}
  ~PieceManager();
  PieceManager(const PieceManager&) = delete;
  PieceManager& operator=(const PieceManager&) = delete;

  // --- properties over the stored settings -----------------------------------------------------
  bool Mode2D() const;
  void SetMode2D(bool v);
  bool ChessAnime() const;
  void SetChessAnime(bool v);
  bool Mark() const;
  void SetMark(bool v);
  bool Dominance() const;
  void SetDominance(bool v);
  // The human's side (true: White); in a replay it comes from the log entry, in a lesson from
  // BeginnerWhite.
  bool White() const;
  void SetWhite(bool v);
  bool CPU() const;
  bool CPUFellow() const;

  // --- opening the screen and every frame ------------------------------------------------------
  // Runs the whole opening sequence of the game screen and starts the per-frame duties.
  void Start();
  // One frame of the game screen (also registered with the frame loop by Start).
  void Update(float deltaTime);

  // --- pieces ----------------------------------------------------------------------------------
  std::vector<int> GetBoardInfo();
  void GeneratePiece();
  // The piece takes a kind and side and stands on (x, y).
  void ChangeModel(Piece& piece, PieceType type, bool isPlayer, int x, int y);
  Piece* GetPieceFromXY(int x, int y) const;
  Piece* GetPieceFromXYOnly(int x, int y) const;
  Piece* GetDeadPieceFromXY(int x, int y, bool isDead) const;
  Piece* GetDeadPieceFromXYAndType(int x, int y, PieceType pieceType, bool isDead, bool isPlayer) const;
  static uint8_t GetAIIndex(int x, int y) { return AIIndexOf(x, y); }

  // --- move rules --------------------------------------------------------------------------------
  void PieceMoveCheck(Piece& piece);
  void CreateMoveCheckList(Piece* exclude);
  void ClearMoveEffect();
  void CheckMove(Piece& piece);
  void CheckPawn(Piece& piece);
  void CheckRook(Piece& piece);
  void CheckKnight(Piece& piece);
  void CheckBishop(Piece& piece);
  void CheckQueen(Piece& piece);
  void CheckKing(Piece& piece);
  void CheckGo(std::span<const MG::Point> points, bool isPlayer, bool pawnAttack = false, bool pawnMove = false);
  void CheckMoveAfter(Piece& piece);
  bool CheckKingCheck(bool isPlayer);
  void CheckCastlingCheck(bool isPlayer);
  bool CheckMoveOK() const;
  bool CheckKingCheckmate();
  // Square control for the overlay and the danger colour of move markers.
  void CheckDominance(bool clearMove);
  // The legal destinations of the piece on (x, y), read off the markers.
  std::vector<MG::Point> LegalDestinations(Piece& piece);

  // --- input -------------------------------------------------------------------------------------
  // The computer is to move.
  bool CheckCPUTurn() const;
  // The board takes touches now (not after the game, in a replay, on the computer's turn, while a
  // slide, take-back or promotion choice is pending, or while a panel covers the board).
  bool AcceptsTouch() const;
  // One press on the board, with what the touch ray hit: a live piece or a shown marker (the
  // marker wins where both lie). Selects, shows destinations, or starts the move.
  void PressBoard(Piece* piece, const MoveEffect* marker);
  void SetSelectEffect(Piece* piece);
  // Drops the selected piece with its markers (the back key); false when none was selected or
  // a move is under way.
  bool ClearSelection();
  // A press on an empty square of the board (no piece, no shown marker there).
  void PressSquare(int x, int y);
  // A press on the board while it takes no touches: on the computer's turn it says whose turn it is.
  void PressWhileClosed();

  // --- what the board explains (guidance.cpp) -----------------------------------------------------
  // Reasons for a refused touch, as keys of the text table.
  static constexpr const char* ReasonInCheck = "reason.inCheck";
  static constexpr const char* ReasonPinned = "reason.pinned";
  static constexpr const char* ReasonCantMove = "reason.cantMove";
  static constexpr const char* ReasonOtherTurn = "reason.otherTurn";
  static constexpr const char* ReasonNoMove = "reason.noMove";
  static constexpr const char* ReasonKingAttacked = "reason.kingAttacked";
  // Why `piece` of the side to move may not go to (x, y), or (x < 0) has no move at all, by the
  // move rules. Leaves the marker grid empty: the caller shows its selection again.
  const char* RefusalReason(Piece& piece, int x = -1, int y = -1);
  // The king of the side to move, if it is in check; the view marks its square. `announce`: a
  // move has just led here, so the banner says it.
  void ShowCheckState(bool announce);
  // The live king of one side, or null.
  Piece* KingOf(bool white) const;

  // --- the turn cycle ----------------------------------------------------------------------------
  // Fills the move fields and starts the slide of the move (fromX, fromY) -> (toX, toY).
  // `enpassantMove` / `castlingMove` say what kind of move it is (a touch reads them off the
  // marker, the engine off its move). Returns false when no live piece stands on the origin.
  bool StartPieceMove(int fromX, int fromY, int toX, int toY, bool enpassantMove, bool castlingMove);
  void MovePiece(Piece& piece, int x, int y, std::function<void()> onCompleteAction, Piece* enemyPiece, bool back);
  void MovePieceEnd(Piece& piece, int x, int y, bool back);
  void MoveAction();
  bool CheckPromotion(Piece& piece);
  void PromotionQueen() { PromotionSuccess(PieceType::Queen); }
  void PromotionRook() { PromotionSuccess(PieceType::Rook); }
  void PromotionBishop() { PromotionSuccess(PieceType::Bishop); }
  void PromotionKnight() { PromotionSuccess(PieceType::Knight); }
  void PromotionSuccess(PieceType pieceType);
  void TurnChange(PieceType pieceType = PieceType::Pawn, bool back = false, bool kifu = false);
  void Turn(bool back);
  bool Check();
  bool CheckPiecePowerLack() const;
  static bool CheckHaveNeedPiece(const std::vector<Piece*>& list);
  void CheckThreefoldRepetition();
  void SetResult(int result);
  void Resign();
  // Resign() may be pressed now: the game goes on and, against the computer, it is the human's turn.
  bool CanResign() const;
  // The human gives the game up as the screen is left (the leave question's answer): on the
  // computer's turn too, whose search then counts for nothing. The result is never seen, so
  // nothing that is meant to be shown with it (the panel and its prompts, the ad) is spent.
  void ResignLeaving();
  bool AnimationNow() const { return animationCount > 0 || prevTwo || stopTurn; }
  bool AnimationNowOnly() const { return animationCount > 0; }
  void AddTempSpecialMove(SpecialMove specialMove, bool check, int addValue);
  // The reason the game ended, as the index of the result texts (also uploaded).
  int ResultTypeIndex() const;
  static std::string GetTimeString(float time);
  // Counts a captured piece (+1) or one given back by a take-back (-1).
  void AddPieceCount(const Piece* piece, int add);
  void InitLog();

  // --- lessons: which of them keep the turn or skip the game end --------------------------------
  bool IsBeginner(bool enpassantNoCheck) const;

  // --- variants ----------------------------------------------------------------------------------
  void InitDrop();
  void SetDrop(PieceType pt, bool player = true);
  void SetDefaultStartPosition(PieceType pt);
  void InitHandicap();
  // The odds and the handicap of a given choice, whatever is stored (notation boards use them).
  void ApplyDrop(int value);
  void ApplyHandicap(int value);

  // --- game record -------------------------------------------------------------------------------
  void AddKifu(const Piece* movePiece, const Piece* deadPiece, int originalX, int originalY, int moveX, int moveY,
               bool castling, bool kingSide, int count50);
  void AddKifuPromotion(PieceType pieceType);
  std::string GetPieceTypeString(PieceType pieceType) const;
  PieceType GetPieceTypeFromString(std::string_view s) const;
  int GetXFromString(std::string_view s) const;
  static int GetYFromString(std::string_view s);
  KifuData::Data ConvertKifuDataData(std::string_view posString) const;
  KifuData ConvertKifuData(std::string_view kifuString) const;
  static bool CheckKifuDataSame(const KifuData& data1, const KifuData& data2);

  // --- buttons of the screen ---------------------------------------------------------------------
  void ChangeWhite();
  void ChangeMark();
  void ChangeChessAnime();
  void ChangeDimension();
  void ChangeCamera();
  void SettingOpen();
  void SettingClose();
  void ResetButton();
  void DebugTurnChange() { whiteTurn = !whiteTurn; }
  void DebugTurnIgnore() { ignoreTurn = !ignoreTurn; }

  // --- the computer opponent (engine_bridge.cpp) -------------------------------------------------
  std::unique_ptr<cgEngineBase> CreateAI(int level);
  cgEngineBase::TraceData GetTraceData();
  cgSimpleMove ConvertCgSimpleMove(const KifuData& kifuData, bool pTurn) const;
  void AIEngineCallback(const cgSimpleMove& move, cgEngineBase& engine);
  void AIPieceMove(const cgSimpleMove& move);
  // The engine's answer, or the next of its moves while the answer fails the engine board's
  // legality test; the null move when none is left.
  cgSimpleMove VerifiedAIMove(cgSimpleMove move, cgEngineBase& engine);
  void UpdateThinkingGauge();

  // --- record replay and take-back (replay.cpp) --------------------------------------------------
  void InitKifu();
  void UpdateKifuPlay();
  void PrevFromKifu();
  void NextFromKifu();
  void ResetFromKifu();
  void EndFromKifu();
  void OpenPrevTwoDialog();
  void ClosePrevTwoDialog() { prevTwoDialogActive = false; }
  void PrevTwoFromKifu();
  void UpdatePrevTwo();
  bool RestoreTurn(const std::string& turn, bool prev);
  // One token of the record played forward (refused when it does not fit the board), or taken back.
  bool RestoreTurnForward(const std::string& turn);
  bool RestoreTurnBack(const std::string& turn);
  // The piece the token's move captured (`dead`: already taken, as when stepping back), or null.
  Piece* CapturedOfKifu(const KifuData& data, const std::string& turn, bool dead, bool moverWhite) const;
  // Whether a forward step of a stored record fits the board (a damaged record may not).
  bool CastlingPlayable(const Piece& king, const Piece& rook, bool moverWhite) const;
  bool StepPlayable(const KifuData& data, const Piece* enemyPiece, bool moverWhite) const;
  void MoveFromKifu(const KifuData& data, Piece* enemyPiece, bool prev, std::function<void()> animeEndAction);
  void RestorePromotion(const KifuData& data, bool prev, Piece* piece);
  void EnemyFromKifu(Piece* enemyPiece, bool prev);
  void RestoreEnpassant(bool prev);
  void KifuTurnChange(bool prev, PieceType pieceType);
  // The squares of the half-move before the last one of `kifu`; `moverWhite` made that move.
  std::optional<std::array<int, 4>> PreviousMoveSquares(bool moverWhite) const;
  // The developer capture tool over "Kifu.txt" in the data folder; false when it stopped on an error.
  bool ConvertBarelyBoardInfoFromKifu();
  void BarelyFromKifu(int logNante, const std::string& record);
  void CaptureBoardInfo();

  // --- hypothetical play (perft, notation, the command line's bad-move guard) -------------------
  // The game as it stands between two moves: the state, the pieces and the engine board's depth.
  // Restore puts it back and reverts abstractBoard. A snapshot belongs to the pieces it was taken
  // from (a new GeneratePiece voids it). To look at the game after one move, TryRuleMove.
  struct Snapshot;
  Snapshot TakeSnapshot() const;
  void Restore(const Snapshot& s);

  // --- the unfinished game ---------------------------------------------------------------------
  // An ordinary game, against the computer or a friend: the kind that is kept after every move.
  bool Keepable() const;
  // Writes the running game to the store (or clears it when no move is left after a take-back).
  void KeepGame();
  // Plays the kept game's record back through the rules and takes its clocks and counters; the
  // computer resumes thinking when it is its turn. False when a move of the record could not be
  // played (the game then stands at the last good move).
  bool RestoreKeptGame();

  // --- the hint ----------------------------------------------------------------------------------
  // The level whose move a hint shows: the strongest.
  static constexpr int HintLevel = 3;
  // A hint may be asked for now: a game against the computer, on the human's own turn.
  bool CanHint() const;
  void RequestHint();
  void OnHint(const cgSimpleMove& move, cgEngineBase& engine);
  void ClearHint();

 private:
  void SyncMarkers();
  void AddDominanceAt(int x, int y, bool isPlayer, bool pawnAttack);
  void RayWalk(Piece& piece, int dx, int dy);
  platform::Routine SlideRoutine(Piece* piece, int x, int y, std::function<void()> onCompleteAction,
                                 Piece* enemyPiece, bool back);
  void ApplyToEngineBoard(PieceType pieceType, bool back);
  void RequestEngineMove(bool white);
};

struct PieceManager::Snapshot {
  PieceManagerState state;
  std::vector<PieceState> pieces;  // in pieceList order
  size_t engineMoves = 0;          // abstractBoard's stack depth
  bool operator==(const Snapshot&) const = default;
};

// Play for the length of a scope that nothing shows, stores or uploads: sets `hypothetical` and
// gives it back its earlier value. A move tried and taken back is TryRuleMove (game/rule_moves.h).
class HypotheticalScope {
 public:
  explicit HypotheticalScope(PieceManager& pm) : pm_(pm), was_(pm.hypothetical) { pm.hypothetical = true; }
  ~HypotheticalScope() { pm_.hypothetical = was_; }
  HypotheticalScope(const HypotheticalScope&) = delete;
  HypotheticalScope& operator=(const HypotheticalScope&) = delete;

 private:
  PieceManager& pm_;
  bool was_;
};
