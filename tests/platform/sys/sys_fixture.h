// A scratch tree for the sys tests: a drive sandbox with drive folders c/ and d/ and the current directory in
// c/, and WINEPREFIX put back afterwards too.
#ifndef QUILLARK_TESTS_PLATFORM_SYS_SYS_FIXTURE_H_
#define QUILLARK_TESTS_PLATFORM_SYS_SYS_FIXTURE_H_

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/sys/win_path.h"
#include "tests/common/drive_sandbox.h"

namespace quillark {

class SysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* v = std::getenv("WINEPREFIX")) old_wineprefix_ = v;
    sandbox_.emplace("sys", std::vector<test_support::DriveSandbox::DriveFolder>{{'C', "c"}, {'D', "d"}}, "c");
    // The resolved form, so that paths compare equal to what getcwd() reports.
    root_ = sandbox_->root();
  }

  void TearDown() override {
    // Before the sandbox goes, so that the drive table it reloads sees the prefix as it was.
    if (old_wineprefix_) {
      setenv("WINEPREFIX", old_wineprefix_->c_str(), 1);
    } else {
      unsetenv("WINEPREFIX");
    }
    sandbox_.reset();
  }

  void SetDrives(const std::string& value) {
    setenv("QUILLARK_DRIVES", value.c_str(), 1);
    ReloadDriveTable();
  }

  void Chdir(const std::string& host) { std::filesystem::current_path(host); }

  std::string C() const { return (root_ / "c").string(); }
  std::string D() const { return (root_ / "d").string(); }

  // Makes folders below the root; `rel` is host-relative ("c/a/b").
  std::string MakeDir(const std::string& rel) {
    std::filesystem::create_directories(root_ / rel);
    return (root_ / rel).string();
  }
  std::string MakeFile(const std::string& rel, const std::string& content = "x") {
    std::ofstream(root_ / rel, std::ios::binary) << content;
    return (root_ / rel).string();
  }
  std::string Content(const std::string& rel) {
    std::ifstream in(root_ / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::optional<test_support::DriveSandbox> sandbox_;
  std::filesystem::path root_;  // holds drive folders c/ (C:) and d/ (D:)
  std::optional<std::string> old_wineprefix_;
};

}  // namespace quillark

#endif  // QUILLARK_TESTS_PLATFORM_SYS_SYS_FIXTURE_H_
