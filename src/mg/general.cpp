#include "mg/general.h"

#include "mg/stored_value.h"
#include "mg/url.h"
#include "platform/log.h"
#include "platform/service.h"

namespace MG {

Json::JsonController<GeneralJson> General::GetGeneralList(
    Json::JsonController<GeneralJson>::SuccessAction success,
    Json::JsonController<GeneralJson>::FailureAction failure) {
  return Json::JsonController<GeneralJson>(Url::General("GetGeneralList"), std::move(success),
                                           std::move(failure));
}

}  // namespace MG

void GeneralController::Show() {
  if (Shown) return;
  // Set before the request goes out, so a second call sends nothing even while the first is
  // pending; a failed fetch is not retried by this instance.
  Shown = true;
  // Apply is static and the lambda captures nothing, so the reply does not need this controller to
  // be alive.
  MG::General::GetGeneralList([](const MG::GeneralJson& json) { Apply(json); }, nullptr);
}

void GeneralController::Apply(const MG::GeneralJson& json) {
  MG::AppSettingsTargets* targets = platform::Service<MG::AppSettingsTargets>::TryGet();
  for (const MG::GeneralDto& d : json.generalList) {
    if (d.id != 1 && d.id != 2 && d.id != 3 && d.id != 5 && d.id != 6) continue;
    // A record with a text longer than any text or address of these settings is refused whole:
    // what the last good fetch left stays.
    const std::string* longest = &d.common;
    for (const std::string* text : {&d.string1, &d.string2, &d.string3, &d.string4, &d.string5})
      if (text->size() > longest->size()) longest = text;
    if (!MG::FitsStore(fmt::format("アプリ情報 id {}", d.id), *longest, MG::MaxSettingTextBytes)) continue;
    if (d.id == 2) {
      RateDialogShowCount = d.int1;
      RateDialogShowWin = d.int2;
    }
    if (!targets) {
      platform::Log("アプリ情報 id {} : 反映先がないので読み飛ばします", d.id);
      continue;
    }
    switch (d.id) {
      case 1:
        targets->SetMarketInductionWebPage(d.common);
        targets->MarketInductionDataSet(d.string1, d.string2, d.string3, d.string4, d.string5,
                                        d.int1, d.int3, d.int4);
        break;
      case 2:
      case 3:
        targets->SetRateDialogTexts(d.id == 2, d.string1, d.string2, d.string3, d.string4,
                                    d.string5);
        break;
      case 5:
        // The board mode is only a first guess: a player who has chosen keeps the choice.
        if (!targets->HasMode2D()) targets->SetMode2D((targets->Japanese() ? d.int1 : d.int2) == 0);
        targets->SetChessURL(d.string1);
        targets->SetChessInductionDispNum(d.int3);
        targets->SetChessInductionDispNum2(d.int4);
        break;
      case 6:
        targets->SetServerUrlButtonUse2(d.int1);
        targets->SetServerButtonTitleString2(d.string1);
        targets->SetServerButtonUrlString2(d.string2);
        targets->SetServerButtonTitleStringEN2(d.string3);
        break;
    }
  }
  platform::Log("アプリ情報チェック");
}
