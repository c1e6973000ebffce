#pragma once
// SaveData: the game's settings, lesson progress, statistics counters and saved-game slots.
// It keeps nothing itself: every getter reads and every setter writes the key-value store
// (platform::Service<platform::KeyValueStore>) at the moment it is called, so two screens that
// read the same value always agree and nothing needs loading or saving around a run.
//
// Booleans are stored as the integer 1 or 0 and read as true only when the stored value is 1.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "chess/chess_types.h"

// Loads the text table of a language ("Japanese" or "English") for SetLanguage(). The text table
// above plugs itself in through platform::Service<LanguageLoader> (app/wiring), so that the
// records layer needs nothing of the screens; without one SetLanguage() only logs.
class LanguageLoader {
 public:
  virtual ~LanguageLoader() = default;
  virtual void Load(std::string_view language) = 0;
};

// The text key of what the player is told when the store could not take a write (a full disk).
inline constexpr std::string_view StoreFullKey = "store.full";

class SaveData {
 public:
  SaveData() = delete;

  // Saved-game slots every player has, and how far extra grants may take them.
  static inline constexpr int UserKifuMaxFix = 10;
  static inline constexpr int KifuExtentionMax = 90;
  static inline constexpr int KifuExtentionPlus = 10;

  static inline constexpr std::string_view UserKifuSave = "UserKifuSave";
  static inline constexpr std::string_view UserLogSave = "UserLogSave";
  static inline constexpr std::string_view KifuExtentionSave = "KifuExtentionSave";
  static inline constexpr std::string_view AppRateFlgSave = "AppRateFlgSave";
  static inline constexpr std::string_view AppRateCountSave = "AppRateCountSave";

  // The store's deep link to this app's page: "market://details?id=<package id>".
  static std::string MarketURL();

  // Computer strength levels offered (1..CPULevelMax) and rows of the per-level statistics.
  static inline int32_t CPULevelMax = 3;

  // --- stored properties ---------------------------------------------------------------------
  static std::string PublicId();
  static void SetPublicId(std::string_view value);

  // On first read, stores whether the device's system language is Japanese.
  static bool Japanese();
  static void SetJapanese(bool value);
  // Loads the text table for "Japanese" when Japanese() is true, else for "English".
  static void SetLanguage();

  static bool Mode2D();
  static void SetMode2D(bool value);
  // True once "SaveData.Mode2DKey" exists, i.e. the 2D/3D choice has been stored.
  static bool HasMode2D();

  static bool ChessAnime();
  static void SetChessAnime(bool value);
  static bool ChessAnimeFast();
  static void SetChessAnimeFast(bool value);
  static bool White();
  static void SetWhite(bool value);
  static bool Mark();
  static void SetMark(bool value);
  static bool Dominance();
  static void SetDominance(bool value);
  // Our own: the file letters and rank numbers along the board's edges (on by default), and
  // whether the board's legend has shown itself once.
  static bool Coordinates();
  static void SetCoordinates(bool value);
  static bool LegendShown();
  static void SetLegendShown(bool value);
  // The setup of a continued game. While one is set, the readers of the game's setup (White,
  // CPU, CPULevel, CPULadder, CPUFellow, Drop, Handicap) answer with it; the setters and the
  // store keep the player's own choices. Held in memory only.
  struct GameSetup {
    bool cpu = false;
    int32_t cpuLevel = 1;
    bool white = true;
    int32_t drop = 0;
    int32_t handicap = 0;
    // The ladder level the game was played at; 0 (a game kept without it): the stored one.
    int32_t ladder = 0;
  };
  static void SetPlayingSetup(std::optional<GameSetup> setup);
  static const std::optional<GameSetup>& PlayingSetup();

  static bool CPU();
  static void SetCPU(bool value);
  static int32_t CPULevel();
  static void SetCPULevel(int32_t value);
  // Our own: the ladder level chosen (an id of engine/cg_ladder.h, or its "Match my level"), kept
  // beside CPULevel, which holds the game's own level of 1..3 nearest to it; 0 when never chosen.
  static int32_t CPULadder();
  static void SetCPULadder(int32_t value);
  static bool CPUFellow();
  static void SetCPUFellow(bool value);
  static int32_t CPU2Level();
  static void SetCPU2Level(int32_t value);

  static int32_t PlayCount();
  static void SetPlayCount(int32_t value);
  static int32_t WinCount();
  static void SetWinCount(int32_t value);

