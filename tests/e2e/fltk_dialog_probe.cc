/*
 * Reads the state of the program's open folder dialog from FLTK's widget tree for end-to-end tests
 * and answers in plain strings. Each public function first finds the dialog with OpenDialog, the
 * first shown window that holds an Fl_Hold_Browser. It then walks that window's widgets depth
 * first with Walk and Find to pick the path box, the return button, the up button or the list.
 * DialogPoint turns a widget or a list line into screen coordinates, reaching the browser's
 * protected item lookup through an explicit template instantiation.
 */
#include "tests/e2e/fltk_dialog_probe.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>

#include <cstring>
#include <functional>

namespace quillark::e2e {

namespace {

// Where an item of a browser lies is only known to the browser itself (find_item and item_text are
// protected); names in an explicit instantiation are exempt from access checking, so this hands them out.
struct BrowserInternals {
  // Member pointers to the browser's protected find_item and item_text, filled in by
  // GetBrowserInternals.
  void* (Fl_Browser_::*find_item)(int);
  const char* (Fl_Browser::*item_text)(void*) const;
};
// Declared here so that the friend defined inside BrowserAccess can be found and called from
// ordinary code.
BrowserInternals GetBrowserInternals();

template <void* (Fl_Browser_::*kFindItem)(int), const char* (Fl_Browser::*kItemText)(void*) const>
struct BrowserAccess {
  friend BrowserInternals GetBrowserInternals() { return {kFindItem, kItemText}; }
};
// This instantiation is the one place the protected members are named; it defines
// GetBrowserInternals with their addresses built in.
template struct BrowserAccess<&Fl_Browser_::find_item, &Fl_Browser::item_text>;

// Calls `visit` with every widget below `group`, depth first.
void Walk(Fl_Group& group, const std::function<void(Fl_Widget&)>& visit) {
  for (int i = 0; i < group.children(); ++i) {
    Fl_Widget* child = group.child(i);
    visit(*child);
    // A nested group's children are visited right after the group itself, so the order follows the
    // tree depth first.
    if (auto* inner = child->as_group()) Walk(*inner, visit);
  }
}

template <class W>
W* Find(Fl_Group& group, const std::function<bool(W&)>& accept = nullptr) {
  W* found = nullptr;
  Walk(group, [&](Fl_Widget& w) {
    auto* as = dynamic_cast<W*>(&w);
    // Only the first match is kept, though the walk goes on through the rest of the tree; a null
    // accept takes any widget of type W.
    if (found == nullptr && as != nullptr && (!accept || accept(*as))) found = as;
  });
  return found;
}

Fl_Window* OpenDialog() {
  for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w)) {
    // The first shown window with a hold browser counts as the dialog, and the program's other
    // windows are passed over.
    if (w->shown() && Find<Fl_Hold_Browser>(*w) != nullptr) return w;
  }
  return nullptr;
}

std::string Point(const Fl_Window& dialog, int x, int y) {
  // Widget coordinates are relative to the window, so the window's screen origin is added: a
  // widget at 10, 20 in a window at 300, 200 gives "310 220".
  return std::to_string(dialog.x_root() + x) + " " + std::to_string(dialog.y_root() + y);
}

std::string Middle(const Fl_Window& dialog, const Fl_Widget* w) {
  return w != nullptr ? Point(dialog, w->x() + w->w() / 2, w->y() + w->h() / 2) : "error: no such button";
}

Fl_Button* ButtonWithLabel(Fl_Window& dialog, const char* label) {
  return Find<Fl_Button>(
      dialog, [label](Fl_Button& b) { return b.label() != nullptr && std::strcmp(b.label(), label) == 0; });
}

Fl_Button* UpButton(Fl_Window& dialog) {
  // FLTK draws a label that starts with "@" as a symbol, and the first such button is taken as the
  // up button.
  return Find<Fl_Button>(dialog, [](Fl_Button& b) { return b.label() != nullptr && b.label()[0] == '@'; });
}

