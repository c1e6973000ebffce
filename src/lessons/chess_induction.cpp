/*
 * Decides from counters kept in SaveData when the promotional panel is due, with separate counters
 * and intervals for lessons and games, and opens its link.
 */
#include "lessons/chess_induction.h"

#include "platform/links.h"
#include "platform/log.h"
#include "records/save_data.h"

bool ChessInduction::ChessInductionCheck(bool beginner) {
  if (SaveData::ChessInduction()) return false;
  const int interval = beginner ? SaveData::ChessInductionDispNum2() : SaveData::ChessInductionDispNum();
  if (interval == -1 || SaveData::ChessURL().empty()) return false;
  const int count = (beginner ? SaveData::ChessInductionDispCurrentNum2() : SaveData::ChessInductionDispCurrentNum()) + 1;
  // The counter restarts when the panel falls due: with interval 3 and 2 stored, count is 3, 0 is
  // stored and the result is true.
  const int stored = count < interval ? count : 0;
  if (beginner) SaveData::SetChessInductionDispCurrentNum2(stored);
  else SaveData::SetChessInductionDispCurrentNum(stored);
  return count >= interval;
}

bool ChessInduction::OpenPR() {
  const std::string url = SaveData::ChessURL();
  if (url.empty()) return false;
  SaveData::SetChessInduction(true);
  const bool opened = platform::CurrentLinkHandler().OpenLink(url);
  if (!opened) platform::Log("宣伝リンクを開けませんでした");
  return opened;
}
