/*
 * Measures text through FLTK's drawing layer, with the font and height the real window uses.
 */
#include "tests/e2e/fltk_font_probe.h"

#include <FL/fl_draw.H>

#include <cmath>

#include "platform/fltk/fltk_look.h"

namespace quillark::e2e {

int TextWidth(const TFont& font, const std::string& text) {
  // fl_width measures in the font last set, so the font must be selected first.
  fl_font(fltk::FlFontFor(font), font.Height);
  // A width of 41.2 pixels becomes 42.
  return static_cast<int>(std::ceil(fl_width(text.c_str(), static_cast<int>(text.size()))));
}

}  // namespace quillark::e2e
