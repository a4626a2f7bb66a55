// Safe allocation of pixel rasters. Every picture size that comes from a file or a caller passes through here
// before memory is taken, so a damaged or hostile header gives an error instead of a huge allocation or an
// overflowing width * height * 4.
#ifndef QUILLARK_PLATFORM_PICTURE_RASTER_H_
#define QUILLARK_PLATFORM_PICTURE_RASTER_H_

#include <cstdint>
#include <string>

#include "platform/picture/graphic.h"

namespace quillark {

// The largest width or height we hold in memory: 16384 * 16384 * 4 bytes is 1 GiB.
inline constexpr int kMaxPictureSide = 16384;

// Raises Error(kUnsupported) "`context`: picture too large (W x H)" when a side exceeds kMaxPictureSide, and
// Error(kInvalidArgument) when a side is negative.
void CheckPictureSize(const std::string& context, int64_t width, int64_t height);

// A raster of width x height pixels, each set to `rgba` (red in the low byte). Checks the size as above and
// turns a failed allocation into Error(kIo) "`context`: out of memory for W x H picture".
Raster MakeRaster(const std::string& context, int width, int height, uint32_t rgba);

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_PICTURE_RASTER_H_
