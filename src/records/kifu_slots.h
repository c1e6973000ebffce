#pragma once
// Saved-game slots: a finished game's move record and its log entry (title last) kept under
// "UserKifuSave<n>" and "UserLogSave<n>". Filled slots stay numbered 1, 2, 3, ... without gaps:
// a save takes the first slot whose move record is empty and a deletion moves the later ones down.
//
// The list screens (saved games, and the save panel of the game screen) call these; everything
// here is plain store work, so it runs headless.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/taikyoku_log.h"

// What an imported PGN said of a game beyond what the slot's own two strings hold, kept beside
// the slot under a key of our own (SaveData::UserTagsKey); an empty field was not given. The date
// is the PGN's own text ("2019.02.03", "2019.??.??").
struct SlotTags {
  std::string white, black, event, site, round, date;
  bool Empty() const { return *this == SlotTags{}; }
  bool HasPlayers() const { return !white.empty() || !black.empty(); }
  std::string ToText() const;
  // A text that does not read gives no tags (the slot itself is unharmed).
  static SlotTags FromText(std::string_view text);
  bool operator==(const SlotTags&) const = default;
};

// One slot's contents.
class KifuData {
 public:
  std::string kifu;     // the move record
  TaikyokuLogData log;  // its log entry, title included
  SlotTags tags;        // none for a game played here
};

// What a save did.
enum class KifuSaveResult : int {
  Saved = 0,
  NeedTitle = 1,      // no title (or one made only of separators): ask for one
  NothingToSave = 2,  // no moves or no log entry: there is no game to keep
  Full = 3,           // every slot holds a game: make room first
  DiskFull = 4,       // the store could not take it (a full disk): nothing was written
};

struct KifuSaveOutcome {
  KifuSaveResult result = KifuSaveResult::NothingToSave;
  int slot = 0;  // the slot written when Saved
};

// A slot as the list shows it. A damaged slot (a move record whose log entry does not read) is
// listed too, so the player sees that it takes room and can delete it; it cannot be replayed.
struct KifuSlotRow {
  int slot = 0;
  std::optional<KifuData> data;  // none: damaged
  bool Damaged() const { return !data.has_value(); }
};

class KifuSlots {
 public:
  KifuSlots() = delete;

  // The slot's contents, or none when it is not filled (empty record, or a log that does not read).
  static std::optional<KifuData> KifuLoad(int slot);
  // True when the slot's move record is not empty: the slot is taken, readable or not.
  static bool Occupied(int slot);

  // Saves into the first slot whose move record is empty. The title loses its separators; the
  // stored log is `log` (which ends with its empty title field) followed by the title.
  // `tags` go beside the slot, in the same transaction.
  static KifuSaveOutcome KifuSave(std::string_view kifu, std::string_view log, std::string_view title,
                                  const SlotTags& tags = {});
  static SlotTags TagsLoad(int slot);
  // Writes slot `num` as it is given; false when the store could not take it.
  static bool KifuSaveDirect(std::string_view kifu, std::string_view log, int num);

  // Gives a readable slot a new title (separators removed); false when the slot is not filled or
  // the title is empty once cleaned.
  static bool Retitle(int slot, std::string_view title);
  // Empties the slot and moves every later game down by one.
  static void Delete(int slot);

  // Every taken slot from 1 to UserKifuMax, in slot order.
  static std::vector<KifuSlotRow> List();

  // Extra slots can still be granted while KifuExtention is below KifuExtentionMax.
  static bool CanExtend();
  // Grants KifuExtentionPlus more slots (never past KifuExtentionMax); false when none were left.
  static bool Extend();
};
