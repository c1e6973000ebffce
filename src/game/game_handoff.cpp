/*
 * Sets the static choices the next game screen opens with and, for a lesson, stores the opponent
 * settings that go with it.
 */
#include "game/game_handoff.h"

#include "records/save_data.h"

void GameHandoff::Reset() {
  LoadKifuNo = 0;
  Beginner = false;
  BeginnerType = ::BeginnerType::None;
  BeginnerWhite = true;
  StalemateStageNo = 0;
  StalemateRandom = true;
  OnceStalemateRandomOff = false;
  ResumeKept = false;
  ResumeKeptId = 0;
}

void GameHandoff::SetBeginner(::BeginnerType beginnerType, bool white) {
  Beginner = beginnerType != ::BeginnerType::None;
  BeginnerType = beginnerType;
  BeginnerWhite = white;
  // An ordinary game leaves the stored opponent and LoadKifuNo alone, so ChooseLiveGame clears the
  // slot itself.
  if (!Beginner) return;
  if (beginnerType == ::BeginnerType::NormalRule) {
    SaveData::SetCPU(true);
    SaveData::SetCPULevel(1);
  } else {
    SaveData::SetCPU(false);
  }
  SaveData::SetCPUFellow(false);
  LoadKifuNo = 0;
}

void GameHandoff::ChooseLiveGame() {
  LoadKifuNo = 0;
  SetBeginner(::BeginnerType::None, true);
}
