#pragma once
// What the server's app settings leave for the prompts and the exit dialog: the update prompt's
// data, the rating prompt's texts and the exit dialog's stored extra link. Only the data lives
// here; the dialogs' own widgets and handlers join these classes when those screens are built.
#include <cstdint>
#include <string>

#include "mg/general.h"
#include "shell/exit_dialog.h"
#include "shell/market_induction.h"
#include "shell/rate_dialog.h"

// The exit dialog's extra link, stored as the server last sent it: ExitDialog (exit_dialog.h).
// The real targets of the server's app settings: the classes above and SaveData.
class ServerAppSettingsTargets final : public MG::AppSettingsTargets {
 public:
  void MarketInductionDataSet(const std::string& serverAppVer, const std::string& serverAppMessage,
                              const std::string& serverAppMessageEn,
                              const std::string& serverAppTitle,
                              const std::string& serverAppTitleEn, int32_t serverAppShow,
                              int32_t serverAppVerLower, int32_t serverAppForce) override;
  void SetMarketInductionWebPage(const std::string& url) override;
  void SetRateDialogTexts(bool japanese, const std::string& title, const std::string& message,
                          const std::string& rateButton, const std::string& laterButton,
                          const std::string& refuseButton) override;
  bool Japanese() override;
  bool HasMode2D() override;
  void SetMode2D(bool value) override;
  void SetChessURL(const std::string& value) override;
  void SetChessInductionDispNum(int32_t value) override;
  void SetChessInductionDispNum2(int32_t value) override;
  void SetServerUrlButtonUse2(int32_t value) override;
  void SetServerButtonTitleString2(const std::string& value) override;
  void SetServerButtonUrlString2(const std::string& value) override;
  void SetServerButtonTitleStringEN2(const std::string& value) override;
};

// Start-up calls this once so that GeneralController's records reach the classes above.
void InstallServerAppSettingsTargets();
