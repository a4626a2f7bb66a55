#include "platform/fltk/fltk_backend.h"

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/x.H>
#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/fltk/fltk_folder_dialog.h"
#include "platform/fltk/fltk_form_window.h"
#include "platform/fltk/fltk_message_box.h"
#include "platform/fltk/fltk_settings.h"
#include "platform/vcl/application.h"
#include "platform/vcl/control.h"
#include "platform/vcl/form.h"
#include "platform/vcl/timer.h"

namespace quillark::fltk {

namespace {

FltkBackend* the_backend = nullptr;

// The X cursor of a component cursor; None for the window's default arrow.
Cursor XCursorFor(TCursor cursor) {
  static Cursor hand = 0, no = 0;
  switch (cursor) {
    case crHandPoint:
      if (hand == 0) hand = XCreateFontCursor(fl_display, XC_hand2);
      return hand;
    case crNo:
      if (no == 0) {
        // Cursor themes name it differently; the core font has no such shape, so its X stands in last.
        for (const char* name : {"not-allowed", "crossed_circle", "circle"}) {
          no = XcursorLibraryLoadCursor(fl_display, name);
          if (no != 0) break;
        }
        if (no == 0) no = XCreateFontCursor(fl_display, XC_X_cursor);
      }
      return no;
    default:
      return None;
  }
}

// What ReportLater holds until the loop shows it, and every text shown so far.
std::vector<std::string>& QueuedReports() {
  static auto* queued = new std::vector<std::string>;
  return *queued;
}

std::set<std::string>& ShownReports() {
  static auto* shown = new std::set<std::string>;
  return *shown;
}

// Xlib calls this from inside whatever call read the error; it must not make requests itself, so the error
// only becomes text here and is shown later. Xlib's own handler would end the program.
int OnXError(Display* display, XErrorEvent* event) {
  char what[256] = "";
  XGetErrorText(display, event->error_code, what, sizeof what);
  const std::string number = std::to_string(event->request_code);
  const std::string fallback = "request " + number + "." + std::to_string(event->minor_code);
  char request[128] = "";
  XGetErrorDatabaseText(display, "XRequest", number.c_str(), fallback.c_str(), request, sizeof request);
  FltkBackend::ReportLater(std::string("X server: ") + what + " in " + request);
  return 0;
}

// Without its display the program can show nothing more. Xlib ends the program when this returns; it ends
// here, with a message, and once only should a destructor at exit reach the dead connection again.
int OnXIoError(Display* display) {
  static bool exiting = false;
  if (exiting) std::_Exit(1);
  exiting = true;
  std::fprintf(stderr, "quillark: lost the connection to the X display %s\n", DisplayString(display));
  std::exit(1);
}

}  // namespace

bool FltkBackend::OpenDisplay() {
  KeepFltkSettingsInMemory();
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return false;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  fl_open_display(display);
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIoError);
  return true;
}

void FltkBackend::ReportLater(const std::string& text) {
  if (ShownReports().count(text) != 0) return;
  for (const std::string& queued : QueuedReports()) {
    if (queued == text) return;
  }
  QueuedReports().push_back(text);
}

void FltkBackend::ShowReports() {
  while (!QueuedReports().empty()) {
    const std::string text = QueuedReports().front();
    QueuedReports().erase(QueuedReports().begin());
    ShownReports().insert(text);
    Application->ShowException(text);
  }
}

FltkBackend::FltkBackend() {
  the_backend = this;
  Fl::visual(FL_RGB);
  Fl_Window::default_xclass("quillark");
  Fl::event_dispatch(DispatchEvent);
}

FltkBackend::~FltkBackend() {
  Fl::event_dispatch(nullptr);
  for (auto& [timer, slot] : timers_) Fl::remove_timeout(OnTimeout, slot.get());
  for (auto& [fd, callback] : inputs_) Fl::remove_fd(fd);
  for (auto& [form, window] : windows_) {
    window->hide();
    delete window;
  }
  the_backend = nullptr;
}

void FltkBackend::SetIcon(const Raster& icon) { icon_ = std::make_unique<Raster>(icon); }

void FltkBackend::WatchInput(int fd, std::function<void()> on_ready) {
  inputs_[fd] = std::move(on_ready);
  Fl::add_fd(fd, FL_READ, OnInput, this);
}

void FltkBackend::OnInput(int fd, void* self) {
  auto* backend = static_cast<FltkBackend*>(self);
  auto it = backend->inputs_.find(fd);
  if (it != backend->inputs_.end()) it->second();
}

void FltkBackend::FlushNow() {
  Fl::flush();
  XSync(fl_display, False);
}

FormWindow* FltkBackend::WindowOf(const TForm* form) const {
  auto it = windows_.find(form);
  return it == windows_.end() ? nullptr : it->second;
}

void FltkBackend::ShowForm(TForm& form) {
  FormWindow* window = WindowOf(&form);
  if (window == nullptr) {
    window = new FormWindow(form);
    if (icon_) {
      Fl_RGB_Image image(icon_->rgba.data(), icon_->width, icon_->height, 4);
      window->icon(&image);  // the window keeps a copy
    }
    windows_[&form] = window;
  }
  window->show();
  ApplyCursor(*window);
}

