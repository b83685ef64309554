// A fresh game folder under the temporary folder for one test, named after the test; the game
// folder is pointed at it for the test's life and restored (and the folder removed) afterwards.
#pragma once
#include "platform/fs/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zk::test {

class TempGameFolder {
 public:
  explicit TempGameFolder(const std::string& tag) : old_(fs::GameFolder()) {
    dir_ = std::filesystem::temp_directory_path() /
           ("zk_" + tag + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    fs::SetGameFolder(dir_.string() + "/");
  }
  ~TempGameFolder() {
    fs::SetGameFolder(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempGameFolder(const TempGameFolder&) = delete;
  TempGameFolder& operator=(const TempGameFolder&) = delete;
  const std::filesystem::path& Path() const { return dir_; }
  // The folder with a trailing "/".
  std::string Dir() const { return dir_.string() + "/"; }

 private:
  std::string old_;
  std::filesystem::path dir_;
};

}  // namespace zk::test
