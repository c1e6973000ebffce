#pragma once
// What the server's app settings leave for the prompts and the exit dialog: the update prompt's
// data, the rating prompt's texts and the exit dialog's stored extra link. Only the data lives
// here; the dialogs' own widgets and handlers join these classes when those screens are built.
#include <cstdint>
#include <string>

#include "mg/general.h"
#include "shell/exit_dialog.h"

// The update prompt.
class MarketInduction {
 public:
  static inline std::string ServerAppVer = "1.0.0";
  static inline std::string ServerAppMessage;
  static inline std::string ServerAppMessageEn;
  static inline std::string ServerAppTitle;
  static inline std::string ServerAppTitleEn;
  static inline int32_t ServerAppShow = 0;
  static inline int32_t ServerAppVerLower = 0;  // kept only
  static inline int32_t ServerAppForce = 0;
  static inline bool ShowStart = false;        // new data arrived
  static inline bool ShowFlg = false;          // shown in this run
  static inline bool MarketUpdateFlg = false;  // an update is being offered

  // Stores the eight values and tells the dialog that new data arrived.
  static void DataSet(const std::string& serverAppVer, const std::string& serverAppMessage,
                      const std::string& serverAppMessageEn, const std::string& serverAppTitle,
                      const std::string& serverAppTitleEn, int32_t serverAppShow,
                      int32_t serverAppVerLower, int32_t serverAppForce);
};

// The rating prompt's texts, "" until the server sends them.
class RateDialog {
 public:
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
};

// The exit dialog's extra link, stored as the server last sent it: ExitDialog (exit_dialog.h).
// The real targets of the server's app settings: the classes above and SaveData.
class ServerAppSettingsTargets final : public MG::AppSettingsTargets {
 public:
  void MarketInductionDataSet(const std::string& serverAppVer, const std::string& serverAppMessage,
                              const std::string& serverAppMessageEn,
                              const std::string& serverAppTitle,
                              const std::string& serverAppTitleEn, int32_t serverAppShow,
                              int32_t serverAppVerLower, int32_t serverAppForce) override;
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
