#pragma once
// A game screen in lesson mode in the shared test world (memory store, fixed clock, seeded random
// source, recorded uploads), with a presenter that also writes down the lesson's panels.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/piece_manager.h"
#include "support/touch_move.h"
#include "game/recording_presenter.h"
#include "lessons/beginner_lesson.h"
#include "platform/routine.h"
#include "support/test_world.h"

class LessonPresenter : public RecordingBoardPresenter {
 public:
  std::string ruleEffect, ruleButtonKey, rulePanelKey, stageText;
  bool ruleButtonShown = false, rulePanelShown = false;
  std::vector<int> counters;  // every number the counter label showed, in order
  std::vector<BeginnerResultView> results;
  std::vector<std::string> screens;
  float musicVolume = 1.0f;
  std::vector<bool> inductionChecks;

  void ShowRuleEffect(std::string_view key) override { ruleEffect = key; }
  void ShowRuleButton(bool show, std::string_view key) override { ruleButtonShown = show, ruleButtonKey = key; }
  void SetRuleButtonCounter(std::string_view prefix, int count, std::string_view suffix) override {
    counters.push_back(count);
    calls.push_back(fmt::format("counter {} {} {}", prefix, count, suffix));
  }
  void ShowRulePanel(bool show, std::string_view key) override { rulePanelShown = show, rulePanelKey = key; }
  void ShowBeginnerResult(const BeginnerResultView& panel) override { results.push_back(panel); }
  void SetStalemateStageText(std::string_view text) override { stageText = text; }
  void SetMusicVolume(float v) override { musicVolume = v; }
  void ChessInductionCheck(bool beginner) override { inductionChecks.push_back(beginner); }
  void ChangeScreen(std::string_view name) override { screens.emplace_back(name); }
  void OpenHelp(int helpType, bool nextHelp) override {
    screens.push_back(fmt::format("Help {} {}", helpType, nextHelp));
  }
};

// Asked for moves but never answers: the tests play the computer's moves themselves.
class SilentEngine : public EngineBridge {
 public:
  void CreateEngines(PieceManager&) override {}
  void MakeMove(PieceManager&, bool) override {}
};

class LessonTest : public testing::Test, public testsupport::TestWorld {
 protected:
  // A fixed seed, no slides (lesson_fixture.cpp).
  LessonTest();
  ~LessonTest() override {
    pm.reset();
    lesson.reset();
  }

  // Opens the game screen on `type` (a fresh controller and lesson, as a screen visit does).
  PieceManager& Open(BeginnerType type) {
    pm.reset();
    PieceManager::SetBeginner(type, true);
    view = std::make_unique<LessonPresenter>();
    lesson = MakeLessonHooks();
    pm = std::make_unique<PieceManager>(view.get());
    pm->lessonHooks = lesson.get();
    pm->engineBridge = &engine;
    pm->Start();
    return *pm;
  }

  // A fixed puzzle of the stalemate lesson, stage counted from 0.
  PieceManager& OpenStage(int stage) {
    PieceManager::StalemateRandom = false;
    PieceManager::StalemateStageNo = stage;
    return Open(BeginnerType::Stalemate);
  }

  // One move in long algebraic form, touched the way a player does; false when refused.
  bool Touch(const std::string& m) { return testsupport::TouchMove(*pm, m); }
  // Plays the moves in turn; stops at the first refused one and says which.
  std::string Play(const std::string& moves) {
    std::istringstream in(moves);
    for (std::string m; in >> m;)
      if (!Touch(m)) return m;
    return "";
  }

  const Piece* At(const std::string& square) const { return pm->GetPieceFromXY(square[0] - 'a', square[1] - '1'); }
  int Alive(bool white) const {
    int n = 0;
    for (const Piece* p : white ? pm->piecePlayerList : pm->pieceEnemyList) n += p->isDead ? 0 : 1;
    return n;
  }
  const BeginnerResultView& LastResult() const { return view->results.back(); }

  platform::HeadlessLoop loop;
  SilentEngine engine;
  std::unique_ptr<LessonPresenter> view = std::make_unique<LessonPresenter>();
  std::unique_ptr<BeginnerLesson> lesson;
  std::unique_ptr<PieceManager> pm;
};
