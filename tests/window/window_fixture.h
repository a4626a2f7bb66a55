// A fixture for the window's logic: a temporary folder that is drive C: and holds the current directory
// "C:\work", a fake backend with a 1366 x 768 screen, and helpers to build the window as the program does.
#ifndef QUILLARK_TESTS_WINDOW_WINDOW_FIXTURE_H_
#define QUILLARK_TESTS_WINDOW_WINDOW_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/vcl/fake_backend.h"
#include "tests/common/drive_sandbox.h"
#include "window/main.h"

namespace quillark {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sets the command-line parameters (after the program's name).
  static void SetParams(const std::vector<std::string>& params);
  // Builds the window through Application->CreateForm with these parameters; FormCreate has run.
  TForm1& Start(const std::vector<std::string>& params = {});
  std::vector<std::string> MemoLines() const { return Form1->infoBox.Lines().Lines(); }

  // Host paths inside the drive.
  std::filesystem::path Host(const std::string& relative) const { return root_ / relative; }
  void Touch(const std::filesystem::path& file) const;

  std::optional<test_support::DriveSandbox> sandbox_;
  std::filesystem::path root_;  // drive C:
  std::filesystem::path work_;  // the current directory, C:\work
  FakeBackend backend_;
};

}  // namespace quillark

#endif  // QUILLARK_TESTS_WINDOW_WINDOW_FIXTURE_H_
