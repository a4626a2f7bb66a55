// The window's compiled-in pictures: each decodes with the size the form expects, and none would turn
// see-through while the window's first frames make pure white transparent.
#include "resources/resources.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/picture/png_image.h"
#include "test_pictures.h"

namespace quillark {
namespace {

using test_support::PixelAt;

struct Expected {
  const char* name;
  int width, height;
};

constexpr Expected kPictures[] = {
    {"bnInstallNormal", 151, 50}, {"bnInstallHover", 151, 50},
    {"bnInstallActive", 151, 50}, {"bnInstallDisable", 151, 50},
    {"bnCloseNormal", 151, 50},   {"bnCloseHover", 151, 50},
    {"bnCloseActive", 151, 50},   {"bnCloseDisable", 151, 50},
    {"MasterError", 512, 512},    {"icon", 256, 256},
};

TEST(Resources, EveryPictureDecodesAtItsSizeWithNoPureWhite) {
  for (const Expected& e : kPictures) {
    TPngImage png;
    ASSERT_NO_THROW(png.LoadFromBytes(Resource(e.name), e.name)) << e.name;
    EXPECT_EQ(png.Width(), e.width) << e.name;
    EXPECT_EQ(png.Height(), e.height) << e.name;
    const Raster r = png.ToRaster();
    int pure_white = 0;
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) pure_white += (PixelAt(r, x, y) & 0x00FFFFFFu) == 0x00FFFFFFu;
    EXPECT_EQ(pure_white, 0) << e.name;
    // Soft corners and a transparent ground: the top-left pixel shows what lies behind.
    EXPECT_EQ(PixelAt(r, 0, 0) >> 24, 0u) << e.name;
  }
  EXPECT_TRUE(Resource("nothing").empty());
}

}  // namespace
}  // namespace quillark
