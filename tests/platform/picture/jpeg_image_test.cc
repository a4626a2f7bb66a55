/*
 * Checks TJPEGImage: loading reads the header only, DIBNeeded decodes, and ToRaster and
 * ToRasterCovering hand out pixels. JPEGNeeded encodes only pixels that came from a bitmap through
 * Assign. Errors carry a kind and a message that begins with the picture's name, and limits on
 * size and scan count apply at load. Pictures are encoded in memory by the jpeg_samples helpers.
 * They are written to a temporary folder only when a file path is needed.
 */
#include "platform/picture/jpeg_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/error.h"
#include "platform/picture/bitmap.h"
#include "platform/picture/raster.h"
#include "test_pictures.h"
#include "tests/platform/picture/jpeg_samples.h"

namespace quillark {
namespace {

using test_support::CmykLayout;
using test_support::EncodeJpeg;
using test_support::EncodeRgbJpeg;
using test_support::MakePattern;
using test_support::PixelAt;

// Four flat quadrants: red, green, blue, grey.
Raster Quadrants(int w, int h) {
  // Flat quadrants keep JPEG losses small, so each quadrant's centre can be checked against its
  // colour within a few steps. The low byte is red, so the first colour is red.
  return MakePattern(w, h, [w, h](int x, int y) -> uint32_t {
    if (y < h / 2) return x < w / 2 ? 0xFF0000E0u : 0xFF00E000u;
    return x < w / 2 ? 0xFFE00000u : 0xFF808080u;
  });
}

// Each of the four bytes, alpha included as k = 3, is compared on its own because JPEG is lossy.
void ExpectNear(uint32_t got, uint32_t want, int tolerance) {
  for (int k = 0; k < 4; ++k) {
    const int g = (got >> (8 * k)) & 0xFF, w = (want >> (8 * k)) & 0xFF;
    EXPECT_NEAR(g, w, tolerance) << "channel " << k << " of " << std::hex << got << " vs " << want;
  }
}

// Offset of the two-byte height in the first SOF0 segment (FF C0, length, precision, height, width).
size_t SofHeightOffset(const std::vector<uint8_t>& jpeg) {
  // The search starts after the two-byte SOI. The height follows the marker (2 bytes), the length
  // (2) and the precision (1), hence i + 5, and the width follows at i + 7.
  for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i + 5;
  }
  ADD_FAILURE() << "no SOF0 marker";
  return 0;
}

class TempDir {
 public:
  // mkdtemp makes a folder with a unique name. The destructor removes it with everything written
  // into it.
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "picture_test.XXXXXX").string();
    path_ = mkdtemp(templ.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  // Writes the bytes as given and returns the full path for LoadFromFile.
  std::string File(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string p = path_ + "/" + name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return p;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(JpegImage, RoundTripKeepsSizeAndColours) {
  const std::vector<uint8_t> bytes = EncodeJpeg(Quadrants(64, 48));
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);

  TJPEGImage jpg;
  jpg.LoadFromBytes(bytes, "round.jpg");
  EXPECT_EQ(jpg.Width(), 64);
  EXPECT_EQ(jpg.Height(), 48);
  // A picture still holding only its header has no pixels until DIBNeeded.
  EXPECT_FALSE(jpg.has_pixels()) << "loading reads the header only";
  jpg.DIBNeeded();
  EXPECT_TRUE(jpg.has_pixels());

  const Raster r = jpg.ToRaster();
  ASSERT_EQ(r.width, 64);
  ASSERT_EQ(r.height, 48);
  // These are the centres of the four 32 x 24 quadrants of the 64 x 48 picture.
  ExpectNear(PixelAt(r, 8, 8), 0xFF0000E0u, 8);
  ExpectNear(PixelAt(r, 56, 8), 0xFF00E000u, 8);
  ExpectNear(PixelAt(r, 8, 40), 0xFFE00000u, 8);
  ExpectNear(PixelAt(r, 56, 40), 0xFF808080u, 8);
}

TEST(JpegImage, JpegNeededKeepsTheFileDataAndEncodesOnlyPixels) {
  const std::vector<uint8_t> bytes = EncodeJpeg(Quadrants(32, 32));
  TJPEGImage jpg;
  jpg.LoadFromBytes(bytes, "keep.jpg");
  jpg.DIBNeeded();
  // After a load, JPEGNeeded leaves the bytes exactly as read.
  jpg.JPEGNeeded();
  EXPECT_EQ(jpg.jpeg_data(), bytes) << "a loaded picture is never encoded again";

  TBitmap bitmap;
  bitmap.SetSize(20, 10);
  // The new bitmap is 20 x 10 of opaque black, so the re-encoded picture must decode to black at
  // its centre.
  jpg.Assign(bitmap);
  EXPECT_TRUE(jpg.jpeg_data().empty()) << "Assign drops the JPEG data";
  EXPECT_EQ(jpg.Width(), 20);
  EXPECT_EQ(jpg.Height(), 10);
  jpg.JPEGNeeded();
  ASSERT_FALSE(jpg.jpeg_data().empty());

  TJPEGImage again;
  again.LoadFromBytes(jpg.jpeg_data(), "again.jpg");
  EXPECT_EQ(again.Width(), 20);
  EXPECT_EQ(again.Height(), 10);
  ExpectNear(PixelAt(again.ToRaster(), 10, 5), 0xFF000000u, 2);
}

TEST(JpegImage, CloneIsIndependent) {
  TJPEGImage jpg;
  jpg.LoadFromBytes(EncodeJpeg(Quadrants(16, 16)), "a.jpg");
  auto copy = jpg.Clone();
  TBitmap bitmap;
  bitmap.SetSize(4, 4);
  // Reassigning the original to 4 x 4 must not reach the copy.
  jpg.Assign(bitmap);
  EXPECT_EQ(copy->Width(), 16);
  EXPECT_EQ(copy->ToRaster().width, 16);
}

TEST(JpegImage, CoveringDecodeUsesTheSmallestScaleThatCovers) {
  TJPEGImage jpg;
  jpg.LoadFromBytes(EncodeJpeg(Quadrants(64, 48)), "scaled.jpg");
  struct Case {
    int w, h, want_w, want_h;
  };
  // The decode scales are 1/8, 1/4, 1/2 and 1. Of 64 x 48, 1/8 gives 8 x 6. A 9-pixel width needs
  // 1/4 (16 x 12). A 13-pixel height exceeds 12, so 1/2 gives 32 x 24. A 33-pixel width needs full
  // size. A request of 100 x 100 stays at 64 x 48, never enlarged.
  for (const Case& c : {Case{8, 6, 8, 6}, Case{9, 6, 16, 12}, Case{16, 13, 32, 24}, Case{33, 1, 64, 48},
                        Case{100, 100, 64, 48}}) {
    const Raster r = jpg.ToRasterCovering(c.w, c.h);
    EXPECT_EQ(r.width, c.want_w) << c.w << "x" << c.h;
    EXPECT_EQ(r.height, c.want_h) << c.w << "x" << c.h;
  }
  // At 8 x 6, (6, 1) lies in the green top-right quadrant. The wider tolerance allows for the blur
  // of a scaled decode.
  ExpectNear(PixelAt(jpg.ToRasterCovering(8, 6), 6, 1), 0xFF00E000u, 12);
}

TEST(JpegImage, LoadFromFileReadsTheWholeFile) {
  TempDir dir;
  const std::string path = dir.File("cover.jpg", EncodeJpeg(Quadrants(40, 30)));
  TJPEGImage jpg;
  jpg.LoadFromFile(path);
  EXPECT_EQ(jpg.Width(), 40);
  EXPECT_EQ(jpg.Height(), 30);
}

TEST(JpegImage, UnreadableFilesRaiseNamingTheFile) {
  TempDir dir;
  const std::vector<uint8_t> good = EncodeJpeg(Quadrants(40, 30));
  const std::vector<uint8_t> png_signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty.jpg", {}},
      {"soi-only.jpg", {0xFF, 0xD8}},
      {"png.jpg", png_signature},
      {"text.jpg", {'h', 'e', 'l', 'l', 'o'}},
      {"cut-in-header.jpg", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File(c.name, c.bytes);
    TJPEGImage jpg;
    try {
      jpg.LoadFromFile(path);
      ADD_FAILURE() << c.name << " loaded";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kCorrupt) << c.name;
      // An rfind at position 0 equal to 0 means the message starts with the path and the phrase,
      // whatever follows.
      EXPECT_EQ(std::string(e.what()).rfind(path + ": not a JPEG picture", 0), 0u) << e.what();
    }
  }

  TJPEGImage jpg;
  try {
    jpg.LoadFromFile(dir.path() + "/missing.jpg");
    ADD_FAILURE() << "a missing file loaded";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kIo);
    // A file that cannot be opened is kIo, with the system's error text after the path.
    EXPECT_EQ(std::string(e.what()), dir.path() + "/missing.jpg: No such file or directory");
  }
  EXPECT_THROW(jpg.LoadFromFile(dir.path()), Error) << "a folder is no picture";
}