  static int32_t Drop();
  static void SetDrop(int32_t value);
  static int32_t Handicap();
  static void SetHandicap(int32_t value);

  // The day on which all lessons counted as finished (0 until then).
  static int32_t BeginnerYear();
  static void SetBeginnerYear(int32_t value);
  static int32_t BeginnerMonth();
  static void SetBeginnerMonth(int32_t value);
  static int32_t BeginnerDay();
  static void SetBeginnerDay(int32_t value);

  // Finished lessons, BeginnerType bits OR-ed together. The setter also sends the lesson
  // progress to the game server (UpdateTutorial).
  static int32_t Beginner();
  static void SetBeginner(int32_t value);

  // The lesson button the guide arrow points at (an ArrowType value). The setter writes only a
  // value greater than the stored one: the arrow never moves back.
  static int32_t BeginnerArrow();
  static void SetBeginnerArrow(int32_t value);
  static void SetBeginnerArrow(ArrowType value) { SetBeginnerArrow(static_cast<int32_t>(value)); }

  static std::string ChessURL();
  static void SetChessURL(std::string_view value);
  static bool ChessInduction();
  static void SetChessInduction(bool value);
  // Results between two showings of the promotional panel; -1 never.
  static int32_t ChessInductionDispNum();
  static void SetChessInductionDispNum(int32_t value);
  static int32_t ChessInductionDispCurrentNum();
  static void SetChessInductionDispCurrentNum(int32_t value);
  static int32_t ChessInductionDispNum2();
  static void SetChessInductionDispNum2(int32_t value);
  static int32_t ChessInductionDispCurrentNum2();
  static void SetChessInductionDispCurrentNum2(int32_t value);

  static int32_t AppRateFlg();
  static void SetAppRateFlg(int32_t value);
  static int32_t AppRateCount();
  static void SetAppRateCount(int32_t value);

  // Extra saved-game slots granted so far, 0 to KifuExtentionMax.
  static int32_t KifuExtention();
  static void SetKifuExtention(int32_t value);

  // --- saved-game slots (numbered from 1) ----------------------------------------------------
  // UserKifuMaxFix + KifuExtention: 10 to 100 slots.
  static int32_t UserKifuMax();
  // Writes slot `no`'s move record and log entry; two empty strings empty the slot.
  // False when the store could not take it (nothing of it was written).
  static bool UserKifuRecord(int no, std::string_view kifu, std::string_view log);
  static std::string UserKifuLoad(int no);
  static std::string UserLogLoad(int no);
  // Empties slots 1 to UserKifuMax in ascending order.
  static void UserKifuDeleteAll();

  // --- counters ------------------------------------------------------------------------------
  // Lifetime count of the human's own pieces lost, per type (Pawn..Queen). No floor.
  static int32_t GetPieceDead(PieceType type);
  static void AddPieceDead(PieceType type, int32_t addValue);

  // Special moves of the human: per game (temp true) and lifetime (temp false). Adding never
  // takes a counter below 0.
  static int32_t GetSpecialMove(SpecialMove sm, bool temp);
  static void SetSpecialMove(SpecialMove sm, bool temp, int32_t value);
  static void AddSpecialMove(SpecialMove sm, bool temp, int32_t addValue);
  // "_" for the per-game counter's key, "" for the lifetime one.
  static std::string GetTempText(bool temp);

  // --- lessons -------------------------------------------------------------------------------
  // False while no lesson is finished; otherwise true when every bit of `type` is finished.
  static bool GetBeginner(BeginnerType type);
  // Marks a lesson finished (sends the progress once per new bit) and dates the moment all six
  // lessons are done.
  static void SaveBeginner(BeginnerType type);
  // The first of the six lessons not yet finished, None when all are. Never Clear.
  static BeginnerType GetNextBeginner();
  // Sends the current Beginner value to the game server; does not wait for the reply.
  static void UpdateTutorial();

  // Key builders, public so that tests and tools can name the stored values.
  static std::string UserKifuKey(int no);
  static std::string UserLogKey(int no);
  // Our own key beside a slot: what an imported PGN said of the game (players, event, ...).
  static std::string UserTagsKey(int no);
  // Our own key beside a slot: the review's analysis of its game ("ReviewSave<no>").
  static std::string UserReviewKey(int no);
  static std::string PieceDeadKey(PieceType type);
  static std::string SpecialMoveKey(SpecialMove sm, bool temp);
};
