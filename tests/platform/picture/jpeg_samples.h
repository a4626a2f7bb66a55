// JPEG files that our encoder never writes, made in the tests through the codec library itself: progressive
// pictures, CMYK and YCCK pictures as print software stores them, and damaged or crafted variants of them.
#ifndef QUILLARK_TESTS_PLATFORM_PICTURE_JPEG_SAMPLES_H_
#define QUILLARK_TESTS_PLATFORM_PICTURE_JPEG_SAMPLES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/picture/graphic.h"

namespace quillark::test_support {

// The raster's colours (alpha ignored) at quality 95 without subsampling: baseline (one scan) or progressive
// (the library's standard script, 10 scans).
std::vector<uint8_t> EncodeRgbJpeg(const Raster& r, bool progressive);

// How 4-channel samples are stored.
enum class CmykLayout {
  kYcckAdobe,  // YCCK with Adobe's marker, as print software writes it: inverted
  kCmykAdobe,  // CMYK with Adobe's marker: inverted
  kCmykPlain,  // CMYK without the marker: the ink as it is
};

// A width x height picture of ink amounts, 4 bytes a pixel (cyan, magenta, yellow, black; 0 is no ink), in
// `layout`, at quality 95 without subsampling.
std::vector<uint8_t> EncodeCmykJpeg(int width, int height, const std::vector<uint8_t>& ink,
                                    CmykLayout layout);

// Where each scan lies: from its start-of-scan marker to the marker after its entropy-coded data.
struct ScanSpan {
  size_t begin, end;
};
std::vector<ScanSpan> Scans(const std::vector<uint8_t>& jpeg);

// A copy of `jpeg` whose scan `index` is followed by `times` copies of itself.
std::vector<uint8_t> RepeatScan(const std::vector<uint8_t>& jpeg, size_t index, int times);

// A copy of a progressive `jpeg` whose scan `index` asks for a spectral band that ends before it starts,
// which the decoder refuses when it reaches that scan; the header stays readable.
std::vector<uint8_t> BreakScan(const std::vector<uint8_t>& jpeg, size_t index);

}  // namespace quillark::test_support

#endif  // QUILLARK_TESTS_PLATFORM_PICTURE_JPEG_SAMPLES_H_
