#include "platform/fltk/fltk_settings.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Preferences.H>

namespace quillark::fltk {

namespace {

// FLTK 1.3 offers no switch for either: whether the options were read, the options, and the chooser's
// settings are private statics. Names in an explicit instantiation are exempt from access checking, so the
// template below may take their addresses and hand them to the friend function.
struct FltkStatics {
  unsigned char* options_read;
  unsigned char* options;
  Fl_Preferences** chooser_settings;
};

FltkStatics GetFltkStatics();

template <unsigned char* kOptionsRead, unsigned char (*kOptions)[Fl::OPTION_LAST], Fl_Preferences** kChooser>
struct StaticsAccess {
  friend FltkStatics GetFltkStatics() { return {kOptionsRead, *kOptions, kChooser}; }
};

template struct StaticsAccess<&Fl::options_read_, &Fl::options_, &Fl_File_Chooser::prefs_>;

}  // namespace

void KeepFltkSettingsInMemory() {
  const FltkStatics statics = GetFltkStatics();
  if (*statics.options_read == 0) {
    // FLTK's defaults when no preference file sets an option.
    statics.options[Fl::OPTION_ARROW_FOCUS] = 0;
    statics.options[Fl::OPTION_VISIBLE_FOCUS] = 1;
    statics.options[Fl::OPTION_DND_TEXT] = 1;
    statics.options[Fl::OPTION_SHOW_TOOLTIPS] = 1;
    statics.options[Fl::OPTION_FNFC_USES_GTK] = 1;
    *statics.options_read = 1;
  }
  // A group of FLTK's run-time settings, which belong to no file; kept for the program's life, as FLTK keeps
  // the chooser settings it would make itself.
  if (*statics.chooser_settings == nullptr) {
    *statics.chooser_settings = new Fl_Preferences(static_cast<Fl_Preferences*>(nullptr), "filechooser");
  }
}

}  // namespace quillark::fltk