void FltkBackend::ApplyCursor(FormWindow& window) {
  Cursor cursor = XCursorFor(cursor_);
  if (cursor == None) {
    // FLTK's own arrow, which it also puts back after its widgets' cursors; without it a new window would
    // show the cursor of the window below it until the first picture was hovered.
    window.cursor(FL_CURSOR_DEFAULT);
  } else {
    XDefineCursor(fl_display, fl_xid(&window), cursor);
  }
}

void FltkBackend::CloseForm(TForm& form) {
  FormWindow* window = WindowOf(&form);
  if (window == nullptr) return;
  windows_.erase(&form);
  window->hide();
  // The close may come from one of the window's own event handlers: delete it once they have returned.
  Fl::delete_widget(window);
}

void FltkBackend::RunLoop() {
  quit_ = false;
  while (!quit_) {
    Fl::wait(1e20);
    ShowReports();
  }
  // The window has closed: what is left can only be written out.
  for (const std::string& text : QueuedReports()) std::fprintf(stderr, "quillark: %s\n", text.c_str());
  QueuedReports().clear();
}

void FltkBackend::Invalidate(TControl& control) {
  if (FormWindow* window = WindowOf(control.Parent())) window->ControlChanged(control);
}

void FltkBackend::RepaintNow(TGauge& gauge) {
  if (FormWindow* window = WindowOf(gauge.Parent())) window->RepaintGaugeNow(gauge);
}

void FltkBackend::FormChanged(TForm& form, FormChange what) {
  FormWindow* window = WindowOf(&form);
  if (window == nullptr) return;
  switch (what) {
    case FormChange::kBounds:
      window->SyncBounds();
      break;
    case FormChange::kBorder:
      window->SyncBorder();
      break;
    case FormChange::kTransparency:
      window->SyncTransparency();
      break;
    case FormChange::kCaption:
      window->SyncCaption();
      break;
    case FormChange::kColor:
      window->redraw();
      break;
  }
}

void FltkBackend::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  for (auto& [form, window] : windows_) {
    if (window->shown()) ApplyCursor(*window);
  }
}

std::optional<TPointerState> FltkBackend::PointerState(const TForm& form) {
  FormWindow* window = WindowOf(&form);
  if (window == nullptr || !window->shown()) return TPointerState{};
  return window->PointerNow();
}

void FltkBackend::StartTimer(TTimer& timer, int interval_ms) {
  StopTimer(timer);
  auto slot = std::make_unique<TimerSlot>(TimerSlot{this, &timer, interval_ms / 1000.0});
  Fl::add_timeout(slot->seconds, OnTimeout, slot.get());
  timers_[&timer] = std::move(slot);
}

void FltkBackend::StopTimer(TTimer& timer) {
  auto it = timers_.find(&timer);
  if (it == timers_.end()) return;
  Fl::remove_timeout(OnTimeout, it->second.get());
  timers_.erase(it);
}

void FltkBackend::OnTimeout(void* data) {
  auto* slot = static_cast<TimerSlot*>(data);
  // Re-armed before the handler runs, so that a handler that stops the timer removes this tick for good.
  Fl::repeat_timeout(slot->seconds, OnTimeout, slot);
  slot->timer->Fire();
}

void FltkBackend::MessageBox(const std::string& title, const std::string& text) {
  RunMessageBox(title, text);
}

std::optional<std::string> FltkBackend::RunOpenDialog(const OpenDialogRequest& request) {
  FolderDialog dialog(request);
  dialog.Show();
  // The hide requests of the show handler reach this dialog, and no other once it is gone.
  struct Current {
    FolderDialog*& slot;
    ~Current() { slot = nullptr; }
  } current{dialog_ = &dialog};
  if (request.on_show) request.on_show();
  return dialog.Wait();
}

void FltkBackend::HideDialogControl(int control_id) {
  if (dialog_ != nullptr) dialog_->HideControl(control_id);
}

TSize FltkBackend::ScreenSize() {
  int x, y, w, h;
  Fl::screen_xywh(x, y, w, h, 0);
  return {w, h};
}

TSize FltkBackend::FrameSize(TBorderStyle /*style*/) {
  // The window manager draws any frame outside the window FLTK makes, and none is known before the window is
  // mapped; without a window manager there is none. The window's size is therefore its client size.
  return {0, 0};
}

int FltkBackend::DispatchEvent(int event, Fl_Window* window) {
  if (auto* form_window = dynamic_cast<FormWindow*>(window)) {
    form_window->PointerEvent(event);
  } else if (event == FL_LEAVE && window == nullptr && the_backend != nullptr) {
    // X11 reports the pointer leaving the application's last window with no window.
    for (auto& [form, w] : the_backend->windows_) w->PointerEvent(event);
  }
  return Fl::handle_(event, window);
}

}  // namespace quillark::fltk
