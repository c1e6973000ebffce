#pragma once
// The application controller on the boot screen. It lives for the whole run: it starts the ad
// network, fixes the touch mode, gives the installation its identity on the game server, hooks
// up the uploads and the server's app settings, starts analytics with that identity and loads the
// texts of the chosen language. Nothing here is shown; a server that fails or is not configured
// leaves the game as usable as ever.
#include <memory>
#include <string>

#include "mg/game_server.h"
#include "mg/json/records.h"
#include "mg/user.h"
#include "platform/scene/math.h"
#include "platform/scene/node.h"

class MainManager : public platform::ComponentOf<MainManager> {
 public:
  static constexpr const char* ObjectName = "MainManager";
  static constexpr const char* SignUpMethod = "Google";

  // The installation's identity; every upload reads its GenerateId. Made once, at start-up.
  static inline std::unique_ptr<MG::User> User;

  // Layout values of the boot screen; start-up does not use them.
  platform::Node* mainCamera = nullptr;
  platform::Color iOSBackgroundColor = platform::Color::Rgb(0, 0, 0);

  MainManager() = default;
  // A copy keeps the layout values only; the run has one controller.
  MainManager(const MainManager& other)
      : platform::ComponentOf<MainManager>(other),
        mainCamera(other.mainCamera),
        iOSBackgroundColor(other.iOSBackgroundColor) {}

  // The running controller, or null before the boot screen or after the run.
  static MainManager* Instance() { return instance_; }

  void Awake() override;
  void OnDestroy() override;

  // Starts the mobile analytics SDK with `userId` (collection on, sign-up method, user id, login).
  void InitializeAnalytics(const std::string& userId);
  // Keeps the server's public id and sends the lesson progress.
  void SetUserData(const MG::UserJson& json);

 private:
  static void OnRegistered(const MG::UserJson& json);
  static void OnLoggedIn(const MG::UserJson& json);

  static inline MainManager* instance_ = nullptr;
  std::unique_ptr<MG::GameServerSender> sender_;
  MG::GameServerCalls* previousCalls_ = nullptr;
  bool previousMultiTouch_ = true;
};
