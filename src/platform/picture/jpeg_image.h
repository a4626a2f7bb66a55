// A JPEG picture as the window's cover uses it: it holds the file's JPEG data, or pixels, or both. Pixels
// come from decoding (DIBNeeded) or from a bitmap (Assign); JPEG data from a file or from encoding the pixels
// (JPEGNeeded). When both are there, the pixels are the JPEG data decoded, so drawing decodes nothing: a
// picture is decoded once, where it is loaded, and an error of the decoder reaches the caller there.
//
// Grey, RGB and YCbCr pictures are decoded as they are; CMYK and YCCK ones (pictures made for print) through
// CMYK, with the ink taken away from white. Adobe's programs store CMYK inverted and mark such a file with
// their APP14 segment: with that segment a sample is read as 255 - ink, without it as the ink itself.
#ifndef QUILLARK_PLATFORM_PICTURE_JPEG_IMAGE_H_
#define QUILLARK_PLATFORM_PICTURE_JPEG_IMAGE_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/picture/graphic.h"

namespace quillark {

class TBitmap;

class TJPEGImage : public TGraphic {
 public:
  // Quality of JPEGNeeded's encoding, the default of every picture.
  static constexpr int kDefaultQuality = 90;
  // The most scans a picture may have. Encoders write 1 to 4 scans for a sequential picture and about 10 (26
  // for CMYK) for a progressive one; each scan costs the decoder a pass over the whole picture, so a file of
  // a few kilobytes repeating one scan thousands of times would hold the window for minutes.
  static constexpr int kMaxScans = 100;

  // Reads the whole file (a host path) and parses its JPEG header; pixels held before are dropped. Raises
  // Error naming the file as `name` (the Windows path the logic knows it by), or as `path`: kIo when it
  // cannot be read, kCorrupt when it is no JPEG, kUnsupported when it is larger than we hold (raster.h) or has
  // more than kMaxScans scans.
  void LoadFromFile(const std::string& path) { LoadFromFile(path, path); }
  void LoadFromFile(const std::string& path, const std::string& name);
  // The same over bytes in memory; `name` is the context of the error messages.
  void LoadFromBytes(std::span<const uint8_t> data, const std::string& name);

  // Decodes the JPEG data to pixels at full size, at once, unless pixels are already there. Raises
  // Error(kCorrupt) when the data cannot be decoded; a picture cut short is no error (its rest is grey).
  void DIBNeeded();
  // Drops the JPEG data and takes a copy of the bitmap's pixels; Width and Height become the bitmap's.
  void Assign(const TBitmap& bitmap);
  // Encodes the pixels at kDefaultQuality when there is no JPEG data, and takes the encoding's own pixels;
  // otherwise does nothing.
  void JPEGNeeded();

  // The JPEG data, empty while the picture holds pixels only.
  const std::vector<uint8_t>& jpeg_data() const { return jpeg_; }
  bool has_pixels() const { return has_pixels_; }

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // The pixels when held, else the JPEG data decoded. Alpha is 255.
  Raster ToRaster() const override;
  std::unique_ptr<TGraphic> Clone() const override;

  // For drawing into a smaller area: the pixels when held; else the JPEG data decoded at the smallest of the
  // decoder's scales 1/8, 1/4, 1/2 and 1 that still covers width x height, so the resampler has less to
  // shrink.
  Raster ToRasterCovering(int width, int height) const;

 private:
  Raster Decode(int scale_denom) const;

  std::string name_;           // the file, for error messages
  std::vector<uint8_t> jpeg_;  // the JPEG data as read or encoded
  bool cmyk_ = false;          // CMYK or YCCK samples
  bool inverted_ = false;      // CMYK samples stored as 255 - ink
  Raster pixels_;              // valid when has_pixels_
  bool has_pixels_ = false;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_PICTURE_JPEG_IMAGE_H_
