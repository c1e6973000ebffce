#pragma once
// Facts about the device the game runs on.
#include <string>
#include <string_view>

#include "platform/version.h"

namespace platform {

struct SafeArea {
  int x = 0, y = 0, width = 0, height = 0;
};

class Device {
 public:
  virtual ~Device() = default;
  // The system language as its English name ("Japanese", "English", "French", ...).
  virtual std::string SystemLanguage() = 0;
  virtual std::string DeviceModel() = 0;
  virtual std::string OperatingSystem() = 0;
  virtual std::string DeviceIdentifier() = 0;
  virtual std::string AppVersion() = 0;
  virtual std::string PackageId() = 0;
  virtual std::string ProductName() = 0;
  virtual std::string CompanyName() = 0;
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  virtual SafeArea ScreenSafeArea() = 0;
  // Whether the app can end itself (a browser tab cannot: it is the player's to close).
  virtual bool CanQuit() { return true; }
};

// What this build of the app is. The version name comes from the build (project() in
// CMakeLists.txt); the version code is the one the server calls send (Post.AppVerCode).
inline constexpr int kAppVersionCode = 14;
inline constexpr const char* kPackageId = "com.marrowgate.tavelon";
inline constexpr const char* kProductName = "Tavelon Chess";
inline constexpr const char* kCompanyName = "Marrowgate";

// What a real device says alike: this build's product facts, and the screen size that its
// window backend reports. The desktop and the browser devices build on it.
class AppDevice : public Device {
 public:
  std::string AppVersion() override { return kAppVersionName; }
  std::string PackageId() override { return kPackageId; }
  std::string ProductName() override { return kProductName; }
  std::string CompanyName() override { return kCompanyName; }
  int ScreenWidth() override { return width_; }
  int ScreenHeight() override { return height_; }
  void SetScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
  }

 protected:
  int width_ = 720;
  int height_ = 1280;
};

// The English name of the language of a POSIX locale name ("ja_JP.UTF-8" -> "Japanese");
// "C", "POSIX" and "" -> "English"; a language not in the table -> "Unknown".
std::string LanguageNameOfLocale(std::string_view locale);

// The desktop this program runs on. The window backend tells it the screen size and safe area.
class DesktopDevice : public AppDevice {
 public:
  // Where the facts are read from; tests point these at files of their own.
  struct Sources {
    std::string productNameFile = "/sys/devices/virtual/dmi/id/product_name";
    std::string machineIdFile = "/etc/machine-id";
  };

  DesktopDevice() : DesktopDevice(Sources{}) {}
  explicit DesktopDevice(Sources sources) : sources_(std::move(sources)) {}

  // From LC_ALL, else LC_MESSAGES, else LANG (the first one set and not empty).
  std::string SystemLanguage() override;
  // The machine's product name, else "Desktop".
  std::string DeviceModel() override;
  // uname: system name, release and machine ("Linux 6.1.0-18-amd64 x86_64").
  std::string OperatingSystem() override;
  // 32 hex digits derived from the machine id by a keyed hash; the raw id never leaves here.
  // Empty when the machine has no id.
  std::string DeviceIdentifier() override;
  // The whole screen unless the backend set a smaller area.
  SafeArea ScreenSafeArea() override;

  void SetSafeArea(SafeArea area);

 private:
  Sources sources_;
  bool safeAreaSet_ = false;
  SafeArea safeArea_{};
};

// Fixed facts for tests: every field may be changed.
class FakeDevice : public Device {
 public:
  std::string language = "English";
  std::string model = "Test Device";
  std::string operatingSystem = "Test OS 1.0";
  std::string identifier = "0123456789abcdef0123456789abcdef";
  std::string appVersion = kAppVersionName;
  std::string packageId = kPackageId;
  std::string productName = kProductName;
  std::string companyName = kCompanyName;
  int width = 720;
  int height = 1280;
  SafeArea safeArea{0, 0, 720, 1280};
  bool canQuit = true;

  std::string SystemLanguage() override { return language; }
  std::string DeviceModel() override { return model; }
  std::string OperatingSystem() override { return operatingSystem; }
  std::string DeviceIdentifier() override { return identifier; }
  std::string AppVersion() override { return appVersion; }
  std::string PackageId() override { return packageId; }
  std::string ProductName() override { return productName; }
  std::string CompanyName() override { return companyName; }
  int ScreenWidth() override { return width; }
  int ScreenHeight() override { return height; }
  SafeArea ScreenSafeArea() override { return safeArea; }
  bool CanQuit() override { return canQuit; }
};

// The process-wide desktop device (the window backend sets its screen size and safe area).
// Desktop builds only.
DesktopDevice& DefaultDesktopDevice();

// The current device: Service<Device> if installed, else DefaultDesktopDevice() (in the browser
// build a WebDevice).
Device& CurrentDevice();

}  // namespace platform
