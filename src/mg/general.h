#pragma once
// The server's app settings: a handful of records keyed by id that set the update prompt, the
// rating prompt, the board mode of a new player, the promotional link and the exit dialog's link.
#include <cstdint>
#include <string>

#include "mg/json/json_controller.h"
#include "mg/json/records.h"

namespace MG {

class General {
 public:
  static Json::JsonController<GeneralJson> GetGeneralList(
      Json::JsonController<GeneralJson>::SuccessAction success,
      Json::JsonController<GeneralJson>::FailureAction failure);
};

// Where the settings land outside this library: the prompts' data, SaveData and the exit dialog
// live in layers above it. The shell installs the real targets as Service<MG::AppSettingsTargets>;
// until it does, only GeneralController's own values are taken and the rest is logged as skipped.
class AppSettingsTargets {
 public:
  virtual ~AppSettingsTargets() = default;
  // Record 1: MarketInduction.DataSet.
  virtual void MarketInductionDataSet(const std::string& serverAppVer,
                                      const std::string& serverAppMessage,
                                      const std::string& serverAppMessageEn,
                                      const std::string& serverAppTitle,
                                      const std::string& serverAppTitleEn, int32_t serverAppShow,
                                      int32_t serverAppVerLower, int32_t serverAppForce) = 0;
  // Record 1's `common`: a web page with the update, for devices that have no app store.
  virtual void SetMarketInductionWebPage(const std::string& url) {}
  // Records 2 (Japanese) and 3 (English): the rating prompt's texts.
  virtual void SetRateDialogTexts(bool japanese, const std::string& title,
                                  const std::string& message, const std::string& rateButton,
                                  const std::string& laterButton,
                                  const std::string& refuseButton) = 0;
  // Record 5: SaveData.
  virtual bool Japanese() = 0;
  virtual bool HasMode2D() = 0;
  virtual void SetMode2D(bool value) = 0;
  virtual void SetChessURL(const std::string& value) = 0;
  virtual void SetChessInductionDispNum(int32_t value) = 0;
  virtual void SetChessInductionDispNum2(int32_t value) = 0;
  // Record 6: the exit dialog's stored link.
  virtual void SetServerUrlButtonUse2(int32_t value) = 0;
  virtual void SetServerButtonTitleString2(const std::string& value) = 0;
  virtual void SetServerButtonUrlString2(const std::string& value) = 0;
  virtual void SetServerButtonTitleStringEN2(const std::string& value) = 0;
};

}  // namespace MG

// Fetches the app settings when the screen holding it opens, once per instance.
class GeneralController {
 public:
  static inline int32_t RateDialogShowCount = 3;  // -1 switches the rating prompt off
  static inline int32_t RateDialogShowWin = 0;    // non-zero: the prompt comes only after a win

  bool Shown = false;

  // Sends the request (no failure action: a failed fetch leaves every value as it was).
  void Show();

  // Acts on a successful reply, record by record in order; later records of an id win.
  static void Apply(const MG::GeneralJson& json);
};
