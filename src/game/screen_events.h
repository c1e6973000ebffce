#pragma once
// What the game asks of its screen beside the board: another screen, the help pages, sounds, the
// music's volume and the promotional panel. The game screen answers them; tests write them down.
#include <concepts>
#include <string_view>

class ScreenEvents {
 public:
  virtual ~ScreenEvents() = default;
  // Opens a screen by name ("Game", "Help", "Title") with the usual fade.
  virtual void ChangeScreen(std::string_view name) {}
  // Opens "Help" on `helpType` (HelpManager::HelpType: Koma 0, NormalRule 1, SpecialRule 2);
  // `nextHelp` turns the special-rule pages to the next unfinished lesson.
  virtual void OpenHelp(int helpType, bool nextHelp) {}
  // Sounds by clip name.
  virtual void PlaySe(std::string_view name, bool loop) {}
  virtual void StopSe(std::string_view name) {}
  virtual void SetMusicVolume(float volume) {}
  // Counts a result towards the promotional panel and shows it when due (ChessInduction).
  virtual void ChessInductionCheck(bool beginner) {}
};

class NullScreenEvents final : public ScreenEvents {};

// A view that shows the board and answers the screen's events too (the tests' recorders).
template <class View, class Board>
concept BoardAndEvents = std::derived_from<View, Board> && std::derived_from<View, ScreenEvents>;
