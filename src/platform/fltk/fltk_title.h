// A top-level window's title as the window manager reads it. FLTK writes the UTF-8 title into WM_NAME and
// WM_ICON_NAME typed as Latin-1 text, so a title with letters beyond ASCII shows garbled ("pakietÃ³w") where
// those are read; here they are written as X encodes text: Latin-1 when every letter has a code there,
// compound text otherwise. _NET_WM_NAME, which FLTK writes as UTF-8, stays.
#ifndef QUILLARK_PLATFORM_FLTK_FLTK_TITLE_H_
#define QUILLARK_PLATFORM_FLTK_FLTK_TITLE_H_

#include <FL/Fl_Window.H>

namespace quillark::fltk {

// Writes WM_NAME and WM_ICON_NAME of `window` from its label. Call it after FLTK has shown the window or
// changed its label; it does nothing while the window is not shown.
void FixTitleProperties(Fl_Window& window);

}  // namespace quillark::fltk

#endif  // QUILLARK_PLATFORM_FLTK_FLTK_TITLE_H_
