/*
 * Takes the server's app settings and puts each where its screen will look for it.
 * ServerAppSettingsTargets is the adapter behind MG::AppSettingsTargets and holds no data: its
 * methods forward to MarketInduction, RateDialog, ExitDialog and SaveData. The update prompt's
 * values and the rating texts live in static members for this run, while the exit dialog's link
 * goes to the key-value store and is read back from there. InstallServerAppSettingsTargets has to
 * run before settings arrive through the service.
 */
#include "shell/prompt_data.h"

#include "platform/service.h"
#include "platform/store.h"
#include "records/save_data.h"

namespace {
platform::KeyValueStore& Store() { return platform::Service<platform::KeyValueStore>::Get(); }
}  // namespace

// Works without any dialog on screen, since it writes static members only. A MarketInduction
// component finds the data at its next Update, whenever it is built.
void MarketInduction::DataSet(const std::string& serverAppVer, const std::string& serverAppMessage,
                              const std::string& serverAppMessageEn,
                              const std::string& serverAppTitle, const std::string& serverAppTitleEn,
                              int32_t serverAppShow, int32_t serverAppVerLower,
                              int32_t serverAppForce) {
  ServerAppVer = serverAppVer;
  ServerAppMessage = serverAppMessage;
  ServerAppMessageEn = serverAppMessageEn;
  ServerAppTitle = serverAppTitle;
  ServerAppTitleEn = serverAppTitleEn;
  ServerAppShow = serverAppShow;
  ServerAppVerLower = serverAppVerLower;
  ServerAppForce = serverAppForce;
  // Raised after the values are in place, because it is the signal to read them.
  ShowStart = true;
}

// Reads 0 as long as nothing has been stored. The key is the link to values saved by earlier runs;
// under another name they would no longer be found.
int32_t ExitDialog::ServerUrlButtonUse2() { return Store().GetInt("ServerUrlButtonUse2Save", 0); }
void ExitDialog::SetServerUrlButtonUse2(int32_t value) { Store().SetInt("ServerUrlButtonUse2Save", value); }
std::string ExitDialog::ServerButtonTitleString2() { return Store().GetString("ServerButtonTitleString2Save", ""); }
void ExitDialog::SetServerButtonTitleString2(const std::string& value) {
  Store().SetString("ServerButtonTitleString2Save", value);
}
// The English title has a key of its own, so storing one language leaves the other as it was.
std::string ExitDialog::ServerButtonTitleStringEN2() {
  return Store().GetString("ServerButtonTitleStringEN2Save", "");
}
void ExitDialog::SetServerButtonTitleStringEN2(const std::string& value) {
  Store().SetString("ServerButtonTitleStringEN2Save", value);
}
std::string ExitDialog::ServerButtonUrlString2() { return Store().GetString("ServerButtonUrlString2Save", ""); }
void ExitDialog::SetServerButtonUrlString2(const std::string& value) {
  Store().SetString("ServerButtonUrlString2Save", value);
}

void ServerAppSettingsTargets::MarketInductionDataSet(
    const std::string& serverAppVer, const std::string& serverAppMessage,
    const std::string& serverAppMessageEn, const std::string& serverAppTitle,
    const std::string& serverAppTitleEn, int32_t serverAppShow, int32_t serverAppVerLower,
    int32_t serverAppForce) {
  // Five strings and then three numbers are passed by position; the compiler cannot notice two of
  // the same type changing places.
  MarketInduction::DataSet(serverAppVer, serverAppMessage, serverAppMessageEn, serverAppTitle,
                           serverAppTitleEn, serverAppShow, serverAppVerLower, serverAppForce);
}

// Does not raise ShowStart, so it opens nothing by itself. YesButton reads the address at the
// moment the store link fails.
void ServerAppSettingsTargets::SetMarketInductionWebPage(const std::string& url) {
  MarketInduction::ServerAppWebPage = url;
}

// Fills one language's set and leaves the other alone. An empty text is stored as it is, and
// RateDialog then shows its built-in wording. The texts are read in OnShow, so a dialog already
// open keeps the old ones.
void ServerAppSettingsTargets::SetRateDialogTexts(bool japanese, const std::string& title,
                                                  const std::string& message,
                                                  const std::string& rateButton,
                                                  const std::string& laterButton,
                                                  const std::string& refuseButton) {
  (japanese ? RateDialog::titleStringJP : RateDialog::titleStringUS) = title;
  (japanese ? RateDialog::messageStringJP : RateDialog::messageStringUS) = message;
  (japanese ? RateDialog::rateButtonStringJP : RateDialog::rateButtonStringUS) = rateButton;
  (japanese ? RateDialog::laterButtonStringJP : RateDialog::laterButtonStringUS) = laterButton;
  (japanese ? RateDialog::refuseButtonStringJP : RateDialog::refuseButtonStringUS) = refuseButton;
}

bool ServerAppSettingsTargets::Japanese() { return SaveData::Japanese(); }
bool ServerAppSettingsTargets::HasMode2D() { return SaveData::HasMode2D(); }
void ServerAppSettingsTargets::SetMode2D(bool value) { SaveData::SetMode2D(value); }
void ServerAppSettingsTargets::SetChessURL(const std::string& value) { SaveData::SetChessURL(value); }
void ServerAppSettingsTargets::SetChessInductionDispNum(int32_t value) {
  SaveData::SetChessInductionDispNum(value);
}
void ServerAppSettingsTargets::SetChessInductionDispNum2(int32_t value) {
  SaveData::SetChessInductionDispNum2(value);
}
void ServerAppSettingsTargets::SetServerUrlButtonUse2(int32_t value) {
  ExitDialog::SetServerUrlButtonUse2(value);
}
void ServerAppSettingsTargets::SetServerButtonTitleString2(const std::string& value) {
  ExitDialog::SetServerButtonTitleString2(value);
}
void ServerAppSettingsTargets::SetServerButtonUrlString2(const std::string& value) {
  ExitDialog::SetServerButtonUrlString2(value);
}
void ServerAppSettingsTargets::SetServerButtonTitleStringEN2(const std::string& value) {
  ExitDialog::SetServerButtonTitleStringEN2(value);
}

// The service is given only a pointer, so the object is a static local that outlives this call.
// Calling again sets the same object.
void InstallServerAppSettingsTargets() {
  static ServerAppSettingsTargets targets;
  platform::Service<MG::AppSettingsTargets>::Set(&targets);
}
