// What the marker segments of a JPEG stream say before any pixel is decoded: how many scans follow, and
// whether Adobe's APP14 segment is there. The decoder reads the same stream; this walk only looks ahead so
// that a picture can be refused, or its samples read the right way, without decoding it.
//
// The stream (ITU T.81, annex B), every number big-endian:
//   FF D8                          start of image, no length
//   FF xx, length:2, body          a marker segment; the length counts itself and the body
//   FF D0..D7, FF 01               restart and TEM markers, no length
//   FF DA, length:2, header        start of scan; entropy-coded data follows up to the next marker, in which
//                                  FF 00 stands for a data byte FF and FF D0..D7 are restart markers
//   FF D9                          end of image
// Any marker may be preceded by fill bytes FF.
//
// APP14 (FF EE) from Adobe starts with "Adobe", version:2, flags0:2, flags1:2, transform:1. Its presence says
// the 4-channel samples are stored inverted (0 is full ink), as Adobe's programs write CMYK.
#ifndef QUILLARK_PLATFORM_PICTURE_JPEG_MARKERS_H_
#define QUILLARK_PLATFORM_PICTURE_JPEG_MARKERS_H_

#include <cstdint>
#include <span>

namespace quillark {

struct JpegMarkers {
  int scans = 0;       // start-of-scan markers before the end of the image (or of the bytes)
  bool adobe = false;  // an APP14 segment of Adobe's
};

// Walks `data` from its start-of-image marker to its end-of-image marker or its last byte. Never reads past
// the span; a stream that is cut short or not a JPEG gives what was found so far (no start-of-image:
// nothing).
JpegMarkers ReadJpegMarkers(std::span<const uint8_t> data);

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_PICTURE_JPEG_MARKERS_H_
