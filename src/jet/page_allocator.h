// Taking pages into use through the global free-page map (FORMAT.md 9.3, 14.2): row 0 of page 1 is an inline
// usage map in which a set bit means a free page, and pages past the end of the file are marked free.
// Row 1 is grown beside it and otherwise left as it is (always zero; meaning unknown).
#ifndef QUILLARK_JET_PAGE_ALLOCATOR_H_
#define QUILLARK_JET_PAGE_ALLOCATOR_H_

#include <cstdint>
#include <span>

#include "jet/page_file.h"

namespace quillark::jet {

// Takes the lowest free page inside the file, or else appends one, writes `contents` there and clears the
// page's bit in the global map. Returns the page number. Throws Error(kUnsupported) when the global map is not
// an inline map or has grown too large for page 1, Error(kCorrupt) when page 1 is damaged, and
// Error(kUnsupported) when the file would pass the engine's 2 GiB limit.
uint32_t AllocatePage(PageFile& file, std::span<const uint8_t> contents);

}  // namespace quillark::jet

#endif  // QUILLARK_JET_PAGE_ALLOCATOR_H_
