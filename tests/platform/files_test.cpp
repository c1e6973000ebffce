/*
 * Checks that text files are written and read back byte for byte, and that a failure is reported
 * as a FileError with a message while the files already there stay as they were. Each test works
 * in its own TempDir. WriteBytes and ReadBytes prepare and inspect files, so the results are not
 * judged only by the functions being tested.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::FileError;
using platform_test::ReadBytes;
using platform_test::TempDir;
using platform_test::WriteBytes;

TEST(FilesTest, WriteThenReadBackExactly) {
  TempDir dir;
  const std::string path = dir.File("a/b/c/Kifu.txt");  // folders made on the way
  // The carriage return, the multi-byte characters and the null byte would each show a conversion
  // or a cut on the way. The null is appended as a char because a string built from a literal ends
  // at the first null.
  const std::string text = std::string("Pe2e4 Pe7e5\r\n棋譜\n") + '\0' + "tail";
  ASSERT_TRUE(platform::WriteTextFile(path, text).ok());
  platform::TextFileRead r = platform::ReadTextFile(path);
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.text, text);

  // A shorter text replaces the old file completely; an empty text leaves an empty file.
  ASSERT_TRUE(platform::WriteTextFile(path, "short").ok());
  EXPECT_EQ(ReadBytes(path), "short");
  ASSERT_TRUE(platform::WriteTextFile(path, "").ok());
  EXPECT_TRUE(platform::ReadTextFile(path).ok());
  EXPECT_EQ(platform::ReadTextFile(path).text, "");
  // Nothing but the file itself is left in its folder.
  int entries = 0;
  // Each regular file adds 1, so a temporary file left over from any of the three writes would
  // raise the count to 2.
  for (const auto& e : fs::directory_iterator(dir.File("a/b/c"))) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);
}

TEST(FilesTest, ReplacingKeepsTheFileMode) {
  TempDir dir;
  const std::string path = dir.File("GenerateId.txt");
  WriteBytes(path, "old");
  // A newly created file seldom gets 0600 by default, so the mode can hardly come out right unless
  // it is carried over from the old file.
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(platform::WriteTextFile(path, "new").ok());
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadBytes(path), "new");
}

TEST(FilesTest, FailuresSayWhatAndWhy) {
  TempDir dir;
  WriteBytes(dir.File("plain"), "keep me");
  fs::create_directories(dir.File("folder"));

  platform::TextFileRead missing = platform::ReadTextFile(dir.File("nope.txt"));
  EXPECT_EQ(missing.error, FileError::NotFound);
  EXPECT_NE(missing.message.find("nope.txt"), std::string::npos);
  EXPECT_NE(missing.message.find("No such file"), std::string::npos) << missing.message;
  EXPECT_EQ(platform::ReadTextFile(dir.File("folder")).error, FileError::NotAFile);

  // "plain" is a file, so the folder plain/sub cannot be made and the error names that step rather
  // than the write.
  platform::FileWriteResult underFile = platform::WriteTextFile(dir.File("plain/sub/x.txt"), "x");
  EXPECT_EQ(underFile.error, FileError::CreateFolder);
  EXPECT_FALSE(underFile.message.empty());
  EXPECT_EQ(platform::WriteTextFile(dir.File("folder"), "x").error, FileError::NotAFile);
  EXPECT_TRUE(fs::is_directory(dir.File("folder")));
  EXPECT_EQ(ReadBytes(dir.File("plain")), "keep me");
}

}  // namespace
