// The folder chooser: a file-open dialog whose file controls are hidden, so the user moves through folders and
// confirms one.
#ifndef QUILLARK_WINDOW_DIRECTORY_H_
#define QUILLARK_WINDOW_DIRECTORY_H_

#include <string>

#include "platform/vcl/dialogs.h"  // TOpenDialog, and CDM_HIDECONTROL with which the controls are hidden
#include "platform/vcl/vcl_types.h"

namespace quillark {

// Control identifiers of the file-open dialog, in the order they are hidden.
inline constexpr int cmb1 = 0x470;   // list of file types
inline constexpr int stc2 = 0x441;   // its label
inline constexpr int cmb13 = 0x47C;  // file-name box
inline constexpr int edt1 = 0x480;   // file-name field of the older dialog style
inline constexpr int stc3 = 0x442;   // label of the file-name box

// Hides the dialog's file controls when the dialog is shown.
class TOpenDir : public TObject {
 public:
  TOpenDialog* Dialog = nullptr;  // not owned; set before the dialog is shown
  // The dialog's OnShow: asks the dialog's window to hide the five controls above, in that order, whatever
  // style the dialog has; a control the dialog lacks is passed over.
  void HideControls(TObject* Sender);
};

// Opens the dialog in `Dir`. True when the user confirmed it; `Dir` then holds the folder part of the chosen
// name, up to and including its last "\" or ":" (empty when it has neither). False otherwise, `Dir` untouched.
// An error of the dialog passes on, after both objects are released.
bool GimmeDir(std::string& Dir);

}  // namespace quillark

#endif  // QUILLARK_WINDOW_DIRECTORY_H_
