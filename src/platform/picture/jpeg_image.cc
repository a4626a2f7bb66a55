#include "platform/picture/jpeg_image.h"

#include <turbojpeg.h>

#include <new>

#include "common/error.h"
#include "platform/picture/bitmap.h"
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
  name_ = name;
  jpeg_.assign(data.begin(), data.end());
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
  // Warnings (data cut short, a bad marker after the picture) leave a usable picture, as other viewers show
  // it.
  if (tjDecompress2(h.get(), jpeg_.data(), jpeg_.size(), r.rgba.data(), w, 0, ht, TJPF_RGBA, 0) != 0 &&
      tjGetErrorCode(h.get()) != TJERR_WARNING) {
    throw MakeError(ErrorKind::kCorrupt, name_, "cannot decode JPEG picture (" + TjError(h.get()) + ")");
  }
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
}

Raster TJPEGImage::ToRaster() const {
  if (!jpeg_.empty()) return Decode(1);
  return pixels_;
}

Raster TJPEGImage::ToRasterCovering(int width, int height) const {
  if (jpeg_.empty()) return pixels_;
  for (int denom : {8, 4, 2}) {
    const tjscalingfactor factor = {1, denom};
    if (TJSCALED(width_, factor) >= width && TJSCALED(height_, factor) >= height) return Decode(denom);
  }
  return Decode(1);
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const { return std::make_unique<TJPEGImage>(*this); }

}  // namespace quillark
