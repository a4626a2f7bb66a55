// A headless window over a scratch tree: a temporary folder whose c/ and d/ are drives C: and D:, the current
// directory on C:, the fake backend, and TForm1 created as the program creates it. Log level 2, so every line
// reaches the memo; the lines of the window's creation are cleared.
#ifndef QUILLARK_TESTS_INSTALL_INSTALL_FIXTURE_H_
#define QUILLARK_TESTS_INSTALL_INSTALL_FIXTURE_H_

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/sysutils.h"
#include "platform/sys/win_path.h"
#include "platform/vcl/application.h"
#include "platform/vcl/fake_backend.h"
#include "tests/common/drive_sandbox.h"
#include "tests/platform/sys/child_process.h"
#include "window/main.h"

namespace quillark {

// A grey 8 x 8 JPEG, so that anything showing the install cover finds a picture.
inline constexpr uint8_t kTinyJpeg[] = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01,
    0x00, 0x01, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x03, 0x02, 0x02, 0x03, 0x02, 0x02, 0x03,
    0x03, 0x03, 0x03, 0x04, 0x03, 0x03, 0x04, 0x05, 0x08, 0x05, 0x05, 0x04, 0x04, 0x05, 0x0a, 0x07,
    0x07, 0x06, 0x08, 0x0c, 0x0a, 0x0c, 0x0c, 0x0b, 0x0a, 0x0b, 0x0b, 0x0d, 0x0e, 0x12, 0x10, 0x0d,
    0x0e, 0x11, 0x0e, 0x0b, 0x0b, 0x10, 0x16, 0x10, 0x11, 0x13, 0x14, 0x15, 0x15, 0x15, 0x0c, 0x0f,
    0x17, 0x18, 0x16, 0x14, 0x18, 0x12, 0x14, 0x15, 0x14, 0xff, 0xc0, 0x00, 0x0b, 0x08, 0x00, 0x08,
    0x00, 0x08, 0x01, 0x01, 0x11, 0x00, 0xff, 0xc4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0xff, 0xc4, 0x00, 0x14,
    0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3f, 0x00, 0x60, 0x3f, 0xff, 0xd9,
};

using test_support::ChildProcess;

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.emplace("install", std::vector<test_support::DriveSandbox::DriveFolder>{{'C', "c"}, {'D', "d"}},
                     "c");
    root_ = sandbox_->root();
    SetBackend(&backend_);
    char program[] = "quillark";
    char* argv[] = {program};
    SetCommandLine(1, argv);

    Application->CreateForm(Form1);
    log_level = 2;
    pack = false;
    destination = false;
    packageName.clear();
    form().infoBox.Lines().Clear();
    form().InfoLabel.SetCaption("");
    std::ofstream(root_ / "c" / "tmp" / "install.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(kTinyJpeg), sizeof kTinyJpeg);
  }

  void TearDown() override {
    Application->DestroyForms();
    Form1 = nullptr;
    SetBackend(nullptr);
    sandbox_.reset();
  }

  TForm1& form() { return *Form1; }

  // Host paths below the scratch root; `rel` uses "/" ("c/Velbrook/CAD X").
  std::string Host(const std::string& rel) const { return (root_ / rel).string(); }
  void MakeDir(const std::string& rel) { std::filesystem::create_directories(root_ / rel); }
  void MakeFile(const std::string& rel, const std::string& content = "x") {
    std::ofstream(root_ / rel, std::ios::binary) << content;
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(root_ / rel); }
  std::string Content(const std::string& rel) const {
    std::ifstream in(root_ / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::vector<std::string> Lines() { return form().infoBox.Lines().Lines(); }
  void ClearLines() { form().infoBox.Lines().Clear(); }
  int Count(const std::string& line) {
    std::vector<std::string> lines = Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  bool Logged(const std::string& line) { return Count(line) > 0; }
  const std::string& Label() { return form().InfoLabel.Caption(); }

  FakeBackend backend_;
  std::optional<test_support::DriveSandbox> sandbox_;
  std::filesystem::path root_;  // holds drive folders c/ (C:) and d/ (D:)
};

}  // namespace quillark

#endif  // QUILLARK_TESTS_INSTALL_INSTALL_FIXTURE_H_