TEST(JpegImage, PictureCutShortStillDecodes) {
  // Busy pixels, so that most of the file is picture data rather than header.
  const std::vector<uint8_t> good = EncodeJpeg(MakePattern(256, 256, [](int x, int y) -> uint32_t {
    return x < 32 && y < 32 ? 0xFF0000E0u : 0xFF000000u | ((x * 7919 + y * 104729) & 0xFFFFFF);
  }));
  // Half the file still holds the start of the picture, so the flat block at the top-left decodes
  // even though later data is missing.
  const std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
  TJPEGImage jpg;
  jpg.LoadFromBytes(cut, "cut.jpg");
  ASSERT_NO_THROW(jpg.DIBNeeded());
  ExpectNear(PixelAt(jpg.ToRaster(), 8, 8), 0xFF0000E0u, 8);
}

TEST(JpegImage, RefusesPicturesLargerThanWeHold) {
  std::vector<uint8_t> bytes = EncodeJpeg(Quadrants(16, 16));
  const size_t at = SofHeightOffset(bytes);
  struct Case {
    int height, width;
    bool refused;
  };
  // Each case rewrites all four bytes, so the vector can be reused across cases. A side of 20000
  // is refused in either axis.
  for (const Case& c : {Case{kMaxPictureSide, 16, false}, Case{kMaxPictureSide + 1, 16, true},
                        Case{16, 20000, true}, Case{20000, 20000, true}}) {
    bytes[at] = static_cast<uint8_t>(c.height >> 8);
    bytes[at + 1] = static_cast<uint8_t>(c.height);
    bytes[at + 2] = static_cast<uint8_t>(c.width >> 8);
    bytes[at + 3] = static_cast<uint8_t>(c.width);
    TJPEGImage jpg;
    if (!c.refused) {
      // Only the header is read, so the limit must apply at load, before any decode.
      EXPECT_NO_THROW(jpg.LoadFromBytes(bytes, "big.jpg")) << c.width << "x" << c.height;
      continue;
    }
    try {
      jpg.LoadFromBytes(bytes, "big.jpg");
      ADD_FAILURE() << c.width << "x" << c.height << " loaded";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kUnsupported);
      EXPECT_EQ(std::string(e.what()), "big.jpg: picture too large (" + std::to_string(c.width) + " x " +
                                           std::to_string(c.height) + ")");
    }
  }
}

