#pragma once
// Facts about the device the game runs on.
#include <string>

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
};

// The current device: Service<Device> if installed, else one that reads this desktop.
Device& CurrentDevice();

}  // namespace platform
