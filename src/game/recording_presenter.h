/*
 * Calls that change the picture become text lines in one list, in the order they arrive. Slides,
 * refusal reasons and store failures go to lists of their own, and the other calls overwrite plain
 * fields, except the check banner, which is counted. Order can therefore be read back within a
 * list but not between lists. Nothing here empties them, so entries from an earlier step stay
 * until the caller clears them.
 */
#pragma once
// A presenter that writes down what it was told, for tests of the controller.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "game/board_presenter.h"
#include "game/screen_events.h"

class RecordingBoardPresenter : public BoardPresenter, public ScreenEvents {
 public:
  struct Slide {
    int pieceId;
    float x, y, hop;
  };
  std::vector<std::string> calls;  // one line per call that changes the picture (not slides)
  std::vector<Slide> slides;
  BoardGrid<MoveEffect> markers{};
  BoardGrid<DominanceEffect> control{};
  bool promotionShown = false;
  bool promotionTop = false;
  // Stays -1 until the first ShowResult.
  int resultShown = -1;
  int resultNante = -1;
  std::string resultKey;

  // Matches whole lines and tells neither order nor count: after ShowLastMove(4, 6, 4, 4), "last 4
  // 6 4 4" is found but "last 4" is not.
  bool Has(std::string_view line) const {
    for (const auto& c : calls)
      if (c == line) return true;
    return false;
  }

  // Creation and model lines carry the piece's name, while the other piece lines carry its id.
  void CreatePiece(const Piece& p) override { calls.push_back(fmt::format("create {}", p.name)); }
  void DestroyPiece(const Piece& p) override { calls.push_back(fmt::format("destroy {}", p.id)); }
  void ChangeModel(const Piece& p) override { calls.push_back(fmt::format("model {}", p.name)); }
  void PlacePiece(const Piece& p) override { calls.push_back(fmt::format("place {} {} {}", p.id, p.x, p.y)); }
  // The flag is written as a word, as in "alive 5 false".
  void SetPieceAlive(const Piece& p, bool alive) override {
    calls.push_back(fmt::format("alive {} {}", p.id, alive));
  }
  void SetRing(const Piece& p, RingKind r) override {
    calls.push_back(fmt::format("ring {} {}", p.id, static_cast<int>(r)));
  }
  void SlidePiece(const Piece& p, float x, float y, float hop) override { slides.push_back({p.id, x, y, hop}); }
  void FadePiece(const Piece& p, float v) override { lastFade = v; }
  void RestorePieceMaterials(const Piece& p) override { calls.push_back(fmt::format("restore {}", p.id)); }
  void ShowMoveEffects(const BoardGrid<MoveEffect>& m) override { markers = m; }
  void ShowDominance(const BoardGrid<DominanceEffect>& d) override { control = d; }
  void ShowLastMove(int fx, int fy, int tx, int ty) override {
    calls.push_back(fmt::format("last {} {} {} {}", fx, fy, tx, ty));
  }
  void HideLastMove() override { calls.push_back("last none"); }
  // The square is stored even when shown is false, so read checkShown first.
  void ShowCheck(bool shown, int x, int y) override {
    checkShown = shown;
    checkX = x, checkY = y;
  }
  void ShowCheckBanner() override { ++checkBanners; }
  // Copies the key, since a string_view does not own its text.
  void ShowReason(std::string_view key) override { reasons.emplace_back(key); }
  void ShowStoreFailure(std::string_view key) override { storeFailures.emplace_back(key); }
  void ShowPromotionPanel(bool show, bool top) override { promotionShown = show, promotionTop = top; }
  void ShowResult(int result, int nante, std::string_view key) override {
    resultShown = result, resultNante = nante, resultKey = std::string(key);
  }
  void PlaySe(std::string_view name, bool loop) override { calls.push_back(fmt::format("se {} {}", name, loop)); }
  void StopSe(std::string_view name) override { calls.push_back(fmt::format("stop {}", name)); }

  float lastFade = -1.0f;
  bool checkShown = false;
  int checkX = -1, checkY = -1;
  int checkBanners = 0;
  std::vector<std::string> reasons;
  std::vector<std::string> storeFailures;
};
