// The shipped program on a display of its own: the installer with a package appended by scripts/pack.sh takes
// the package out of itself, unpacks it and shows its install picture; without a package it ends in the error
// state. Nothing drives the program: its one-second timer starts the sequence, and the test watches the work
// folder, the window's properties and the screen (XGetImage of the root window).
//
// Our headers before Xlib, whose macros (None, Bool, Status, ...) would break them.
#include <gtest/gtest.h>

#include "platform/picture/bitmap.h"
#include "platform/picture/jpeg_image.h"
#include "tests/platform/zip/zip_builder.h"
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quillark {
namespace {

namespace fs = std::filesystem;

constexpr unsigned long kBelowColor = 0x0000FF;
constexpr int kScreenW = 1366, kScreenH = 768;
constexpr const char* kCaption = "Instalator bibliotek CAD";
// The install picture: one colour, so that JPEG keeps it within a step or two.
constexpr int kCoverW = 600, kCoverH = 400;
constexpr uint8_t kCoverR = 30, kCoverG = 140, kCoverB = 60;

pid_t Spawn(const std::vector<std::string>& argv, const char* cwd = nullptr) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (cwd != nullptr) posix_spawn_file_actions_addchdir_np(&actions, cwd);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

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

bool Near(unsigned long pixel, uint8_t r, uint8_t g, uint8_t b) {
  auto close = [](unsigned long v, uint8_t want) { return std::abs(static_cast<int>(v & 0xFF) - want) <= 6; };
  return close(pixel >> 16, r) && close(pixel >> 8, g) && close(pixel, b);
}

class StartupWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string size = std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24";
    xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size, "-nolisten", "tcp"});
    close(fds[1]);
    ASSERT_GT(xvfb_, 0) << "cannot start Xvfb";
    const std::string number = ReadLine(fds[0], 10);
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    setenv("DISPLAY", (":" + number).c_str(), 1);
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);

    // A blue window below, so that see-through parts show.
    XSetWindowAttributes attrs{};
    attrs.background_pixel = kBelowColor;
    attrs.override_redirect = True;
    below_ = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, kScreenW, kScreenH, 0, CopyFromParent,
                           InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attrs);
    XMapWindow(display_, below_);
    XSync(display_, False);

    std::string pattern = (fs::temp_directory_path() / "quillark_startup_e2e_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    work_ = fs::canonical(pattern);
    setenv("QUILLARK_DRIVES", ("C=" + work_.string()).c_str(), 1);
  }

  void TearDown() override {
    if (program_ > 0) {
      kill(program_, SIGKILL);
      waitpid(program_, nullptr, 0);
    }
    if (display_ != nullptr) XCloseDisplay(display_);
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
    unsetenv("QUILLARK_DRIVES");
    std::error_code ec;
    if (!work_.empty()) fs::remove_all(work_, ec);
  }

  static std::string ReadLine(int fd, double seconds) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char c;
      if (read(fd, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return line;
  }

  // Starts `exe` (a file on drive C:) with the work folder's parent as current directory.
  void Start(const fs::path& exe) {
    program_ = Spawn({exe.string()}, work_.c_str());
    ASSERT_GT(program_, 0);
  }

  bool InWork(const std::string& rel) const { return fs::exists(work_ / rel); }

  // The program's top-level window, found by its caption; 0 while there is none. Found again at every call:
  // a window that takes a frame is mapped anew.
  Window ProgramWindow() {
    Window root_return, parent;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &count) == 0)
      return 0;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      char* name = nullptr;
      if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
          XFetchName(display_, children[i], &name) && name != nullptr) {
        if (std::string(name) == kCaption) found = children[i];
        XFree(name);
      }
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  // The window's client area on the screen.
  bool ClientArea(Window w, int& x, int& y, int& width, int& height) {
    XWindowAttributes a;
    Window child;
    if (!XGetWindowAttributes(display_, w, &a)) return false;
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    width = a.width;
    height = a.height;
    return true;
  }

  // False when the window asks the window manager for no decorations.
  bool Framed(Window w) {
    Atom hints = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, w, hints, 0, 5, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) != Success ||
        data == nullptr) {
      return true;
    }
    const long* prop = reinterpret_cast<const long*>(data);
    const bool no_decorations = count >= 3 && (prop[0] & 2) != 0 && prop[2] == 0;
    XFree(data);
    return !no_decorations;
  }

  unsigned long ScreenPixel(int x, int y) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  // Pixels of the screen rectangle that `match` accepts.
  int CountPixels(int x, int y, int width, int height, const std::function<bool(unsigned long)>& match) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    int n = 0;
    for (int j = 0; j < height; ++j) {
      for (int i = 0; i < width; ++i) n += match(XGetPixel(image, i, j) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return n;
  }

  pid_t xvfb_ = -1, program_ = -1;
  Display* display_ = nullptr;
  Window below_ = 0;
  fs::path work_;
};

