// TOpenDialog, the file-open dialog, and the few window functions that reach a dialog while it is shown.
//
// While Execute runs, the dialog has two windows: Handle(), the inner one the dialog object holds, and its
// parent, the dialog's own window, which takes the common-dialog requests. SendMessageW with CDM_HIDECONTROL
// to that parent hides one control of the dialog (through the backend); any other message, or a window that
// is no shown dialog, is passed over and gives 0.
#ifndef QUILLARK_PLATFORM_VCL_DIALOGS_H_
#define QUILLARK_PLATFORM_VCL_DIALOGS_H_

#include <cstdint>
#include <string>

#include "platform/vcl/control.h"

namespace quillark {

// Window handles and message parameters; 0 is no window.
using HWND = std::uintptr_t;
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Hides one control of a shown file dialog: WPARAM is the control's identifier, LPARAM 0.
inline constexpr UINT CDM_HIDECONTROL = 0x469;

// The parent window of `wnd`; 0 when it has none or is no window.
HWND GetParent(HWND wnd);
// Delivers `msg` to `wnd` and returns its answer (0 for every message handled here).
LRESULT SendMessageW(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam);

using TOpenOptions = unsigned;
inline constexpr TOpenOptions ofHideReadOnly = 1;  // no read-only check box
inline constexpr TOpenOptions ofNoValidate = 2;    // the typed name is not checked for invalid characters
inline constexpr TOpenOptions ofEnableSizing = 4;  // the user may resize the dialog

class TOpenDialog : public TComponent {
 public:
  // `owner` may be nullptr: the caller then releases the dialog.
  explicit TOpenDialog(TComponent* owner);

  // The preset of the file-name box; after a confirmed Execute, the full name the user chose.
  const std::string& FileName() const { return file_name_; }
  void SetFileName(const std::string& v) { file_name_ = v; }
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& v) { filter_ = v; }
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& v) { title_ = v; }
  // ofHideReadOnly and ofEnableSizing from creation.
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions v) { options_ = v; }
  // The folder the dialog opens in (a Windows path).
  const std::string& InitialDir() const { return initial_dir_; }
  void SetInitialDir(const std::string& v) { initial_dir_ = v; }

  // Runs once the dialog's windows exist, before the user can act; Handle() is valid then.
  TNotifyEvent OnShow;

  // Shows the dialog modally. True when the user confirmed it (FileName then holds the choice); false when it
  // was cancelled or closed, FileName unchanged. An error of OnShow or of the backend passes on, and the
  // dialog's windows are gone afterwards in every case.
  bool Execute();

  // The window the dialog object holds while Execute runs; 0 otherwise.
  HWND Handle() const { return handle_; }

 private:
  std::string file_name_;
  std::string filter_;
  std::string title_;
  TOpenOptions options_ = ofHideReadOnly | ofEnableSizing;
  std::string initial_dir_;
  HWND handle_ = 0;
};

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_VCL_DIALOGS_H_
