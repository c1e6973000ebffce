#pragma once
// What a lesson adds to the game screen: the opening banner with the lesson's goal, the strip
// with the goal and the rule button, the rule panel, the puzzle stage bar of the stalemate lesson
// and the lesson result panel. The lesson (BeginnerLesson) decides; this only draws and forwards
// the buttons to it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/board_presenter.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

class PieceManager;
class BeginnerLesson;

// The lesson result panel.
struct LessonResultPanel {
  platform::Node* root = nullptr;
  platform::Node* lightImage = nullptr;       // glow of a passed lesson
  platform::Image* resultImage = nullptr;     // the ribbon, coloured by result
  platform::Text* resultTitle = nullptr;      // "Cleared!" ...
  platform::Text* lessonName = nullptr;
  platform::Text* message = nullptr;
  platform::Text* pieveMoveText = nullptr;    // "1/1"
  platform::Text* normalRuleText = nullptr;   // "0/1"
  platform::Text* specialRuleText = nullptr;  // "3/4"
  platform::Node* nextButton = nullptr;
  platform::Text* nextText = nullptr;
  platform::Node* retryButton = nullptr;
  platform::Node* backButton = nullptr;
  platform::Node* seeBoardButton = nullptr;  // hides the panel to look at the final position
  platform::Node* puzzlesButton = nullptr;   // on to the tactics puzzles
};

class LessonView {
 public:
  // Seconds the opening banner stays before it fades out, and the fade.
  static constexpr float BannerTime = 3.0f;
  static constexpr float BannerFade = 0.5f;

  platform::Node* ruleEffect = nullptr;  // the opening banner
  platform::Text* ruleEffectTitle = nullptr;
  platform::Text* ruleEffectGoal = nullptr;
  platform::Node* ruleStrip = nullptr;  // goal line and rule button
  platform::Text* goalText = nullptr;
  platform::Node* ruleButton = nullptr;
  platform::Text* ruleButtonText = nullptr;  // keyed label, or the counter label
  platform::Node* ruleObject = nullptr;      // the rule panel
  platform::Text* ruleTitle = nullptr;
  platform::Text* ruleText = nullptr;
  platform::Node* ruleCloseButton = nullptr;
  platform::Node* stalemateStageObject = nullptr;
  platform::Text* stalemateStageButtonText = nullptr;
  platform::Node* prevStageButton = nullptr;
  platform::Node* nextStageButton = nullptr;
  LessonResultPanel result;

  PieceManager* pm = nullptr;
  BeginnerLesson* lesson = nullptr;
  // "View the board" on the result panel; the game screen offers the way back.
  std::function<void(platform::Node* panel)> seeBoard;

  void Build(platform::Scene& s, platform::Node* canvas);

  void ShowRuleEffect(std::string_view textKey);
  void ShowRuleButton(bool show, std::string_view textKey);
  void SetRuleButtonCounter(std::string_view prefixKey, int count, std::string_view suffixKey);
  void ShowRulePanel(bool show, std::string_view textKey);
  void ShowBeginnerResult(const BeginnerResultView& panel);
  void SetStalemateStageText(std::string_view text);
  // Every frame: the banner's timer and the counter label in the current language.
  // `blackMoving`: in the en passant lesson, whether Black's scripted pawn is about to move
  // (none in the other lessons).
  void Update(float deltaTime, std::optional<bool> blackMoving = std::nullopt);

  // The plain goal of the running lesson (a key of the text table), "" outside a lesson.
  static std::string GoalKey();
  // The rule button's label as shown.
  std::string RuleButtonLabel() const;

 private:
  void SetBannerAlpha(float a);
  platform::CanvasGroup* bannerGroup_ = nullptr;
  float bannerTimer_ = 0.0f;
  bool counter_ = false;
  std::string prefixKey_, suffixKey_;
  int count_ = 0;
};
