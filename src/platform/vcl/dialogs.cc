#include "platform/vcl/dialogs.h"

#include <algorithm>
#include <vector>

#include "platform/vcl/backend.h"

namespace quillark {

namespace {

// The windows of one dialog while it is shown.
struct ShownDialog {
  HWND inner;  // what TOpenDialog::Handle() gives
  HWND frame;  // its parent, the dialog's own window
};

// Dialogs being shown, innermost last (a dialog is modal, but its OnShow could open another).
std::vector<ShownDialog>& Shown() {
  static std::vector<ShownDialog> shown;
  return shown;
}

HWND NewHandle() {
  static HWND next = 0x10000;
  return next++;
}

bool IsShownFrame(HWND wnd) {
  const auto& shown = Shown();
  return wnd != 0 && std::any_of(shown.begin(), shown.end(), [wnd](const ShownDialog& d) { return d.frame == wnd; });
}

// Registers a dialog's windows and hands the inner one to the dialog object for as long as the dialog is shown,
// also when showing it raises.
class ShownScope {
 public:
  ShownScope(ShownDialog d, HWND& handle) : inner_(d.inner), handle_(handle) {
    Shown().push_back(d);
    handle_ = inner_;
  }
  ~ShownScope() {
    handle_ = 0;
    std::erase_if(Shown(), [this](const ShownDialog& d) { return d.inner == inner_; });
  }
  ShownScope(const ShownScope&) = delete;
  ShownScope& operator=(const ShownScope&) = delete;

 private:
  HWND inner_;
  HWND& handle_;
};

}  // namespace

HWND GetParent(HWND wnd) {
  if (wnd == 0) return 0;
  for (const ShownDialog& d : Shown()) {
    if (d.inner == wnd) return d.frame;
  }
  return 0;
}

LRESULT SendMessageW(HWND wnd, UINT msg, WPARAM wparam, LPARAM /*lparam*/) {
  // Only the dialog's own window knows the common-dialog requests; its inner window passes them over.
  if (msg == CDM_HIDECONTROL && IsShownFrame(wnd)) GetBackend().HideDialogControl(static_cast<int>(wparam));
  return 0;
}

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner, "OpenDialog") {}

bool TOpenDialog::Execute() {
  ShownDialog windows{NewHandle(), NewHandle()};
  OpenDialogRequest request;
  request.title = title_;
  request.initial_dir = initial_dir_;
  request.file_name = file_name_;
  request.filter = filter_;
  request.no_validate = (options_ & ofNoValidate) != 0;
  request.hide_read_only = (options_ & ofHideReadOnly) != 0;
  request.enable_sizing = (options_ & ofEnableSizing) != 0;
  request.on_show = [this] {
    if (OnShow) OnShow(this);
  };

  std::optional<std::string> chosen;
  {
    ShownScope scope(windows, handle_);
    chosen = GetBackend().RunOpenDialog(request);
  }
  if (!chosen) return false;
  file_name_ = *chosen;
  return true;
}

}  // namespace quillark
