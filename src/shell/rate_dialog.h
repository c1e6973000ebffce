#pragma once
// The rating prompt of the game screen. After enough finished games a question asks whether the
// player enjoys the game: yes leads to the rate dialog (rate, later, refuse), no to a short comment
// sent to the server. Its thresholds and the rate dialog's texts come from the server's app
// settings (GeneralController, prompt_data.cpp).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

// Rate, later or refuse.
class RateDialog : public platform::ComponentOf<RateDialog> {
 public:
  // The server's texts, "" until it sends them; the built-in texts stand in for an empty one.
  static inline std::string titleStringJP;
  static inline std::string messageStringJP;
  static inline std::string rateButtonStringJP;
  static inline std::string laterButtonStringJP;
  static inline std::string refuseButtonStringJP;
  static inline std::string titleStringUS;
  static inline std::string messageStringUS;
  static inline std::string rateButtonStringUS;
  static inline std::string laterButtonStringUS;
  static inline std::string refuseButtonStringUS;

  platform::Text* titleText = nullptr;
  platform::Text* messageText = nullptr;
  platform::Text* rateButtonText = nullptr;
  platform::Text* laterButtonText = nullptr;
  platform::Text* refuseButtonText = nullptr;
  platform::Node* rateDialog = nullptr;  // its own object

  // Texted each time it opens: the server's texts may have arrived since the last time.
  void OnShow() override;
  void RatePositive();
  void RateNeutral();
  void RateNegative();
  void Remap(const platform::CopyContext& ctx) override;

 private:
  void Hide();
};

// The question, the comment form and the thanks.
class SecondRateDialog : public platform::ComponentOf<SecondRateDialog> {
 public:
  static constexpr std::string_view SecondAppRateFlgSave = "SecondAppRateFlgSave";
  static constexpr std::string_view SecondAppRateCountSave = "SecondAppRateCountSave";
  static constexpr std::string_view FirstAppRateFlgSave = "FirstAppRateFlgSave";
  static constexpr int CommentCharacterLimit = 400;

  // 1 once the question was shown, until the player chooses later.
  static int32_t SecondAppRateFlg();
  static void SetSecondAppRateFlg(int32_t value);
  // Game results counted, never reset.
  static int32_t SecondAppRateCount();
  static void SetSecondAppRateCount(int32_t value);
  // 1 once the player chose rate.
  static int32_t FirstAppRateFlg();
  static void SetFirstAppRateFlg(int32_t value);

  static inline int32_t ServerSecondRateUseFlg = 1;

  platform::Node* dialog1 = nullptr;  // the question
  platform::Node* dialog2 = nullptr;  // the comment form
  platform::Node* dialog3 = nullptr;  // thanks
  platform::InputField* inputField = nullptr;
  RateDialog* rateDialog = nullptr;
  platform::Text* secondRateMeesageText = nullptr;
  platform::Text* secondRateButtonYText = nullptr;
  platform::Text* secondRateButtonNoText = nullptr;

  SecondRateDialog() = default;
  SecondRateDialog(const SecondRateDialog& o);
  ~SecondRateDialog() override;

  // The dialog of the open screen, or null.
  static SecondRateDialog* Current();

  // Shows the question when `win` is 0, the server allows it and it was not shown yet.
  bool Initialize(int win);
  void DialogPositive1();
  void Dialognegative1();
  void DialogPositive2();
  void Dialognegative2();
  void DialogPositive3();
  void DialogDebugButton();
  // The back key: closes the open step of the flow, true when one was open. Leaving the question
  // or the rate dialog this way means "later": the question comes again.
  bool BackKey();
  void Awake() override;
  void Remap(const platform::CopyContext& ctx) override;

  // The result panel's check after a game result (0 a win): counts it and opens the question once
  // the count reaches the server's threshold. True when the question opened. `rateFlg` is the
  // panel's own switch, which keeps the prompt off and the count unchanged.
  static bool RateCheck(int result, bool rateFlg = false);
};

// Builds the question, comment form, thanks and rate dialog (all hidden) on a canvas of their own
// above the screen's.
SecondRateDialog* BuildRatePrompt(platform::Scene& s);
