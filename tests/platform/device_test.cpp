/*
 * Checks the desktop device facts, the keyed hash, the clock and the random source against fixed
 * inputs. Files in a temporary folder and environment variables take the place of the machine's
 * own, and EnvGuard puts the variables back when a test ends. Where a service can be replaced, a
 * ScopedService installs the test's object, and the matching accessor has to return that object
 * while the ScopedService lives.
 */
#include "platform/device.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "platform/clock.h"
#include "platform/env_guard.h"
#include "platform/random.h"
#include "platform/service.h"
#include "platform/hmac.h"
#include "platform/temp_dir.h"

namespace {

using platform_test::EnvGuard;
using platform_test::TempDir;
using platform_test::WriteBytes;

TEST(LanguageTest, LocaleNamesToEnglishNames) {
  // The rows vary letter case, separator, encoding and modifier, so only the language part may
  // decide: JA_jp and ko-KR must still resolve. A language the table does not know gives
  // "Unknown", while an empty, C or POSIX locale counts as English.
  const struct {
    const char* locale;
    const char* name;
  } cases[] = {
      {"ja_JP.UTF-8", "Japanese"}, {"en_US.UTF-8", "English"}, {"C", "English"},
      {"POSIX", "English"},        {"", "English"},            {"C.UTF-8", "English"},
      {"fr_FR", "French"},         {"de", "German"},           {"pt_BR.utf8", "Portuguese"},
      {"zh_TW.UTF-8", "Chinese"},  {"sr_RS@latin", "Serbian"}, {"ko-KR", "Korean"},
      {"JA_jp", "Japanese"},       {"xx_YY", "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::LanguageNameOfLocale(c.locale), c.name) << c.locale;
}

TEST(LanguageTest, DesktopReadsTheLocaleVariablesInOrder) {
  platform::DesktopDevice device;
  EnvGuard env;
  // All three are cleared first because the run may inherit any of them, and an inherited LC_ALL
  // would hide the values set below.
  env.Set("LC_ALL", nullptr);
  env.Set("LC_MESSAGES", nullptr);
  env.Set("LANG", nullptr);
  EXPECT_EQ(device.SystemLanguage(), "English");
  env.Set("LANG", "ja_JP.UTF-8");
  EXPECT_EQ(device.SystemLanguage(), "Japanese");
  // LANG still says ja_JP here, so French shows that LC_MESSAGES goes before it.
  env.Set("LC_MESSAGES", "fr_FR.UTF-8");
  EXPECT_EQ(device.SystemLanguage(), "French");
  env.Set("LC_ALL", "");  // set but empty: skipped
  EXPECT_EQ(device.SystemLanguage(), "French");
  // "C" is a value, not an empty one, so it wins over the fr_FR still in LC_MESSAGES and gives
  // English.
  env.Set("LC_ALL", "C");
  EXPECT_EQ(device.SystemLanguage(), "English");
}

TEST(DeviceTest, ModelAndIdentifierFromTheirFiles) {
  TempDir dir;
  platform::DesktopDevice::Sources src{dir.File("product_name"), dir.File("machine-id")};
  platform::DesktopDevice device(src);
  // Neither file has been written yet, so these two lines fix the fallbacks: a general model name
  // and an empty identifier.
  EXPECT_EQ(device.DeviceModel(), "Desktop");
  EXPECT_EQ(device.DeviceIdentifier(), "");

  const std::string rawId = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
  WriteBytes(src.productNameFile, "ThinkPad X1 Carbon\n");
  WriteBytes(src.machineIdFile, rawId + "\n");
  // The same device object answered "Desktop" above, so it has to read the file again and may not
  // keep its first answer.
  EXPECT_EQ(device.DeviceModel(), "ThinkPad X1 Carbon");
  std::string id = device.DeviceIdentifier();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  // The raw id is itself 32 lowercase hex digits and would pass the two checks above. Looking for
  // its first eight digits catches an identifier that merely copies it.
  EXPECT_EQ(id.find(rawId.substr(0, 8)), std::string::npos);
  EXPECT_EQ(id, platform::DesktopDevice(src).DeviceIdentifier());  // stable
  WriteBytes(src.machineIdFile, "ffffffffffffffffffffffffffffffff\n");
  EXPECT_NE(device.DeviceIdentifier(), id);
}

// The identifier the server knows an installation by never changes with a new build: these are
// the values earlier builds sent for these machine ids.
TEST(DeviceTest, IdentifierIsTheOneEarlierBuildsSent) {
  const struct {
    const char* machineId;
    const char* identifier;
  } cases[] = {
      {"0f1e2d3c4b5a69788796a5b4c3d2e1f0", "4e1fe41f13435fb8d4c79acc207a38da"},
      {"ffffffffffffffffffffffffffffffff", "831a0e593d0a2094790372199051597a"},
      {"  b08dfa6083e7567a1921a715000001fb \t", "2b102e26dce4bdca1a2552a5608637f7"},  // spaces around
  };
  TempDir dir;
  platform::DesktopDevice::Sources src{dir.File("product_name"), dir.File("machine-id")};
  for (const auto& c : cases) {
    WriteBytes(src.machineIdFile, std::string(c.machineId) + "\n");
    EXPECT_EQ(platform::DesktopDevice(src).DeviceIdentifier(), c.identifier) << c.machineId;
  }
}

TEST(DeviceTest, AppFactsScreenAndCurrentDevice) {
  platform::DesktopDevice device;
  EXPECT_EQ(device.ProductName(), "Tavelon Chess");
  EXPECT_EQ(device.PackageId(), "com.marrowgate.tavelon");
  EXPECT_FALSE(device.AppVersion().empty());
  // rfind with position 0 can match only at the very start, so this is a prefix check.
  EXPECT_EQ(device.OperatingSystem().rfind("Linux ", 0), 0u);
  device.SetScreenSize(1080, 1920);
  EXPECT_EQ(device.ScreenWidth(), 1080);
  EXPECT_EQ(device.ScreenSafeArea().height, 1920);  // whole screen until told otherwise
  device.SetSafeArea({0, 80, 1080, 1760});
  EXPECT_EQ(device.ScreenSafeArea().y, 80);
  // Once a safe area has been set, a new screen size must leave it alone: y stays 80 although an
  // area 1760 high no longer fits a screen 600 high.
  device.SetScreenSize(800, 600);
  EXPECT_EQ(device.ScreenSafeArea().y, 80);

  // Comparing addresses shows that it is the same object and not just an equal one. The check is
  // repeated after the block to show that the fake is gone again.
  EXPECT_EQ(&platform::CurrentDevice(), &platform::DefaultDesktopDevice());
  platform::FakeDevice fake;
  fake.language = "Japanese";
  {
    platform::ScopedService<platform::Device> use(&fake);
    EXPECT_EQ(platform::CurrentDevice().SystemLanguage(), "Japanese");
  }
  EXPECT_EQ(&platform::CurrentDevice(), &platform::DefaultDesktopDevice());
}

TEST(HmacTest, KnownVectors) {
  const struct {
    std::string key, message, mac;
  } cases[] = {
      // RFC 4231 cases 2 and 6 (a key longer than a block), and an empty key and message.
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {"", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
  };
  for (const auto& c : cases) {
    const std::optional<platform::HmacSha256Digest> mac = platform::HmacSha256(c.key, c.message);
    // An assertion that ends the test, because the lines below dereference the optional.
    ASSERT_TRUE(mac) << c.message;
    EXPECT_EQ(platform::ToHex(*mac), c.mac) << c.message;
    // The count is in bytes, so 4 gives the first eight hex digits.
    EXPECT_EQ(platform::ToHex(*mac, 4), c.mac.substr(0, 8));
  }
}

TEST(ClockTest, FixedClockAdvancesThroughTheCalendar) {
  platform::FixedClock clock({2024, 2, 28, 23, 59, 30}, 10.0);
  // 23:59:30 plus half a second still reads as second 30, since the calendar time shows whole
  // seconds.
  clock.Advance(0.5);
  EXPECT_EQ(clock.Now().second, 30);
  // The half second from before must have been kept: 30 + 0.5 + 29.75 = 60.25 passes midnight,
  // while 30 + 29.75 = 59.75 alone would still be on the 28th.
  clock.Advance(29.75);  // 30.25 s in all
  platform::LocalDateTime t = clock.Now();
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 29);  // a leap year
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  // The steady time started at 10.0 and has moved by the same 30.25 s, fraction included.
  EXPECT_DOUBLE_EQ(clock.SteadySeconds(), 40.25);
  // From 29 February 2024, 365 days lead to 28 February 2025 and the 366th to 1 March.
  clock.Advance(366.0 * 86400);
  EXPECT_EQ(clock.Now().year, 2025);
  EXPECT_EQ(clock.Now().month, 3);
  EXPECT_EQ(clock.Now().day, 1);

  {
    platform::ScopedService<platform::Clock> use(&clock);
    EXPECT_EQ(platform::CurrentClock().Now().year, 2025);
  }
  // The test's clock is no longer installed here, so the time can only be held to bounds and not
  // to exact values.
  platform::LocalDateTime now = platform::CurrentClock().Now();
  EXPECT_GE(now.year, 2024);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12);
  double a = platform::CurrentClock().SteadySeconds();
  // Two readings close together may be equal, so the steady time is only required not to go back.
  EXPECT_GE(platform::CurrentClock().SteadySeconds(), a);
}

TEST(RandomTest, HalfOpenRangeSeededAndService) {
  platform::Random r(42);
  std::set<int> seen;
  // The range holds the five values -2 to 2. With 2000 draws, a value left out of the set would
  // point to a wrong bound rather than to chance.
  for (int i = 0; i < 2000; ++i) {
    int v = r.Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 5u);
  // An empty or reversed range gives its lower bound instead of failing: both (7, 7) and (7, 3)
  // give 7.
  EXPECT_EQ(r.Range(7, 7), 7);
  EXPECT_EQ(r.Range(7, 3), 7);
  EXPECT_EQ(r.Range(0, 1), 0);
  for (int i = 0; i < 1000; ++i) {
    float f = r.RangeFloat(0.25f, 0.5f);
    // Unlike the integer range, the float range is allowed to reach its upper bound.
    ASSERT_GE(f, 0.25f);
    ASSERT_LE(f, 0.5f);
  }
  EXPECT_EQ(r.RangeFloat(1.0f, 1.0f), 1.0f);

  platform::Random a(7), b(7);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(a.Range(0, 1000000), b.Range(0, 1000000));
  a.Seed(99);
  b.Seed(99);
  EXPECT_EQ(a.Range(0, 1 << 30), b.Range(0, 1 << 30));

  platform::Random mine(1);
  platform::ScopedService<platform::Random> use(&mine);
  EXPECT_EQ(&platform::CurrentRandom(), &mine);
}

}  // namespace
