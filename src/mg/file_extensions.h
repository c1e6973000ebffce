#pragma once
// Text files of the in-house library, kept under one base folder (on the desktop the game's data
// folder). A path without ".txt" gets it appended.
#include <string>
#include <string_view>

namespace MG {

class FileExtensions {
 public:
  // Worked out on first use.
  static const std::string& BasePath();
  // Forgets the base folder so that the next use works it out again (tests switch data folders).
  static void ResetBasePath();

  static std::string FullPath(std::string_view path);
  // The whole file; "" when it is missing or cannot be read (the latter is logged).
  static std::string ReadTextFile(std::string_view path);
  // Replaces the file with `text`, creating missing folders; false (and logged) on failure.
  static bool WriteTextFile(std::string_view path, std::string_view text);
};

}  // namespace MG
