// Small pictures made in the tests themselves.
#ifndef QUILLARK_TESTS_PLATFORM_PICTURE_TEST_PICTURES_H_
#define QUILLARK_TESTS_PLATFORM_PICTURE_TEST_PICTURES_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/picture/bitmap.h"
#include "platform/picture/graphic.h"
#include "platform/picture/jpeg_image.h"

namespace quillark::test_support {

// A picture over a raster the test fills, to draw known pixels with StretchDraw.
class RasterPicture : public TGraphic {
 public:
  explicit RasterPicture(Raster r) : r_(std::move(r)) {}
  int Width() const override { return r_.width; }
  int Height() const override { return r_.height; }
  Raster ToRaster() const override { return r_; }
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<RasterPicture>(*this); }

 private:
  Raster r_;
};

// A raster whose pixel (x, y) is color(x, y), packed as 0xAABBGGRR.
inline Raster MakePattern(int width, int height, const std::function<uint32_t(int, int)>& color) {
  Raster r{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t c = color(x, y);
      uint8_t* p = &r.rgba[(static_cast<size_t>(y) * width + x) * 4];
      for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(c >> (8 * k));
    }
  }
  return r;
}

inline uint32_t PixelAt(const Raster& r, int x, int y) {
  const uint8_t* p = &r.rgba[(static_cast<size_t>(y) * r.width + x) * 4];
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// JPEG bytes of the raster, through our own encoder (bitmap, Assign, JPEGNeeded).
inline std::vector<uint8_t> EncodeJpeg(const Raster& r) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(r.width, r.height);
  bitmap.Canvas().StretchDraw(Rect(0, 0, r.width, r.height), RasterPicture(r));
  TJPEGImage jpg;
  jpg.Assign(bitmap);
  jpg.JPEGNeeded();
  return jpg.jpeg_data();
}

}  // namespace quillark::test_support

#endif  // QUILLARK_TESTS_PLATFORM_PICTURE_TEST_PICTURES_H_
