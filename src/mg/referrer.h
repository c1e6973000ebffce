#pragma once
// The install-referrer bridge: a receiver object the platform answers by name, the plug-in that
// answers it, and URL query text. The stored values and the procedure are MG::InstallReferrer's
// (mg/install_referrer.h).
#include <functional>
#include <string>
#include <string_view>

#include "mg/install_referrer.h"
#include "platform/scene/node.h"

namespace MG {

// Lives from the plug-in call to its answer.
class InstallReferrerReceiver : public platform::ComponentOf<InstallReferrerReceiver> {
 public:
  static constexpr const char* NamePrefix = "InstallReferrerReceiver_";
  static constexpr const char* MethodName = "OnReceive";

  std::function<void(const std::string&)> _onReceive;

  // Runs the action once, forgets it and destroys its object.
  void OnReceive(const std::string& message);
};

// The platform side. It answers by sending "referrer,click,begin" to `methodName` of the object
// named `objectName` (DeliverToReceiver does that on this platform).
class InstallReferrerPlugin {
 public:
  static constexpr const char* ClassName = "com.marrowgate.installreferrer.InstallReferrer";
  virtual ~InstallReferrerPlugin() = default;
  // False with `error` set when the plug-in cannot be reached.
  virtual bool getReferrer(const std::string& objectName, const std::string& methodName,
                           std::string& error) = 0;
};

// A desktop install has no store that referred it: the answer is an empty referrer with zero
// time stamps, delivered at once.
class DesktopInstallReferrerPlugin final : public InstallReferrerPlugin {
 public:
  bool getReferrer(const std::string& objectName, const std::string& methodName,
                   std::string& error) override;
};

// Service<InstallReferrerPlugin> when installed, else the desktop one.
InstallReferrerPlugin& CurrentInstallReferrerPlugin();

// Sends `message` to `methodName` of the receiver object named `objectName` in the open scene;
// false (and logged) when there is no such receiver or method.
bool DeliverToReceiver(const std::string& objectName, const std::string& methodName,
                       const std::string& message);

// URL query text, UTF-8: a leading "?" is skipped, "+" reads as a space, "%XX" as that byte.
InstallReferrer::QueryParameters ParseQuery(std::string_view text);
// "name=value" parts joined by "&", both escaped (a part with an empty name is its value only).
std::string QueryText(const InstallReferrer::QueryParameters& query);
std::string UrlDecode(std::string_view text);

}  // namespace MG
