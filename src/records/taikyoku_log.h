#pragma once
// The game log: one entry per finished ordinary game, stored as text under "LogDataNew".
// The same entry text is what a saved-game slot keeps beside its move record, and what replay
// reads the colours, piece odds and length from.
//
// End of an ordinary game, as the game controller (PieceManager::SetResult) runs it:
//   TaikyokuLogData entry = TaikyokuLogManager::MakeGameEndEntry(nante, result);
//   log = TaikyokuLogManager::SetKyokumenLogData(entry, logSave);   // stored only when logSave
//   ...result panel, upload...
//   if (logSave) TaikyokuLogManager::SaveLog(result == TaikyokuLogData::WIN, lostPieces);
// where lostPieces are the capture counters of the human's own colour (blackPieceCountList when
// the human plays White, whitePieceCountList otherwise), indexed Pawn..Queen.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

// The opponent of a logged game: a computer level, or Player for two people on one device.
enum class PlayerType : int {
  Player = -1,
  Cpu1 = 1,
  Cpu2 = 2,
  Cpu3 = 3,
  Cpu4 = 4,
  Cpu5 = 5,
  Cpu6 = 6,
  Cpu7 = 7,
  Cpu8 = 8,
  Cpu9 = 9,
  Cpu10 = 10,
};

class TaikyokuLogData {
 public:
  // Results, from the side the White setting names.
  static inline constexpr int WIN = 0;
  static inline constexpr int LOSE = 1;
  static inline constexpr int DRAW = 2;

  platform::LocalDateTime date;  // local time at which the game ended
  PlayerType playerType = PlayerType::Player;
  int sente = 0;  // 0 the human played White, 1 Black
  int nante = 0;  // half-moves played
  int result = WIN;
  int drop = 0;
  int handicap = 0;
  std::string title;

  TaikyokuLogData() = default;
  TaikyokuLogData(platform::LocalDateTime date, PlayerType playerType, int sente, int nante, int result,
                  int drop, int handicap, std::string_view title);

  // Reads an entry text of 8 fields, or the older 6-field form without piece odds. Anything
  // else, or a date or number that does not read, gives none.
  static std::optional<TaikyokuLogData> FromString(std::string_view log);
  // A real calendar date (year 1 to 9999) and time of day, as an entry can hold.
  static bool ValidDate(const platform::LocalDateTime& d);
  // "yyyy/MM/dd HH:mm:ss,playerType,sente,nante,result,drop,handicap,title"
  std::string GetToString() const;

  void SetTitle(std::string_view title);
  void ReplaceSplit();
  // Removes every '_' and then every ',' (the stored separators) from a title.
  static std::string ReplaceSplit(std::string_view title);
};

// The human's own pieces captured in one game, indexed by PieceType Pawn..Queen.
using LostPieceCounts = std::array<int, 5>;

class TaikyokuLogManager {
 public:
  TaikyokuLogManager() = delete;

  static inline constexpr char arraySplit = '_';  // between entries
  static inline constexpr char dataSplit = ',';   // between fields
  static inline constexpr std::string_view f = "yyyy/MM/dd HH:mm:ss";
  static inline constexpr std::string_view logDataKey = "LogDataNew";

  // The stored log text, "" when absent.
  static std::string LogData();
  // Every entry that reads, oldest first. A damaged entry is skipped (and logged) and costs
  // none of the others; reading never writes.
  static std::vector<TaikyokuLogData> GetKyokumenLogData();
  // The same entries handed over one at a time, from one read of the stored text, without a
  // list of them all: a long-time player's log has a hundred thousand.
  static void VisitKyokumenLogData(const std::function<void(TaikyokuLogData&&)>& visit);
  // Returns the entry text; appends it to the stored log only when `save`.
  static std::string SetKyokumenLogData(const TaikyokuLogData& data, bool save);
  // Deletes the stored log (the lifetime counters stay).
  static void TaikyokuLogDataRefresh();

  // The entry for a game ending now, with the opponent, colour and variants of SaveData.
  static TaikyokuLogData MakeGameEndEntry(int nante, int result);
  // Adds a finished, logged game to the lifetime counters: PlayCount, WinCount when `win`, the
  // human's lost pieces, and each per-game special-move counter above 0.
  static void SaveLog(bool win, const LostPieceCounts& lostPieces);
};

// Date texts of the lists: "yyyy/MM/dd HH:mm:ss" and the day alone, "yyyy/MM/dd".
std::string FormatLogDateTime(const platform::LocalDateTime& date);
std::string FormatLogDay(const platform::LocalDateTime& date);