TEST_F(StartupWindowTest, AppendedPackageIsUnpackedAndItsInstallPictureShown) {
  using zip::testing::BuildZip;
  const std::string models =
      BuildZip({{"P.txt", "P\r\n"}, {"P\\dodatki.mdb", "db"}, {"P\\a.jpg", "m"}}).bytes;
  const std::string package = BuildZip({{"install.jpg", SolidJpeg(kCoverW, kCoverH)},
                                        {"finish.jpg", SolidJpeg(kCoverW, kCoverH)},
                                        {"models.zip", models}})
                                  .bytes;
  std::ofstream(work_ / "package.zip", std::ios::binary) << package;
  const fs::path setup = work_ / "setup";
  ASSERT_EQ(std::system(("'" + std::string(QUILLARK_PACK_SCRIPT) + "' '" + QUILLARK_PROGRAM + "' '" +
                         (work_ / "package.zip").string() + "' '" + setup.string() + "'")
                            .c_str()),
            0);
  Start(setup);

  // The cover fits the screen: the borderless window takes its size and is centred.
  const int left = (kScreenW - kCoverW) / 2, top = (kScreenH - kCoverH) / 2;
  const std::pair<int, int> spots[] = {
      {50, 50}, {kCoverW - 50, 50}, {50, kCoverH - 50}};  // clear of controls
  EXPECT_TRUE(WaitFor(
      [&] {
        for (auto [x, y] : spots) {
          if (!Near(ScreenPixel(left + x, top + y), kCoverR, kCoverG, kCoverB)) return false;
        }
        return true;
      },
      15))
      << "the install picture is not shown; pixel " << std::hex << ScreenPixel(left + 50, top + 50);

  std::ifstream copy(work_ / "tmp" / "packages.zip", std::ios::binary);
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

TEST_F(StartupWindowTest, WithoutAPackageTheFramedWindowShowsTheErrorState) {
  const fs::path bare = work_ / "setup";
  fs::copy_file(QUILLARK_PROGRAM, bare);
  Start(bare);

  // The error state takes a frame; the window is mapped again with it.
  Window w = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        w = ProgramWindow();
        return w != 0 && Framed(w);
      },
      15))
      << "no framed window";
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(ClientArea(w, x, y, width, height));
  ASSERT_GE(width, 1000);
  ASSERT_GE(height, 500);

  // Opaque: a spot far from every control is the window's white, not the window below.
  EXPECT_TRUE(WaitFor([&] { return ScreenPixel(x + 700, y + 250) == 0xFFFFFF; }, 5));
  // The error picture in its place (5, 32, 441 x 457), and red text on the status line (105, 367).
  EXPECT_GT(
      CountPixels(x + 5, y + 32, 441, 457, [](unsigned long p) { return p != 0xFFFFFF && p != kBelowColor; }),
      10000);
  EXPECT_GT(CountPixels(x + 105, y + 365, 300, 20,
                        [](unsigned long p) { return (p >> 16 & 0xFF) > 180 && (p >> 8 & 0xFF) < 90; }),
            30);
  EXPECT_FALSE(InWork("tmp/packages.zip"));
  EXPECT_FALSE(InWork("tmp/zip-offset.txt"));
}

}  // namespace
}  // namespace quillark
