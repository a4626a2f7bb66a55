// The real window system: mirrors the components into FLTK windows on an X display and reports the user's
// pointer, clicks and typing back through the components' entry points.
//
// One thread, as the components expect: handlers run synchronously from FLTK's callbacks, and nothing here pumps
// events from inside them, so while a handler runs no event is handled. The only drawing done inside a handler
// is the gauge's, when the percentage it shows changes (RepaintNow).
#ifndef QUILLARK_PLATFORM_FLTK_FLTK_BACKEND_H_
#define QUILLARK_PLATFORM_FLTK_FLTK_BACKEND_H_

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/picture/graphic.h"
#include "platform/vcl/backend.h"

class Fl_Window;

namespace quillark::fltk {

class FolderDialog;
class FormWindow;

class FltkBackend : public Backend {
 public:
  // Connects to the X display named by DISPLAY. False, with nothing opened, when DISPLAY is unset or the
  // display cannot be opened. REQUIRES: called once, before a backend is built.
  //
  // From then on an error that the X server reports for a request (a protocol error) does not end the
  // program: it is shown by ReportLater. A lost connection to the display ends the program with a message on
  // standard error and exit status 1.
  static bool OpenDisplay();

  // Shows `text` in the application's message box (TApplication::ShowException) once the message loop has
  // control again, for errors that arise where no handler can take them: X protocol errors, drawing. The same
  // text is shown once a run, so that an error repeated by every redraw does not bury the window in boxes.
  static void ReportLater(const std::string& text);

  // REQUIRES: OpenDisplay() succeeded. At most one backend exists at a time.
  FltkBackend();
  ~FltkBackend() override;
  FltkBackend(const FltkBackend&) = delete;
  FltkBackend& operator=(const FltkBackend&) = delete;

  // The window and taskbar icon of every window shown from now on; its pixels are copied.
  void SetIcon(const Raster& icon);

  // Runs `on_ready` from the loop whenever `fd` has input; for a test build's control channel.
  void WatchInput(int fd, std::function<void()> on_ready);
  // Draws everything pending and waits until the display has done it; for a test build's screenshots.
  void FlushNow();

  // --- Backend
  void ShowForm(TForm& form) override;
  void CloseForm(TForm& form) override;
  void RunLoop() override;
  void Quit() override { quit_ = true; }
  void Invalidate(TControl& control) override;
  void RepaintNow(TGauge& gauge) override;
  void FormChanged(TForm& form, FormChange what) override;
  void SetCursor(TCursor cursor) override;
  std::optional<TPointerState> PointerState(const TForm& form) override;
  void StartTimer(TTimer& timer, int interval_ms) override;
  void StopTimer(TTimer& timer) override;
  void MessageBox(const std::string& title, const std::string& text) override;
  std::optional<std::string> RunOpenDialog(const OpenDialogRequest& request) override;
  void HideDialogControl(int control_id) override;
  TSize ScreenSize() override;
  TSize FrameSize(TBorderStyle style) override;

 private:
  struct TimerSlot {
    FltkBackend* backend;
    TTimer* timer;
    double seconds;
  };
  static void OnTimeout(void* slot);
  // Shows what ReportLater queued.
  static void ShowReports();
  static void OnInput(int fd, void* self);
  static int DispatchEvent(int event, Fl_Window* window);

  FormWindow* WindowOf(const TForm* form) const;
  // Shows the current cursor over `window`. REQUIRES: the window is shown.
  void ApplyCursor(FormWindow& window);

  bool quit_ = false;
  std::map<const TForm*, FormWindow*> windows_;  // shown windows; FLTK owns and deletes them
  std::map<const TTimer*, std::unique_ptr<TimerSlot>> timers_;
  std::map<int, std::function<void()>> inputs_;
  std::unique_ptr<Raster> icon_;
  TCursor cursor_ = crDefault;
  FolderDialog* dialog_ = nullptr;  // the open dialog while RunOpenDialog runs
};

}  // namespace quillark::fltk

#endif  // QUILLARK_PLATFORM_FLTK_FLTK_BACKEND_H_
