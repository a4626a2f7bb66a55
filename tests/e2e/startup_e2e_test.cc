// The shipped program on a display of its own: the installer with a package appended by scripts/pack.sh takes
// the package out of itself, unpacks it and shows its install picture; without a package it ends in the error
// state. Nothing drives the program: its one-second timer starts the sequence, and the test watches the work
// folder, the window's properties and the screen (XGetImage of the root window).
//
// Our headers before Xlib, whose macros (None, Bool, Status, ...) would break them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/picture/bitmap.h"
#include "platform/picture/jpeg_image.h"
#include "tests/platform/zip/zip_builder.h"
// clang-format off
#include "tests/e2e/x_session.h"
// clang-format on

namespace quillark {
namespace {

namespace fs = std::filesystem;
using e2e::kScreenH;
using e2e::kScreenW;

constexpr unsigned long kBelowColor = 0x0000FF;
constexpr const char* kCaption = "Instalator bibliotek CAD";
// The install picture: one colour, so that JPEG keeps it within a step or two.
constexpr int kCoverW = 600, kCoverH = 400;
constexpr uint8_t kCoverR = 30, kCoverG = 140, kCoverB = 60;

// A picture of the cover's one colour.
class SolidPicture : public TGraphic {
 public:
  SolidPicture(int width, int height) : width_(width), height_(height) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  Raster ToRaster() const override {
    Raster r{width_, height_, std::vector<uint8_t>(static_cast<size_t>(width_) * height_ * 4)};
    for (size_t i = 0; i < r.rgba.size(); i += 4) {
      r.rgba[i] = kCoverR;
      r.rgba[i + 1] = kCoverG;
      r.rgba[i + 2] = kCoverB;
      r.rgba[i + 3] = 255;
    }
    return r;
  }
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<SolidPicture>(*this); }

 private:
  int width_, height_;
};

std::string SolidJpeg(int width, int height) {
  TBitmap bitmap;
  bitmap.SetSize(width, height);
  bitmap.Canvas().StretchDraw(Rect(0, 0, width, height), SolidPicture(width, height));
  TJPEGImage jpeg;
  jpeg.Assign(bitmap);
  jpeg.JPEGNeeded();
  return std::string(jpeg.jpeg_data().begin(), jpeg.jpeg_data().end());
}

bool NearCover(unsigned long pixel) { return e2e::Near(pixel, kCoverR << 16 | kCoverG << 8 | kCoverB, 6); }

class StartupWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(x_.Start(), "");
    // A blue window below, so that see-through parts show.
    x_.MapBelow(kBelowColor);
    ASSERT_FALSE(work_.path().empty());
    setenv("QUILLARK_DRIVES", ("C=" + work_.path().string()).c_str(), 1);
  }

  void TearDown() override {
    e2e::KillAndReap(program_);
    unsetenv("QUILLARK_DRIVES");
  }

  // Starts `exe` (a file on drive C:) with the work folder's parent as current directory.
  void Start(const fs::path& exe) {
    program_ = e2e::Spawn({exe.string()}, {.cwd = work_.path().c_str()});
    ASSERT_GT(program_, 0);
  }

  bool InWork(const std::string& rel) const { return fs::exists(work_.path() / rel); }

  // The shipped program with a package of a cover that fits the screen, packed by scripts/pack.sh as `setup`;
  // returns the package.
  std::string MakeInstaller(const fs::path& setup) {
    using zip::testing::BuildZip;
    const std::string models =
        BuildZip({{"P.txt", "P\r\n"}, {"P\\dodatki.mdb", "db"}, {"P\\a.jpg", "m"}}).bytes;
    const std::string package = BuildZip({{"install.jpg", SolidJpeg(kCoverW, kCoverH)},
                                          {"finish.jpg", SolidJpeg(kCoverW, kCoverH)},
                                          {"models.zip", models}})
                                    .bytes;
    std::ofstream(work_.path() / "package.zip", std::ios::binary) << package;
    EXPECT_EQ(std::system(("'" + std::string(QUILLARK_PACK_SCRIPT) + "' '" + QUILLARK_PROGRAM + "' '" +
                           (work_.path() / "package.zip").string() + "' '" + setup.string() + "'")
                              .c_str()),
              0);
    return package;
  }

  // The program's exit status once it has ended within `seconds`; -1 when it did not end or was killed.
  int ExitStatus(double seconds) {
    int status = 0;
    if (!e2e::WaitFor([&] { return waitpid(program_, &status, WNOHANG) == program_; }, seconds)) return -1;
    program_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The program's top-level window, found by its caption; 0 while there is none.
  Window ProgramWindow() { return x_.TopLevel(kCaption); }

  // False when the window asks the window manager for no decorations.
  bool Framed(Window w) {
    Atom hints = XInternAtom(x_.display(), "_MOTIF_WM_HINTS", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x_.display(), w, hints, 0, 5, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success ||
        data == nullptr) {
      return true;
    }
    const long* prop = reinterpret_cast<const long*>(data);
    const bool no_decorations = count >= 3 && (prop[0] & 2) != 0 && prop[2] == 0;
    XFree(data);
    return !no_decorations;
  }

  // A property of 8- or 32-bit items; 32-bit items come as longs, as Xlib hands them out.
  std::vector<long> Property(Window w, const char* name) {
    Atom type;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(x_.display(), w, XInternAtom(x_.display(), name, False), 0, 1 << 20, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) != Success ||
        data == nullptr) {
      return out;
    }
    for (unsigned long i = 0; i < count; ++i) {
      out.push_back(format == 32 ? reinterpret_cast<const long*>(data)[i] : data[i]);
    }
    XFree(data);
    return out;
  }
  std::string TextProperty(Window w, const char* name) {
    std::string text;
    for (long c : Property(w, name)) text += static_cast<char>(c);
    return text;
  }

  // In this order, so that the folder and the display go after the program.
  e2e::XSession x_;
  e2e::TempDir work_{"quillark_startup_e2e_"};
  pid_t program_ = -1;
};

