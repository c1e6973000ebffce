#include "shell/main_manager.h"

#include "mg/analytics.h"
#include "mg/install_referrer.h"
#include "mg/stored_value.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/service.h"
#include "records/save_data.h"
#include "shell/ad_screens.h"
#include "shell/prompt_data.h"

using platform::Log;

void MainManager::Awake() {
  if (instance_ && instance_ != this) {
    Log("MainManager : 既に動いているので何もしません");
    return;
  }
  instance_ = this;

  InitializeAdNetwork();

  previousMultiTouch_ = platform::Input::MultiTouchEnabled();
  platform::Input::SetMultiTouchEnabled(false);

  GetNode().SetPersistent(true);
  // Hits need an analytics component in the open screens; this object is in every one.
  GetNode().GetOrAddComponent<MG::GoogleAnalytics>();

  User = std::make_unique<MG::User>();
  // Uploads and the server's app settings go live before the first request can answer.
  sender_ = std::make_unique<MG::GameServerSender>(*User);
  previousCalls_ = platform::Service<MG::GameServerCalls>::TryGet();
  platform::Service<MG::GameServerCalls>::Set(sender_.get());
  InstallServerAppSettingsTargets();

  const std::string generateId = User->GenerateId();
  if (generateId.empty()) {
    User->Register(&MainManager::OnRegistered, nullptr);
  } else {
    User->Login(&MainManager::OnLoggedIn, nullptr);
    InitializeAnalytics(generateId);
  }

  SaveData::SetLanguage();
}

void MainManager::OnDestroy() {
  if (instance_ != this) return;
  if (platform::Service<MG::GameServerCalls>::TryGet() == sender_.get())
    platform::Service<MG::GameServerCalls>::Set(previousCalls_);
  sender_.reset();
  User.reset();
  platform::Input::SetMultiTouchEnabled(previousMultiTouch_);
  instance_ = nullptr;
}

void MainManager::OnRegistered(const MG::UserJson& json) {
  MainManager* self = Instance();
  if (!self) return;  // the run is over
  const std::string& id = json.user.generateId;
  if (id.empty()) {
    // Nothing to attribute or sign in with; the next start registers again.
    Log("MainManager : 登録の応答に generateId がありません");
  } else {
    MG::InstallReferrer::Initialize(id);
    self->InitializeAnalytics(id);
  }
  self->SetUserData(json);
}

void MainManager::OnLoggedIn(const MG::UserJson& json) {
  if (MainManager* self = Instance()) self->SetUserData(json);
}

void MainManager::SetUserData(const MG::UserJson& json) {
  // A reply without its user record reads as all empty.
  if (json.user.publicId.empty() && json.user.generateId.empty()) {
    Log("MainManager.SetUserData : 応答に user がありません");
    return;
  }
  if (json.user.publicId.empty()) {
    // Never trade a known public id for an empty one.
    Log("MainManager.SetUserData : publicId が空なので保存しません");
  } else if (MG::FitsStore("publicId", json.user.publicId, MG::MaxIdBytes)) {
    SaveData::SetPublicId(json.user.publicId);
  }
  SaveData::UpdateTutorial();
}

void MainManager::InitializeAnalytics(const std::string& userId) {
  MG::MobileAnalytics& sdk = MG::CurrentMobileAnalytics();
  auto start = [&sdk, userId] {
    sdk.SetAnalyticsCollectionEnabled(true);
    sdk.SetUserProperty(MG::MobileAnalytics::UserPropertySignUpMethod, SignUpMethod);
    sdk.SetUserId(userId);
    sdk.LogEvent(MG::MobileAnalytics::EventLogin);
  };
  if (sdk.CheckDependencies() == MG::DependencyStatus::Available) {
    start();
    return;
  }
  // On a phone this completes off the main thread: it calls only the SDK and the log.
  sdk.FixDependencies([&sdk, start](MG::DependencyStatus) {
    const MG::DependencyStatus status = sdk.CheckDependencies();
    if (status == MG::DependencyStatus::Available) {
      start();
    } else {
      Log("MainManager : 解析 SDK の依存関係を解決できません : {}", MG::DependencyStatusName(status));
    }
  });
}
