/*
 * Decodes PNG data through libpng's simplified API: the header is read first and its size checked,
 * then the whole image is decoded straight into a new RGBA raster. That raster replaces the held
 * pixels only after decoding succeeds, so a throw at any step leaves the picture as it was.
 */
#include "platform/picture/png_image.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "common/error.h"
#include "platform/picture/picture_file.h"
#include "platform/picture/raster.h"

namespace quillark {

namespace {

// libpng's simplified reader keeps its longjmp inside the library and reports through image.message, so no
// jump crosses our frames.
struct PngReader {
  png_image image;
  PngReader() {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
  }
  // Runs on every way out of LoadFromBytes, thrown ones included, so libpng's state is released
  // whatever step failed.
  ~PngReader() { png_image_free(&image); }
};

}  // namespace

void TPngImage::LoadFromFile(const std::string& path) { LoadFromBytes(ReadPictureFile(path, path), path); }

void TPngImage::LoadFromBytes(std::span<const uint8_t> data, const std::string& name) {
  PngReader reader;
  if (!png_image_begin_read_from_memory(&reader.image, data.data(), data.size())) {
    throw MakeError(ErrorKind::kCorrupt, name,
                    std::string("not a PNG picture (") + reader.image.message + ")");
  }
  CheckPictureSize(name, reader.image.width, reader.image.height);
  // Asking for PNG_FORMAT_RGBA has libpng convert every colour type and bit depth to 8-bit RGBA,
  // the layout MakeRaster allocates.
  reader.image.format = PNG_FORMAT_RGBA;
  Raster r = MakeRaster(name, static_cast<int>(reader.image.width), static_cast<int>(reader.image.height), 0);
  // A row stride of 0 lets libpng derive the stride from width and format, which gives the tightly
  // packed rows of the raster.
  if (!png_image_finish_read(&reader.image, nullptr, r.rgba.data(), 0, nullptr)) {
    throw MakeError(ErrorKind::kCorrupt, name,
                    std::string("cannot decode PNG picture (") + reader.image.message + ")");
  }
  pixels_ = std::move(r);
}

}  // namespace quillark
