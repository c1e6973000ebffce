#pragma once
// The unfinished games: after every move of an ordinary game (against the computer or a friend)
// its setup and record are kept in the store, so that a closed window, a crash or a kill loses at
// most the move being written. The title offers the most recent back as "Continue" and lists the
// others. A kept game stays until it is finished or resigned; starting another game keeps it.
//
// Each game is one stored value of our own ("KeptGame." + its id), written with one durable
// write, so a kill leaves either the old or the new game, never a mix. "KeptGameList" holds the
// ids, most recently played first. Earlier versions kept one game under "KeptGame"; it is moved
// into the list the first time the list is read. Lessons, puzzles, replays and the
// computer-against-computer debug mode are never kept.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "rules/rule_move.h"

struct KeptGame {
  // The single kept game of earlier versions.
  static inline constexpr std::string_view Key = "KeptGame";
  static inline constexpr std::string_view ListKey = "KeptGameList";
  static std::string KeyOf(int id);

  // 0 until the game is first stored.
  int id = 0;
  // The setup the game was started with.
  bool cpu = false;
  int cpuLevel = 1;
  // Our own: the ladder level played (engine/cg_ladder.h), so the game goes on against it
  // whatever is chosen since; 0 in a game kept by an earlier version, which plays the stored one.
  int ladder = 0;
  bool white = true;
  int drop = 0;
  int handicap = 0;
  // The record and its fifty-move column, as the game writes them.
  std::string kifu;
  std::string c50;
  float playerTime = 0.0f;
  float enemyTime = 0.0f;
  float playTime = 0.0f;
  // Hints asked for in this game.
  int hints = 0;
  // Moves were taken back: the game is no longer logged or counted when it ends.
  bool takenBack = false;
  // When it was last played; none for a game kept by an earlier version.
  std::optional<platform::LocalDateTime> date;

  // Half-moves in the record.
  int Nante() const;

  std::string ToText() const;
  // None when the text is not a kept game (damaged, or from a newer version).
  static std::optional<KeptGame> FromText(std::string_view text);

  // The readable kept games, most recently played first. A damaged value is logged and left in
  // the store, never listed.
  static std::vector<KeptGame> List();
  // The kept game `id`, or (id 0) the most recently played one.
  static std::optional<KeptGame> Load(int id = 0);
  static bool Exists();
  // Stores the game as the most recently played one; a game without an id gets a new one (set
  // in `id`). False when the store could not take it (a full disk): nothing of it was stored.
  bool Save();
  // Ends the kept game `id` (finished or resigned); 0 does nothing.
  static void Remove(int id);
  // The record played through by the rules of chess from the game's start (its odds or
  // handicap): the moves as far as each token is a legal move; `refused` is the first token that
  // is not (damaged, or illegal there), empty when the record replays whole.
  struct Replayed {
    std::vector<RuleMove> moves;
    std::string refused;
  };
  Replayed Replay() const;
  // Makes the game screen open this game's setup; the player's stored choices stay as they are.
  void ApplySetup() const;
};
