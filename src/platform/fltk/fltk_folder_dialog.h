// The folder chooser's dialog: a small modal dialog of our own over the drive table. It shows the folder it
// stands in as a Windows path, lists that folder's sub-folders, or the drives at its top level (which it
// never leaves), and speaks Polish. Beside the list it has the file-open dialog's file-name box and file-type
// list, each with its label as a control of its own, so that the common dialog's hide requests hide real
// controls.
//
// The user moves through folders and confirms the folder shown:
//   double click, or Return on a selected entry   opens it
//   the confirm button, or Return with none       confirms the folder shown (also the one it opened in)
//   the up button, or Backspace                   one level up; from a drive's root to the drives
//   Cancel, Escape, or closing the window         cancels
#ifndef QUILLARK_PLATFORM_FLTK_FLTK_FOLDER_DIALOG_H_
#define QUILLARK_PLATFORM_FLTK_FLTK_FOLDER_DIALOG_H_

#include <memory>
#include <optional>
#include <string>

#include "platform/vcl/backend.h"

namespace quillark::fltk {

// The common dialog's identifiers of the controls that HideControl knows.
inline constexpr int kFileTypeList = 0x470;
inline constexpr int kFileTypeLabel = 0x441;
inline constexpr int kFileNameCombo = 0x47C;
inline constexpr int kFileNameEdit = 0x480;  // the older style's file-name field: here the same box
inline constexpr int kFileNameLabel = 0x442;

class FolderDialog {
 public:
  // Opens in the request's folder (see FolderPlace::Open), titled with its title, the file-name box holding
  // its file name and the file-type list its filter. Raises what the drive table raises when it is malformed.
  explicit FolderDialog(const OpenDialogRequest& request);
  ~FolderDialog();
  FolderDialog(const FolderDialog&) = delete;
  FolderDialog& operator=(const FolderDialog&) = delete;

  // Shows the dialog, modal.
  void Show();
  // Runs until the dialog closes. The confirmed answer is a Windows file name in the folder shown: the
  // folder, ending in "\", then the file-name box's text when that is a plain name, else "*."; so the folder
  // part of the answer is the folder, with no "." or ".." in it. nullopt when cancelled.
  std::optional<std::string> Wait();

  // Hides the control with that identifier; an identifier it does not know is passed over.
  void HideControl(int control_id);

 private:
  class Window;
  std::unique_ptr<Window> window_;
};

}  // namespace quillark::fltk

#endif  // QUILLARK_PLATFORM_FLTK_FLTK_FOLDER_DIALOG_H_
