// How the components' fonts and colours become FLTK's.
//
// A font is drawn in the face the component names (Tahoma for the installer's form) when fontconfig knows
// that family, or when the Windows fonts that Debian's fonts-wine package ships hold it; those are added to
// this program's fonts on first use. Otherwise Helvetica stands in, bold for a bold font.
#ifndef QUILLARK_PLATFORM_FLTK_FLTK_LOOK_H_
#define QUILLARK_PLATFORM_FLTK_FLTK_LOOK_H_

#include <FL/Enumerations.H>

#include <cstdint>
#include <string>

#include "platform/vcl/vcl_types.h"

namespace quillark::fltk {

// The FLTK font that draws `font`'s face (name and weight); its size is font.Height pixels.
Fl_Font FlFontFor(const TFont& font);

// True when fontconfig lists a face of `family` (ASCII case ignored), after the Wine fonts that carry it were
// added.
bool FontFamilyAvailable(const std::string& family);

// `color` as 0xRRGGBB, system colours resolved.
uint32_t RgbOf(TColor color);
Fl_Color FlColorFor(TColor color);

}  // namespace quillark::fltk

#endif  // QUILLARK_PLATFORM_FLTK_FLTK_LOOK_H_
