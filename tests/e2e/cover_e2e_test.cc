// Covers that the decoder or the X server cannot take as they are, and errors of the X server itself, on a
// display of the program's own: a picture made for print (CMYK, as ImageMagick writes it), a progressive
// picture whose later scan is broken, a picture too tall for any window, a request the server refuses, and
// the server going away. The shipped program gets its package appended by scripts/pack.sh; the test watches
// the screen, the top-level windows and the process.
//
// Our headers before Xlib, whose macros (None, Bool, Status, ...) would break them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/picture/bitmap.h"
#include "platform/picture/jpeg_image.h"
#include "tests/e2e/hooked_program.h"
#include "tests/platform/picture/jpeg_samples.h"
#include "tests/platform/zip/zip_builder.h"
// clang-format off
#include "tests/e2e/x_session.h"
// clang-format on

namespace quillark {
namespace {

namespace fs = std::filesystem;
using e2e::kScreenH;
using e2e::kScreenW;
using e2e::WaitFor;

constexpr unsigned long kBelowColor = 0x0000FF;
constexpr const char* kCaption = "Instalator bibliotek CAD";
constexpr const char* kAppTitle = "Instalator pakietów CAD";  // the title of message boxes
constexpr int kCoverW = 600, kCoverH = 400;

std::string ToString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A flat grey cover through the codec library.
std::string GreyJpeg(int width, int height) {
  return ToString(test_support::EncodeRgbJpeg(
      Raster{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 0x80)}, false));
}

class CoverE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(x_.Start(), "");
    x_.MapBelow(kBelowColor);
    ASSERT_FALSE(work_.path().empty());
    setenv("QUILLARK_DRIVES", ("C=" + work_.path().string()).c_str(), 1);
  }

  void TearDown() override {
    e2e::KillAndReap(program_);
    unsetenv("QUILLARK_DRIVES");
  }

  // Appends a package whose install picture is `cover` to the shipped program and starts it, its standard
  // error going to a file.
  void StartWithCover(const std::string& cover) {
    using zip::testing::BuildZip;
    const std::string models = BuildZip({{"P.txt", "P\r\n"}, {"P\\dodatki.mdb", "db"}}).bytes;
    const std::string package =
        BuildZip({{"install.jpg", cover}, {"finish.jpg", cover}, {"models.zip", models}}).bytes;
    std::ofstream(work_.path() / "package.zip", std::ios::binary) << package;
    const fs::path setup = work_.path() / "setup";
    ASSERT_EQ(e2e::RunAndWait({QUILLARK_PACK_SCRIPT, QUILLARK_PROGRAM,
                               (work_.path() / "package.zip").string(), setup.string()}),
              0);
    program_ = e2e::Spawn({"sh", "-c", "exec \"$0\" 2>\"$1\"", setup.string(), ErrPath().string()},
                          {.cwd = work_.path().c_str()});
    ASSERT_GT(program_, 0);
  }

  fs::path ErrPath() const { return work_.path() / "stderr.txt"; }

  bool Alive() { return program_ > 0 && waitpid(program_, nullptr, WNOHANG) == 0; }

  bool MessageBoxShown() { return x_.TopLevel(kAppTitle) != 0; }

  // In this order, so that the folder and the display go after the program.
  e2e::XSession x_;
  e2e::TempDir work_{"quillark_cover_e2e_"};
  pid_t program_ = -1;
};

TEST_F(CoverE2eTest, PictureMadeForPrintIsShownInItsColours) {
  // Red on the left, blue-violet on the right, as ImageMagick stores CMYK: YCCK, inverted, with Adobe's
  // marker.
  const fs::path made = work_.path() / "print.jpg";
  ASSERT_EQ(e2e::RunAndWait({"convert", "-size", "300x400", "xc:rgb(200,40,60)", "-size", "300x400",
                             "xc:rgb(60,80,200)", "+append", "-colorspace", "CMYK", made.string()}),
            0);
  StartWithCover(e2e::ReadFile(made));

  const int left = (kScreenW - kCoverW) / 2, top = (kScreenH - kCoverH) / 2;
  struct Spot {
    int x, y;
    unsigned long rgb;
  };
  const Spot spots[] = {{50, 50, 0xC8283C}, {50, 150, 0xC8283C}, {550, 50, 0x3C50C8}, {550, 150, 0x3C50C8}};
  EXPECT_TRUE(WaitFor(
      [&] {
        for (const Spot& s : spots) {
          if (!e2e::Near(x_.Pixel(left + s.x, top + s.y), s.rgb, 8)) return false;
        }
        return true;
      },
      15))
      << std::hex << "left " << x_.Pixel(left + 50, top + 50) << ", right " << x_.Pixel(left + 550, top + 50);
  EXPECT_TRUE(Alive());
  EXPECT_FALSE(MessageBoxShown());
}

