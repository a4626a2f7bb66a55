// A scratch tree for the sys tests: a temporary folder with drive folders c/ and d/ mapped by QUILLARK_DRIVES,
// the current directory moved into it, and everything put back afterwards.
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

namespace quillark {

class SysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = std::filesystem::current_path();
    if (const char* v = std::getenv("QUILLARK_DRIVES")) old_drives_ = v;
    if (const char* v = std::getenv("WINEPREFIX")) old_wineprefix_ = v;
    std::string templ = (std::filesystem::temp_directory_path() / "quillark-sys-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    // The resolved form, so that paths compare equal to what getcwd() reports.
    root_ = std::filesystem::canonical(templ);
    std::filesystem::create_directories(root_ / "c");
    std::filesystem::create_directories(root_ / "d");
    SetDrives("C=" + C() + ";D=" + D());
    Chdir(C());
  }

  void TearDown() override {
    std::filesystem::current_path(old_cwd_);
    if (old_drives_) {
      setenv("QUILLARK_DRIVES", old_drives_->c_str(), 1);
    } else {
      unsetenv("QUILLARK_DRIVES");
    }
    if (old_wineprefix_) {
      setenv("WINEPREFIX", old_wineprefix_->c_str(), 1);
    } else {
      unsetenv("WINEPREFIX");
    }
    try {
      ReloadDriveTable();
    } catch (...) {
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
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

  std::filesystem::path root_;
  std::filesystem::path old_cwd_;
  std::optional<std::string> old_drives_;
  std::optional<std::string> old_wineprefix_;
};

}  // namespace quillark

#endif  // QUILLARK_TESTS_PLATFORM_SYS_SYS_FIXTURE_H_
