#include "platform/fltk/fltk_title.h"

#include <FL/x.H>
#include <X11/Xutil.h>

namespace quillark::fltk {

void FixTitleProperties(Fl_Window& window) {
  if (!window.shown() || window.parent() != nullptr) return;
  char* list[] = {const_cast<char*>(window.label() != nullptr ? window.label() : "")};
  XTextProperty property{};
  // Success, or a count of letters without a code, which are then written as a stand-in; below it, nothing.
  if (Xutf8TextListToTextProperty(fl_display, list, 1, XStdICCTextStyle, &property) < Success) return;
  XSetWMName(fl_display, fl_xid(&window), &property);
  XSetWMIconName(fl_display, fl_xid(&window), &property);
  XFree(property.value);
}

}  // namespace quillark::fltk
