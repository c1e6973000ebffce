#pragma once
// The panel that ends a lesson: success or failure, the lesson progress, and where to go next.
#include <string_view>

#include "chess/chess_types.h"
#include "game/board_presenter.h"
#include "game/screen_events.h"

class BeginnerResult {
 public:
  // What the panel shows; `shown` is false until SetResult.
  bool shown = false;
  BeginnerResultView panel;

  explicit BeginnerResult(BoardPresenter* presenter = nullptr, ScreenEvents* events = nullptr)
      : presenter_(presenter), events_(events) {}
  template <class View>
    requires BoardAndEvents<View, BoardPresenter>
  explicit BeginnerResult(View* view) : BeginnerResult(view, static_cast<ScreenEvents*>(view)) {}
  void SetPresenter(BoardPresenter* presenter, ScreenEvents* events) {
    presenter_ = presenter;
    events_ = events;
  }

  // Shows the panel for the lesson PieceManager::BeginnerType with `result` (WIN 0, LOSE 1,
  // DRAW 2); `stalemate`: the game ended in stalemate; `reasonKey`: why a lesson that was not
  // passed ended ("" for none).
  void SetResult(int result, bool stalemate, std::string_view reasonKey = {});

  // Which pages the help screen opens on (the help screen's own HelpType values).
  enum class HelpPages : int { Koma = 0, NormalRule = 1, SpecialRule = 2 };

  // The panel's buttons; each opens another screen.
  // Retry: the same lesson again (for the stalemate lesson, the same puzzle once more).
  void Retry();
  // The first unfinished lesson's help pages, or the title once every lesson is finished.
  void Next();
  void Back();
  // On to the tactics puzzles, beside the ways the lessons offer.
  void Puzzles();

 private:
  void Open(std::string_view screen);
  void OpenHelp(HelpPages pages, bool nextHelp);
  BoardPresenter* presenter_;
  ScreenEvents* events_;
};
