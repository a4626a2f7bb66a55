// A bitmap in memory with a canvas that draws other pictures stretched onto it, as the cover's scaling needs.
#ifndef QUILLARK_PLATFORM_PICTURE_BITMAP_H_
#define QUILLARK_PLATFORM_PICTURE_BITMAP_H_

#include <memory>

#include "platform/picture/graphic.h"

namespace quillark {

// Left and top inside, right and bottom outside, as the class library counts.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

inline TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }

// Only the 32-bit form is used; every bitmap holds 32 bits a pixel whatever is set.
enum TPixelFormat { pf32bit };

class TBitmap;

class TCanvas {
 public:
  explicit TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // Draws the whole of `graphic`, stretched or shrunk to fill `rect`, over the bitmap (alpha blended); what
  // falls outside the bitmap is cut off. An empty or inverted rectangle draws nothing. Raises Error when the
  // picture cannot be decoded or the rectangle is larger than we hold.
  void StretchDraw(const TRect& rect, const TGraphic& graphic);

 private:
  TBitmap& bitmap_;
};

class TBitmap : public TGraphic {
 public:
  TBitmap() : canvas_(std::make_unique<TCanvas>(*this)) {}
  TBitmap(const TBitmap& other);
  TBitmap& operator=(const TBitmap&) = delete;

  TPixelFormat PixelFormat() const { return pf32bit; }
  void SetPixelFormat(TPixelFormat) {}
  // Resizes to width x height opaque black pixels. Raises Error as MakeRaster does for a size it refuses.
  void SetSize(int width, int height);
  TCanvas& Canvas() { return *canvas_; }

  int Width() const override { return pixels_.width; }
  int Height() const override { return pixels_.height; }
  Raster ToRaster() const override { return pixels_; }
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TBitmap>(*this); }

 private:
  friend class TCanvas;
  Raster pixels_;
  std::unique_ptr<TCanvas> canvas_;  // refers to this bitmap, so it is not copied
};

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_PICTURE_BITMAP_H_
