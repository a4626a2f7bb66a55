#include "platform/picture/jpeg_image.h"

#include <turbojpeg.h>

#include <new>

#include "common/error.h"
#include "platform/picture/bitmap.h"
#include "platform/picture/jpeg_markers.h"
#include "platform/picture/picture_file.h"
#include "platform/picture/raster.h"

namespace quillark {

namespace {

struct TjDeleter {
  void operator()(void* h) const { tjDestroy(h); }
};
using TjHandle = std::unique_ptr<void, TjDeleter>;

struct TjFreer {
  void operator()(unsigned char* p) const { tjFree(p); }
};

TjHandle NewHandle(tjhandle h, const std::string& name) {
  if (h == nullptr)
    throw MakeError(ErrorKind::kIo, name, std::string("JPEG codec: ") + tjGetErrorStr2(nullptr));
  return TjHandle(h);
}

std::string TjError(void* h) { return tjGetErrorStr2(h); }

// Every decode stops past the library's own bound on scans, should it count more than the marker walk did.
constexpr int kDecodeFlags = TJFLAG_LIMITSCANS;

// CMYK samples, 4 bytes a pixel, to RGBA in place: each colour is its complement's share of white left by
// the black ink, (255 - c) * (255 - k) / 255. Inverted samples already hold 255 - ink.
void CmykToRgba(Raster& r, bool inverted) {
  const size_t pixels = static_cast<size_t>(r.width) * static_cast<size_t>(r.height);
  for (size_t i = 0; i < pixels; ++i) {
    uint8_t* p = &r.rgba[i * 4];
    unsigned keep[4];
    for (int k = 0; k < 4; ++k) keep[k] = inverted ? p[k] : 255u - p[k];
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((keep[c] * keep[3] + 127) / 255);
    p[3] = 255;
  }
}

}  // namespace

void TJPEGImage::LoadFromFile(const std::string& path, const std::string& name) {
  LoadFromBytes(ReadPictureFile(path, name), name);
}

void TJPEGImage::LoadFromBytes(std::span<const uint8_t> data, const std::string& name) {
  TjHandle h = NewHandle(tjInitDecompress(), name);
  int width = 0, height = 0, subsamp = 0, colorspace = 0;
  if (tjDecompressHeader3(h.get(), data.data(), data.size(), &width, &height, &subsamp, &colorspace) != 0) {
    throw MakeError(ErrorKind::kCorrupt, name, "not a JPEG picture (" + TjError(h.get()) + ")");
  }
  if (width <= 0 || height <= 0) throw MakeError(ErrorKind::kCorrupt, name, "not a JPEG picture (no size)");
  CheckPictureSize(name, width, height);
  const JpegMarkers markers = ReadJpegMarkers(data);
  if (markers.scans > kMaxScans) {
    throw MakeError(ErrorKind::kUnsupported, name,
                    "too many scans in JPEG picture (" + std::to_string(markers.scans) + ", at most " +
                        std::to_string(kMaxScans) + ")");
  }
  name_ = name;
  jpeg_.assign(data.begin(), data.end());
  cmyk_ = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
  inverted_ = markers.adobe;
  pixels_ = Raster();
  has_pixels_ = false;
  width_ = width;
  height_ = height;
}

Raster TJPEGImage::Decode(int scale_denom) const {
  TjHandle h = NewHandle(tjInitDecompress(), name_);
  const tjscalingfactor factor = {1, scale_denom};
  const int w = TJSCALED(width_, factor);
  const int ht = TJSCALED(height_, factor);
  Raster r = MakeRaster(name_, w, ht, 0);
  // The library converts YCCK to CMYK but CMYK to no RGB: that step is ours. Both formats take 4 bytes.
  const int format = cmyk_ ? TJPF_CMYK : TJPF_RGBA;
  // Warnings (data cut short, a bad marker after the picture) leave a usable picture, as other viewers show
  // it.
  const int rc =
      tjDecompress2(h.get(), jpeg_.data(), jpeg_.size(), r.rgba.data(), w, 0, ht, format, kDecodeFlags);
  if (rc != 0 && tjGetErrorCode(h.get()) != TJERR_WARNING) {
    throw MakeError(ErrorKind::kCorrupt, name_, "cannot decode JPEG picture (" + TjError(h.get()) + ")");
  }
  if (cmyk_) CmykToRgba(r, inverted_);
  return r;
}

void TJPEGImage::DIBNeeded() {
  if (has_pixels_ || jpeg_.empty()) return;
  pixels_ = Decode(1);
  has_pixels_ = true;
}

void TJPEGImage::Assign(const TBitmap& bitmap) {
  jpeg_.clear();
  jpeg_.shrink_to_fit();
  cmyk_ = false;
  inverted_ = false;
  pixels_ = bitmap.ToRaster();
  has_pixels_ = true;
  width_ = pixels_.width;
  height_ = pixels_.height;
}

void TJPEGImage::JPEGNeeded() {
  if (!jpeg_.empty() || !has_pixels_) return;
  TjHandle h = NewHandle(tjInitCompress(), name_);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const int rc = tjCompress2(h.get(), pixels_.rgba.data(), pixels_.width, 0, pixels_.height, TJPF_RGBA, &out,
                             &size, TJSAMP_420, kDefaultQuality, 0);
  std::unique_ptr<unsigned char, TjFreer> owned(out);
  if (rc != 0)
    throw MakeError(ErrorKind::kInvalidArgument, name_,
                    "cannot encode JPEG picture (" + TjError(h.get()) + ")");
  jpeg_.assign(out, out + size);
  // What is shown is the encoding, with its losses.
  pixels_ = Decode(1);
}

Raster TJPEGImage::ToRaster() const {
  if (has_pixels_) return pixels_;
  return Decode(1);
}

Raster TJPEGImage::ToRasterCovering(int width, int height) const {
  if (has_pixels_) return pixels_;
  for (int denom : {8, 4, 2}) {
    const tjscalingfactor factor = {1, denom};
    if (TJSCALED(width_, factor) >= width && TJSCALED(height_, factor) >= height) return Decode(denom);
  }
  return Decode(1);
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const { return std::make_unique<TJPEGImage>(*this); }

}  // namespace quillark
