/*
 * Checks which links are accepted and what happens to them afterwards. ClassifyLink is tried alone
 * on a table, then handlers are tried: RecordingLinkHandler only lists what it was given, while
 * DesktopLinkHandler starts real processes. For the latter, the fixture supplies small shell
 * scripts as the opener and the store query, and these leave their arguments or a call count in
 * files. The opener runs as a process of its own, so the tests call WaitForStarted before they
 * look at those files.
 */
#include "platform/links.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/log.h"
#include "platform/service.h"
#include "platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::LinkKind;
using platform_test::ReadBytes;
using platform_test::TempDir;
using platform_test::WriteBytes;

TEST(LinksTest, SchemeRules) {
  const struct {
    const char* url;
    LinkKind kind;
  } cases[] = {
      {"https://example.com/page?a=1", LinkKind::Web},
      {"HTTP://example.com", LinkKind::Web},
      {"mailto:support@example.com?subject=Hi%20there", LinkKind::Mail},
      {"market://details?id=com.marrowgate.tavelon", LinkKind::Market},
      {"", LinkKind::Refused},
      {"file:///etc/passwd", LinkKind::Refused},
      {"javascript:alert(1)", LinkKind::Refused},
      {"/usr/bin/xterm", LinkKind::Refused},
      {"example.com/page", LinkKind::Refused},
      {"-e https://x", LinkKind::Refused},
      {" https://example.com", LinkKind::Refused},
      {"https:", LinkKind::Refused},
      {"https:///etc/passwd", LinkKind::Refused},
      {"mailto:", LinkKind::Refused},
      {"intent://x", LinkKind::Refused},
      {":foo", LinkKind::Refused},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ClassifyLink(c.url), c.kind) << c.url;
  EXPECT_EQ(platform::ClassifyLink(std::string("https://a\0b", 11)), LinkKind::Refused);
}

TEST(LinksTest, RecordingHandlerAndDefault) {
  platform::ScopedDebugBuild debug(true);
  platform::LogCapture log;
  platform::RecordingLinkHandler rec;
  EXPECT_TRUE(rec.OpenLink("https://example.com"));
  EXPECT_TRUE(rec.OpenLink("market://details?id=x"));
  // The same store link is accepted before this line and turned down after it, so it appears in
  // both lists below.
  rec.acceptMarket = false;
  EXPECT_FALSE(rec.OpenLink("market://details?id=x"));
  EXPECT_FALSE(rec.OpenLink("file:///etc/passwd"));
  EXPECT_EQ(rec.opened, (std::vector<std::string>{"https://example.com", "market://details?id=x"}));
  EXPECT_EQ(rec.refused, (std::vector<std::string>{"market://details?id=x", "file:///etc/passwd"}));
  EXPECT_TRUE(log.Contains("file:///etc/passwd"));

  // Nothing installed: links go nowhere (no program is started by tests or headless runs).
  EXPECT_NE(dynamic_cast<platform::RecordingLinkHandler*>(&platform::CurrentLinkHandler()), nullptr);
  platform::ScopedService<platform::LinkHandler> use(&rec);
  EXPECT_EQ(&platform::CurrentLinkHandler(), &rec);
}

// A desktop handler pointed at small scripts that write down the arguments they were given.
class DesktopLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The script records the number of arguments and then each one in angle brackets, so a link
    // split at a space would show a count above 1. It writes under another name and moves the
    // result into place last, so argv is either absent or complete.
    WriteScript(opener, "out=\"" + dir.File("argv") + "\"\n"
                        "printf '%s\\n' \"$#\" > \"$out.part\"\n"
                        "for a in \"$@\"; do printf '<%s>\\n' \"$a\" >> \"$out.part\"; done\n"
                        "mv \"$out.part\" \"$out\"\n");
    // Answers with a handler name only when the arguments are exactly this query, and adds one
    // line per call so that the calls can be counted.
    WriteScript(queryWith, "[ \"$*\" = 'query default x-scheme-handler/market' ] && echo store.desktop\n"
                           "echo called >> \"" + dir.File("queries") + "\"\n");
    // Prints nothing but still exits with success, so the lack of a handler has to be read from
    // the empty output and not from the exit status.
    WriteScript(queryWithout, "exit 0\n");
  }
  // The file needs its execute permission before a handler can start it. A failed assertion here
  // leaves only this function, and SetUp would go on.
  void WriteScript(const std::string& path, const std::string& body) {
    WriteBytes(path, "#!/bin/sh\n" + body);
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
  }
  std::string Recorded() { return ReadBytes(dir.File("argv")); }

  // Has to stay above the script paths: members are initialised in the order they are declared,
  // and the paths are built from this folder.
  TempDir dir;
  std::string opener = dir.File("opener.sh");
  std::string queryWith = dir.File("query-with.sh");
  std::string queryWithout = dir.File("query-without.sh");
  platform::ScopedDebugBuild debug{true};
  platform::LogCapture log;
};

