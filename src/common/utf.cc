/*
 * Converts between UTF-8 and UTF-16 using one decoder, DecodeOne, which reads a single code point
 * and moves the index past it only on success. The validity check and the strict conversion both
 * stop at the first malformed sequence. The lossy form retries byte by byte, and the UTF-16 to
 * UTF-8 direction joins surrogate pairs and replaces lone surrogates.
 */
#include "common/utf.h"

#include <cstdint>

namespace quillark {
namespace {

// Decodes one code point at s[i]; returns false on a malformed sequence.
bool DecodeOne(std::string_view s, size_t& i, char32_t& cp) {
  // The lead byte decides how many continuation bytes follow and the smallest code point that
  // length may encode.
  const auto b0 = static_cast<uint8_t>(s[i]);
  int extra;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    ++i;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    // For C3 A9, cp starts at 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9. C0 80 would decode to 0,
    // below min, and is rejected as overlong.
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    return false;
  }
  // The last continuation byte sits at i + extra, so a sequence cut off by the end of the input
  // fails here.
  if (i + extra >= s.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  // This rejects overlong forms, values above U+10FFFF and encoded surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += extra + 1;
  return true;
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  char32_t cp;
  while (i < s.size()) {
    if (!DecodeOne(s, i, cp)) return false;
  }
  return true;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  // UTF-16 never needs more code units than the UTF-8 input has bytes, so one reserve is enough.
  out.reserve(s.size());
  size_t i = 0;
  char32_t cp;
  while (i < s.size()) {
    if (!DecodeOne(s, i, cp)) return std::nullopt;
    // U+1F600 gives 0xF600 after the subtraction. Its top 10 bits, 0x3D, make D83D, and its low 10
    // bits, 0x200, make DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::u16string Utf8ToUtf16Lossy(std::string_view s) {
  // Well-formed input converts exactly; only malformed input takes the byte-by-byte path below.
  if (std::optional<std::u16string> wide = Utf8ToUtf16(s)) return *wide;
  std::u16string out;
  out.reserve(s.size());
  // Every byte above 0x7F becomes U+FFFD, even one inside a well-formed sequence elsewhere in the
  // text.
  for (unsigned char c : s) out.push_back(c < 0x80 ? static_cast<char16_t>(c) : u'\uFFFD');
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  // Each UTF-16 code unit yields at least one byte, so the input length is a lower bound for the
  // output.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    // A high surrogate is joined only with an immediately following low surrogate, and the low one
    // is then skipped.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A surrogate with no partner, high or low, becomes U+FFFD and is encoded as three bytes.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace quillark
