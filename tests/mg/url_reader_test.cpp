/*
 * Checks the JSON reader and the address table in memory, without a server. The reader tests parse
 * literal text and look at which fields were filled. Most address tests install a table as the
 * shared instance, ask for addresses by service and method, and finally set the instance to
 * nullopt, so that no table leaks into the next test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "mg/json/records.h"
#include "mg/url.h"

namespace {

TEST(JsonReader, FillsByNameAndKeepsDefaultsForMissingOrMistypedFields) {
  MG::GeneralJson j;
  // One bad field or element does not fail the whole parse. 3000000000 is above the 32-bit limit
  // of 2147483647, so int2 keeps its 0. The bare 3 still takes a place in the list, which
  // therefore has three entries. The number 1 is not accepted for the boolean active, and null
  // leaves string2 empty.
  ASSERT_TRUE(MG::Json::FromJson(R"({"eof":true,"serverDateTime":"now","generalList":[
      {"id":5,"int1":"7","int2":3000000000,"int3":-1,"string1":"u","unknown":1},
      3,
      {"id":6,"active":1,"string2":null}]})",
                                 j));
  EXPECT_TRUE(j.eof);
  EXPECT_EQ(j.serverDateTime, "now");
  ASSERT_EQ(j.generalList.size(), 3u);
  const MG::GeneralDto& a = j.generalList[0];
  EXPECT_EQ(a.id, 5);
  EXPECT_EQ(a.int1, 0);  // a string is not an int
  EXPECT_EQ(a.int2, 0);  // out of range
  EXPECT_EQ(a.int3, -1);
  EXPECT_EQ(a.string1, "u");
  EXPECT_EQ(j.generalList[1].id, 0);  // not an object: all defaults
  EXPECT_EQ(j.generalList[2].id, 6);
  EXPECT_FALSE(j.generalList[2].active);
  EXPECT_EQ(j.generalList[2].string2, "");
}

TEST(JsonReader, RejectsTextThatIsNotOneObject) {
  MG::Json::JsonBase b;
  // In turn: cut off, two objects in a row, an array, single quotes and no text at all.
  for (const char* bad : {"{", "{\"eof\":true}{}", "[]", "{'eof':true}", ""})
    EXPECT_FALSE(MG::Json::FromJson(bad, b)) << bad;
}

MG::Url::Environment Entry(const char* production, const char* testing = "", bool test = false) {
  MG::Url::Environment e;
  e._android._production = production;
  e._android._testing = testing;
  e._android._testMode = test;
  // Never expected by a test, so an address built from the wrong platform's entry would stand out.
  e._ios._production = "https://ios.invalid";
  return e;
}

TEST(Url, ServiceFallsBackToDefaultAndTestModeSwitchesOnlyThatService) {
  MG::Url url;
  url._default = Entry("https://main.example");
  // Both this service and the next have a testing address, but only this one has test mode on, so
  // only this one uses it. Services without an entry take the default.
  url._user = Entry("https://user.example", "https://user-test.example", true);
  url._general = Entry("https://general.example", "https://general-test.example", false);
  url._gameServer = "https://game.example";
  MG::Url::SetInstance(url);
  EXPECT_EQ(MG::Url::User("Register"), "https://user-test.example/User/Register");
  EXPECT_EQ(MG::Url::General("GetGeneralList"), "https://general.example/General/GetGeneralList");
  EXPECT_EQ(MG::Url::FeedBack("Send"), "https://main.example/FeedBack/Send");
  EXPECT_EQ(MG::Url::Account("Login"), "https://main.example/Account/Login");
  EXPECT_EQ(MG::Url::InstallReferrer("Register"), "https://main.example/InstallReferrer/Register");
  EXPECT_EQ(MG::Url::Incentive("Get"), "https://main.example/Incentive/Get");
  EXPECT_EQ(MG::Url::Referrer("Get"), "https://main.example/Referrer/Get");
  EXPECT_EQ(URL::AWSMain(), "https://game.example/Tavelon");
  EXPECT_EQ(URL::InsertKifu(), "https://game.example/Tavelon/History/InsertKifu");
  EXPECT_EQ(URL::UpdateTutorial(), "https://game.example/Tavelon/History/UpdateTutorial");
  MG::Url::SetInstance(std::nullopt);
}

TEST(Url, NothingConfiguredGivesNoAddressAtAll) {
  // An installed empty table is used as it is, unlike nullopt. With no host the result is an empty
  // string, not a bare path, so a caller can tell that there is nowhere to send.
  MG::Url::SetInstance(MG::Url{});
  EXPECT_EQ(MG::Url::User("Register"), "");
  EXPECT_EQ(URL::InsertKifu(), "");
  EXPECT_EQ(URL::UpdateTutorial(), "");
  MG::Url::SetInstance(std::nullopt);
}

TEST(Url, ShippedRecordIsEmptyAndTheEnvironmentSetsOneServer) {
  // The variable may be set in the shell that runs the tests, so it is removed before the built-in
  // record is checked.
  unsetenv("TAVELON_SERVER");
  MG::Url::SetInstance(std::nullopt);
  EXPECT_EQ(MG::Url::User("Login"), "");
  EXPECT_EQ(URL::UpdateTutorial(), "");

  setenv("TAVELON_SERVER", "http://127.0.0.1:9/", 1);
  // Dropping the instance makes the next lookup start from the new variable. The value ends in a
  // slash, yet the results have a single slash before the service name.
  MG::Url::SetInstance(std::nullopt);
  EXPECT_EQ(MG::Url::User("Login"), "http://127.0.0.1:9/User/Login");
  EXPECT_EQ(MG::Url::FeedBack("Send"), "http://127.0.0.1:9/FeedBack/Send");
  EXPECT_EQ(URL::InsertKifu(), "http://127.0.0.1:9/Tavelon/History/InsertKifu");
  // Removed before the last reset, so that a later lookup cannot pick the test server up again.
  unsetenv("TAVELON_SERVER");
  MG::Url::SetInstance(std::nullopt);
}

TEST(Url, DamagedRecordGivesTheEmptyTable) {
  // The text breaks off before the value. Parse still returns a table, and looking up an address
  // in it gives an empty string.
  MG::Url url = MG::Url::Parse("{\"_default\": ");
  EXPECT_EQ(url.Address(url._user, "/User/", "Login"), "");
}

}  // namespace
