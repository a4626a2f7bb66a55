#include "platform/picture/jpeg_markers.h"

#include <cstring>

namespace quillark {

namespace {

constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kStuffed = 0x00;  // FF 00 inside entropy-coded data: a data byte, not a marker
constexpr uint8_t kTem = 0x01;
constexpr uint8_t kRst0 = 0xD0, kRst7 = 0xD7;
constexpr uint8_t kSoi = 0xD8;
constexpr uint8_t kEoi = 0xD9;
constexpr uint8_t kSos = 0xDA;
constexpr uint8_t kApp14 = 0xEE;

constexpr char kAdobeId[] = "Adobe";
constexpr size_t kAdobeIdSize = sizeof kAdobeId - 1;
// "Adobe", version:2, flags0:2, flags1:2, transform:1; a shorter body is not taken as Adobe's, as the decoder
// does not take it.
constexpr size_t kAdobeBodySize = kAdobeIdSize + 2 + 2 + 2 + 1;

bool HasNoLength(uint8_t marker) {
  return marker == kTem || marker == kSoi || (marker >= kRst0 && marker <= kRst7);
}

uint16_t DecodeFixed16BE(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// The offset of the next marker's prefix byte at or after `pos` inside entropy-coded data, or the size.
size_t SkipEntropyCodedData(std::span<const uint8_t> data, size_t pos) {
  for (; pos + 1 < data.size(); ++pos) {
    if (data[pos] != kMarkerPrefix) continue;
    const uint8_t next = data[pos + 1];
    if (next == kStuffed || (next >= kRst0 && next <= kRst7)) {
      ++pos;
      continue;
    }
    // FF FF is fill before a marker: the marker is read from the last FF.
    if (next != kMarkerPrefix) return pos;
  }
  return data.size();
}

}  // namespace

JpegMarkers ReadJpegMarkers(std::span<const uint8_t> data) {
  JpegMarkers found;
  if (data.size() < 2 || data[0] != kMarkerPrefix || data[1] != kSoi) return found;
  size_t pos = 2;
  while (pos + 1 < data.size()) {
    // Bytes that are no marker between segments are skipped, as the decoder skips them (with a warning).
    if (data[pos] != kMarkerPrefix) {
      ++pos;
      continue;
    }
    const uint8_t marker = data[pos + 1];
    if (marker == kMarkerPrefix || marker == kStuffed) {
      ++pos;
      continue;
    }
    if (marker == kEoi) break;
    if (HasNoLength(marker)) {
      pos += 2;
      continue;
    }
    if (pos + 4 > data.size()) break;
    const size_t length = DecodeFixed16BE(&data[pos + 2]);
    if (length < 2) break;
    const size_t body = pos + 4;
    const size_t end = pos + 2 + length;
    if (marker == kApp14 && length - 2 >= kAdobeBodySize && end <= data.size() &&
        std::memcmp(&data[body], kAdobeId, kAdobeIdSize) == 0) {
      found.adobe = true;
    }
    if (marker == kSos) {
      ++found.scans;
      pos = SkipEntropyCodedData(data, end);
    } else {
      pos = end;
    }
  }
  return found;
}

}  // namespace quillark