TEST_F(StartupWindowTest, AppendedPackageIsUnpackedAndItsInstallPictureShown) {
  const std::string package = MakeInstaller(work_.path() / "setup");
  const fs::path setup = work_.path() / "setup";
  Start(setup);

  // The cover fits the screen: the borderless window takes its size and is centred.
  const int left = (kScreenW - kCoverW) / 2, top = (kScreenH - kCoverH) / 2;
  const std::pair<int, int> spots[] = {
      {50, 50}, {kCoverW - 50, 50}, {50, kCoverH - 50}};  // clear of controls
  EXPECT_TRUE(e2e::WaitFor(
      [&] {
        for (auto [x, y] : spots) {
          if (!NearCover(x_.Pixel(left + x, top + y))) return false;
        }
        return true;
      },
      15))
      << "the install picture is not shown; pixel " << std::hex << x_.Pixel(left + 50, top + 50);

  std::ifstream copy(work_.path() / "tmp" / "packages.zip", std::ios::binary);
  const std::string copied((std::istreambuf_iterator<char>(copy)), {});
  EXPECT_TRUE(copied == package + "\xEF\xBB\xBF") << "package copy of " << copied.size() << " bytes";
  for (const char* name : {"install.jpg", "finish.jpg", "models.zip"}) {
    EXPECT_TRUE(InWork(std::string("tmp/") + name)) << name;
  }
  EXPECT_FALSE(InWork("tmp/zip-offset.txt"));
  const Window w = ProgramWindow();
  ASSERT_NE(w, 0u);
  EXPECT_FALSE(Framed(w));
}

