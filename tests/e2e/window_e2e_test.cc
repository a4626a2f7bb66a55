// The real window on a display of its own: each test starts an Xvfb, maps a blue window of ours over the whole
// screen (the "window below"), starts the test variant of the program in a temporary folder and drives it
// through its control channel, the pointer (xdotool) and screenshots (XGetImage of the root window).
// gtest before Xlib, whose macros (None, Bool, ...) would break its headers.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr unsigned long kBelowColor = 0x0000FF;
constexpr int kScreenW = 1366, kScreenH = 768;

struct Rect {
  int x, y, w, h;
};

pid_t Spawn(const std::vector<std::string>& argv, int in_fd = -1, int out_fd = -1, const char* cwd = nullptr) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in_fd >= 0) posix_spawn_file_actions_adddup2(&actions, in_fd, STDIN_FILENO);
  if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  if (cwd != nullptr) posix_spawn_file_actions_addchdir_np(&actions, cwd);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int RunAndWait(const std::vector<std::string>& argv) {
  pid_t pid = Spawn(argv);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Polls `done` every 20 ms for up to `seconds`.
bool WaitFor(const std::function<bool()>& done, double seconds = 5) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

class RealWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Xvfb picks a free display and writes its number to the pipe.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string size = std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24";
    xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size, "-nolisten", "tcp"});
    close(fds[1]);
    ASSERT_GT(xvfb_, 0) << "cannot start Xvfb";
    std::string number = ReadLine(fds[0], 10);
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    setenv("DISPLAY", (":" + number).c_str(), 1);
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);

    // The window below, blue and as large as the screen, recording clicks.
    Window root = DefaultRootWindow(display_);
    XSetWindowAttributes attrs{};
    attrs.background_pixel = kBelowColor;
    attrs.override_redirect = True;
    attrs.event_mask = ButtonPressMask;
    below_ = XCreateWindow(display_, root, 0, 0, kScreenW, kScreenH, 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixel | CWOverrideRedirect | CWEventMask, &attrs);
    XMapWindow(display_, below_);
    XSync(display_, False);
    ASSERT_TRUE(WaitFor([&] { return ScreenPixel(5, 5) == kBelowColor; }));

    // The program, in a work folder of its own.
    std::string dir_template = (std::filesystem::temp_directory_path() / "quillark_e2e_XXXXXX").string();
    ASSERT_NE(mkdtemp(dir_template.data()), nullptr);
    work_ = dir_template;
    setenv("QUILLARK_DRIVES", ("C=" + work_).c_str(), 1);
    int to_child[2], from_child[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(from_child), 0);
    program_ = Spawn({QUILLARK_TEST_PROGRAM}, to_child[0], from_child[1], work_.c_str());
    close(to_child[0]);
    close(from_child[1]);
    ASSERT_GT(program_, 0);
    to_program_ = to_child[1];
    from_program_ = from_child[0];
    fcntl(to_program_, F_SETFD, FD_CLOEXEC);
    fcntl(from_program_, F_SETFD, FD_CLOEXEC);

    std::istringstream geometry(Ask("geometry"));
    geometry >> window_.x >> window_.y >> window_.w >> window_.h;
    ASSERT_GT(window_.w, 0) << "no window";
  }

  void TearDown() override {
    if (to_program_ >= 0) close(to_program_);  // the program closes its window when its input ends
    if (program_ > 0) {
      bool ended = WaitFor([&] { return waitpid(program_, nullptr, WNOHANG) == program_; }, 3);
      if (!ended) {
        kill(program_, SIGKILL);
        waitpid(program_, nullptr, 0);
      }
    }
    if (from_program_ >= 0) close(from_program_);
    if (display_ != nullptr) XCloseDisplay(display_);
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
    if (!work_.empty()) std::filesystem::remove_all(work_);
  }

  static std::string ReadLine(int fd, double seconds) {
    std::string line;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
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

  // One command of the control channel and its answer.
  std::string Ask(const std::string& command) {
    std::string line = command + "\n";
    EXPECT_EQ(write(to_program_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    std::string answer = ReadLine(from_program_, 10);
    EXPECT_EQ(answer.rfind("error", 0), std::string::npos) << command << ": " << answer;
    return answer;
  }

  unsigned long ScreenPixel(int x, int y) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }
  // A pixel of the window's client area.
  unsigned long WindowPixel(int x, int y) { return ScreenPixel(window_.x + x, window_.y + y); }

  void MovePointer(int client_x, int client_y) {
    ASSERT_EQ(RunAndWait({"xdotool", "mousemove", std::to_string(window_.x + client_x),
                          std::to_string(window_.y + client_y)}),
              0);
  }

  // The top-level window under the pointer, as the server routes input.
  Window WindowUnderPointer() {
    Window root_return, child;
    int rx, ry, wx, wy;
    unsigned mask;
    XQueryPointer(display_, DefaultRootWindow(display_), &root_return, &child, &rx, &ry, &wx, &wy, &mask);
    return child;
  }

  bool BelowGotClick() {
    XEvent event;
    return WaitFor([&] { return XCheckWindowEvent(display_, below_, ButtonPressMask, &event) == True; }, 3);
  }

  unsigned long PictureColor(const std::string& name, int x, int y) {
    return std::stoul(Ask("pixel " + name + " " + std::to_string(x) + " " + std::to_string(y)), nullptr, 16);
  }

  pid_t xvfb_ = -1, program_ = -1;
  int to_program_ = -1, from_program_ = -1;
  Display* display_ = nullptr;
  Window below_ = 0;
  std::string work_;
  Rect window_{};
};

// The form's layout: the activity indicator, and a white spot far from every control.
constexpr Rect kIndicator{503, 228, 64, 64};
constexpr int kWhiteX = 250, kWhiteY = 250;

TEST_F(RealWindowTest, FirstFrameIsSeeThroughButForTheIndicator) {
  // Every white pixel shows the window below; samples over the whole client area, off the indicator.
  for (int y = 2; y < window_.h; y += 37) {
    for (int x = 2; x < window_.w; x += 41) {
      bool on_indicator = x >= kIndicator.x && x < kIndicator.x + kIndicator.w && y >= kIndicator.y &&
                          y < kIndicator.y + kIndicator.h;
      if (!on_indicator) {
        ASSERT_EQ(WindowPixel(x, y), kBelowColor) << "at " << x << "," << y;
      }
    }
  }
  // The indicator's dots are drawn; it turns, so its pixels change.
  auto indicator_pixels = [&] {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), window_.x + kIndicator.x,
                              window_.y + kIndicator.y, kIndicator.w, kIndicator.h, AllPlanes, ZPixmap);
    std::vector<unsigned long> pixels;
    for (int y = 0; y < kIndicator.h; ++y) {
      for (int x = 0; x < kIndicator.w; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return pixels;
  };
  std::vector<unsigned long> first = indicator_pixels();
  int drawn = 0;
  for (unsigned long p : first) drawn += p != kBelowColor && p != 0xFFFFFF;
  EXPECT_GT(drawn, 50);
  EXPECT_TRUE(WaitFor([&] { return indicator_pixels() != first; }, 2)) << "the indicator does not turn";
}

TEST_F(RealWindowTest, ClickOnWhiteReachesTheWindowBelow) {
  MovePointer(kWhiteX, kWhiteY);
  EXPECT_EQ(WindowUnderPointer(), below_);
  ASSERT_EQ(RunAndWait({"xdotool", "click", "1"}), 0);
  EXPECT_TRUE(BelowGotClick());
}

TEST_F(RealWindowTest, OpaqueOnceTransparentColorIsOff) {
  Ask("opaque");
  for (auto [x, y] : {std::pair{kWhiteX, kWhiteY}, {2, 2}, {window_.w - 3, window_.h - 3}}) {
    EXPECT_EQ(WindowPixel(x, y), 0xFFFFFFu) << "at " << x << "," << y;
  }
  MovePointer(kWhiteX, kWhiteY);
  EXPECT_NE(WindowUnderPointer(), below_);
}

TEST_F(RealWindowTest, PointerEnteringAndLeavingAButtonSwitchesItsPicture) {
  Ask("opaque");
  Ask("buttons");
  struct Button {
    const char* normal;
    const char* hover;
    int left;  // the pictures' place on the form: left, 527, 151 x 50
  };
  for (const Button& b : {Button{"bnCloseNormal", "bnCloseHover", 874}, Button{"bnInstallNormal", "bnInstallHover", 698}}) {
    SCOPED_TRACE(b.normal);
    std::istringstream point(Ask(std::string("diffpoint ") + b.normal + " " + b.hover));
    int px = 0, py = 0;
    point >> px >> py;
    unsigned long normal = PictureColor(b.normal, px, py), hover = PictureColor(b.hover, px, py);
    auto shows = [&](unsigned long color) {
      return WaitFor([&] { return WindowPixel(b.left + px, 527 + py) == color; });
    };
    ASSERT_TRUE(shows(normal));

    // In, then off the window in one jump.
    MovePointer(b.left + 75, 527 + 25);
    EXPECT_TRUE(shows(hover));
    EXPECT_EQ(Ask(std::string("visible ") + b.hover), "1");
    ASSERT_EQ(RunAndWait({"xdotool", "mousemove", "1", "1"}), 0);
    EXPECT_TRUE(shows(normal));

    // In, then to a white spot of the window in one jump.
    MovePointer(b.left + 75, 527 + 25);
    EXPECT_TRUE(shows(hover));
    MovePointer(kWhiteX, kWhiteY);
    EXPECT_TRUE(shows(normal));
    EXPECT_EQ(Ask(std::string("visible ") + b.normal), "1");
  }
}

}  // namespace
