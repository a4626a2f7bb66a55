// What the components need from a real window system, and nothing more. The components hold all state and fire
// all events; a backend mirrors that state onto the screen and reports the user's actions back by calling the
// components' entry points (TForm::PointerMove/PointerLeft/PointerClick, TEdit::UserEdit/UserClick,
// TTimer::Fire), each of which runs its handlers through the application's dispatcher.
//
// Two implementations: the FLTK window, and FakeBackend (fake_backend.h), which records every call for tests
// and serves as the headless backend.
#ifndef QUILLARK_PLATFORM_VCL_BACKEND_H_
#define QUILLARK_PLATFORM_VCL_BACKEND_H_

#include <functional>
#include <optional>
#include <string>

#include "platform/vcl/vcl_types.h"

namespace quillark {

class TControl;
class TForm;
class TGauge;
class TTimer;

struct TSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const TSize&) const = default;
};

// What a form changed, for Backend::FormChanged.
enum class FormChange {
  kBounds,        // Left, Top, Width or Height
  kBorder,        // BorderStyle
  kTransparency,  // TransparentColor or TransparentColorValue
  kCaption,
  kColor,
};

// Where the pointer is for a form, as the window system routes it.
struct TPointerState {
  bool inside = false;  // over the form's client area, and not over a see-through part, another window above
                        // it or a control with a window of its own
  int x = 0, y = 0;  // client coordinates, when inside
};

// One file-open dialog, as the folder chooser sets it up.
struct OpenDialogRequest {
  std::string title;
  std::string initial_dir;  // Windows path
  std::string file_name;    // preset of the file-name box
  std::string filter;
  bool no_validate = false;
  bool hide_read_only = false;
  bool enable_sizing = false;
  // Runs once the dialog's window exists, before the user can act in it (the dialog's OnShow).
  std::function<void()> on_show;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // --- the run loop
  // Shows `form`. The first form shown is the main window.
  virtual void ShowForm(TForm& form) = 0;
  // Hides `form` for good.
  virtual void CloseForm(TForm& form) = 0;
  // Runs the message loop until Quit. Events reach the components through their entry points.
  virtual void RunLoop() = 0;
  // Ends RunLoop once the event being handled returns.
  virtual void Quit() = 0;

  // --- drawing
  // Some state of `control` that shows changed (visibility, bounds, text, picture, colours...); redraw it when
  // the loop is next idle. Overlapping controls must be redrawn with it.
  virtual void Invalidate(TControl& control) = 0;
  // The percentage that `gauge` shows changed: paint it now, even inside a running handler.
  virtual void RepaintNow(TGauge& gauge) = 0;
  virtual void FormChanged(TForm& form, FormChange what) = 0;
  // The pointer's shape over the window.
  virtual void SetCursor(TCursor cursor) = 0;
  // Where the pointer is now for `form`, asked when the form looks up the picture under a resting pointer
  // (the window may have moved under it since the last pointer event). nullopt when the backend cannot tell;
  // the form then keeps what the last pointer event said.
  virtual std::optional<TPointerState> PointerState(const TForm& form) = 0;

  // --- timers: while started, the backend calls timer.Fire() every interval_ms through the loop.
  virtual void StartTimer(TTimer& timer, int interval_ms) = 0;
  virtual void StopTimer(TTimer& timer) = 0;

  // --- dialogs (modal: they return when closed)
  virtual void MessageBox(const std::string& title, const std::string& text) = 0;
  // The confirmed full file name, or nullopt when the dialog was cancelled or closed.
  virtual std::optional<std::string> RunOpenDialog(const OpenDialogRequest& request) = 0;
  // Hides the control with this identifier in the open dialog that is being shown (the common dialog's
  // hide-control request); a control the dialog does not have is passed over.
  virtual void HideDialogControl(int control_id) = 0;

  // --- measures
  // The full size of the primary screen in pixels.
  virtual TSize ScreenSize() = 0;
  // What a frame of this style adds to a window's client size (outer = client + frame); {0, 0} for bsNone.
  virtual TSize FrameSize(TBorderStyle style) = 0;
};

// The backend every component talks to. Until one is set, a silent FakeBackend serves, so components work
// headless. The caller keeps `backend` alive while it is set; nullptr restores the silent default.
void SetBackend(Backend* backend);
Backend& GetBackend();

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_VCL_BACKEND_H_
