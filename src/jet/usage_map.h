// Reading usage maps: sets of page numbers stored as a row (FORMAT.md 9.1).
//
// Type 0, inline:                     Type 1, reference:
//   0  1  0x00                          0  1    0x01
//   1  4  first page covered (start)    1  4×n  pages of type 0x05; pointer k covers pages
//   5  n  bitmap, bit i = start + i             k × 32736 .. (k+1) × 32736 − 1
// A type-0x05 bitmap page: 05 01 00 00, then the bitmap from offset 4. Bits are least-significant first.
#ifndef QUILLARK_JET_USAGE_MAP_H_
#define QUILLARK_JET_USAGE_MAP_H_

#include <cstdint>
#include <string>
#include <vector>

#include "jet/page_file.h"

namespace quillark::jet {

// Returns the pages set in the usage map at `row_pointer`, ascending. `what` names the map for messages
// ("table Dodatki: owned pages"). Throws kCorrupt when the map row or one of its bitmap pages cannot be read,
// when the map type is unknown, or when a set bit names a page past the end of the file.
std::vector<uint32_t> ReadUsageMap(const PageFile& file, uint32_t row_pointer, const std::string& what);

}  // namespace quillark::jet

#endif  // QUILLARK_JET_USAGE_MAP_H_
