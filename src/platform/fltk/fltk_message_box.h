// The application's message box: an error sign, the text, and an OK button, modal over the program's windows.
// The text is wrapped so that the box fits on the screen: no wider than three quarters of it, and no taller
// than it (text that would not fit is cut at the bottom edge, as the platform's boxes do).
#ifndef QUILLARK_PLATFORM_FLTK_FLTK_MESSAGE_BOX_H_
#define QUILLARK_PLATFORM_FLTK_FLTK_MESSAGE_BOX_H_

#include <string>

namespace quillark::fltk {

// Shows the box and returns when it is closed (OK, Return, Escape or the window manager's close request).
void RunMessageBox(const std::string& title, const std::string& text);

}  // namespace quillark::fltk

#endif  // QUILLARK_PLATFORM_FLTK_FLTK_MESSAGE_BOX_H_
