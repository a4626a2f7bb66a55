/*
 * Builds PNG files byte by byte with zlib, including ones whose header lies about the size or
 * whose bytes are damaged, and checks what TPngImage decodes from them and which error kind and
 * message it raises. EncodePng writes the chunks through PutChunk, which frames each with its
 * length and CRC, and the tests feed the bytes to LoadFromBytes or, through a temporary folder, to
 * LoadFromFile. Every error message is expected to begin with the name passed in.
 */
#include "platform/picture/png_image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/error.h"
#include "platform/picture/raster.h"
#include "test_pictures.h"

namespace quillark {
namespace {

using test_support::MakePattern;
using test_support::PixelAt;

// Writes the most significant byte first, as PNG stores every length, size and CRC.
void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBE32(out, static_cast<uint32_t>(data.size()));
  // The CRC starts after the length field, so it covers the four type bytes and the data only.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBE32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// An 8-bit RGBA PNG of the raster; the header may claim another size than the pixels have.
std::vector<uint8_t> EncodePng(const Raster& r, uint32_t header_width, uint32_t header_height) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  PutBE32(ihdr, header_width);
  PutBE32(ihdr, header_height);
  // The header's size comes from the arguments, but the rows below always follow the raster, which
  // is how a header can claim more pixels than the data holds.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // depth 8, RGBA, deflate, adaptive filters, no interlace
  PutChunk(out, "IHDR", ihdr);
  std::vector<uint8_t> rows;
  for (int y = 0; y < r.height; ++y) {
    rows.push_back(0);  // filter: none
    // Each row starts y * width * 4 bytes into the raster; it is copied after its one filter byte,
    // so a row takes 1 + width * 4 bytes.
    const auto* row = &r.rgba[static_cast<size_t>(y) * r.width * 4];
    rows.insert(rows.end(), row, row + r.width * 4);
  }
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::vector<uint8_t> idat(size);
  // A failed compression only records a failure, and the file is still written with whatever the
  // buffer holds.
  EXPECT_EQ(compress2(idat.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 9), Z_OK);
  idat.resize(size);
  PutChunk(out, "IDAT", idat);
  PutChunk(out, "IEND", {});
  return out;
}

// The header here matches the pixels.
std::vector<uint8_t> EncodePng(const Raster& r) { return EncodePng(r, r.width, r.height); }

// Opaque red at the left, see-through green at the right, half-transparent blue below.
Raster AlphaPattern() {
  return MakePattern(5, 3, [](int x, int y) -> uint32_t {
    if (y == 2) return 0x80FF0000u;
    return x < 3 ? 0xFF0000FFu : 0x0000FF00u;
  });
}

TEST(PngImage, DecodesColourAndAlpha) {
  const Raster src = AlphaPattern();
  TPngImage png;
  png.LoadFromBytes(EncodePng(src), "alpha.png");
  EXPECT_EQ(png.Width(), 5);
  EXPECT_EQ(png.Height(), 3);
  const Raster r = png.ToRaster();
  EXPECT_EQ(r.rgba, src.rgba);
  // Pixel (4, 0) lies in the right-hand part, whose alpha byte is 0, so the decoder must keep a
  // fully transparent pixel's alpha rather than make it opaque.
  EXPECT_EQ(PixelAt(r, 4, 0) >> 24, 0u);
  EXPECT_EQ(PixelAt(r, 0, 2), 0x80FF0000u);
}

TEST(PngImage, LoadFromFileAndErrorsNameTheFile) {
  std::string templ = (std::filesystem::temp_directory_path() / "png_test.XXXXXX").string();
  // mkdtemp fills in the XXXXXX inside templ and returns that buffer, so the folder name is unique
  // for each run.
  const std::string dir = mkdtemp(templ.data());
  const std::string good_path = dir + "/good.png";
  const std::vector<uint8_t> good = EncodePng(AlphaPattern());
  {
    FILE* f = fopen(good_path.c_str(), "wb");
    fwrite(good.data(), 1, good.size(), f);
    fclose(f);
  }
  TPngImage png;
  png.LoadFromFile(good_path);
  EXPECT_EQ(png.Width(), 5);
  try {
    png.LoadFromFile(dir + "/none.png");
    ADD_FAILURE() << "a missing file loaded";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kIo);
    // The message is the path followed by the system's text for the failed open.
    EXPECT_EQ(std::string(e.what()), dir + "/none.png: No such file or directory");
  }
  EXPECT_EQ(png.Width(), 5) << "a failed load leaves the picture as it was";
  std::filesystem::remove_all(dir);
}

TEST(PngImage, DamagedFilesRaiseCorrupt) {
  const std::vector<uint8_t> good =
      EncodePng(MakePattern(40, 40, [](int x, int y) { return 0xFF000000u | (x * y); }));
  std::vector<uint8_t> bad_crc = good;
  // 8 signature bytes plus the IHDR's 4 length and 4 type bytes put offset 18 on the third byte of
  // the width.
  bad_crc[8 + 8 + 2] ^= 0x01;  // inside the IHDR's width, so its CRC no longer matches
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Dropping the last 40 bytes removes the 12-byte IEND chunk, the IDAT CRC and the end of the
  // compressed rows. The 5 x 30 case holds only 3 rows of data, so it fails while the pixels are
  // read.
  const Case cases[] = {
      {"empty", {}},
      {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
      {"bad header CRC", bad_crc},
      {"cut in the pixel data", std::vector<uint8_t>(good.begin(), good.end() - 40)},
      {"a JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0}},
      {"fewer pixels than the header says", EncodePng(AlphaPattern(), 5, 30)},
  };
  for (const Case& c : cases) {
    TPngImage png;
    try {
      png.LoadFromBytes(c.bytes, "bad.png");
      ADD_FAILURE() << c.name << " loaded";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kCorrupt) << c.name;
      EXPECT_EQ(std::string(e.what()).rfind("bad.png: ", 0), 0u) << e.what();
    }
  }
}

TEST(PngImage, RefusesPicturesLargerThanWeHold) {
  const Raster tiny = MakePattern(1, 1, [](int, int) { return 0xFFFFFFFFu; });
  // Each file holds a single pixel, so a kUnsupported error rather than kCorrupt shows that the
  // size is refused before any pixel data is read.
  for (auto [w, h] : {std::pair{kMaxPictureSide + 1, 1}, std::pair{1, 100000}}) {
    TPngImage png;
    try {
      png.LoadFromBytes(EncodePng(tiny, w, h), "huge.png");
      ADD_FAILURE() << w << "x" << h << " loaded";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kUnsupported);
      EXPECT_EQ(std::string(e.what()),
                "huge.png: picture too large (" + std::to_string(w) + " x " + std::to_string(h) + ")");
    }
  }
}

}  // namespace
}  // namespace quillark