TEST(JpegImage, CmykAndYcckPicturesShowTheirColours) {
  // Four flat 16 x 16 quadrants of ink (cyan, magenta, yellow, black) and the colour each leaves on white.
  struct Quadrant {
    uint8_t ink[4];
    uint32_t rgba;
  };
  const Quadrant quadrants[4] = {
      {{255, 0, 0, 0}, 0xFFFFFF00u},    // cyan
      {{0, 255, 255, 0}, 0xFF0000FFu},  // red
      {{0, 0, 0, 128}, 0xFF7F7F7Fu},    // grey
      {{100, 0, 0, 50}, 0xFFCDCD7Du},   // cyan over a little black: 155 * 205 / 255 = 125
  };
  std::vector<uint8_t> ink(32 * 32 * 4);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const Quadrant& q = quadrants[(y / 16) * 2 + x / 16];
      // The index (y / 16) * 2 + x / 16 walks the quadrants in the array's order: the top row left
      // to right, then the bottom row.
      std::copy(q.ink, q.ink + 4, &ink[(static_cast<size_t>(y) * 32 + x) * 4]);
    }
  }
  // The encoder stores the two Adobe layouts with inverted ink and the plain one as given, yet all
  // three must show the same colours.
  for (CmykLayout layout : {CmykLayout::kYcckAdobe, CmykLayout::kCmykAdobe, CmykLayout::kCmykPlain}) {
    SCOPED_TRACE(static_cast<int>(layout));
    TJPEGImage jpg;
    jpg.LoadFromBytes(test_support::EncodeCmykJpeg(32, 32, ink, layout), "print.jpg");
    EXPECT_EQ(jpg.Width(), 32);
    jpg.DIBNeeded();
    const Raster r = jpg.ToRaster();
    for (int i = 0; i < 4; ++i)
      ExpectNear(PixelAt(r, (i % 2) * 16 + 8, (i / 2) * 16 + 8), quadrants[i].rgba, 4);
    // Drawn smaller, the colours stay.
    TJPEGImage again;
    // A fresh object is needed because jpg already holds decoded pixels, and ToRasterCovering
    // would draw from those at full size. This one decodes at 1/4 scale, and (2, 2) of the 8 x 8
    // result lies in the cyan quadrant.
    again.LoadFromBytes(test_support::EncodeCmykJpeg(32, 32, ink, layout), "print.jpg");
    ExpectNear(PixelAt(again.ToRasterCovering(8, 8), 2, 2), quadrants[0].rgba, 6);
  }
}

