// Taking pages into use through the global free-page map (FORMAT.md 9.1, 9.3, 14.2). Row 0 of page 1 is a
// usage map in which a set bit means a free page; row 1 is grown beside an inline row 0 and otherwise left as
// it is (always zero; meaning unknown).
//
// Row 0 starts inline (start 0, pages past its bitmap count as free) and grows in 4-byte steps with the file.
// When it no longer fits page 1 beside row 1 (about 16 000 pages, 66 MB), it becomes a reference map:
//
//   0  1     0x01
//   1  4×17  page numbers of bitmap pages (0 = none); pointer k covers pages k × 32736 .. (k+1) × 32736 − 1
//
// A bitmap page is 05 01 00 00, then 4092 bytes of bits, least-significant first; as in the inline form a set
// bit means free, and the bits of pages past the end of the file are set. A range without a bitmap page
// counts as free; we give it a bitmap page when the file grows into it, and never take a page of it that lies
// inside the file. Seventeen ranges cover the 2 GiB the format allows.
#ifndef QUILLARK_JET_PAGE_ALLOCATOR_H_
#define QUILLARK_JET_PAGE_ALLOCATOR_H_

#include <cstdint>
#include <span>
#include <vector>

#include "jet/page_file.h"

namespace quillark::jet {

// Takes the lowest free page inside the file, or else appends one, writes `contents` there and clears the
// page's bit in the global map (turning an inline map that has outgrown page 1 into a reference map, whose
// bitmap pages it appends). Returns the page number. Throws Error(kCorrupt) when page 1 or a bitmap page of
// the map is damaged, Error(kUnsupported) for a map of an unknown type and when the file would pass the
// engine's 2 GiB limit; the file is left as it was then.
uint32_t AllocatePage(PageFile& file, std::span<const uint8_t> contents);

// Whether the global map marks each page of the file free: one entry per page, page_count() in all. Throws
// Error(kCorrupt) when page 1 or a bitmap page is damaged and Error(kUnsupported) for an unknown map type.
std::vector<bool> ReadFreePages(const PageFile& file);

}  // namespace quillark::jet

#endif  // QUILLARK_JET_PAGE_ALLOCATOR_H_
