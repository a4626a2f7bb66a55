/*
 * Builds test JPEGs with libjpeg and edits them at the level of scans. Compress serves both the
 * RGB and the CMYK encoders. Scans finds each SOS segment together with its entropy-coded data.
 * RepeatScan and BreakScan use those spans to make files with extra scans or with a scan whose
 * header cannot be decoded.
 */
#include "tests/platform/picture/jpeg_samples.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdlib>
#include <stdexcept>

namespace quillark::test_support {

namespace {

// Compresses `rows` (each `components` bytes a pixel) with `setup` applied after the library's defaults.
template <class Setup>
std::vector<uint8_t> Compress(int width, int height, int components, J_COLOR_SPACE in_space,
                              const std::vector<uint8_t>& pixels, Setup setup) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);  // a test's own input is valid: the library's exit() on error will do
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output buffer. Its bytes are copied into the vector before the buffer is
  // freed with free.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  c.in_color_space = in_space;
  // Defaults first, so that quality and then setup (colour space, progression) override them
  // rather than being reset.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  setup(c);
  // Every component is sampled 1 x 1, with no subsampling. This is set after setup, so it covers
  // however many components the chosen colour space gave.
  for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    // libjpeg takes a non-const row pointer. One row is written per call, at next_scanline.
    JSAMPROW row = const_cast<JSAMPROW>(&pixels[static_cast<size_t>(c.next_scanline) * width * components]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return bytes;
}

}  // namespace

std::vector<uint8_t> EncodeRgbJpeg(const Raster& r, bool progressive) {
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(r.width) * r.height * 3);
  // Only the first three bytes of each four are kept, dropping alpha.
  for (size_t i = 0; i < r.rgba.size(); i += 4) rgb.insert(rgb.end(), &r.rgba[i], &r.rgba[i] + 3);
  return Compress(r.width, r.height, 3, JCS_RGB, rgb, [progressive](jpeg_compress_struct& c) {
    if (progressive) jpeg_simple_progression(&c);
  });
}

std::vector<uint8_t> EncodeCmykJpeg(int width, int height, const std::vector<uint8_t>& ink,
                                    CmykLayout layout) {
  std::vector<uint8_t> samples = ink;
  if (layout != CmykLayout::kCmykPlain) {
    // The Adobe layouts get their samples inverted (255 - s). The plain layout keeps the ink as
    // given.
    for (uint8_t& s : samples) s = static_cast<uint8_t>(255 - s);
  }
  return Compress(width, height, 4, JCS_CMYK, samples, [layout](jpeg_compress_struct& c) {
    // With JCS_YCCK, libjpeg converts the CMYK input to YCCK as it encodes.
    jpeg_set_colorspace(&c, layout == CmykLayout::kYcckAdobe ? JCS_YCCK : JCS_CMYK);
    c.write_Adobe_marker = layout != CmykLayout::kCmykPlain;
  });
}

std::vector<ScanSpan> Scans(const std::vector<uint8_t>& jpeg) {
  std::vector<ScanSpan> scans;
  size_t pos = 2;
  // The walk starts after SOI. It stops at EOI (FF D9), at a byte that opens no marker, or where
  // fewer than four bytes remain.
  while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF && jpeg[pos + 1] != 0xD9) {
    // The big-endian length counts its own two bytes but not the marker, hence pos + 2.
    const size_t end = pos + 2 + (jpeg[pos + 2] << 8 | jpeg[pos + 3]);
    if (jpeg[pos + 1] != 0xDA) {
      pos = end;
      continue;
    }
    size_t next = end;
    while (next + 1 < jpeg.size() &&
           !(jpeg[next] == 0xFF && jpeg[next + 1] != 0 && (jpeg[next + 1] < 0xD0 || jpeg[next + 1] > 0xD7))) {
      ++next;
    }
    scans.push_back({pos, next});
    pos = next;
  }
  return scans;
}

std::vector<uint8_t> RepeatScan(const std::vector<uint8_t>& jpeg, size_t index, int times) {
  const ScanSpan scan = Scans(jpeg).at(index);
  // The output is everything up to the end of the chosen scan, then the copies, then the rest. The
  // scan count rises by times.
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(scan.end));
  for (int i = 0; i < times; ++i) {
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(scan.begin),
               jpeg.begin() + static_cast<std::ptrdiff_t>(scan.end));
  }
  out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(scan.end), jpeg.end());
  return out;
}

std::vector<uint8_t> BreakScan(const std::vector<uint8_t>& jpeg, size_t index) {
  const ScanSpan scan = Scans(jpeg).at(index);
  std::vector<uint8_t> out = jpeg;
  // FF DA, length:2, Ns:1, Ns x (Cs:1, Td/Ta:1), Ss:1, Se:1, Ah/Al:1
  const size_t ss = scan.begin + 5 + 2 * out[scan.begin + 4];
  // Ss = 5 with Se = 2 makes the spectral band start after it ends.
  out[ss] = 5;
  out[ss + 1] = 2;
  return out;
}

}  // namespace quillark::test_support
