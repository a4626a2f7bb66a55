// A PNG picture with its alpha channel, decoded at once from a file or from bytes in memory (the window's own
// pictures are compiled in).
#ifndef QUILLARK_PLATFORM_PICTURE_PNG_IMAGE_H_
#define QUILLARK_PLATFORM_PICTURE_PNG_IMAGE_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/picture/graphic.h"

namespace quillark {

class TPngImage : public TGraphic {
 public:
  // Reads and decodes the file (a host path); every PNG colour type becomes 8-bit RGBA. Raises Error naming
  // the file: kIo when it cannot be read, kCorrupt when it is no PNG or damaged, kUnsupported when it is
  // larger than we hold (raster.h). The picture is unchanged after an error.
  void LoadFromFile(const std::string& path);
  // The same over bytes in memory; `name` is the context of the error messages.
  void LoadFromBytes(std::span<const uint8_t> data, const std::string& name);

  int Width() const override { return pixels_.width; }
  int Height() const override { return pixels_.height; }
  Raster ToRaster() const override { return pixels_; }
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TPngImage>(*this); }

 private:
  Raster pixels_;
};

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_PICTURE_PNG_IMAGE_H_
