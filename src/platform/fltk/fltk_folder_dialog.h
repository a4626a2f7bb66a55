// The folder chooser's dialog: FLTK's file chooser in folder mode, whose file-type list and file-name box (with
// their labels) can be hidden by the common dialog's control identifiers, so that the user only moves through
// folders and confirms.
#ifndef QUILLARK_PLATFORM_FLTK_FLTK_FOLDER_DIALOG_H_
#define QUILLARK_PLATFORM_FLTK_FLTK_FOLDER_DIALOG_H_

#include <memory>
#include <optional>
#include <string>

#include "platform/vcl/backend.h"

class Fl_File_Chooser;
class Fl_Window;

namespace quillark::fltk {

// The common dialog's identifiers of the controls that HideControl knows.
inline constexpr int kFileTypeList = 0x470;
inline constexpr int kFileTypeLabel = 0x441;
inline constexpr int kFileNameCombo = 0x47C;
inline constexpr int kFileNameEdit = 0x480;
inline constexpr int kFileNameLabel = 0x442;

class FolderDialog {
 public:
  explicit FolderDialog(const OpenDialogRequest& request);
  ~FolderDialog();
  FolderDialog(const FolderDialog&) = delete;
  FolderDialog& operator=(const FolderDialog&) = delete;

  // Shows the dialog, modal; its window exists afterwards.
  void Show();
  // The dialog's window while shown, else nullptr.
  Fl_Window* window() const;
  // Runs until the dialog closes. The confirmed answer is a Windows file name in the chosen folder (folder, "\",
  // then the request's file name), so that the folder part of it is the folder; nullopt when cancelled. Raises
  // Error(kNotFound) for a chosen folder that lies on no drive.
  std::optional<std::string> Wait();

  // Hides the control of `dialog` with that identifier; an identifier it does not know is passed over.
  static void HideControl(Fl_Window& dialog, int control_id);

 private:
  std::unique_ptr<Fl_File_Chooser> chooser_;
  std::string file_name_;
  Fl_Window* window_ = nullptr;
};

}  // namespace quillark::fltk

#endif  // QUILLARK_PLATFORM_FLTK_FLTK_FOLDER_DIALOG_H_
