/*
 * TBitmap holds a Raster and owns a TCanvas that refers back to it. StretchDraw resamples any
 * TGraphic to the target rectangle's size and blends it into that raster, cut to the bitmap's
 * bounds.
 */
#include "platform/picture/bitmap.h"

#include <algorithm>

#include "platform/picture/jpeg_image.h"
#include "platform/picture/raster.h"
#include "platform/picture/resample.h"

namespace quillark {

// The copy gets its own canvas, bound to the new bitmap.
TBitmap::TBitmap(const TBitmap& other) : pixels_(other.pixels_), canvas_(std::make_unique<TCanvas>(*this)) {}

void TBitmap::SetSize(int width, int height) { pixels_ = MakeRaster("bitmap", width, height, 0xFF000000u); }

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) {
  // Computed in 64 bits, so Right - Left cannot overflow int.
  const int64_t w = static_cast<int64_t>(rect.Right) - rect.Left;
  const int64_t h = static_cast<int64_t>(rect.Bottom) - rect.Top;
  if (w <= 0 || h <= 0 || graphic.Width() <= 0 || graphic.Height() <= 0) return;
  CheckPictureSize("stretch draw", w, h);

  // A JPEG is decoded at a reduced scale first when that still covers the target: less to decode and shrink.
  const auto* jpeg = dynamic_cast<const TJPEGImage*>(&graphic);
  const Raster source =
      jpeg ? jpeg->ToRasterCovering(static_cast<int>(w), static_cast<int>(h)) : graphic.ToRaster();
  const Raster drawn = Resample(source, static_cast<int>(w), static_cast<int>(h));

  Raster& dst = bitmap_.pixels_;
  // Clipped to the bitmap. Source indices are offsets from the rectangle's corner, so a rectangle
  // starting at a negative position still samples the right pixels.
  const int x0 = std::max(rect.Left, 0), x1 = static_cast<int>(std::min<int64_t>(rect.Right, dst.width));
  const int y0 = std::max(rect.Top, 0), y1 = static_cast<int>(std::min<int64_t>(rect.Bottom, dst.height));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint8_t* s = &drawn.rgba[(static_cast<size_t>(y - rect.Top) * w + (x - rect.Left)) * 4];
      uint8_t* d = &dst.rgba[(static_cast<size_t>(y) * dst.width + x) * 4];
      const unsigned sa = s[3];
      if (sa == 255) {
        std::copy(s, s + 4, d);
        continue;
      }
      // Source over destination, straight (not premultiplied) colours.
      const unsigned da = d[3] * (255 - sa) / 255;
      const unsigned oa = sa + da;
      for (int c = 0; c < 3; ++c)
        d[c] = oa == 0 ? 0 : static_cast<uint8_t>((s[c] * sa + d[c] * da + oa / 2) / oa);
      d[3] = static_cast<uint8_t>(oa);
    }
  }
}

}  // namespace quillark
