// What every picture of the window is to the components: a size and, when drawn, RGBA pixels. JPEG, PNG and
// bitmap pictures implement it; the components and the window backend see only this.
#ifndef QUILLARK_PLATFORM_PICTURE_GRAPHIC_H_
#define QUILLARK_PLATFORM_PICTURE_GRAPHIC_H_

#include <cstdint>
#include <memory>
#include <vector>

namespace quillark {

// Pixels in rows from the top, 4 bytes each: red, green, blue, alpha (255 opaque), not premultiplied.
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes
};

class TGraphic {
 public:
  virtual ~TGraphic() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The picture's pixels at its own size.
  virtual Raster ToRaster() const = 0;
  virtual std::unique_ptr<TGraphic> Clone() const = 0;
};

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_PICTURE_GRAPHIC_H_
