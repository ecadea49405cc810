// A fresh program folder per test: made under the system's temporary folder
// (named by the process id and the test's name), made the program folder,
// the working folder and the current folder, and removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/checked_files.h"
#include "foundation/folders.h"
#include "foundation/texts.h"

namespace zarn::testing {

class TempProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    root_ = fs::temp_directory_path() / ("zarn-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(root_);
    fs::create_directories(root_);
    previous_ = fs::current_path();
    fs::current_path(root_);
    savedProgram_ = ProgramFolder;
    savedWork_ = WorkFolder;
    ProgramFolder = WorkFolder = root_.string() + "/";
    PendingErrorCode = 0;
    LastIOResult = 0;
    FileMode = 2;
  }

  void TearDown() override {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::current_path(previous_, ec);
    ProgramFolder = savedProgram_;
    WorkFolder = savedWork_;
    // Read-only entries must not keep the folder from going.
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
    PendingErrorCode = 0;
    LastIOResult = 0;
    FileMode = 2;
  }

  std::string Path(const std::string& name) const { return (root_ / name).string(); }

  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  std::string ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

  std::string Log() const { return ReadFile("MENUREC.TXT"); }

  static bool IsRoot() { return ::geteuid() == 0; }

  std::filesystem::path root_;

 private:
  std::filesystem::path previous_;
  std::string savedProgram_;
  std::string savedWork_;
};

// The same with the warning and error boxes silenced (SilentMode), for
// engines that report through them.
class SilentProgramFolder : public TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    SilentMode = 1;
  }
  void TearDown() override {
    SilentMode = 0;
    TempProgramFolder::TearDown();
  }
};

}  // namespace zarn::testing
