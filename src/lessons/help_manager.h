#pragma once
// Where the help screen opens. Whoever opens "Help" (the title buttons, a lesson's result panel)
// sets these first; the help screen reads them when it opens.
class HelpManager {
 public:
  enum class HelpType : int { Koma = 0, NormalRule = 1, SpecialRule = 2 };

  static inline HelpType HelpTypeStatic = HelpType::Koma;
  // Turn the special-rule pages to the next unfinished lesson.
  static inline bool NextHelp = false;
};
