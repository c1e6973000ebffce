// The server's app settings reaching SaveData, the prompts' data and the exit dialog's keys.
#include "shell/prompt_data.h"

#include <gtest/gtest.h>

#include "mg/general.h"
#include "platform/device.h"
#include "platform/service.h"
#include "platform/store.h"
#include "records/save_data.h"

namespace {

// Runs each test on a fresh memory store and a fake device. The store is declared before the
// service that publishes it, so on teardown the service goes first and never points at a dead
// store. Members are built before the constructor body, so both services are in place when the
// targets are installed.
class ServerAppSettingsTest : public ::testing::Test {
 protected:
  ServerAppSettingsTest() { InstallServerAppSettingsTargets(); }
  // The targets and the two rate settings are static and outlive the test, so they are put back by
  // hand; 3 and 0 are the values the prompt tests also restore.
  ~ServerAppSettingsTest() override {
    platform::Service<MG::AppSettingsTargets>::Set(nullptr);
    GeneralController::RateDialogShowCount = 3;
    GeneralController::RateDialogShowWin = 0;
  }
  // Wraps the records in the reply's envelope so they go through the same parser as a server
  // reply. A failed ASSERT leaves only this helper, not the calling test.
  static void Apply(const std::string& list) {
    MG::GeneralJson json;
    ASSERT_TRUE(MG::Json::FromJson(R"({"eof":true,"generalList":)" + list + "}", json));
    GeneralController::Apply(json);
  }
  std::unique_ptr<platform::KeyValueStore> store_ = platform::MakeMemoryStore();
  platform::ScopedService<platform::KeyValueStore> storeService_{store_.get()};
  platform::FakeDevice device_;
  platform::ScopedService<platform::Device> deviceService_{&device_};
};

TEST_F(ServerAppSettingsTest, EveryRecordLandsWhereTheGameReadsIt) {
  SaveData::SetJapanese(true);
  Apply(R"([
    {"id":1,"string1":"2.1.0","string2":"新しい版","string3":"New version","string4":"更新","string5":"Update","int1":1,"int2":7,"int3":3,"int4":1},
    {"id":2,"int1":4,"int2":1,"string1":"題","string2":"本文","string3":"評価","string4":"後で","string5":"しない"},
    {"id":3,"string1":"Title","string2":"Body","string3":"Rate","string4":"Later","string5":"No"},
    {"id":5,"int1":1,"int2":0,"int3":5,"int4":2,"string1":"https://promo.example"},
    {"id":6,"int1":1,"string1":"ブログ●店","string2":"https://a●https://b","string3":"Blog●Shop"}])");
  EXPECT_EQ(MarketInduction::ServerAppVer, "2.1.0");
  EXPECT_EQ(MarketInduction::ServerAppMessage, "新しい版");
  EXPECT_EQ(MarketInduction::ServerAppTitleEn, "Update");
  EXPECT_EQ(MarketInduction::ServerAppShow, 1);
  EXPECT_EQ(MarketInduction::ServerAppVerLower, 3);
  EXPECT_EQ(MarketInduction::ServerAppForce, 1);
  EXPECT_TRUE(MarketInduction::ShowStart);
  // Record 2 fills both rate settings and the Japanese texts; record 3 carries only the English
  // ones.
  EXPECT_EQ(GeneralController::RateDialogShowCount, 4);
  EXPECT_EQ(GeneralController::RateDialogShowWin, 1);
  EXPECT_EQ(RateDialog::titleStringJP, "題");
  EXPECT_EQ(RateDialog::refuseButtonStringJP, "しない");
  EXPECT_EQ(RateDialog::titleStringUS, "Title");
  EXPECT_EQ(RateDialog::laterButtonStringUS, "Later");
  // A Japanese player whose value is 1 gets the 3D board.
  EXPECT_TRUE(SaveData::HasMode2D());
  EXPECT_FALSE(SaveData::Mode2D());
  EXPECT_EQ(SaveData::ChessURL(), "https://promo.example");
  EXPECT_EQ(SaveData::ChessInductionDispNum(), 5);
  EXPECT_EQ(SaveData::ChessInductionDispNum2(), 2);
  // The button lists are stored whole, with the "●" separators still in them, so splitting is left
  // to whoever reads the keys.
  EXPECT_EQ(store_->GetInt("ServerUrlButtonUse2Save"), 1);
  EXPECT_EQ(store_->GetString("ServerButtonTitleString2Save"), "ブログ●店");
  EXPECT_EQ(store_->GetString("ServerButtonUrlString2Save"), "https://a●https://b");
  EXPECT_EQ(store_->GetString("ServerButtonTitleStringEN2Save"), "Blog●Shop");
}

TEST_F(ServerAppSettingsTest, ChosenBoardModeStaysButTheLinkIsUpdated) {
  // Having a stored mode before the settings arrive is what keeps it. The record's int1 and int2
  // are both 1, the value that picked the 3D board above, and the 2D choice still wins.
  SaveData::SetMode2D(true);
  SaveData::SetChessURL("https://old.example");
  Apply(R"([{"id":5,"int1":1,"int2":1,"int3":-1,"int4":-1,"string1":"https://new.example"}])");
  EXPECT_TRUE(SaveData::Mode2D());
  EXPECT_EQ(SaveData::ChessURL(), "https://new.example");
  // A negative count is stored as it came, neither skipped nor raised to zero.
  EXPECT_EQ(SaveData::ChessInductionDispNum(), -1);
}

}  // namespace
