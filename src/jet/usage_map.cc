/*
 * Turns a usage map row into the ascending list of page numbers it marks. ReadUsageMap fetches the
 * row and switches on its type byte. An inline map supplies one bitmap with its own start page. A
 * reference map lists bitmap pages, and pointer k covers the fixed range starting at k times
 * kUsageMapPagesPerBitmapPage. Each bitmap span goes to CollectBits with the page its first bit
 * stands for, and every damaged or out-of-range entry throws kCorrupt.
 */
#include "jet/usage_map.h"

#include <span>

#include "common/coding.h"
#include "common/error.h"
#include "jet/data_page.h"

namespace quillark::jet {
namespace {

// Appends the pages of `bitmap` (bit i = page first + i). Every set page must lie inside the file.
void CollectBits(std::span<const uint8_t> bitmap, uint64_t first, const PageFile& file,
                 const std::string& what, std::vector<uint32_t>& pages) {
  for (size_t byte = 0; byte < bitmap.size(); ++byte) {
    // A zero byte holds no pages, so all eight bit tests are skipped.
    if (bitmap[byte] == 0) continue;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if (!(bitmap[byte] & (1u << bit))) continue;
      // The sum is 64-bit, so a large start plus the bit offset cannot wrap before the bound
      // check. For example, first 512, byte 2 and bit 3 give page 531.
      const uint64_t page = first + byte * 8 + bit;
      if (page >= file.page_count()) {
        throw MakeError(ErrorKind::kCorrupt, file.path(),
                        what + ": usage map lists page " + std::to_string(page) +
                            ", past the end of the file (" + std::to_string(file.page_count()) + " pages)");
      }
      pages.push_back(static_cast<uint32_t>(page));
    }
  }
}

}  // namespace

std::vector<uint32_t> ReadUsageMap(const PageFile& file, uint32_t row_pointer, const std::string& what) {
  const RowAt map = ReadRowAt(file, row_pointer, what + " usage map");
  const auto row = map.bytes;
  const std::string context = what + ": usage map at page " + std::to_string(RowPointerPage(row_pointer)) +
                              " row " + std::to_string(RowPointerRow(row_pointer));
  // Checked before the type byte is read, so an empty row is never indexed.
  if (row.empty()) throw MakeError(ErrorKind::kCorrupt, file.path(), context + ": empty row");

  std::vector<uint32_t> pages;
  switch (row[kUsageMapTypeOffset]) {
    case kUsageMapInline: {
      // The row must hold the type and start fields. A row exactly this long is a valid map whose
      // bitmap is empty and marks no pages.
      if (row.size() < kUsageMapBitmapOffset) {
        throw MakeError(ErrorKind::kCorrupt, file.path(), context + ": row too short for an inline map");
      }
      const uint32_t start = DecodeFixed32LE(&row[kUsageMapStartOffset]);
      CollectBits(row.subspan(kUsageMapBitmapOffset), start, file, what, pages);
      break;
    }
    case kUsageMapReference: {
      // Only whole pointers count; trailing bytes shorter than kRowPointerSize are ignored.
      const size_t count = (row.size() - kUsageMapReferencesOffset) / kRowPointerSize;
      for (size_t k = 0; k < count; ++k) {
        const uint32_t bitmap_page = DecodeFixed32LE(&row[kUsageMapReferencesOffset + k * kRowPointerSize]);
        // A zero pointer means no bitmap page has been taken for this range, so it marks no pages.
        if (bitmap_page == 0) continue;
        if (bitmap_page >= file.page_count()) {
          throw MakeError(ErrorKind::kCorrupt, file.path(),
                          context + ": bitmap page " + std::to_string(bitmap_page) +
                              " past the end of the file (" + std::to_string(file.page_count()) + " pages)");
        }
        const PageRef page = file.ReadPage(bitmap_page);
        if ((*page)[kPageTypeOffset] != static_cast<uint8_t>(PageType::kUsageMap)) {
          throw MakeError(ErrorKind::kCorrupt, PageContext(file, bitmap_page),
                          what + ": not a usage-map bitmap page (page type " +
                              std::to_string((*page)[kPageTypeOffset]) + ")");
        }
        const std::span<const uint8_t> bits(page->data() + kUsageMapBitmapPageBitmapOffset,
                                            kPageSize - kUsageMapBitmapPageBitmapOffset);
        // Slots are walked in k order and their ranges do not overlap, so the output stays
        // ascending across bitmap pages.
        CollectBits(bits, uint64_t{k} * kUsageMapPagesPerBitmapPage, file, what, pages);
      }
      break;
    }
    default:
      throw MakeError(ErrorKind::kCorrupt, file.path(),
                      context + ": unknown map type " + std::to_string(row[kUsageMapTypeOffset]));
  }
  return pages;
}

}  // namespace quillark::jet
