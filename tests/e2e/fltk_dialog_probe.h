// What the test build tells about the open folder dialog, read from its widget tree: the dialog is the
// program's shown window that holds a list browser.
#ifndef QUILLARK_TESTS_E2E_FLTK_DIALOG_PROBE_H_
#define QUILLARK_TESTS_E2E_FLTK_DIALOG_PROBE_H_

#include <string>

namespace quillark::e2e {

// "none" while no dialog is shown; otherwise "path=[P] confirm=C up=U": P is the text of the path box, C and
// U are 1 when the confirm and the up button can be used, 0 when not.
std::string DialogState();

// The list's lines as shown, each followed by "|"; the selected one marked with a leading "*".
std::string DialogEntries();

// Every text of the dialog's own (labels, tooltips, the items of choice lists), each followed by "|" and led
// by "+" when it is on view, "-" when its control is hidden; symbols drawn in place of a label are left out.
std::string DialogTexts();

// "X Y", a screen point on `what` of the open dialog: "confirm", "cancel", "up", "path", or a line of its
// list (scrolled into view first); an "error: ..." line when there is none.
std::string DialogPoint(const std::string& what);

}  // namespace quillark::e2e

#endif  // QUILLARK_TESTS_E2E_FLTK_DIALOG_PROBE_H_
