/*
 * GimmeDir runs a file-open dialog that starts in the caller's folder. A TOpenDir helper, bound to
 * the dialog's OnShow, hides the dialog's file controls. When the user confirms, the folder part
 * of the returned name replaces `Dir`.
 */
#include "window/directory.h"

#include <memory>

#include "platform/sys/sysutils.h"

namespace quillark {

void TOpenDir::HideControls(TObject* /*Sender*/) {
  // The control identifiers belong to the dialog's top-level window, which is the parent of
  // Dialog's handle, so the hide messages go to that window.
  HWND dialog_window = GetParent(Dialog->Handle());
  for (int control : {cmb1, stc2, cmb13, edt1, stc3}) {
    SendMessageW(dialog_window, CDM_HIDECONTROL, static_cast<WPARAM>(control), 0);
  }
}

bool GimmeDir(std::string& Dir) {
  // Declared in creation order, so they are released in the reverse: OpenDir first, then the dialog.
  auto OpenDialog = std::make_unique<TOpenDialog>(nullptr);
  auto OpenDir = std::make_unique<TOpenDir>();

  OpenDir->Dialog = OpenDialog.get();
  OpenDialog->OnShow = [dir = OpenDir.get()](TObject* Sender) { dir->HideControls(Sender); };
  OpenDialog->SetFileName("*.");
  OpenDialog->SetFilter("*.");
  OpenDialog->SetTitle("Wybierz folder instalacji biblioteki");
  OpenDialog->SetOptions(OpenDialog->Options() | ofNoValidate);
  OpenDialog->SetInitialDir(Dir);
  if (!OpenDialog->Execute()) return false;
  Dir = ExtractFilePath(OpenDialog->FileName());
  return true;
}

}  // namespace quillark
