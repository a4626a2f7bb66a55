#include "platform/fltk/fltk_compose.h"

#include <gtest/gtest.h>

namespace quillark::fltk {
namespace {

Raster Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Raster out{w, h, {}};
  for (int i = 0; i < w * h; ++i) out.rgba.insert(out.rgba.end(), {r, g, b, a});
  return out;
}

TEST(ServerBounds, KeepsTheWindowWithinWhatTheServerTakes) {
  struct Case {
    const char* what;
    Rect form, expected;
  } cases[] = {
      {"a usual window as it is", {239, 134, 888, 500}, {239, 134, 888, 500}},
      {"the largest sides as they are", {0, 0, 32767, 32767}, {0, 0, 32767, 32767}},
      // A 1 x 16384 cover scaled to 65 % of a 1366-pixel screen: 888 x 14548992, whose height is 0 in 16
      // bits.
      {"a tall cover", {163, 91, 888, 14548992}, {163, 91, 888, 32767}},
      {"centred above the screen", {-200, -7274112, 70000, 14548992}, {-200, -32768, 32767, 32767}},
      {"no size", {40000, 5, 0, -3}, {32767, 5, 1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ServerBounds(c.form.x, c.form.y, c.form.w, c.form.h), c.expected) << c.what;
  }
}

TEST(PicturePlace, FollowsStretchCenterAndProportional) {
  const Rect control{5, 32, 441, 457};
  struct Case {
    const char* what;
    int pic_w, pic_h;
    PictureFit fit;
    Rect expected;
  } cases[] = {
      {"own size at the corner", 100, 50, {}, {5, 32, 100, 50}},
      {"stretched over the control", 100, 50, {true, false, false}, control},
      {"a large picture shrunk, proportions kept, centred", 512, 512, {false, true, true}, {5, 40, 441, 441}},
      {"a small picture never enlarged without stretch", 100, 50, {false, true, true}, {175, 235, 100, 50}},
      {"enlarged to fit with stretch", 100, 50, {true, false, true}, {5, 32, 441, 221}},
      {"centred, larger than the control", 500, 100, {false, true, false}, {-24, 210, 500, 100}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PicturePlace(c.pic_w, c.pic_h, control, c.fit), c.expected) << c.what;
  }
}

TEST(WrapRows, BreaksAfterBlanksAndInsideWordsTooLong) {
  // Every character 10 wide, a multi-byte one too.
  const auto ten = [](std::string_view) { return 10.0; };
  struct Case {
    const char* line;
    double width;
    std::vector<size_t> starts;
  } cases[] = {
      {"", 35, {0}},
      {"abc", 35, {0}},
      {"ab cd ef", 35, {0, 3, 6}},   // after the blank that fits
      {"ab cdefgh", 35, {0, 3, 6}},  // a word longer than a row breaks between characters
      {"abcdefgh", 35, {0, 3, 6}},
      {"ab ", 30, {0}},                          // a trailing blank needs no row of its own
      {"\xC4\x85\xC4\x85\xC4\x85", 25, {0, 4}},  // never inside a character
      {"abc", 5, {0, 1, 2}},                     // a row holds one character even when it is too wide
      {"a\xFF", 10, {0, 1}},                     // a stray byte is a character of its own
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapRows(c.line, c.width, ten), c.starts) << c.line << " at " << c.width;
  }
  // Proportional widths: "ii" fits where "mm" does not.
  const auto narrow_i = [](std::string_view g) { return g == "i" ? 3.0 : 10.0; };
  EXPECT_EQ(WrapRows("iiii mm", 15, narrow_i), (std::vector<size_t>{0, 5, 6}));
}

TEST(RgbFrame, BlendsByAlphaInsideClipAndFrameOnly) {
  RgbFrame frame(4, 3);
  frame.Fill({0, 0, 4, 3}, 0xFFFFFF);
  Raster half_red = Solid(3, 3, 255, 0, 0, 128);
  // Placed partly off the frame's left edge, clipped to columns 0..1.
  frame.Blend(half_red, -1, 0, {0, 0, 2, 2});
  EXPECT_EQ(frame.At(0, 0), 0xFF7F7Fu);
  EXPECT_EQ(frame.At(1, 1), 0xFF7F7Fu);
  EXPECT_EQ(frame.At(2, 0), 0xFFFFFFu);  // outside the clip
  EXPECT_EQ(frame.At(0, 2), 0xFFFFFFu);  // outside the clip
  frame.Blend(Solid(1, 1, 1, 2, 3, 255), 3, 2, {0, 0, 4, 3});
  EXPECT_EQ(frame.At(3, 2), 0x010203u);
  frame.Blend(Solid(1, 1, 0, 0, 0, 0), 3, 2, {0, 0, 4, 3});
  EXPECT_EQ(frame.At(3, 2), 0x010203u);  // fully see-through changes nothing
}

TEST(ScaleRaster, SeeThroughPixelsLendNoColour) {
  // Left half opaque red, right half see-through black: halved, the pixel is red at half alpha, not dark red.
  Raster src{2, 1, {255, 0, 0, 255, 0, 0, 0, 0}};
  Raster out = ScaleRaster(src, 1, 1);
  ASSERT_EQ(out.rgba.size(), 4u);
  EXPECT_EQ(out.rgba[0], 255);
  EXPECT_EQ(out.rgba[1], 0);
  EXPECT_EQ(out.rgba[3], 128);
  EXPECT_EQ(ScaleRaster(src, 0, 5).rgba.size(), 0u);
  EXPECT_EQ(ScaleRaster(Solid(3, 2, 9, 9, 9, 255), 6, 5).rgba.size(), 6u * 5 * 4);
}

TEST(ShapeMask, SolidWhereNotTheTransparentColourInXBitmapLayout) {
  ShapeMask mask(10, 2);  // 2 bytes a row
  ASSERT_EQ(mask.bytes_per_row(), 2);
  // A region reaching past the mask's right edge: pixels (8,1) and (9,1) are not white, (10,1) lies outside.
  const uint8_t pixels[] = {0, 0, 0, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF};
  mask.SetFromPixels({8, 1, 3, 1}, pixels, 0xFFFFFF);
  EXPECT_TRUE(mask.Solid(8, 1));
  EXPECT_TRUE(mask.Solid(9, 1));
  EXPECT_FALSE(mask.Solid(7, 1));
  EXPECT_EQ(mask.data()[3], 0x03);  // least significant bit first, second byte of the second row

  mask.SetSolid({-2, 0, 3, 1});
  EXPECT_EQ(mask.data()[0], 0x01);
  const uint8_t white[] = {0xFF, 0xFF, 0xFF};
  mask.SetFromPixels({0, 0, 1, 1}, white, 0xFFFFFF);
  EXPECT_FALSE(mask.Solid(0, 0));
}

}  // namespace
}  // namespace quillark::fltk
