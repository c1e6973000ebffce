// The unfinished game: kept after every move, played back when the title's "Continue" opens it.
#include "game/piece_manager.h"
#include "game/rule_moves.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "records/kept_game.h"
#include "records/save_data.h"

// The answer depends on vsMode, so ask only once the mode is set; Start does so before it decides
// whether to resume.
bool PieceManager::Keepable() const {
  return !hypothetical && !Beginner && !IsLoadKifu() && vsMode != VSMode::EngineVsEngine;
}

void PieceManager::KeepGame() {
  // During a restore the clocks, play time and hint count are not yet the stored ones, so a save
  // then would overwrite them with fresh values.
  if (!Keepable() || restoring || gameSet) return;
  // With no move played there is nothing to continue: the entry goes, and the zeroed id keeps a
  // later save from reusing the removed one.
  if (nante == 0) {
    KeptGame::Remove(keptId);
    keptId = 0;
    return;
  }
  KeptGame g;
  g.id = keptId;
  g.date = platform::CurrentClock().Now();
  g.cpu = vsMode == VSMode::PlayerVsEngine || vsMode == VSMode::EngineVsPlayer;
  g.cpuLevel = SaveData::CPULevel();
  g.ladder = g.cpu ? ladderLevel : 0;
  g.white = White();
  g.drop = SaveData::Drop();
  g.handicap = SaveData::Handicap();
  g.kifu = kifu;
  g.c50 = c50;
  g.playerTime = playerTime;
  g.enemyTime = enemyTime;
  g.playTime = playTime;
  g.hints = hints;
  g.takenBack = !logSave;
  const bool stored = g.Save();
  // The id is read back after Save, so later saves of this game go on under the id that Save left
  // in g.
  keptId = g.id;
  if (!stored) {
    platform::Log("中断した対局を保存できませんでした");
    presenter->ShowStoreFailure(StoreFullKey);
  }
}

bool PieceManager::RestoreKeptGame() {
  // The id is used once: it is cleared even when loading fails.
  const std::optional<KeptGame> g = KeptGame::Load(ResumeKeptId);
  ResumeKeptId = 0;
  if (!g) return false;
  keptId = g->id;
  // The record is checked by the rules of chess; the game's own rules play it as touches would.
  const KeptGame::Replayed replayed = g->Replay();
  // A refused move does not stop the restore: the moves in replayed.moves are still played, and
  // the caller gets false.
  bool whole = replayed.refused.empty();
  restoring = true;
  for (const RuleMove& move : replayed.moves) {
    if (gameSet) break;
    PlayRuleMove(*this, move);
  }
  if (!replayed.refused.empty()) platform::Log("中断した対局の手が指せません: {}", replayed.refused);
  restoring = false;
  // Set after the replay, so nothing the replayed moves did to these values survives.
  playerTime = g->playerTime;
  enemyTime = g->enemyTime;
  playTime = g->playTime;
  hints = g->hints;
  if (g->takenBack) logSave = false;
  presenter->ShowTurn(whiteTurn == White());
  CheckDominance(true);
  // Start skips its opening request for a resumed game, so a computer whose turn it is gets asked
  // here, from the final position.
  if (!gameSet && CheckCPUTurn()) RequestEngineMove(whiteTurn);
  platform::Log("中断した対局を再開しました 手数 {}", nante);
  return whole;
}