// The form binds no key: Escape leaves the window as it is. The window manager's close request closes it as
// the platform does: the program ends normally, without Close's clean-up of the work folder.
TEST_F(StartupWindowTest, EscapeKeepsTheWindowAndACloseRequestEndsTheProgram) {
  const fs::path setup = work_.path() / "setup";
  MakeInstaller(setup);
  Start(setup);
  const int left = (kScreenW - kCoverW) / 2, top = (kScreenH - kCoverH) / 2;
  ASSERT_TRUE(e2e::WaitFor([&] { return NearCover(x_.Pixel(left + 50, top + 50)); }, 15))
      << "no install picture";
  const Window w = ProgramWindow();
  ASSERT_NE(w, 0u);

  XSetInputFocus(x_.display(), w, RevertToParent, CurrentTime);
  XSync(x_.display(), False);
  ASSERT_EQ(e2e::RunAndWait({"xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(ExitStatus(1.5), -1) << "the program ended";
  EXPECT_EQ(ProgramWindow(), w) << "the window is no longer mapped";
  EXPECT_TRUE(NearCover(x_.Pixel(left + 50, top + 50)));

  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = w;
  close.xclient.message_type = XInternAtom(x_.display(), "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(x_.display(), "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(x_.display(), w, False, NoEventMask, &close);
  XSync(x_.display(), False);
  EXPECT_EQ(ExitStatus(10), 0);
  for (const char* name : {"packages.zip", "install.jpg", "finish.jpg"}) {
    EXPECT_TRUE(InWork(std::string("tmp/") + name)) << name << " was cleaned up";
  }
}

TEST_F(StartupWindowTest, ACurrentFolderOnNoDriveIsRefusedBeforeAnyWindowIsMade) {
  const fs::path drive = work_.path() / "c", elsewhere = work_.path() / "elsewhere";
  fs::create_directories(drive);
  fs::create_directories(elsewhere);
  MakeInstaller(drive / "setup");
  setenv("QUILLARK_DRIVES", ("C=" + drive.string()).c_str(), 1);
  // Every window made on the display from now on is reported.
  XSelectInput(x_.display(), x_.root(), SubstructureNotifyMask);
  XSync(x_.display(), False);

  int err[2];
  ASSERT_EQ(pipe(err), 0);
  program_ = e2e::Spawn({(drive / "setup").string()}, {.cwd = elsewhere.c_str(), .err_fd = err[1]});
  close(err[1]);
  ASSERT_GT(program_, 0);
  const std::string message = e2e::ReadLine(err[0], 10);
  close(err[0]);
  const int status = ExitStatus(10);
  EXPECT_GT(status, 0) << "it did not stop with an error";
  EXPECT_EQ(message,
            "quillark: current directory " + elsewhere.string() + ": lies on no drive (set QUILLARK_DRIVES)");
  XSync(x_.display(), False);
  XEvent event;
  EXPECT_FALSE(XCheckMaskEvent(x_.display(), SubstructureNotifyMask, &event)) << "a window was made";
  EXPECT_TRUE(fs::is_empty(elsewhere)) << "something was written where it ran";
}

TEST_F(StartupWindowTest, WithoutAPackageTheFramedWindowShowsTheErrorState) {
  const fs::path bare = work_.path() / "setup";
  fs::copy_file(QUILLARK_PROGRAM, bare);
  Start(bare);

  // The error state takes a frame; the window is mapped again with it.
  Window w = 0;
  ASSERT_TRUE(e2e::WaitFor(
      [&] {
        w = ProgramWindow();
        return w != 0 && Framed(w);
      },
      15))
      << "no framed window";
  e2e::Rect client{};
  ASSERT_TRUE(x_.ClientArea(w, client));
  ASSERT_GE(client.w, 1000);
  ASSERT_GE(client.h, 500);
  const int x = client.x, y = client.y;

  // Opaque: a spot far from every control is the window's white, not the window below.
  EXPECT_TRUE(e2e::WaitFor([&] { return x_.Pixel(x + 700, y + 250) == 0xFFFFFF; }, 5));
  // The error picture in its place (5, 32, 441 x 457), and red text on the status line (105, 367).
  EXPECT_GT(x_.CountPixels({x + 5, y + 32, 441, 457},
                           [](unsigned long p) { return p != 0xFFFFFF && p != kBelowColor; }),
            10000);
  EXPECT_GT(x_.CountPixels({x + 105, y + 365, 300, 20},
                           [](unsigned long p) { return (p >> 16 & 0xFF) > 180 && (p >> 8 & 0xFF) < 90; }),
            30);
  EXPECT_FALSE(InWork("tmp/packages.zip"));
  EXPECT_FALSE(InWork("tmp/zip-offset.txt"));

  // What the title bar, the taskbar and the window list show: the caption, the ring icon and the class.
  EXPECT_EQ(TextProperty(w, "WM_NAME"), kCaption);
  EXPECT_EQ(TextProperty(w, "_NET_WM_NAME"), kCaption);
  EXPECT_EQ(TextProperty(w, "WM_CLASS"), std::string("quillark\0Quillark\0", 18));
  const std::vector<long> icon = Property(w, "_NET_WM_ICON");  // width, height, then 0xAARRGGBB rows
  ASSERT_GE(icon.size(), 2u + 256 * 256);
  EXPECT_EQ(icon[0], 256);
  EXPECT_EQ(icon[1], 256);
  auto argb = [&](int x, int y) { return static_cast<unsigned long>(icon[2 + y * 256 + x]) & 0xFFFFFFFF; };
  EXPECT_EQ(argb(0, 0) >> 24, 0u) << "the corner is not see-through";
  int orange = 0;
  for (int x = 0; x < 256; ++x)
    orange += argb(x, 128) >> 24 == 0xFF && e2e::Near(argb(x, 128) & 0xFFFFFF, 0xF7941D, 8);
  EXPECT_GT(orange, 0) << "no opaque orange across the ring's middle row";
}

}  // namespace
}  // namespace quillark
