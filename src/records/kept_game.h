#pragma once
// The unfinished game: after every move of an ordinary game (against the computer or a friend)
// its setup and record are kept in the store, so that a closed window, a crash or a kill loses at
// most the move being written. The title offers it back as "Continue".
//
// It is one stored value of our own ("KeptGame"), written with one durable write, so a kill
// leaves either the old or the new game, never a mix. Lessons, puzzles, replays and the
// computer-against-computer debug mode are never kept.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/rule_move.h"

struct KeptGame {
  static inline constexpr std::string_view Key = "KeptGame";

  // The setup the game was started with.
  bool cpu = false;
  int cpuLevel = 1;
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

  std::string ToText() const;
  // None when the text is not a kept game (damaged, or from a newer version).
  static std::optional<KeptGame> FromText(std::string_view text);

  // The kept game, if there is a readable one. A damaged value is logged once and left in the
  // store (it is replaced by the next game's first move).
  static std::optional<KeptGame> Load();
  static bool Exists();
  void Save() const;
  static void Clear();
  // The record played through by the rules of chess from the game's start (its odds or
  // handicap): the moves as far as each token is a legal move; `refused` is the first token that
  // is not (damaged, or illegal there), empty when the record replays whole.
  struct Replayed {
    std::vector<RuleMove> moves;
    std::string refused;
  };
  Replayed Replay() const;
  // Writes the setup into the stored settings, so the game screen opens this game's setup.
  void ApplySetup() const;
};
