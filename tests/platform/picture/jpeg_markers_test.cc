#include "platform/picture/jpeg_markers.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_pictures.h"
#include "tests/platform/picture/jpeg_samples.h"

namespace quillark {
namespace {

using test_support::CmykLayout;
using test_support::EncodeCmykJpeg;
using test_support::EncodeRgbJpeg;
using test_support::MakePattern;

// Busy pixels, so that the entropy-coded data holds stuffed FF bytes.
Raster Noise(int w, int h) {
  return MakePattern(w, h, [](int x, int y) -> uint32_t {
    return 0xFF000000u | static_cast<uint32_t>((x * 7919 + y * 104729 + x * y * 31) & 0xFFFFFF);
  });
}

JpegMarkers Read(const std::vector<uint8_t>& bytes) { return ReadJpegMarkers(bytes); }

TEST(JpegMarkers, CountsTheScansTheEncoderWrote) {
  const std::vector<uint8_t> baseline = EncodeRgbJpeg(Noise(64, 48), false);
  const std::vector<uint8_t> progressive = EncodeRgbJpeg(Noise(64, 48), true);
  EXPECT_EQ(Read(baseline).scans, 1);
  EXPECT_EQ(Read(progressive).scans, 10);
  EXPECT_EQ(Read(test_support::RepeatScan(progressive, 9, 25)).scans, 35);
  EXPECT_FALSE(Read(progressive).adobe);
  // Bytes after the end of the image are not the picture's.
  std::vector<uint8_t> trailing = baseline;
  trailing.insert(trailing.end(), progressive.begin(), progressive.end());
  EXPECT_EQ(Read(trailing).scans, 1);
}

TEST(JpegMarkers, FindsAdobesSegment) {
  const std::vector<uint8_t> ink(8 * 8 * 4, 0);
  EXPECT_TRUE(Read(EncodeCmykJpeg(8, 8, ink, CmykLayout::kYcckAdobe)).adobe);
  EXPECT_TRUE(Read(EncodeCmykJpeg(8, 8, ink, CmykLayout::kCmykAdobe)).adobe);
  EXPECT_FALSE(Read(EncodeCmykJpeg(8, 8, ink, CmykLayout::kCmykPlain)).adobe);
}

TEST(JpegMarkers, CutOrForeignBytesNeverReadPastTheEnd) {
  // Every cut of a progressive file finds at most its scans; run under a sanitizer, no read leaves the span.
  const std::vector<uint8_t> progressive = EncodeRgbJpeg(Noise(32, 32), true);
  for (size_t n = 0; n <= progressive.size(); ++n) {
    const std::vector<uint8_t> cut(progressive.begin(), progressive.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_LE(Read(cut).scans, 10) << n;
  }
  EXPECT_EQ(Read({'G', 'I', 'F', '8'}).scans, 0);
  // A segment length below its own two bytes ends the walk.
  EXPECT_EQ(Read({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xDA, 0x00, 0x02}).scans, 0);
  // Fill bytes before a marker, and a length that reaches past the end.
  EXPECT_EQ(Read({0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xDA, 0x00, 0x02, 0x12, 0xFF, 0xDA, 0x7F, 0xFF}).scans, 2);
}

}  // namespace
}  // namespace quillark
