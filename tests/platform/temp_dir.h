/*
 * Gives a test a scratch folder that lives as long as one object, and helpers that move whole
 * files as raw bytes, so that comparisons see exactly what is on disk.
 */
#pragma once
// A fresh folder per test, removed with everything in it afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace platform_test {

class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X's in place, so base must be a writable string and holds the
    // real folder name only after the call.
    std::string base = (std::filesystem::temp_directory_path() / "tavelon-test-XXXXXX").string();
    if (!mkdtemp(base.data())) ADD_FAILURE() << "mkdtemp failed for " << base;
    path_ = base;
  }
  ~TempDir() {
    // The error_code overload reports a failed removal instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace platform_test
