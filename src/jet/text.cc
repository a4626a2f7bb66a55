#include "jet/text.h"

#include "common/coding.h"
#include "common/utf.h"
#include "jet/format.h"

namespace quillark::jet {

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

}  // namespace quillark::jet
