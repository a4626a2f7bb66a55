/*
 * Converts text values between their stored bytes and UTF-8 or UTF-16. DecodeText recognises the
 * compressed form by its two marker bytes and otherwise reads plain UTF-16LE pairs. EncodeText
 * picks the one-byte compressed form when allowed and possible, otherwise plain pairs, prefixed by
 * marker and a mode switch when the text begins with U+FEFF.
 */
#include "jet/text.h"

#include <cstdio>

#include "common/coding.h"
#include "common/error.h"
#include "common/utf.h"
#include "jet/format.h"

namespace quillark::jet {
namespace {

// Texts shorter than this gain nothing from the two marker bytes; Access reads them uncompressed as well.
constexpr size_t kMinCompressedTextChars = 3;
constexpr char16_t kByteOrderMark = 0xFEFF;

}  // namespace

std::string DecodeText(std::span<const uint8_t> bytes) {
  std::u16string units;
  if (bytes.size() >= 2 && bytes[0] == kCompressedTextMarker[0] && bytes[1] == kCompressedTextMarker[1]) {
    // A mode switch is looked for at the start of every character, in both modes.
    bool compressed = true;
    size_t i = 2;
    units.reserve(bytes.size());
    while (i < bytes.size()) {
      if (bytes[i] == kCompressedTextModeSwitch) {
        compressed = !compressed;
        ++i;
      } else if (compressed) {
        units.push_back(bytes[i]);
        ++i;
      } else if (i + 1 < bytes.size()) {
        units.push_back(static_cast<char16_t>(DecodeFixed16LE(&bytes[i])));
        i += 2;
      } else {
        break;
      }
    }
  } else {
    units.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      units.push_back(static_cast<char16_t>(DecodeFixed16LE(&bytes[i])));
  }
  return Utf16ToUtf8(units);
}

std::vector<uint8_t> EncodeText(std::u16string_view text, bool compress, const std::string& context) {
  std::vector<uint8_t> out;
  // The one-byte form needs every unit in 1..0xFF: "abc" qualifies, "ab" is too short and any unit
  // above 0xFF rules it out.
  bool narrow = compress && text.size() >= kMinCompressedTextChars && text.size() <= kMaxCompressedTextChars;
  for (char16_t c : text) narrow = narrow && c >= 0x0001 && c <= 0x00FF;
  if (narrow) {
    out.assign(kCompressedTextMarker, kCompressedTextMarker + 2);
    for (char16_t c : text) out.push_back(static_cast<uint8_t>(c));
    return out;
  }
  // U+FEFF stored plainly begins with the marker bytes, so readers would take the text as
  // compressed; switching to pairs at once avoids that. A unit with a zero low byte, such as
  // U+0100 stored as 00 01, would then be read as a mode switch, so such text is refused.
  if (!text.empty() && text.front() == kByteOrderMark) {
    for (size_t i = 0; i < text.size(); ++i) {
      if ((text[i] & 0xFF) != 0) continue;
      char unit[8];
      std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(text[i]));
      throw MakeError(ErrorKind::kInvalidArgument, context,
                      std::string("text starting with U+FEFF holds a character with a zero low byte (U+") +
                          unit + " at " + std::to_string(i) + "), which no stored form reads back unchanged");
    }
    out.assign(kCompressedTextMarker, kCompressedTextMarker + 2);
    out.push_back(kCompressedTextModeSwitch);
  }
  const size_t at = out.size();
  out.resize(at + 2 * text.size());
  for (size_t i = 0; i < text.size(); ++i) EncodeFixed16LE(&out[at + 2 * i], text[i]);
  return out;
}

}  // namespace quillark::jet
