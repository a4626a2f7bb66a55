#include "platform/fltk/fltk_settings.h"

#include <FL/Fl.H>

namespace quillark::fltk {

namespace {

// FLTK 1.3 offers no switch for it: whether the options were read, and the options, are private statics.
// Names in an explicit instantiation are exempt from access checking, so the template below may take their
// addresses and hand them to the friend function.
struct FltkStatics {
  unsigned char* options_read;
  unsigned char* options;
};

FltkStatics GetFltkStatics();

template <unsigned char* kOptionsRead, unsigned char (*kOptions)[Fl::OPTION_LAST]>
struct StaticsAccess {
  friend FltkStatics GetFltkStatics() { return {kOptionsRead, *kOptions}; }
};

template struct StaticsAccess<&Fl::options_read_, &Fl::options_>;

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
}

}  // namespace quillark::fltk
