#pragma once
// The browser's link handler and device facts.
#include <memory>
#include <string>
#include <string_view>

#include "platform/device.h"
#include "platform/links.h"

namespace platform {

// Web pages and mail links open through window.open in a new tab; store links are refused (no
// browser has a handler for them), as is every other scheme.
class WebLinkHandler : public LinkHandler {
 public:
  bool OpenLink(std::string_view url) override;
};

// The browser's language, its platform, and an identifier made once for this browser.
class WebDevice : public Device {
 public:
  std::string SystemLanguage() override;
  std::string DeviceModel() override;
  std::string OperatingSystem() override;
  // 32 random hex digits made on the first visit and kept in local storage.
  std::string DeviceIdentifier() override;
  std::string AppVersion() override { return kAppVersionName; }
  std::string PackageId() override { return kPackageId; }
  std::string ProductName() override { return kProductName; }
  std::string CompanyName() override { return kCompanyName; }
  int ScreenWidth() override { return width_; }
  int ScreenHeight() override { return height_; }
  SafeArea ScreenSafeArea() override { return {0, 0, width_, height_}; }
  void SetScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
  }

 private:
  int width_ = 720, height_ = 1280;
  std::string id_;
};

}  // namespace platform
