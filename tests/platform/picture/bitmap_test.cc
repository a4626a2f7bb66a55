/*
 * Checks TBitmap through its sizing, its canvas's StretchDraw of a picture wrapped from a Raster,
 * and ToRaster readback. Pixels compare as 32-bit values whose top byte is alpha and whose low
 * byte is red, as the tests' own checks show. Tests build a fresh bitmap each time, because its
 * starting content is the black that blends and clipping are measured against.
 */
#include "platform/picture/bitmap.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "platform/picture/raster.h"
#include "test_pictures.h"

namespace quillark {
namespace {

using test_support::MakePattern;
using test_support::PixelAt;
using test_support::RasterPicture;

// Each call starts from a new bitmap, so what is drawn lands on the opaque black shown by
// NewBitmapIsOpaqueBlack.
Raster Draw(const Raster& src, int w, int h) {
  TBitmap bitmap;
  bitmap.SetSize(w, h);
  bitmap.Canvas().StretchDraw(Rect(0, 0, w, h), RasterPicture(src));
  return bitmap.ToRaster();
}

// Colour channels are zero and alpha is full, so anything drawn later blends over black.
TEST(Bitmap, NewBitmapIsOpaqueBlack) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(3, 2);
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(bitmap.Height(), 2);
  const Raster r = bitmap.ToRaster();
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(r, x, y), 0xFF000000u);
}

TEST(Bitmap, SameSizeDrawCopiesExactly) {
  // Red is x * 37 (at most 222) and green is y * 51 (at most 204), so every pixel differs and
  // exact equality rules out any resampling at 1:1.
  const Raster src = MakePattern(7, 5, [](int x, int y) { return 0xFF000000u | (x * 37) | ((y * 51) << 8); });
  EXPECT_EQ(Draw(src, 7, 5).rgba, src.rgba);
}

TEST(Bitmap, FlatPictureStaysFlatAtAnySize) {
  const Raster src = MakePattern(7, 5, [](int, int) { return 0xFFC96325u; });
  // The sizes cover enlarging, shrinking to one pixel and unequal scales on the two axes, such as
  // 7 x 5 to 13 x 3.
  for (auto [w, h] : {std::pair{13, 3}, std::pair{1, 1}, std::pair{40, 40}, std::pair{7, 50}}) {
    const Raster r = Draw(src, w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(PixelAt(r, x, y), 0xFFC96325u) << w << "x" << h << " at " << x << "," << y;
  }
}

TEST(Bitmap, StretchAndShrinkKeepThePattern) {
  // 2 x 2 quadrants stretched to 8 x 8: each quadrant's outer corner keeps its colour.
  const Raster four =
      MakePattern(2, 2, [](int x, int y) { return (x == 0) == (y == 0) ? 0xFFFFFFFFu : 0xFF000000u; });
  const Raster big = Draw(four, 8, 8);
  EXPECT_EQ(PixelAt(big, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(big, 7, 0), 0xFF000000u);
  EXPECT_EQ(PixelAt(big, 0, 7), 0xFF000000u);
  EXPECT_EQ(PixelAt(big, 7, 7), 0xFFFFFFFFu);

  // Black left half, white right half, 16 x 16 shrunk to 4 x 2: dark on the left, light on the right.
  const Raster halves = MakePattern(16, 16, [](int x, int) { return x < 8 ? 0xFF000000u : 0xFFFFFFFFu; });
  // Each output column covers four source columns, so columns 0 and 1 come from black and 2 and 3
  // from white. The inner pair is only ordered, which leaves room for blur across the edge.
  const Raster small = Draw(halves, 4, 2);
  for (int y = 0; y < 2; ++y) {
    EXPECT_LT(PixelAt(small, 0, y) & 0xFF, 20u);
    EXPECT_GT(PixelAt(small, 3, y) & 0xFF, 235u);
    EXPECT_LT(PixelAt(small, 1, y) & 0xFF, PixelAt(small, 2, y) & 0xFF);
  }
}

TEST(Bitmap, TransparentPixelsLendNoColour) {
  // Transparent red beside opaque blue: no red may bleed into the stretched result.
  const Raster src = MakePattern(2, 1, [](int x, int) { return x == 0 ? 0x000000FFu : 0xFFFF0000u; });
  Raster r;
  {
    TBitmap bitmap;
    bitmap.SetSize(6, 1);
    bitmap.Canvas().StretchDraw(Rect(0, 0, 6, 1), RasterPicture(src));
    r = bitmap.ToRaster();
  }
  // Only the low (red) byte is checked: it stays zero even where the filter mixes the transparent
  // pixel with the blue one.
  for (int x = 0; x < 6; ++x) EXPECT_EQ(PixelAt(r, x, 0) & 0xFF, 0u) << "red at " << x;
  EXPECT_EQ(PixelAt(r, 0, 0), 0xFF000000u) << "transparent over black shows black";
  EXPECT_EQ(PixelAt(r, 5, 0), 0xFFFF0000u);
}

// White at alpha 0x80 over black gives 255 * 128 / 255, about 128, with rounding allowed. The
// bitmap stays opaque.
TEST(Bitmap, HalfTransparentBlendsOverTheBitmap) {
  const Raster white_half = MakePattern(1, 1, [](int, int) { return 0x80FFFFFFu; });
  const uint32_t p = PixelAt(Draw(white_half, 2, 2), 1, 1);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 128, 1);
  EXPECT_EQ(p >> 24, 255u);
}

TEST(Bitmap, DrawingIsClippedToTheBitmap) {
  const Raster white = MakePattern(3, 3, [](int, int) { return 0xFFFFFFFFu; });
  TBitmap bitmap;
  bitmap.SetSize(4, 4);
  bitmap.Canvas().StretchDraw(Rect(2, 2, 7, 9), RasterPicture(white));
  bitmap.Canvas().StretchDraw(Rect(-5, -5, -1, -1), RasterPicture(white));
  // Its right and bottom come before its left and top.
  bitmap.Canvas().StretchDraw(Rect(3, 3, 1, 1), RasterPicture(white));  // inverted: nothing
  const Raster r = bitmap.ToRaster();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(PixelAt(r, x, y), x >= 2 && y >= 2 ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
}

TEST(Bitmap, RefusesSizesLargerThanWeHold) {
  TBitmap bitmap;
  // kMaxPictureSide on one side is the largest size accepted, and a side one larger on either axis
  // is refused.
  EXPECT_NO_THROW(bitmap.SetSize(kMaxPictureSide, 1));
  for (auto [w, h] : {std::pair{kMaxPictureSide + 1, 1}, std::pair{1, kMaxPictureSide + 1}, std::pair{-1, 4},
                      std::pair{2147483647, 2147483647}}) {
    EXPECT_THROW(bitmap.SetSize(w, h), Error) << w << "x" << h;
  }
  bitmap.SetSize(2, 2);
  const Raster one = MakePattern(1, 1, [](int, int) { return 0xFFFFFFFFu; });
  // The canvas also refuses destinations far beyond any size a bitmap holds, including one whose
  // left edge is the lowest int.
  EXPECT_THROW(bitmap.Canvas().StretchDraw(Rect(0, 0, 2147483647, 2), RasterPicture(one)), Error);
  EXPECT_THROW(bitmap.Canvas().StretchDraw(Rect(-2147483647 - 1, 0, 2147483647, 2), RasterPicture(one)),
               Error);
}

}  // namespace
}  // namespace quillark
