// The window in debug mode over a scratch drive, for the archive routines and the start-up sequence: a
// temporary folder is drive C:, the current directory is C:\inst (so the work folder is C:\inst\tmp\), the
// backend is a fake that also records every value the gauge repaints with, and the lines of the window's
// creation are cleared. Archives and the installer's executable are built here byte by byte.
#ifndef QUILLARK_TESTS_INSTALL_STARTUP_FIXTURE_H_
#define QUILLARK_TESTS_INSTALL_STARTUP_FIXTURE_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture/bitmap.h"
#include "platform/picture/jpeg_image.h"
#include "platform/sys/sysutils.h"
#include "platform/sys/win_path.h"
#include "platform/vcl/application.h"
#include "platform/vcl/fake_backend.h"
#include "tests/common/drive_sandbox.h"
#include "tests/platform/zip/zip_builder.h"
#include "tests/window/module_values.h"
#include "window/main.h"

namespace quillark {

// The fake backend, keeping the gauge's Progress at each repaint: the gauge repaints exactly when the value
// it shows changes, so this is the sequence a user would see.
class GaugeRecordingBackend : public FakeBackend {
 public:
  void RepaintNow(TGauge& gauge) override {
    FakeBackend::RepaintNow(gauge);
    shown_.push_back(gauge.Progress());
  }
  const std::vector<int>& Shown() const { return shown_; }
  void ClearShown() { shown_.clear(); }

 private:
  std::vector<int> shown_;
};

using zip::testing::BuildZip;
using zip::testing::ZipEntrySpec;

// An archive holding `names`, each with a short content of its own.
inline std::string ZipOf(const std::vector<std::string>& names) {
  std::vector<ZipEntrySpec> specs;
  for (const std::string& n : names) specs.push_back({n, "content of " + n});
  return BuildZip(specs).bytes;
}

// A small JPEG of `width` x `height`, as the package's cover pictures.
inline std::string JpegBytes(int width, int height) {
  TBitmap bitmap;
  bitmap.SetSize(width, height);
  TJPEGImage jpeg;
  jpeg.Assign(bitmap);
  jpeg.JPEGNeeded();
  return std::string(jpeg.jpeg_data().begin(), jpeg.jpeg_data().end());
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.emplace("startup", std::vector<test_support::DriveSandbox::DriveFolder>{{'C', ""}}, "inst");
    root_ = sandbox_->root();
    SetBackend(&backend_);

    char program[] = "quillark.exe";
    char debug[] = "/d";
    char* argv[] = {program, debug};
    SetCommandLine(2, argv);
    Application->SetExeNameForTesting(kExe);
    Restart();
  }

  // A window as a new run of the program builds it, over a new work folder; files elsewhere stay.
  void Restart() {
    Application->DestroyForms();
    std::filesystem::remove_all(Host("inst/tmp"));
    ResetModuleValues();
    Application->Initialize();
    Application->CreateForm(Form1);
    form().infoBox.Lines().Clear();
    backend_.ClearRecords();
    backend_.ClearShown();
  }

  // The timer's tick: the start-up sequence, through the dispatcher.
  void Tick() { ASSERT_TRUE(backend_.FireTimer(form().Timer1)); }

  void TearDown() override {
    Application->DestroyForms();
    Application->SetExeNameForTesting("");
    Form1 = nullptr;
    SetBackend(nullptr);
    sandbox_.reset();
  }

  TForm1& form() { return *Form1; }

  // Files below drive C:, named with "/" ("inst/tmp/packages.zip").
  std::filesystem::path Host(const std::string& rel) const { return root_ / rel; }
  void Write(const std::string& rel, const std::string& bytes) const {
    std::filesystem::create_directories(Host(rel).parent_path());
    std::ofstream(Host(rel), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(Host(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(Host(rel)); }

  std::vector<std::string> Lines() const { return Form1->infoBox.Lines().Lines(); }
  const std::string& Label() const { return Form1->InfoLabel.Caption(); }

  // The installer as shipped: `image`, the package, the filler, the 20 trailer bytes.
  void WriteExe(const std::string& image, const std::string& package, const std::string& trailer,
                const std::string& filler = "\xEF\xBB\xBF") const {
    Write("app/setup.exe", image + package + filler + trailer);
  }

  static constexpr const char* kExe = "C:\\app\\setup.exe";
  GaugeRecordingBackend backend_;
  std::optional<test_support::DriveSandbox> sandbox_;
  std::filesystem::path root_;  // drive C:
};

// `text` right-aligned with blanks to the trailer's 20 bytes.
inline std::string Trailer(const std::string& text) { return std::string(20 - text.size(), ' ') + text; }

}  // namespace quillark

#endif  // QUILLARK_TESTS_INSTALL_STARTUP_FIXTURE_H_