TEST_F(CoverE2eTest, BrokenCoverGivesTheMessageBoxAndTheProgramLives) {
  // The header reads; the sixth of ten scans asks for a band the decoder refuses.
  const std::vector<uint8_t> progressive = test_support::EncodeRgbJpeg(
      Raster{kCoverW, kCoverH, std::vector<uint8_t>(static_cast<size_t>(kCoverW) * kCoverH * 4, 0x80)}, true);
  StartWithCover(ToString(test_support::BreakScan(progressive, 5)));

  ASSERT_TRUE(WaitFor([&] { return MessageBoxShown() || !Alive(); }, 15)) << "no message box";
  EXPECT_TRUE(MessageBoxShown()) << "the program ended:\n" << e2e::ReadFile(ErrPath());
  // Some time later the program still runs its loop, its window still there.
  EXPECT_FALSE(WaitFor([&] { return !Alive(); }, 2));
  EXPECT_NE(x_.TopLevel(kCaption), 0u);
}

TEST_F(CoverE2eTest, TallNarrowCoverLeavesAClampedWindowAndAMessage) {
  // On this 1366 x 768 screen the cover is scaled to 888 x 14548992: more than the server takes for a window
  // and more than a bitmap we make.
  TBitmap bitmap;
  bitmap.SetSize(1, 16384);
  TJPEGImage tall;
  tall.Assign(bitmap);
  tall.JPEGNeeded();
  StartWithCover(ToString(tall.jpeg_data()));

  ASSERT_TRUE(WaitFor([&] { return MessageBoxShown() || !Alive(); }, 20)) << "no message box";
  EXPECT_TRUE(Alive()) << e2e::ReadFile(ErrPath());
  e2e::Rect client{};
  ASSERT_TRUE(x_.ClientArea(x_.TopLevel(kCaption), client));
  EXPECT_EQ(client.w, 888);
  EXPECT_GT(client.h, 585) << "the window kept its size";
  EXPECT_LE(client.h, 32767);
  EXPECT_FALSE(WaitFor([&] { return !Alive(); }, 2));
}

TEST_F(CoverE2eTest, RequestTheServerRefusesIsShownAndTheProgramGoesOn) {
  e2e::HookedProgram program;
  ASSERT_TRUE(program.Start({QUILLARK_TEST_PROGRAM}, work_.path().string()));
  EXPECT_EQ(program.Ask("xerror"), "ok");
  EXPECT_TRUE(WaitFor([&] { return MessageBoxShown(); }, 10));
  EXPECT_EQ(program.Ask("sync"), "ok") << "the loop no longer runs";
}

TEST_F(CoverE2eTest, LostDisplayEndsTheProgramWithAMessage) {
  StartWithCover(GreyJpeg(kCoverW, kCoverH));
  const int left = (kScreenW - kCoverW) / 2, top = (kScreenH - kCoverH) / 2;
  ASSERT_TRUE(WaitFor([&] { return e2e::Near(x_.Pixel(left + 50, top + 50), 0x808080, 6); }, 15));

  x_.StopServer();
  int status = 0;
  ASSERT_TRUE(WaitFor([&] { return waitpid(program_, &status, WNOHANG) == program_; }, 10));
  program_ = -1;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Its window and forms still alive, the program ends cleanly: a sanitizer build reports a read of freed
  // memory or undefined behaviour here.
  const std::string err = e2e::ReadFile(ErrPath());
  EXPECT_NE(err.find("quillark: lost the connection to the X display"), std::string::npos) << err;
  EXPECT_EQ(err.find("ERROR: AddressSanitizer"), std::string::npos) << err;
  EXPECT_EQ(err.find("runtime error:"), std::string::npos) << err;
}

}  // namespace
}  // namespace quillark
