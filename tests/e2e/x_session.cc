// gtest before Xlib, whose macros (None, Bool, ...) would break its headers.
// clang-format off
#include <gtest/gtest.h>

#include "tests/e2e/x_session.h"
// clang-format on

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

// The process environment, passed whole to each spawned child, so programs started after Start see
// the DISPLAY it sets.
extern char** environ;

namespace quillark::e2e {

namespace fs = std::filesystem;

namespace {

// The program's windows come and go between a query of the window tree and a look at one of them (a window
// that takes a frame is made anew): an error for a window that is gone is an expected outcome here, and the
// call that met it reports failure. Xlib's own handler would end the test.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

pid_t Spawn(const std::vector<std::string>& argv, const SpawnIo& io) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the child in this order before exec; the parent's descriptors stay as they
  // are.
  if (io.in_fd >= 0) posix_spawn_file_actions_adddup2(&actions, io.in_fd, STDIN_FILENO);
  if (io.out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, io.out_fd, STDOUT_FILENO);
  if (io.err_fd >= 0) posix_spawn_file_actions_adddup2(&actions, io.err_fd, STDERR_FILENO);
  if (io.cwd != nullptr) posix_spawn_file_actions_addchdir_np(&actions, io.cwd);
  std::vector<char*> args;
  // posix_spawnp takes a null-terminated char* array; the strings stay owned by argv, which
  // outlives the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // rc carries the error instead of errno; a program missing from PATH usually shows up here as a
  // nonzero rc, so -1 is returned.
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int RunAndWait(const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(argv);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives -1 instead of its exit code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Output(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  const pid_t pid = Spawn(argv, {.out_fd = fds[1]});
  // The parent's write end must be closed, or read below would never see end of input once the
  // child exits.
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  // Output is dropped unless the child exited with status 0, even if it wrote something first.
  return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "";
}

void KillAndReap(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// done is checked about every 20 ms (about 250 times for the default 5 s) and once more after the
// deadline, so a zero timeout still checks once.
bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

std::string ReadLine(int fd, double seconds) {
  std::string line;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    // A 50 ms poll keeps the deadline checked while nothing arrives; poll errors are retried until
    // time runs out.
    if (poll(&p, 1, 50) <= 0) continue;
    char c;
    // Reading one byte at a time leaves anything after the newline unread in fd; end of input or
    // an error returns the partial line.
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  return line;
}

TempDir::TempDir(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  // mkdtemp fills in the XXXXXX in place; canonical resolves a symlinked temporary folder. On
  // failure path_ stays empty.
  if (mkdtemp(pattern.data()) != nullptr) path_ = fs::canonical(pattern);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  if (!path_.empty()) fs::remove_all(path_, ec);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Near(unsigned long pixel, unsigned long want, int tolerance) {
  for (int shift : {16, 8, 0}) {
    // Example: pixel 0x102030 against 0x122E30 with tolerance 2 gives channel differences 2, 2 and
    // 0, so the result is true.
    const int have = static_cast<int>(pixel >> shift & 0xFF), wanted = static_cast<int>(want >> shift & 0xFF);
    if (std::abs(have - wanted) > tolerance) return false;
  }
  return true;
}

XSession::~XSession() { StopServer(); }

void XSession::StopServer() {
  // The connection is closed while the server still runs. Both fields are reset, so a later call
  // (such as the destructor's) does nothing.
  if (display_ != nullptr) XCloseDisplay(display_);
  display_ = nullptr;
  if (xvfb_ > 0) {
    kill(xvfb_, SIGTERM);
    waitpid(xvfb_, nullptr, 0);
  }
  xvfb_ = -1;
}

std::string XSession::Start() {
  // Xvfb picks a free display and writes its number to the pipe.
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const std::string size = std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24";
  xvfb_ =
      Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size, "-nolisten", "tcp", "-ac"});
  // Closing the parent's copy lets ReadLine see end of input if Xvfb exits without writing.
  close(fds[1]);
  const std::string number = xvfb_ > 0 ? ReadLine(fds[0], 10) : "";
  close(fds[0]);
  if (xvfb_ <= 0) return "cannot start Xvfb";
  if (number.empty()) return "Xvfb did not start";
  // Overwriting DISPLAY routes XOpenDisplay(nullptr) and every later child, such as xdotool, to
  // this server.
  setenv("DISPLAY", (":" + number).c_str(), 1);
  display_ = XOpenDisplay(nullptr);
  // The handler is process-wide, so it covers every later Xlib call on this connection.
  XSetErrorHandler(IgnoreXError);
  return display_ != nullptr ? "" : "cannot connect to Xvfb";
}

Window XSession::MapBelow(unsigned long color, long event_mask) {
  XSetWindowAttributes attrs{};
  attrs.background_pixel = color;
  // Override-redirect keeps a window manager from framing or moving it.
  attrs.override_redirect = True;
  attrs.event_mask = event_mask;
  const Window w = XCreateWindow(display_, root(), 0, 0, kScreenW, kScreenH, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWBackPixel | CWOverrideRedirect | CWEventMask, &attrs);
  XMapWindow(display_, w);
  XSync(display_, False);
  // The colour is masked to 24 bits to match Pixel. The window is returned whether or not the
  // colour showed within the default 5 s.
  WaitFor([&] { return Pixel(kScreenW - 1, kScreenH - 1) == (color & 0xFFFFFF); });
  return w;
}

unsigned long XSession::Pixel(int x, int y) {
  XImage* image = XGetImage(display_, root(), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

std::vector<unsigned long> XSession::Pixels(const Rect& r) {
  std::vector<unsigned long> out;
  // If the rectangle cannot be read, XGetImage returns null and the result is empty. Otherwise
  // pixels are row-major, at index j * r.w + i.
  XImage* image = XGetImage(display_, root(), r.x, r.y, r.w, r.h, AllPlanes, ZPixmap);
  if (image == nullptr) return out;
  out.reserve(static_cast<size_t>(r.w) * r.h);
  for (int j = 0; j < r.h; ++j) {
    for (int i = 0; i < r.w; ++i) out.push_back(XGetPixel(image, i, j) & 0xFFFFFF);
  }
  XDestroyImage(image);
  return out;
}

int XSession::CountPixels(const Rect& r, const std::function<bool(unsigned long)>& match) {
  int n = 0;
  // The bool adds as 0 or 1.
  for (unsigned long p : Pixels(r)) n += match(p);
  return n;
}

Window XSession::TopLevel(const std::string& name) {
  Window root_return, parent;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = 0;
  // Only direct children of the root are examined.
  if (XQueryTree(display_, root(), &root_return, &parent, &children, &count) == 0) return 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    XTextProperty title{};
    if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
        XGetWMName(display_, children[i], &title) && title.value != nullptr) {
      // WM_NAME in whatever encoding it declares, as UTF-8.
      char** list = nullptr;
      int n = 0;
      // A result at or above Success accepts conversions with unconvertible characters; negative
      // values mean failure. XQueryTree lists children bottom to top, so with duplicate names the
      // topmost one wins.
      if (Xutf8TextPropertyToTextList(display_, &title, &list, &n) >= Success && n > 0 && list[0] == name) {
        found = children[i];
      }
      if (list != nullptr) XFreeStringList(list);
      XFree(title.value);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

bool XSession::ClientArea(Window w, Rect& area) {
  XWindowAttributes a;
  Window child;
  if (w == 0 || !XGetWindowAttributes(display_, w, &a)) return false;
  // Gives the window's origin in root coordinates. Width and height come from the attributes,
  // borders excluded.
  if (!XTranslateCoordinates(display_, w, root(), 0, 0, &area.x, &area.y, &child)) return false;
  area.w = a.width;
  area.h = a.height;
  return true;
}

Window XSession::WindowUnderPointer() {
  Window root_return, child;
  int rx, ry, wx, wy;
  unsigned mask;
  // child is None (0) when the pointer is over the root itself.
  XQueryPointer(display_, root(), &root_return, &child, &rx, &ry, &wx, &wy, &mask);
  return child;
}

void XSession::MovePointer(int x, int y) {
  // A failed xdotool run records a test failure but lets the test continue.
  EXPECT_EQ(RunAndWait({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}), 0)
      << "xdotool mousemove";
}

void XSession::Click(int times) {
  // Quick enough to count as one double click.
  EXPECT_EQ(RunAndWait({"xdotool", "click", "--repeat", std::to_string(times), "--delay", "60", "1"}), 0)
      << "xdotool click";
}

void XSession::Key(const std::string& keysym) {
  EXPECT_EQ(RunAndWait({"xdotool", "key", keysym}), 0) << "xdotool key " << keysym;
}

}  // namespace quillark::e2e
