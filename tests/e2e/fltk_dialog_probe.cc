#include "tests/e2e/fltk_dialog_probe.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>

#include <cstring>

namespace quillark::e2e {

namespace {

// Where an item of a browser lies is only known to the browser itself (find_item and item_text are
// protected); names in an explicit instantiation are exempt from access checking, so this hands them out.
struct BrowserInternals {
  void* (Fl_Browser_::*find_item)(int);
  const char* (Fl_Browser::*item_text)(void*) const;
};
BrowserInternals GetBrowserInternals();

template <void* (Fl_Browser_::*kFindItem)(int), const char* (Fl_Browser::*kItemText)(void*) const>
struct BrowserAccess {
  friend BrowserInternals GetBrowserInternals() { return {kFindItem, kItemText}; }
};
template struct BrowserAccess<&Fl_Browser_::find_item, &Fl_Browser::item_text>;

template <class W>
W* Find(Fl_Group& group, bool (*accept)(W&) = nullptr) {
  for (int i = 0; i < group.children(); ++i) {
    Fl_Widget* child = group.child(i);
    if (auto* found = dynamic_cast<W*>(child); found != nullptr && (accept == nullptr || accept(*found))) {
      return found;
    }
    if (auto* inner = child->as_group()) {
      if (W* found = Find<W>(*inner, accept)) return found;
    }
  }
  return nullptr;
}

Fl_Window* OpenDialog() {
  for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w)) {
    if (w->shown() && Find<Fl_File_Browser>(*w) != nullptr) return w;
  }
  return nullptr;
}

std::string Point(const Fl_Window& dialog, int x, int y) {
  return std::to_string(dialog.x_root() + x) + " " + std::to_string(dialog.y_root() + y);
}

std::string Middle(const Fl_Window& dialog, const Fl_Widget& w) {
  return Point(dialog, w.x() + w.w() / 2, w.y() + w.h() / 2);
}

}  // namespace

std::string DialogState() {
  Fl_Window* dialog = OpenDialog();
  if (dialog == nullptr) return "none";
  Fl_Choice* types = Find<Fl_Choice>(*dialog);
  Fl_File_Input* name = Find<Fl_File_Input>(*dialog);
  auto on_view = [](Fl_Widget* w) { return w != nullptr && w->visible_r() ? "1" : "0"; };
  std::string path = name != nullptr ? name->value() : "";
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return std::string("types=") + on_view(types) + " name=" + on_view(name) + " path=" + path;
}

std::string DialogPoint(const std::string& what) {
  Fl_Window* dialog = OpenDialog();
  if (dialog == nullptr) return "error: no dialog";
  if (what == "ok") {
    Fl_Return_Button* ok = Find<Fl_Return_Button>(*dialog);
    return ok != nullptr ? Middle(*dialog, *ok) : "error: no OK button";
  }
  if (what == "cancel") {
    Fl_Button* cancel = Find<Fl_Button>(*dialog, [](Fl_Button& b) {
      return b.label() != nullptr && std::strstr(b.label(), "Cancel") != nullptr;
    });
    return cancel != nullptr ? Middle(*dialog, *cancel) : "error: no Cancel button";
  }
  Fl_File_Browser* list = Find<Fl_File_Browser>(*dialog);
  for (int line = 1; line <= list->size(); ++line) {
    const char* text = list->text(line);
    if (text == nullptr || (what != text && what + "/" != text)) continue;
    list->topline(line);
    Fl::flush();  // the browser places its items when drawn
    const BrowserInternals internals = GetBrowserInternals();
    // The item's rows: the first and the last window row at which the list finds it.
    int top = -1, bottom = -1;
    for (int y = list->y(); y < list->y() + list->h(); ++y) {
      void* item = (list->*internals.find_item)(y);
      const char* at = item != nullptr ? (list->*internals.item_text)(item) : nullptr;
      if (at != nullptr && std::strcmp(at, text) == 0) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
    if (top < 0) return "error: entry " + what + " not on view";
    return Point(*dialog, list->x() + list->w() / 3, (top + bottom) / 2);
  }
  return "error: no entry " + what;
}

}  // namespace quillark::e2e
