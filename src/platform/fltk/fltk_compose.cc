/*
 * Works out the toolkit-free geometry and pixels of a window: rectangle overlap and union,
 * clamping a form's bounds to what the X server accepts, where and how large a picture lands in
 * its control, and where a text line breaks into rows. PicturePlace gives the target size that
 * ScaleRaster resamples a picture to. RgbFrame then composites with Fill and Blend, each clipped
 * to the frame through Rect::Intersect. ShapeMask turns RGB pixels into the window's one-bit
 * solid/see-through bits, each pixel compared with a single key colour.
 */
#include "platform/fltk/fltk_compose.h"

#include <algorithm>
#include <cmath>

namespace quillark::fltk {

// Edges are exclusive, so rectangles that only touch give an empty result.
Rect Rect::Intersect(const Rect& o) const {
  int l = std::max(x, o.x), t = std::max(y, o.y);
  int r = std::min(x + w, o.x + o.w), b = std::min(y + h, o.y + o.h);
  // Returns the default {0,0,0,0} rather than a negative size, so callers can loop over w and h
  // without a check.
  if (r <= l || b <= t) return {};
  return {l, t, r - l, b - t};
}

Rect Rect::Union(const Rect& o) const {
  if (o.Empty()) return *this;
  if (Empty()) return o;
  int l = std::min(x, o.x), t = std::min(y, o.y);
  int r = std::max(x + w, o.x + o.w), b = std::max(y + h, o.y + o.h);
  return {l, t, r - l, b - t};
}

// Clamping only, no error: a width of 0 becomes 1 and 40000 becomes kMaxServerSide.
Rect ServerBounds(int left, int top, int width, int height) {
  return {std::clamp(left, kMinServerCoordinate, kMaxServerCoordinate),
          std::clamp(top, kMinServerCoordinate, kMaxServerCoordinate), std::clamp(width, 1, kMaxServerSide),
          std::clamp(height, 1, kMaxServerSide)};
}

Rect PicturePlace(int pic_w, int pic_h, const Rect& control, const PictureFit& fit) {
  int w = pic_w, h = pic_h;
  // Traced: a 200x100 picture in a 100x100 control without stretch gives ratio min(0.5, 1.0) =
  // 0.5, so 100x50; with center, y moves down by 25. A picture with a zero side skips scaling and
  // keeps its own size.
  if (fit.proportional && pic_w > 0 && pic_h > 0) {
    double ratio = std::min(static_cast<double>(control.w) / pic_w, static_cast<double>(control.h) / pic_h);
    if (!fit.stretch) ratio = std::min(ratio, 1.0);  // without stretch a small picture is never enlarged
    w = static_cast<int>(std::lround(pic_w * ratio));
    h = static_cast<int>(std::lround(pic_h * ratio));
  } else if (fit.stretch) {
    w = control.w;
    h = control.h;
  }
  int x = control.x, y = control.y;
  if (fit.center) {
    x += (control.w - w) / 2;
    y += (control.h - h) / 2;
  }
  return {x, y, w, h};
}

Raster ScaleRaster(const Raster& src, int w, int h) {
  Raster out;
  // A zero or negative size on either side yields the default empty raster.
  if (w <= 0 || h <= 0 || src.width <= 0 || src.height <= 0) return out;
  if (w == src.width && h == src.height) return src;
  out.width = w;
  out.height = h;
  out.rgba.resize(static_cast<size_t>(w) * h * 4);
  // Each output pixel averages the source area it covers (a box filter), so shrinking does not alias; growing
  // then degrades to nearest-pixel blocks, which no picture of the window needs smoothed.
  double sx = static_cast<double>(src.width) / w, sy = static_cast<double>(src.height) / h;
  for (int oy = 0; oy < h; ++oy) {
    // Traced for columns with src.width 10 and w 4 (sx 2.5): ox 1 covers source 2 to 4, ox 3
    // covers 7 to 9. The max forces at least one source pixel when enlarging; the min keeps the
    // last span inside the source.
    int y0 = static_cast<int>(oy * sy), y1 = std::max(y0 + 1, static_cast<int>((oy + 1) * sy));
    y1 = std::min(y1, src.height);
    for (int ox = 0; ox < w; ++ox) {
      int x0 = static_cast<int>(ox * sx), x1 = std::max(x0 + 1, static_cast<int>((ox + 1) * sx));
      x1 = std::min(x1, src.width);
      // Colours are averaged weighted by alpha, so see-through pixels lend no colour to a blended edge.
      uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
      for (int y = y0; y < y1; ++y) {
        const uint8_t* p = &src.rgba[(static_cast<size_t>(y) * src.width + x0) * 4];
        for (int x = x0; x < x1; ++x, p += 4) {
          // Each product is at most 255*255; the 64-bit sums leave room for any source area an
          // output pixel can cover.
          r += p[0] * p[3];
          g += p[1] * p[3];
          b += p[2] * p[3];
          a += p[3];
          ++n;
        }
      }
      uint8_t* q = &out.rgba[(static_cast<size_t>(oy) * w + ox) * 4];
      if (a == 0) {
        q[0] = q[1] = q[2] = q[3] = 0;
      } else {
        // Adding half the divisor rounds to nearest instead of truncating.
        q[0] = static_cast<uint8_t>((r + a / 2) / a);
        q[1] = static_cast<uint8_t>((g + a / 2) / a);
        q[2] = static_cast<uint8_t>((b + a / 2) / a);
        // Alpha is the plain mean over all n covered pixels, so a half-transparent block keeps its
        // coverage.
        q[3] = static_cast<uint8_t>((a + n / 2) / n);
      }
    }
  }
  return out;
}

// Negative sizes become 0, giving an empty buffer that Fill and Blend clip to nothing.
RgbFrame::RgbFrame(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), rgb_(static_cast<size_t>(width_) * height_ * 3) {}

uint32_t RgbFrame::At(int x, int y) const {
  const uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
  return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

void RgbFrame::Fill(const Rect& r, uint32_t rgb) {
  Rect c = r.Intersect({0, 0, width_, height_});
  for (int y = c.y; y < c.y + c.h; ++y) {
    uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + c.x) * 3];
    for (int x = 0; x < c.w; ++x, p += 3) {
      p[0] = static_cast<uint8_t>(rgb >> 16);
      p[1] = static_cast<uint8_t>(rgb >> 8);
      p[2] = static_cast<uint8_t>(rgb);
    }
  }
}

