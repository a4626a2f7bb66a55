#include "platform/picture/resample.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "common/error.h"
#include "platform/picture/raster.h"

namespace quillark {

namespace {

// Catmull-Rom: the cubic of Keys with a = -0.5 (B = 0, C = 0.5 in the Mitchell-Netravali family).
float CatmullRom(float x) {
  x = std::fabs(x);
  if (x < 1.0f) return (1.5f * x - 2.5f) * x * x + 1.0f;
  if (x < 2.0f) return ((-0.5f * x + 2.5f) * x - 4.0f) * x + 2.0f;
  return 0.0f;
}

struct Tap {
  int index;
  float weight;
};

// For each of the `dst` output positions, the source pixels and their weights (summing to 1). Indices past an
// edge are folded onto the edge pixel.
std::vector<std::vector<Tap>> Taps(int src, int dst) {
  const double scale = static_cast<double>(src) / dst;
  const double stretch = std::max(scale, 1.0);  // filter widening when shrinking
  const double support = 2.0 * stretch;
  std::vector<std::vector<Tap>> taps(dst);
  for (int i = 0; i < dst; ++i) {
    const double center = (i + 0.5) * scale - 0.5;
    const int lo = static_cast<int>(std::floor(center - support)) + 1;
    const int hi = static_cast<int>(std::ceil(center + support)) - 1;
    float sum = 0.0f;
    for (int j = lo; j <= hi; ++j) {
      const float w = CatmullRom(static_cast<float>((j - center) / stretch));
      if (w == 0.0f) continue;
      taps[i].push_back({std::clamp(j, 0, src - 1), w});
      sum += w;
    }
    for (Tap& t : taps[i]) t.weight /= sum;
  }
  return taps;
}

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

namespace {

Raster ResampleUnchecked(const Raster& src, int width, int height) {
  Raster dst = MakeRaster("resample", width, height, 0);
  if (width == 0 || height == 0 || src.width == 0 || src.height == 0) return dst;

  // Horizontal pass into premultiplied floats, src.height rows of `width` pixels.
  const auto htaps = Taps(src.width, width);
  std::vector<float> mid(static_cast<size_t>(src.height) * width * 4);
  for (int y = 0; y < src.height; ++y) {
    const uint8_t* row = &src.rgba[static_cast<size_t>(y) * src.width * 4];
    float* out = &mid[static_cast<size_t>(y) * width * 4];
    for (int x = 0; x < width; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (const Tap& t : htaps[x]) {
        const uint8_t* p = row + static_cast<size_t>(t.index) * 4;
        const float wa = t.weight * p[3];
        r += wa * p[0];
        g += wa * p[1];
        b += wa * p[2];
        a += wa;
      }
      out[x * 4 + 0] = r;
      out[x * 4 + 1] = g;
      out[x * 4 + 2] = b;
      out[x * 4 + 3] = a;
    }
  }

  // Vertical pass, then back from premultiplied to straight colour.
  const auto vtaps = Taps(src.height, height);
  std::vector<float> acc(static_cast<size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (const Tap& t : vtaps[y]) {
      const float* row = &mid[static_cast<size_t>(t.index) * width * 4];
      for (size_t k = 0; k < acc.size(); ++k) acc[k] += t.weight * row[k];
    }
    uint8_t* out = &dst.rgba[static_cast<size_t>(y) * width * 4];
    for (int x = 0; x < width; ++x) {
      const float a = acc[x * 4 + 3];
      const uint8_t alpha = ToByte(a);
      out[x * 4 + 3] = alpha;
      if (alpha == 0) continue;  // fully transparent: colour stays 0
      for (int c = 0; c < 3; ++c) out[x * 4 + c] = ToByte(acc[x * 4 + c] / a);
    }
  }
  return dst;
}

}  // namespace

Raster Resample(const Raster& src, int width, int height) {
  try {
    return ResampleUnchecked(src, width, height);
  } catch (const std::bad_alloc&) {
    throw MakeError(
        ErrorKind::kIo, "resample",
        "out of memory for " + std::to_string(width) + " x " + std::to_string(height) + " picture");
  }
}

}  // namespace quillark
