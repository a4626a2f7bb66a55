/*
 * Guards every raster allocation. CheckPictureSize refuses negative or oversized sides, and
 * MakeRaster runs that check before taking width x height x 4 bytes, turns a failed allocation
 * into an Error and fills every pixel with one colour.
 */
#include "platform/picture/raster.h"

#include <new>

#include "common/error.h"

namespace quillark {

namespace {

std::string SizeText(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

void CheckPictureSize(const std::string& context, int64_t width, int64_t height) {
  // Negative sides are checked first, so -1 x 20000 reports kInvalidArgument rather than
  // kUnsupported.
  if (width < 0 || height < 0) {
    throw MakeError(ErrorKind::kInvalidArgument, context,
                    "negative picture size (" + SizeText(width, height) + ")");
  }
  if (width > kMaxPictureSide || height > kMaxPictureSide) {
    throw MakeError(ErrorKind::kUnsupported, context, "picture too large (" + SizeText(width, height) + ")");
  }
}

Raster MakeRaster(const std::string& context, int width, int height, uint32_t rgba) {
  CheckPictureSize(context, width, height);
  Raster r;
  r.width = width;
  r.height = height;
  // Both sides are at most 2^14, so the byte count is at most 2^30 and cannot overflow size_t.
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  try {
    r.rgba.resize(pixels * 4);
  } catch (const std::bad_alloc&) {
    throw MakeError(ErrorKind::kIo, context, "out of memory for " + SizeText(width, height) + " picture");
  }
  // The colour is split low byte first: 0xFF0000FF gives red 255, green 0, blue 0 and alpha 255.
  const uint8_t px[4] = {static_cast<uint8_t>(rgba), static_cast<uint8_t>(rgba >> 8),
                         static_cast<uint8_t>(rgba >> 16), static_cast<uint8_t>(rgba >> 24)};
  // resize already fills with zeros, so a colour of 0 needs no loop.
  if (rgba != 0) {
    for (size_t i = 0; i < pixels; ++i) {
      uint8_t* p = &r.rgba[i * 4];
      p[0] = px[0];
      p[1] = px[1];
      p[2] = px[2];
      p[3] = px[3];
    }
  }
  return r;
}

}  // namespace quillark
