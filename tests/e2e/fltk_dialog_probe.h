// What the test build tells about an open folder dialog (FLTK's file chooser), found among the program's
// windows as the one that holds a file list.
#ifndef QUILLARK_TESTS_E2E_FLTK_DIALOG_PROBE_H_
#define QUILLARK_TESTS_E2E_FLTK_DIALOG_PROBE_H_

#include <string>

namespace quillark::e2e {

// "none" while no dialog is shown; otherwise "types=T name=N path=P": T and N are 1 when the file-type list
// and the file-name box are on view, 0 when hidden; P is the text the file-name box holds without a final "/"
// (the chooser keeps the folder it shows or the entry selected there, hidden or not).
std::string DialogState();

// "X Y", a screen point on `what` of the open dialog: "ok", "cancel", or the name of an entry of its file
// list (scrolled into view first); an "error: ..." line when there is none.
std::string DialogPoint(const std::string& what);

}  // namespace quillark::e2e

#endif  // QUILLARK_TESTS_E2E_FLTK_DIALOG_PROBE_H_
