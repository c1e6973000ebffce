#pragma once
// The help screen "Help": how each piece moves, the rules page by page, and the buttons that
// start the lessons. Whoever opens it sets HelpTypeStatic (and NextHelp) first.
#include <array>
#include <string>
#include <vector>

#include "chess/chess_types.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

class HelpManager;

// One of the six piece buttons of the pieces view.
class HelpSelect : public platform::ComponentOf<HelpSelect> {
 public:
  PieceType komaType = PieceType::Pawn;
  platform::Image* image = nullptr;
  HelpManager* helpManager = nullptr;

  // White while chosen, grey otherwise.
  void Initialize(bool active);
  void OnClick();
  void Remap(const platform::CopyContext& ctx) override;

  static constexpr platform::Color ActiveColor = platform::Color::White();
  static constexpr platform::Color InactiveColor = platform::Color::Rgb(170, 166, 160);
};

class HelpManager : public platform::ComponentOf<HelpManager> {
 public:
  enum class HelpType : int { Koma = 0, NormalRule = 1, SpecialRule = 2 };

  static inline HelpType HelpTypeStatic = HelpType::Koma;
  // Turn the special-rule pages to the next unfinished lesson when the screen opens.
  static inline bool NextHelp = false;
  static constexpr float ArrowDispTime = 15.0f;
  static inline std::string GameScene = "Game";

  std::vector<HelpSelect*> helpSelectList;
  std::vector<platform::Node*> komaObjectList;  // one illustration per piece, by PieceType
  platform::Text* helpText = nullptr;
  std::array<std::string, 6> helpStringArray;
  PieceType nowSelectKomaInf = PieceType::King;
  platform::Node* komaView = nullptr;
  platform::Node* ruleView = nullptr;
  int helpMode = 0;  // 0 pieces view, 1 rules view
  int rulePage = 0;
  platform::Text* ruleText = nullptr;
  std::vector<std::string> ruleStringArray;
  std::vector<platform::Node*> ruleObjectList;  // five normal-rule pages, then four special-rule pages
  platform::Text* pageText = nullptr;
  platform::Node* tryMoveButton = nullptr;
  platform::Node* tryRuleButton = nullptr;
  platform::Node* arrow = nullptr;
  platform::Node* arrowImage = nullptr;
  platform::Node* specialSelect = nullptr;
  platform::Text* ruleTitle = nullptr;
  platform::Node* komaTab = nullptr;  // the view switch's two halves
  platform::Node* ruleTab = nullptr;
  float arrowDispTimer = 0.0f;

  // The opening step: texts, the first piece, the pages of this help, and the lesson guidance.
  void Open();
  void Update() override;

  void HelpSelectTap(PieceType koma);
  void HelpModeChangeButton();
  void RuleCountChange(int move);
  void GoPieceMove();
  void OpenRule();
  void GoNormalRule();
  void GoPromotion();
  void GoEnpassant();
  void GoCastling();
  void GoStalemate();

  void RuleSet();
  void InitBeginner();
  void HelpChange(PieceType koma);
  void GoSpecialRule(BeginnerType type);

  void Remap(const platform::CopyContext& ctx) override;

 private:
  void ShowMode();
  void StartLesson(ArrowType arrowType, BeginnerType lesson);
};

// Builds the help screen.
void BuildHelpScreen(platform::Scene& scene);
// Registers "Help" in the screen list (RegisterScreens does it, in its place).
void RegisterHelpScreen();
