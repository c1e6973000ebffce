// The desktop's device facts (locale variables, the machine's product name and id, uname) and
// the device in use. The browser build has its own (platform/web/web_services.cpp).
#include "platform/device.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/hmac.h"
#include "platform/log.h"
#include "platform/service.h"

namespace platform {
namespace {

std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  line.erase(line.begin(), std::find_if(line.begin(), line.end(), notSpace));
  line.erase(std::find_if(line.rbegin(), line.rend(), notSpace).base(), line.end());
  return line;
}

std::string EnvLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  return {};
}

}  // namespace

std::string DesktopDevice::SystemLanguage() { return LanguageNameOfLocale(EnvLocale()); }

std::string DesktopDevice::DeviceModel() {
  std::string name = ReadFirstLine(sources_.productNameFile);
  return name.empty() ? "Desktop" : name;
}

std::string DesktopDevice::OperatingSystem() {
  utsname u{};
  if (uname(&u) != 0) return "Linux";
  return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

std::string DesktopDevice::DeviceIdentifier() {
  std::string id = ReadFirstLine(sources_.machineIdFile);
  if (id.empty()) {
    Log("device identifier: no machine id in {}", sources_.machineIdFile);
    return {};
  }
  // Keyed by the app, so that other programs holding the same machine id get other values.
  const std::optional<HmacSha256Digest> mac = HmacSha256(id, kPackageId);
  if (!mac) {
    Log("device identifier: the keyed hash failed");
    return {};
  }
  return ToHex(*mac, 16);
}

SafeArea DesktopDevice::ScreenSafeArea() {
  if (safeAreaSet_) return safeArea_;
  return {0, 0, width_, height_};
}

void DesktopDevice::SetSafeArea(SafeArea area) {
  safeArea_ = area;
  safeAreaSet_ = true;
}

DesktopDevice& DefaultDesktopDevice() {
  static DesktopDevice desktop;
  return desktop;
}

Device& CurrentDevice() {
  if (Device* d = Service<Device>::TryGet()) return *d;
  return DefaultDesktopDevice();
}

}  // namespace platform
