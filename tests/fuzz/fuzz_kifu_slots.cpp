// Saved slots as a damaged store may hold them: the input's lines are the move records and log
// entries of slots 1, 2, ... ("UserKifuSave<n>", "UserLogSave<n>"). The list reads them, the first
// readable slot is replayed to its end and back, a retitle and a delete follow. Replay steps that
// the record allows go back to the position they left; a delete loses no other game.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "game/piece_manager.h"
#include "game/recording_presenter.h"
#include "game/replay.h"
#include "records/kifu_slots.h"
#include "records/save_data.h"

namespace {

// The live pieces as 64 letters, a8 first.
std::string Board(const PieceManager& pm) {
  std::string s(64, '.');
  static constexpr char kLetters[] = "prnbqk";
  for (const Piece* p : pm.pieceList)
    if (!p->isDead) {
      const char c = kLetters[static_cast<int>(p->pieceType)];
      s[static_cast<size_t>(p->x + (7 - p->y) * 8)] = p->isPlayer ? static_cast<char>(c - 32) : c;
    }
  return s;
}

std::vector<std::pair<std::string, std::string>> Games() {
  std::vector<std::pair<std::string, std::string>> games;
  for (int slot = 1; slot <= SaveData::UserKifuMax(); ++slot)
    if (KifuSlots::Occupied(slot)) games.emplace_back(SaveData::UserKifuLoad(slot), SaveData::UserLogLoad(slot));
  std::sort(games.begin(), games.end());
  return games;
}

void Replay(int slot, int loggedMoves, bool anime) {
  RecordingBoardPresenter view;
  std::unique_ptr<ReplayHooks> hooks = MakeReplayHooks();
  FUZZ_CHECK(PieceManager::PrepareReplay(slot));
  SaveData::SetChessAnime(anime);
  auto pm = std::make_unique<PieceManager>(&view);
  pm->replayHooks = hooks.get();
  pm->Start();
  const auto settle = [&] {
    for (int frame = 0; frame < 600 && pm->AnimationNow(); ++frame) platform::FrameLoop::Main().Tick(1.0 / 60.0);
    FUZZ_CHECK(!pm->AnimationNow());
  };
  // Forward as far as the record goes, each step undone and redone on the way.
  std::vector<std::string> positions = {Board(*pm)};
  constexpr int kMaxSteps = 400;
  for (int step = 0; step < kMaxSteps; ++step) {
    const int before = pm->nante;
    pm->NextFromKifu();
    settle();
    if (pm->nante == before) break;
    const std::string after = Board(*pm);
    pm->PrevFromKifu();
    settle();
    FUZZ_CHECK(pm->nante == before);
    FUZZ_CHECK(Board(*pm) == positions.back());
    pm->NextFromKifu();
    settle();
    FUZZ_CHECK(pm->nante == before + 1);
    FUZZ_CHECK(Board(*pm) == after);
    positions.push_back(after);
  }
  pm->ResetFromKifu();
  settle();
  FUZZ_CHECK(pm->nante == 0);
  FUZZ_CHECK(Board(*pm) == positions.front());
  // To the end: as far as the log's move count says, or where the record stops.
  pm->EndFromKifu();
  settle();
  const int last = static_cast<int>(positions.size()) - 1;
  if (last < kMaxSteps) FUZZ_CHECK(Board(*pm) == positions[static_cast<size_t>(std::clamp(loggedMoves, 0, last))]);
  pm.reset();
  PieceManager::LoadKifuNo = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  fuzzsupport::Fresh();
  std::string_view text = fuzzsupport::Text(data, size);
  // A leading '!' replays with the pieces sliding, frame by frame.
  const bool anime = !text.empty() && text.front() == '!';
  if (anime) text.remove_prefix(1);
  const std::vector<std::string_view> lines = fuzzsupport::Split(text, '\n');
  const int max = SaveData::UserKifuMax();
  for (size_t i = 0; i < lines.size() && static_cast<int>(i / 2) < max; i += 2)
    SaveData::UserKifuRecord(static_cast<int>(i / 2) + 1, lines[i], i + 1 < lines.size() ? lines[i + 1] : "");

  int readable = 0;
  for (const KifuSlotRow& row : KifuSlots::List()) {
    FUZZ_CHECK(KifuSlots::Occupied(row.slot));
    FUZZ_CHECK(row.Damaged() == !KifuSlots::KifuLoad(row.slot).has_value());
    if (row.Damaged()) continue;
    if (!readable) Replay(row.slot, row.data->log.nante, anime);
    ++readable;
    FUZZ_CHECK(KifuSlots::Retitle(row.slot, "x,y_z"));
    const auto retitled = KifuSlots::KifuLoad(row.slot);
    FUZZ_CHECK(retitled && retitled->log.title == "xyz" && retitled->kifu == row.data->kifu);
  }

  std::vector<std::pair<std::string, std::string>> kept = Games();
  if (KifuSlots::Occupied(1)) {
    const std::pair<std::string, std::string> first(SaveData::UserKifuLoad(1), SaveData::UserLogLoad(1));
    kept.erase(std::find(kept.begin(), kept.end(), first));
  }
  KifuSlots::Delete(1);
  FUZZ_CHECK(Games() == kept);
  return 0;
}
