#include "platform/fltk/fltk_look.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <string>

namespace quillark::fltk {
namespace {

TEST(FlFontFor, TheNamedFaceWhenInstalledElseHelvetica) {
  EXPECT_EQ(FlFontFor(TFont{"No Such Family", 11, false}), FL_HELVETICA);
  EXPECT_EQ(FlFontFor(TFont{"No Such Family", 12, true}), FL_HELVETICA_BOLD);

  // Tahoma, the form's font, comes with fonts-wine, which scripts/setup.sh installs.
  ASSERT_TRUE(FontFamilyAvailable("Tahoma")) << "fonts-wine is not installed";
  const Fl_Font regular = FlFontFor(TFont{"Tahoma", 11, false});
  const Fl_Font bold = FlFontFor(TFont{"Tahoma", 12, true});
  EXPECT_GE(regular, FL_FREE_FONT);
  EXPECT_GE(bold, FL_FREE_FONT);
  EXPECT_NE(regular, bold);
  // FLTK's names carry the weight in their first letter.
  EXPECT_EQ(std::string(Fl::get_font(regular)), " Tahoma");
  EXPECT_EQ(std::string(Fl::get_font(bold)), "BTahoma");
  EXPECT_EQ(FlFontFor(TFont{"TAHOMA", 14, false}), regular)
      << "the size or the letters' case made a new face";
}

}  // namespace
}  // namespace quillark::fltk
