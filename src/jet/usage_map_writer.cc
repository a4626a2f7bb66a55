/*
 * Edits usage maps stored as rows of a data page and writes each change back at once.
 * InlineUsageMap keeps a start page and a bitmap, and fill_ answers for every page outside it;
 * Decode and Encode convert to and from the row form. SetUsageMapPage loads the map's data page.
 * For a reference map it updates the bitmap page itself (SetInReference); otherwise it edits a
 * decoded inline map. When the row's size is unchanged it is patched in place. Otherwise the page
 * is rebuilt with BuildDataPage, falling back to ToReference when the grown inline row no longer
 * fits.
 */
#include "jet/usage_map_writer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/coding.h"
#include "common/error.h"
#include "jet/data_page_writer.h"
#include "jet/page_allocator.h"

namespace quillark::jet {
namespace {

// Bitmap lengths are rounded up to a multiple of this many bytes.
constexpr size_t kGrowStep = 4;
// A moved start is rounded down to a multiple of this many pages.
constexpr uint32_t kStartAlignment = 512;

}  // namespace

InlineUsageMap::InlineUsageMap(bool fill)
    : bitmap_(kUsageMapInlineBitmapSize, fill ? 0xFF : 0x00), fill_(fill) {}

std::optional<InlineUsageMap> InlineUsageMap::Decode(std::span<const uint8_t> row, bool fill) {
  // Requires the type and start fields and an inline type byte, so a reference row gives nullopt.
  if (row.size() < kUsageMapBitmapOffset || row[kUsageMapTypeOffset] != kUsageMapInline) return std::nullopt;
  InlineUsageMap map(fill);
  map.start_ = DecodeFixed32LE(row.data() + kUsageMapStartOffset);
  // The bitmap takes the row's length as stored, replacing the default-size bitmap the constructor
  // made.
  map.bitmap_.assign(row.begin() + kUsageMapBitmapOffset, row.end());
  return map;
}

bool InlineUsageMap::Get(uint32_t page) const {
  // Outside [start_, end()) the answer is fill_. A free-space map therefore reports uncovered
  // pages as set.
  if (page < start_ || page >= end()) return fill_;
  const uint32_t i = page - start_;
  return bitmap_[i / 8] & (1u << (i % 8));
}

void InlineUsageMap::Set(uint32_t page, bool on) {
  // Returning here also means clearing an uncovered page of a fill_=false map never grows the
  // bitmap.
  if (Get(page) == on) return;
  // Example: an empty map starting at 0 is asked to set page 1300. The start moves to 1300/512*512
  // = 1024 and the bitmap returns to its default size, so the page falls inside without growth.
  if (on && !fill_ && page >= end() && !FindSet(0)) {
    // An empty map slides to the page instead of growing to reach it, as Access does with the free-space
    // map, which holds only the page being filled.
    start_ = page / kStartAlignment * kStartAlignment;
    bitmap_.assign(kUsageMapInlineBitmapSize, 0x00);
  }
  // Moving the start down rebuilds the bitmap, so the set pages are saved first and re-set
  // afterwards. Example: start 1024, end 1536 and page 700 give a new start of 512 and
  // (1536-512+7)/8 = 128 bytes, already a multiple of 4.
  if (page < start_) {
    const std::vector<uint32_t> pages = Pages();
    const uint32_t new_start = page / kStartAlignment * kStartAlignment;
    const size_t bytes = (end() - new_start + 7) / 8;
    bitmap_.assign((bytes + kGrowStep - 1) / kGrowStep * kGrowStep, fill_ ? 0xFF : 0x00);
    start_ = new_start;
    // The new range begins at or below the old start and ends at or past the old end, so these
    // recursive calls never move the start again.
    for (uint32_t p : pages) Set(p, true);
  }
  if (page >= end()) {
    // The byte count runs up to and including the page's byte. With start 0, page 700 needs 88
    // bytes (already a multiple of 4), and page 710 needs 89, rounded to 92.
    const size_t need = (page - start_) / 8 + 1;
    // New bytes take fill_, so pages that were uncovered keep the state Get reported for them.
    bitmap_.resize((need + kGrowStep - 1) / kGrowStep * kGrowStep, fill_ ? 0xFF : 0x00);
  }
  const uint32_t i = page - start_;
  if (on) {
    bitmap_[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
  } else {
    bitmap_[i / 8] &= static_cast<uint8_t>(~(1u << (i % 8)));
  }
}

std::optional<uint32_t> InlineUsageMap::FindSet(uint32_t from) const {
  // The scan begins at from's offset, or at bit 0 when from is at or below start_. For a zero
  // byte, i |= 7 jumps to its last bit, and ++i then moves on to the next byte.
  for (uint32_t i = from > start_ ? from - start_ : 0; i < bitmap_.size() * 8; ++i) {
    if (bitmap_[i / 8] == 0) {
      i |= 7;
      continue;
    }
    if (bitmap_[i / 8] & (1u << (i % 8))) return start_ + i;
  }
  return std::nullopt;
}

std::vector<uint32_t> InlineUsageMap::Pages() const {
  std::vector<uint32_t> pages;
  for (uint32_t i = 0; i < bitmap_.size() * 8; ++i) {
    if (bitmap_[i / 8] & (1u << (i % 8))) pages.push_back(start_ + i);
  }
  return pages;
}

std::vector<uint8_t> InlineUsageMap::Encode() const {
  std::vector<uint8_t> row(EncodedSize());
  row[kUsageMapTypeOffset] = kUsageMapInline;
  EncodeFixed32LE(&row[kUsageMapStartOffset], start_);
  std::copy(bitmap_.begin(), bitmap_.end(), row.begin() + kUsageMapBitmapOffset);
  return row;
}

// The whole page is zeroed first, so every bitmap bit starts clear before the type and marker are
// written.
void InitUsageMapBitmapPage(std::span<uint8_t> page) {
  std::fill(page.begin(), page.end(), 0);
  page[kPageTypeOffset] = static_cast<uint8_t>(PageType::kUsageMap);
  page[kPageMarkerOffset] = kPageMarker;
}

namespace {

// The low bits of a row-table entry give the row's offset; the mask drops the flag bits.
size_t RowStart(const uint8_t* page, size_t slot) {
  return DecodeFixed16LE(page + kDataPageRowTableOffset + kRowOffsetEntrySize * slot) & kRowOffsetMask;
}

// Sets the bit of `page` in a reference map row, taking a bitmap page into use when its range has none yet.
// Returns whether the row changed.
bool SetInReference(PageFile& file, std::vector<uint8_t>& row, uint32_t page, bool on, const std::string& context) {
  // k selects the pointer slot whose range holds the page; a row with fewer slots cannot reach it.
  const size_t k = page / kUsageMapPagesPerBitmapPage;
  const size_t count = (row.size() - kUsageMapReferencesOffset) / kRowPointerSize;
  if (k >= count) throw MakeError(ErrorKind::kUnsupported, context, "page past the reference map");
  uint8_t* slot = &row[kUsageMapReferencesOffset + k * kRowPointerSize];
  uint32_t bitmap_page = DecodeFixed32LE(slot);
  bool row_changed = false;
  Page bitmap;
  // With no bitmap page, clearing has nothing to do. Setting allocates a page and stores its
  // number in the row, so the caller must rewrite the row.
  if (bitmap_page == 0) {
    if (!on) return false;
    InitUsageMapBitmapPage(bitmap);
    bitmap_page = AllocatePage(file, bitmap);
    EncodeFixed32LE(slot, bitmap_page);
    row_changed = true;
  } else {
    if (bitmap_page >= file.page_count()) throw MakeError(ErrorKind::kCorrupt, context, "bitmap page past the file");
    bitmap = *file.ReadPage(bitmap_page);
    if (bitmap[kPageTypeOffset] != static_cast<uint8_t>(PageType::kUsageMap)) {
      throw MakeError(ErrorKind::kCorrupt, context, "not a usage-map bitmap page");
    }
  }
  const size_t bit = page % kUsageMapPagesPerBitmapPage;
  uint8_t& byte = bitmap[kUsageMapBitmapPageBitmapOffset + bit / 8];
  if (on) {
    byte |= static_cast<uint8_t>(1u << (bit % 8));
  } else {
    byte &= static_cast<uint8_t>(~(1u << (bit % 8)));
  }
  file.WritePage(bitmap_page, bitmap);
  // True only when a bitmap page was allocated; any other bit change lives entirely on the bitmap
  // page written above.
  return row_changed;
}

// The reference form of an inline map: 69 bytes of pointers, each range's bitmap page written once.
std::vector<uint8_t> ToReference(PageFile& file, const InlineUsageMap& map, const std::string& context) {
  // Pages() is ascending, so the pages of one range are consecutive and each range gets one bitmap
  // page. A range with no set pages keeps a zero pointer.
  std::vector<uint8_t> row(kUsageMapReferenceRowSize, 0);
  row[kUsageMapTypeOffset] = kUsageMapReference;
  const std::vector<uint32_t> pages = map.Pages();
  for (size_t i = 0; i < pages.size();) {
    const size_t k = pages[i] / kUsageMapPagesPerBitmapPage;
    if (k >= kUsageMapReferenceCount)
      throw MakeError(ErrorKind::kUnsupported, context, "page past the reference map");
    Page bitmap;
    InitUsageMapBitmapPage(bitmap);
    for (; i < pages.size() && pages[i] / kUsageMapPagesPerBitmapPage == k; ++i) {
      const size_t bit = pages[i] % kUsageMapPagesPerBitmapPage;
      bitmap[kUsageMapBitmapPageBitmapOffset + bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
    }
    EncodeFixed32LE(&row[kUsageMapReferencesOffset + k * kRowPointerSize], AllocatePage(file, bitmap));
  }
  return row;
}

}  // namespace

void SetUsageMapPage(PageFile& file, uint32_t row_pointer, uint32_t page, bool on, const std::string& what) {
  const uint32_t map_page = RowPointerPage(row_pointer);
  const uint32_t slot = RowPointerRow(row_pointer);
  const std::string context = file.path() + ": " + what + " usage map at page " + std::to_string(map_page);
  // Page 0 is never accepted as a map page.
  if (map_page == 0 || map_page >= file.page_count()) throw MakeError(ErrorKind::kCorrupt, context, "page past the file");
  Page bytes = *file.ReadPage(map_page);
  if (bytes[kPageTypeOffset] != static_cast<uint8_t>(PageType::kData)) {
    throw MakeError(ErrorKind::kCorrupt, context, "not a data page");
  }
  std::vector<std::vector<uint8_t>> rows = PageRows(bytes, map_page);
  if (slot >= rows.size() || rows[slot].empty()) throw MakeError(ErrorKind::kCorrupt, context, "no such row");
  const uint16_t entry = DecodeFixed16LE(&bytes[kDataPageRowTableOffset + kRowOffsetEntrySize * slot]);
  // A deleted or overflow-moved row has no map bytes at this slot to edit.
  if (entry & (kRowDeletedFlag | kRowOverflowFlag)) throw MakeError(ErrorKind::kCorrupt, context, "row deleted or moved");

  std::vector<uint8_t> row = rows[slot];
  std::optional<InlineUsageMap> map;
  if (row[kUsageMapTypeOffset] == kUsageMapReference) {
    // The bitmap page is already written. The row is rewritten only when a new pointer was stored,
    // and it keeps its size.
    if (!SetInReference(file, row, page, on, context)) return;
  } else {
    map = InlineUsageMap::Decode(row);
    if (!map) throw MakeError(ErrorKind::kCorrupt, context, "unknown map type");
    // An unchanged bit leaves the page untouched, with no write.
    if (map->Get(page) == on) return;
    map->Set(page, on);
    row = map->Encode();
  }
  // Reference rows always arrive here, since SetInReference never changes their length.
  if (row.size() == rows[slot].size()) {
    // Same size: rewrite in place, leaving the rest of the page as it is.
    std::memcpy(&bytes[RowStart(bytes.data(), slot)], row.data(), row.size());
    file.WritePage(map_page, bytes);
    return;
  }
  // Repacking needs every row live; any deleted or moved entry stops the change before anything is
  // written to this page.
  for (size_t i = 0; i < rows.size(); ++i) {
    if (DecodeFixed16LE(&bytes[kDataPageRowTableOffset + kRowOffsetEntrySize * i]) & (kRowDeletedFlag | kRowOverflowFlag)) {
      throw MakeError(ErrorKind::kUnsupported, context, "map page with deleted or moved rows");
    }
  }
  // The page's owner is carried into the rebuilt page.
  const uint32_t owner = DecodeFixed32LE(&bytes[kDataPageOwnerOffset]);
  rows[slot] = row;
  Page rebuilt;
  // map is always set here, because only inline rows can change size. ToReference allocates its
  // bitmap pages before the second attempt, and a failure then still throws.
  if (!BuildDataPage(rebuilt, owner, rows)) {
    rows[slot] = ToReference(file, *map, context);
    if (!BuildDataPage(rebuilt, owner, rows)) throw MakeError(ErrorKind::kUnsupported, context, "map page full");
  }
  file.WritePage(map_page, rebuilt);
}

}  // namespace quillark::jet
