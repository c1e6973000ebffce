// Starting the mobile analytics SDK with the player's id, also when its dependencies need fixing.
#include <gmock/gmock.h>

#include "mg/analytics.h"
#include "platform/log.h"
#include "platform/scene/scene.h"
#include "platform/scene/testing.h"
#include "shell/main_manager.h"

using ::testing::InSequence;
using ::testing::Return;
using ::testing::_;
using MG::DependencyStatus;

namespace {

// Stands in for the SDK. Used through StrictMock below, so a call that no test announced is a
// failure, not a warning.
class MockSdk : public MG::MobileAnalytics {
 public:
  MOCK_METHOD(DependencyStatus, CheckDependencies, (), (override));
  MOCK_METHOD(void, FixDependencies, (std::function<void(DependencyStatus)>), (override));
  MOCK_METHOD(void, SetAnalyticsCollectionEnabled, (bool), (override));
  MOCK_METHOD(void, SetUserProperty, (const std::string&, const std::string&), (override));
  MOCK_METHOD(void, SetUserId, (const std::string&), (override));
  MOCK_METHOD(void, LogEvent, (const std::string&), (override));
};

class StartupAnalyticsTest : public ::testing::Test {
 protected:
  // A controller on its own, without the boot screen's server steps.
  MainManager& Manager() { return manager_; }
  // Sets the expectations for one full start. InSequence ties together those created while it is
  // in scope, and their order still holds after this function returns: collection is enabled first
  // and the login event is logged last.
  void ExpectStart(const std::string& id) {
    InSequence order;
    EXPECT_CALL(sdk_, SetAnalyticsCollectionEnabled(true));
    EXPECT_CALL(sdk_, SetUserProperty("sign_up_method", "Google"));
    EXPECT_CALL(sdk_, SetUserId(id));
    EXPECT_CALL(sdk_, LogEvent("login"));
  }
  // SetUserProperty is not listed, but the strict mock fails on it anyway.
  void ExpectNoStart() {
    EXPECT_CALL(sdk_, SetAnalyticsCollectionEnabled(_)).Times(0);
    EXPECT_CALL(sdk_, SetUserId(_)).Times(0);
    EXPECT_CALL(sdk_, LogEvent(_)).Times(0);
  }

  ::testing::StrictMock<MockSdk> sdk_;
  // Registers the mock that InitializeAnalytics will find. It is declared after sdk_, so it is
  // withdrawn before the mock is destroyed.
  platform::ScopedService<MG::MobileAnalytics> service_{&sdk_};
  platform::ScopedDebugBuild debug_{true};
  platform::LogCapture log_;
  MainManager manager_;  // never attached: InitializeAnalytics needs no scene
};

TEST_F(StartupAnalyticsTest, AvailableDependenciesStartAtOnce) {
  EXPECT_CALL(sdk_, CheckDependencies()).WillOnce(Return(DependencyStatus::Available));
  ExpectStart("gid-1");
  Manager().InitializeAnalytics("gid-1");
}

TEST_F(StartupAnalyticsTest, MissingDependenciesAreFixedFirstAndCheckedAgainWhenTheFixCompletes) {
  std::function<void(DependencyStatus)> completion;
  EXPECT_CALL(sdk_, CheckDependencies()).WillOnce(Return(DependencyStatus::UnavailableMissing));
  // Keeps the callback instead of calling it, so the test decides when the fix ends.
  EXPECT_CALL(sdk_, FixDependencies(_)).WillOnce([&](auto done) { completion = std::move(done); });
  Manager().InitializeAnalytics("gid-2");
  // Stops here if no callback was handed over, because calling an empty std::function throws.
  ASSERT_TRUE(completion);
  // The fix completes later (on a phone, off the main thread).
  ::testing::Mock::VerifyAndClearExpectations(&sdk_);
  // Expected only from this point, so a start before the fix completed would already have failed
  // on the strict mock. The status passed to the callback is not enough: the dependencies are
  // checked a second time.
  EXPECT_CALL(sdk_, CheckDependencies()).WillOnce(Return(DependencyStatus::Available));
  ExpectStart("gid-2");
  completion(DependencyStatus::Available);
}

TEST_F(StartupAnalyticsTest, DependenciesStillMissingAfterTheFixAreLoggedWithTheStatus) {
  // The first answer triggers the fix and the second is the check after it. Exactly two calls are
  // allowed, so another retry would fail.
  EXPECT_CALL(sdk_, CheckDependencies())
      .WillOnce(Return(DependencyStatus::UnavailableUpdating))
      .WillOnce(Return(DependencyStatus::UnavailableOther));
  // Completes inside the call itself, so the callback runs before InitializeAnalytics returns.
  EXPECT_CALL(sdk_, FixDependencies(_)).WillOnce([](auto done) { done(DependencyStatus::UnavailableOther); });
  ExpectNoStart();
  Manager().InitializeAnalytics("gid-3");
  EXPECT_TRUE(log_.Contains("UnavailableOther"));
}

}  // namespace
