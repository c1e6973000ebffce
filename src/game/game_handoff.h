#pragma once
// What the next game screen opens with, set before "Game" is loaded and kept across screen
// changes: the replayed slot, the lesson, the stalemate puzzle's choice and the kept game to
// continue. Nothing else passes between screens. PieceManager derives from it, so the fields are
// PieceManager::LoadKifuNo and so on, and the game reads them under those names.
#include "chess/chess_types.h"

struct GameHandoff {
  static inline int LoadKifuNo = 0;  // 0: a live game; N >= 1: the replay of saved slot N
  static inline bool Beginner = false;
  static inline ::BeginnerType BeginnerType = ::BeginnerType::None;
  static inline bool BeginnerWhite = true;
  static inline int StalemateStageNo = 0;
  static inline bool StalemateRandom = true;
  static inline bool OnceStalemateRandomOff = false;
  // The title's "Continue": the screen opens a kept unfinished game (records/kept_game.h), the
  // one numbered ResumeKeptId, or the most recently played one when that is 0.
  static inline bool ResumeKept = false;
  static inline int ResumeKeptId = 0;

  // Every field back to what a fresh start of the program has.
  static void Reset();
  // Chooses the lesson (None: an ordinary game) before the game screen opens.
  static void SetBeginner(::BeginnerType beginnerType = ::BeginnerType::None, bool white = true);
  // A live game next, no lesson and no replay: LoadKifuNo 0 and SetBeginner(None, true). The
  // stalemate puzzle's choice and a kept game's continuation stay as they are.
  static void ChooseLiveGame();
  static bool IsLoadKifu() { return LoadKifuNo > 0; }
};
