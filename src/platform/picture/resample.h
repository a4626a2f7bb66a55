// Stretching and shrinking of rasters with a Catmull-Rom cubic: sharp enough for photographs, cheap, and
// exact at 1:1. Shrinking widens the filter by the scale so that every source pixel contributes (no
// aliasing). Colours are weighted by alpha, so transparent pixels lend no colour to their opaque neighbours.
#ifndef QUILLARK_PLATFORM_PICTURE_RESAMPLE_H_
#define QUILLARK_PLATFORM_PICTURE_RESAMPLE_H_

#include "platform/picture/graphic.h"

namespace quillark {

// `src` resampled to width x height. An empty source or target gives an empty raster of the target size
// (transparent black). Raises Error as MakeRaster does for a target it refuses.
Raster Resample(const Raster& src, int width, int height);

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_PICTURE_RESAMPLE_H_