void RgbFrame::Blend(const Raster& src, int dx, int dy, const Rect& clip) {
  // The three-way intersection means the source and destination pointers below never leave either
  // buffer.
  Rect c = Rect{dx, dy, src.width, src.height}.Intersect(clip).Intersect({0, 0, width_, height_});
  for (int y = c.y; y < c.y + c.h; ++y) {
    const uint8_t* s = &src.rgba[(static_cast<size_t>(y - dy) * src.width + (c.x - dx)) * 4];
    uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + c.x) * 3];
    for (int x = 0; x < c.w; ++x, s += 4, p += 3) {
      unsigned a = s[3];
      if (a == 0) continue;
      if (a == 255) {
        p[0] = s[0];
        p[1] = s[1];
        p[2] = s[2];
        continue;
      }
      // Standard "over" blending with rounding: with alpha 128, source 255 over 0 gives (32640 +
      // 127) / 255 = 128.
      for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((s[k] * a + p[k] * (255 - a) + 127) / 255);
    }
  }
}

ShapeMask::ShapeMask(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bits_(static_cast<size_t>((width_ + 7) / 8) * height_) {}

bool ShapeMask::Solid(int x, int y) const {
  // Bit x % 8 of the row's byte, least significant first, matching the X bitmap layout.
  return (bits_[static_cast<size_t>(y) * bytes_per_row() + x / 8] >> (x % 8)) & 1;
}

void ShapeMask::Set(int x, int y, bool solid) {
  uint8_t& byte = bits_[static_cast<size_t>(y) * bytes_per_row() + x / 8];
  uint8_t bit = static_cast<uint8_t>(1u << (x % 8));
  byte = solid ? (byte | bit) : (byte & ~bit);
}

void ShapeMask::SetFromPixels(const Rect& region, const uint8_t* rgb, uint32_t see_through) {
  Rect c = region.Intersect({0, 0, width_, height_});
  for (int y = c.y; y < c.y + c.h; ++y) {
    // The source row offset is measured from region's own origin, because `rgb` holds only the
    // region's pixels, not the clipped part's.
    const uint8_t* p = rgb + (static_cast<size_t>(y - region.y) * region.w + (c.x - region.x)) * 3;
    for (int x = c.x; x < c.x + c.w; ++x, p += 3) {
      uint32_t pixel = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
      Set(x, y, pixel != see_through);
    }
  }
}

void ShapeMask::SetSolid(const Rect& r) {
  Rect c = r.Intersect({0, 0, width_, height_});
  for (int y = c.y; y < c.y + c.h; ++y) {
    for (int x = c.x; x < c.x + c.w; ++x) Set(x, y, true);
  }
}

std::vector<size_t> WrapRows(std::string_view line, double width,
                             const std::function<double(std::string_view)>& char_width) {
  // The length of the UTF-8 sequence that starts with `lead`; a stray byte counts as one character.
  auto sequence = [](unsigned char lead) -> size_t {
    // Lead bytes from 0xF8 up fall to the next test and count as one byte, as do continuation
    // bytes 0x80 to 0xBF.
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
  };
  std::vector<size_t> starts{0};
  size_t row = 0;
  while (row < line.size()) {
    double x = 0;
    size_t i = row, after_blank = std::string_view::npos;
    while (i < line.size()) {
      // The min keeps a sequence cut off at the end of the line within the string.
      const size_t len = std::min(sequence(static_cast<unsigned char>(line[i])), line.size() - i);
      const std::string_view glyph = line.substr(i, len);
      const double w = char_width(glyph);
      // `i > row` lets the first character of a row through even if wider than `width`, so each
      // row advances and the loop ends.
      if (x + w > width && i > row) {
        // A blank that does not fit hangs past the end of its row rather than start the next.
        if (glyph == " ") after_blank = i + len;
        break;
      }
      x += w;
      i += len;
      if (glyph == " ") after_blank = i;
    }
    // The rest fits on this row, so no new start is added.
    if (i >= line.size()) break;
    // Breaks after the last blank seen; with none, the word is split at the character that did not
    // fit.
    row = after_blank != std::string_view::npos ? after_blank : i;
    starts.push_back(row);
  }
  return starts;
}

}  // namespace quillark::fltk