const char* Flag(bool on) { return on ? "1" : "0"; }

}  // namespace

std::string DialogState() {
  Fl_Window* dialog = OpenDialog();
  if (dialog == nullptr) return "none";
  Fl_Output* path = Find<Fl_Output>(*dialog);
  Fl_Button* confirm = Find<Fl_Return_Button>(*dialog);
  Fl_Button* up = UpButton(*dialog);
  // active_r is false when the button or any of its parents is deactivated, so a button inside an
  // inactive group reports 0.
  return std::string("path=[") + (path != nullptr ? path->value() : "") +
         "] confirm=" + Flag(confirm != nullptr && confirm->active_r()) +
         " up=" + Flag(up != nullptr && up->active_r());
}

std::string DialogEntries() {
  Fl_Window* dialog = OpenDialog();
  if (dialog == nullptr) return "error: no dialog";
  // Never null here, since OpenDialog returns only windows that hold a hold browser.
  Fl_Hold_Browser* list = Find<Fl_Hold_Browser>(*dialog);
  std::string out;
  for (int line = 1; line <= list->size(); ++line) {
    // Lines are numbered from 1, and value() is the number of the selected line.
    out += std::string(list->value() == line ? "*" : "") + list->text(line) + "|";
  }
  return out;
}

std::string DialogTexts() {
  Fl_Window* dialog = OpenDialog();
  if (dialog == nullptr) return "error: no dialog";
  std::string out;
  Walk(*dialog, [&](Fl_Widget& w) {
    const std::string mark = w.visible_r() ? "+" : "-";
    // Empty labels and symbol labels are left out.
    if (w.label() != nullptr && *w.label() != '\0' && *w.label() != '@') out += mark + w.label() + "|";
    if (w.tooltip() != nullptr) out += mark + w.tooltip() + "|";
    if (auto* choice = dynamic_cast<Fl_Choice*>(&w)) {
      for (int i = 0; i < choice->size(); ++i) {
        const char* text = choice->text(i);
        if (text != nullptr) out += mark + text + "|";
      }
    }
  });
  return out;
}

std::string DialogPoint(const std::string& what) {
  Fl_Window* dialog = OpenDialog();
  if (dialog == nullptr) return "error: no dialog";
  if (what == "confirm") return Middle(*dialog, Find<Fl_Return_Button>(*dialog));
  if (what == "cancel") return Middle(*dialog, ButtonWithLabel(*dialog, "Anuluj"));
  if (what == "up") return Middle(*dialog, UpButton(*dialog));
  if (what == "path") return Middle(*dialog, Find<Fl_Output>(*dialog));
  Fl_Hold_Browser* list = Find<Fl_Hold_Browser>(*dialog);
  for (int line = 1; line <= list->size(); ++line) {
    const char* text = list->text(line);
    if (text == nullptr || what != text) continue;
    // Scrolls the line to the top so it is on view before its rows are measured.
    list->topline(line);
    Fl::flush();  // the browser places its items when drawn
    const BrowserInternals internals = GetBrowserInternals();
    // The item's rows: the first and the last window row at which the list finds it.
    int top = -1, bottom = -1;
    // Asks find_item which item lies at each window row of the browser's box; the entry's rows are
    // those where that item's text matches.
    for (int y = list->y(); y < list->y() + list->h(); ++y) {
      void* item = (list->*internals.find_item)(y);
      const char* at = item != nullptr ? (list->*internals.item_text)(item) : nullptr;
      if (at != nullptr && std::strcmp(at, text) == 0) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
    if (top < 0) return "error: entry " + what + " not on view";
    // Aims at the middle row and a third of the width in: rows 120 to 135 give y 127.
    return Point(*dialog, list->x() + list->w() / 3, (top + bottom) / 2);
  }
  return "error: no entry " + what;
}

}  // namespace quillark::e2e
