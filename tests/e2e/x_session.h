// What the end-to-end tests share: starting and waiting for processes, polling, temporary folders, and an
// Xvfb display of a test's own whose screen is read through Xlib (XGetImage of the root window) and whose
// pointer is moved and clicked through xdotool.
//
// Xlib's macros (None, Bool, Status, ...) break gtest's and our headers: include this file after them.
#ifndef QUILLARK_TESTS_E2E_X_SESSION_H_
#define QUILLARK_TESTS_E2E_X_SESSION_H_

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quillark::e2e {

// The size of every test's screen.
inline constexpr int kScreenW = 1366, kScreenH = 768;

struct Rect {
  int x, y, w, h;
};

// Where a spawned process reads, writes and runs; -1 and nullptr leave the test's own.
struct SpawnIo {
  const char* cwd = nullptr;
  int in_fd = -1;
  int out_fd = -1;
  int err_fd = -1;
};

// Starts `argv` (looked up in PATH); the process id, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const SpawnIo& io = {});
// Runs `argv` to its end; its exit status, or -1 when it did not exit normally.
int RunAndWait(const std::vector<std::string>& argv);
// The standard output of `argv`; empty when it fails.
std::string Output(const std::vector<std::string>& argv);
// Kills `pid` (when > 0), reaps it and sets it to -1.
void KillAndReap(pid_t& pid);

// Polls `done` every 20 ms for up to `seconds`; true once it held.
bool WaitFor(const std::function<bool()>& done, double seconds = 5);
// One line from `fd` without its newline; what came so far when `seconds` pass or the input ends.
std::string ReadLine(int fd, double seconds);

// A new empty folder in the system's temporary folder, its name starting with `prefix`, removed with all it
// holds when the object goes. path() is empty when it could not be made.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;  // canonical
};

std::string ReadFile(const std::filesystem::path& path);

// True when each of the three channels of `pixel` lies within `tolerance` of `want` (both 0xRRGGBB).
bool Near(unsigned long pixel, unsigned long want, int tolerance);

// An Xvfb server on a free display, and a connection to it. DISPLAY names it for the processes the test
// starts.
class XSession {
 public:
  XSession() = default;
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // Starts the server (any local client may connect, so a program run under another user id can) and
  // connects; an empty string, or what failed.
  std::string Start();

  // Closes the test's connection and ends the server, as when a display goes away under its programs. Nothing
  // of the session may be used afterwards.
  void StopServer();

  Display* display() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }

  // An override-redirect window of `color` over the whole screen, below what maps later, so that see-through
  // parts of a window show; `event_mask` selects the events it records.
  Window MapBelow(unsigned long color, long event_mask = 0);

  // Screen pixels as 0xRRGGBB; 0 (or nothing) when the area cannot be read.
  unsigned long Pixel(int x, int y);
  std::vector<unsigned long> Pixels(const Rect& r);
  int CountPixels(const Rect& r, const std::function<bool(unsigned long)>& match);

  // The viewable top-level window whose WM_NAME, decoded from its declared encoding, is `name` (UTF-8); 0
  // while there is none. Looked up again at every call: a window that takes a frame is mapped anew.
  Window TopLevel(const std::string& name);
  // The window's client area on the screen; false when it is gone.
  bool ClientArea(Window w, Rect& area);
  // The top-level window under the pointer, as the server routes input.
  Window WindowUnderPointer();

  // The pointer to (x, y) of the screen, and clicks of the left button there.
  void MovePointer(int x, int y);
  void Click(int times = 1);
  // Presses and releases a key, named as X names its keysym ("Return", "BackSpace", "Escape"); it goes to the
  // window that has the keyboard.
  void Key(const std::string& keysym);

 private:
  pid_t xvfb_ = -1;
  Display* display_ = nullptr;
};

}  // namespace quillark::e2e

#endif  // QUILLARK_TESTS_E2E_X_SESSION_H_