TEST_F(DesktopLinksTest, ShellMetacharactersReachTheOpenerAsOneArgument) {
  platform::DesktopLinkHandler handler({opener, queryWithout});
  const std::string pwned = dir.File("PWNED");
  // If a shell read this text, the command substitutions, the semicolon or the pipe would create
  // the PWNED file, and the spaces, quotes, star and line break would split or change the
  // argument. The record below must therefore show a count of 1 and the link unchanged.
  const std::string url = "https://example.com/a?b=1&c=$(touch " + pwned + ")&d=`touch " + pwned +
                          "`;touch " + pwned + " | cat > " + pwned + " 'q' \"r\" \\ * #x\nnext";
  ASSERT_TRUE(handler.OpenLink(url));
  handler.WaitForStarted();
  EXPECT_EQ(Recorded(), "1\n<" + url + ">\n");
  EXPECT_FALSE(fs::exists(pwned));
  EXPECT_TRUE(log.Contains("link opened (web link)"));
  EXPECT_FALSE(log.Contains("example.com"));  // an opened link is not written to the log

  ASSERT_TRUE(handler.OpenLink("mailto:support@example.com?subject=a%20b&body=x"));
  handler.WaitForStarted();
  EXPECT_EQ(Recorded(), "1\n<mailto:support@example.com?subject=a%20b&body=x>\n");
}

TEST_F(DesktopLinksTest, RefusedLinksStartNothing) {
  platform::DesktopLinkHandler handler({opener, queryWith});
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "", "/bin/sh", "sms:123"}) {
    // Cleared on every pass so that the message for the link before cannot satisfy the check for
    // this one.
    log.Clear();
    EXPECT_FALSE(handler.OpenLink(url)) << url;
    EXPECT_TRUE(log.Contains("link refused")) << url;
  }
  // Waiting comes before the checks for absent files, since a program started by mistake might not
  // have written its file yet.
  handler.WaitForStarted();
  EXPECT_FALSE(fs::exists(dir.File("argv")));
  EXPECT_FALSE(fs::exists(dir.File("queries")));  // not even the store question was asked
}

TEST_F(DesktopLinksTest, StoreLinksOnlyWithAHandler) {
  const std::string store = "market://details?id=com.marrowgate.tavelon";
  // The opener works here, so the refusal can come only from the store query, which names no
  // handler.
  platform::DesktopLinkHandler without({opener, queryWithout});
  EXPECT_FALSE(without.OpenLink(store));
  EXPECT_TRUE(log.Contains("no handler for store links"));
  without.WaitForStarted();
  EXPECT_FALSE(fs::exists(dir.File("argv")));

  platform::DesktopLinkHandler with({opener, queryWith});
  ASSERT_TRUE(with.OpenLink(store));
  with.WaitForStarted();
  EXPECT_EQ(Recorded(), "1\n<" + store + ">\n");
  ASSERT_TRUE(with.OpenLink(store));
  with.WaitForStarted();
  EXPECT_EQ(ReadBytes(dir.File("queries")), "called\n");  // asked once, then remembered

  // A query program that cannot be started counts as having no handler for store links.
  platform::DesktopLinkHandler noQueryProgram({opener, dir.File("missing-xdg-mime")});
  EXPECT_FALSE(noQueryProgram.OpenLink(store));
}

TEST_F(DesktopLinksTest, MissingOpenerIsReported) {
  platform::DesktopLinkHandler handler({dir.File("no-such-opener"), queryWithout});
  // The result is false at once, so a failed start has to be known before OpenLink returns.
  EXPECT_FALSE(handler.OpenLink("https://example.com"));
  EXPECT_TRUE(log.Contains("cannot be started"));
}

}  // namespace