TEST(JpegImage, PicturesWithMoreScansThanWeDecodeAreRefusedOnLoad) {
  // One scan repeated thousands of times makes a small file that would take the decoder minutes.
  const std::vector<uint8_t> progressive = EncodeRgbJpeg(Quadrants(64, 48), true);  // 10 scans
  struct Case {
    int repeats;
    bool refused;
  };
  // Repeating scan 9, the last of ten, gives 10 + repeats scans. kMaxScans - 10 repeats reaches
  // exactly kMaxScans and loads, and one more is refused. The message expects that limit to be
  // 100.
  for (const Case& c :
       {Case{TJPEGImage::kMaxScans - 10, false}, Case{TJPEGImage::kMaxScans - 9, true}, Case{2000, true}}) {
    const std::vector<uint8_t> bytes = test_support::RepeatScan(progressive, 9, c.repeats);
    TJPEGImage jpg;
    if (!c.refused) {
      jpg.LoadFromBytes(bytes, "scans.jpg");
      jpg.DIBNeeded();
      ExpectNear(PixelAt(jpg.ToRaster(), 8, 8), 0xFF0000E0u, 8);
      continue;
    }
    try {
      jpg.LoadFromBytes(bytes, "scans.jpg");
      ADD_FAILURE() << c.repeats << " repeats loaded";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kUnsupported);
      EXPECT_EQ(std::string(e.what()), "scans.jpg: too many scans in JPEG picture (" +
                                           std::to_string(10 + c.repeats) + ", at most 100)");
    }
  }
}

TEST(JpegImage, ProgressivePictureWithABrokenLaterScanRaisesWhenDecoded) {
  const std::vector<uint8_t> progressive = EncodeRgbJpeg(Quadrants(64, 48), true);
  TJPEGImage good;
  good.LoadFromBytes(progressive, "good.jpg");
  good.DIBNeeded();
  ExpectNear(PixelAt(good.ToRaster(), 56, 40), 0xFF808080u, 8);

  TJPEGImage jpg;
  // BreakScan corrupts scan 5's header. The frame header before it still reads, so only the decode
  // fails.
  jpg.LoadFromBytes(test_support::BreakScan(progressive, 5), "broken.jpg");  // the header reads
  try {
    jpg.DIBNeeded();
    ADD_FAILURE() << "decoded";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kCorrupt);
    EXPECT_EQ(std::string(e.what()).rfind("broken.jpg: cannot decode JPEG picture (", 0), 0u) << e.what();
  }
  // A failed decode leaves no pixels behind, and ToRaster then raises rather than returning a
  // partial picture.
  EXPECT_FALSE(jpg.has_pixels());
  EXPECT_THROW(jpg.ToRaster(), Error);
}

TEST(JpegImage, DecodedPixelsServeEveryLaterDrawing) {
  TJPEGImage jpg;
  jpg.LoadFromBytes(EncodeJpeg(Quadrants(64, 48)), "once.jpg");
  jpg.DIBNeeded();
  // Held pixels are drawn from as they are, at full size, instead of decoding again at a smaller scale.
  EXPECT_EQ(jpg.ToRasterCovering(8, 6).width, 64);
  EXPECT_EQ(jpg.Clone()->ToRaster().rgba, jpg.ToRaster().rgba);

  // Pixels encoded again are shown as the encoding decodes, losses included.
  TBitmap bitmap;
  bitmap.SetSize(16, 16);
  bitmap.Canvas().StretchDraw(Rect(0, 0, 16, 16), jpg);
  jpg.Assign(bitmap);
  jpg.JPEGNeeded();
  TJPEGImage decoded;
  decoded.LoadFromBytes(jpg.jpeg_data(), "again.jpg");
  // After JPEGNeeded, the pixels handed out are those the new encoding decodes to, not the
  // bitmap's.
  EXPECT_EQ(jpg.ToRaster().rgba, decoded.ToRaster().rgba);
}

}  // namespace
}  // namespace quillark
