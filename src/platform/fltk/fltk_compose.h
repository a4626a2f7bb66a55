// The toolkit-free half of the real window: where a picture lands in its control, how pictures are blended into
// one RGB frame, and the one-bit see-through mask taken from a drawn frame. Kept apart from the FLTK code so that
// it is tested headless.
#ifndef QUILLARK_PLATFORM_FLTK_FLTK_COMPOSE_H_
#define QUILLARK_PLATFORM_FLTK_FLTK_COMPOSE_H_

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/picture/graphic.h"

namespace quillark::fltk {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;

  bool Empty() const { return w <= 0 || h <= 0; }
  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  Rect Intersect(const Rect& o) const;
  // The smallest rectangle holding both; an empty one adds nothing.
  Rect Union(const Rect& o) const;
  bool operator==(const Rect&) const = default;
};

// The X protocol carries a window's or pixmap's width and height in 16 bits, the server draws with signed
// 16-bit coordinates and refuses pixmaps wider or higher than 32767. A form may ask for any size: its window
// is kept within these bounds, as a window system clamps a window to what it can show instead of failing.
inline constexpr int kMaxServerSide = 32767;
inline constexpr int kMinServerCoordinate = -32768;
inline constexpr int kMaxServerCoordinate = 32767;

// The window's place for a form at `left`, `top` with the client size `width` x `height`: each side 1 to
// kMaxServerSide, the corner within the server's coordinates.
Rect ServerBounds(int left, int top, int width, int height);

// How a picture control draws its picture.
struct PictureFit {
  bool stretch = false;       // over the whole control
  bool center = false;        // centred in the control
  bool proportional = false;  // shrunk (or, with stretch, grown) to fit with its proportions kept
};

// The rectangle, in the control's coordinates' frame, that a picture of `pic_w` x `pic_h` covers in `control`.
// It may reach past the control; drawing clips it.
Rect PicturePlace(int pic_w, int pic_h, const Rect& control, const PictureFit& fit);

// `src` resampled to `w` x `h` (bilinear, each output pixel from the source area it covers); a copy when the size
// is the same. An empty raster for a target or source of no pixels.
Raster ScaleRaster(const Raster& src, int w, int h);

// Where a line of text breaks into rows no wider than `width`: the byte offset at which each row starts, the
// first being 0. A row breaks after its last blank (one blank may hang past the width); a word wider than a
// row breaks between characters, and every row holds at least one character. `char_width` measures one
// character, given its UTF-8 bytes.
std::vector<size_t> WrapRows(std::string_view line, double width,
                             const std::function<double(std::string_view)>& char_width);

// An RGB frame of the window's client area, 3 bytes a pixel, rows from the top.
class RgbFrame {
 public:
  RgbFrame(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  const uint8_t* data() const { return rgb_.data(); }
  // The pixel as 0xRRGGBB. REQUIRES: inside the frame.
  uint32_t At(int x, int y) const;

  // Fills the part of `r` inside the frame with 0xRRGGBB.
  void Fill(const Rect& r, uint32_t rgb);
  // Blends `src`, placed with its top-left corner at (dx, dy), over the frame by its alpha, inside `clip` and
  // the frame only.
  void Blend(const Raster& src, int dx, int dy, const Rect& clip);

 private:
  int width_;
  int height_;
  std::vector<uint8_t> rgb_;
};

// The window's shape: one bit a pixel, set where the window is solid. Laid out as an X bitmap (rows padded to
// whole bytes, least significant bit first), so it goes to the server as it is.
class ShapeMask {
 public:
  ShapeMask(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  int bytes_per_row() const { return (width_ + 7) / 8; }
  const uint8_t* data() const { return bits_.data(); }
  bool Solid(int x, int y) const;

  // Sets the bits of `region` from `rgb` (3 bytes a pixel, `region.w` pixels a row, the region's pixels only):
  // solid wherever the pixel is not `see_through` (0xRRGGBB). The part of `region` outside the mask is skipped.
  void SetFromPixels(const Rect& region, const uint8_t* rgb, uint32_t see_through);
  // Makes the part of `r` inside the mask solid.
  void SetSolid(const Rect& r);

 private:
  void Set(int x, int y, bool solid);

  int width_;
  int height_;
  std::vector<uint8_t> bits_;
};

}  // namespace quillark::fltk

#endif  // QUILLARK_PLATFORM_FLTK_FLTK_COMPOSE_H_
