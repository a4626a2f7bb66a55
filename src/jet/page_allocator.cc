#include "jet/page_allocator.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "common/coding.h"
#include "common/error.h"
#include "jet/data_page.h"
#include "jet/data_page_writer.h"
#include "jet/usage_map_writer.h"

namespace quillark::jet {
namespace {

constexpr size_t kPagesPerBitmap = kUsageMapPagesPerBitmapPage;
constexpr uint32_t kFirstAllocatable = kGlobalUsageMapPage + 1;

using Rows = std::vector<std::vector<uint8_t>>;

Rows ReadGlobalRows(const PageFile& file, const std::string& context) {
  const PageRef page1 = file.ReadPage(kGlobalUsageMapPage);
  if ((*page1)[kPageTypeOffset] != static_cast<uint8_t>(PageType::kData) ||
      DecodeFixed32LE(page1->data() + kDataPageOwnerOffset) != kGlobalUsageMapOwner) {
    throw MakeError(ErrorKind::kCorrupt, context, "page 1 is not the free-page map");
  }
  Rows rows = PageRows(*page1, kGlobalUsageMapPage);
  if (rows.size() < 2 || rows[kGlobalUsageMapRow].empty())
    throw MakeError(ErrorKind::kCorrupt, context, "missing rows");
  return rows;
}

void WriteGlobalRows(PageFile& file, const Rows& rows, const std::string& context) {
  Page rebuilt;
  if (!BuildDataPage(rebuilt, kGlobalUsageMapOwner, rows)) {
    throw MakeError(ErrorKind::kUnsupported, context, "database too large for the free-page map");
  }
  file.WritePage(kGlobalUsageMapPage, rebuilt);
}

size_t ReferenceCount(const std::vector<uint8_t>& row) {
  return (row.size() - kUsageMapReferencesOffset) / kRowPointerSize;
}
uint32_t Reference(const std::vector<uint8_t>& row, size_t k) {
  return DecodeFixed32LE(&row[kUsageMapReferencesOffset + k * kRowPointerSize]);
}

Page ReadBitmapPage(const PageFile& file, uint32_t number, const std::string& context) {
  if (number <= kGlobalUsageMapPage || number >= file.page_count()) {
    throw MakeError(ErrorKind::kCorrupt, context,
                    "bitmap page " + std::to_string(number) + " outside the file (" +
                        std::to_string(file.page_count()) + " pages)");
  }
  Page page = *file.ReadPage(number);
  if (page[kPageTypeOffset] != static_cast<uint8_t>(PageType::kUsageMap)) {
    throw MakeError(ErrorKind::kCorrupt, PageContext(file, number),
                    "free-page map: not a usage-map bitmap page (page type " +
                        std::to_string(page[kPageTypeOffset]) + ")");
  }
  return page;
}

bool Bit(const Page& bitmap, size_t i) {
  return bitmap[kUsageMapBitmapPageBitmapOffset + i / 8] & (1u << (i % 8));
}
void SetBit(Page& bitmap, size_t i, bool on) {
  uint8_t& byte = bitmap[kUsageMapBitmapPageBitmapOffset + i / 8];
  byte = on ? static_cast<uint8_t>(byte | (1u << (i % 8))) : static_cast<uint8_t>(byte & ~(1u << (i % 8)));
}

// The first set bit in [from, limit) of a bitmap page. Whole zero bytes are passed over, as a full file's map
// is mostly zeros.
std::optional<size_t> FindSetBit(const Page& bitmap, size_t from, size_t limit) {
  for (size_t i = from; i < limit;) {
    if (i % 8 == 0 && bitmap[kUsageMapBitmapPageBitmapOffset + i / 8] == 0) {
      i += 8;
      continue;
    }
    if (Bit(bitmap, i)) return i;
    ++i;
  }
  return std::nullopt;
}

void CheckRoom(const PageFile& file, uint64_t new_pages) {
  if ((uint64_t{file.page_count()} + new_pages) * kPageSize > kMaxFileSize) {
    throw MakeError(ErrorKind::kUnsupported, file.path(), "database would pass 2 GiB");
  }
}

// Turns the inline map into a reference map covering the whole file: bitmap pages appended at its end, marked
// in use themselves, every page past them free. Returns the new row; page 1 is not written.
std::vector<uint8_t> ToReference(PageFile& file, const InlineUsageMap& map, const std::string& context) {
  const uint64_t before = file.page_count();
  uint64_t bitmaps = 1;
  while (bitmaps * kPagesPerBitmap < before + bitmaps) ++bitmaps;
  if (bitmaps > kUsageMapReferenceCount) {
    throw MakeError(ErrorKind::kUnsupported, context, "database too large for the free-page map");
  }
  CheckRoom(file, bitmaps + 1);  // and the page being allocated
  std::vector<uint8_t> row(kUsageMapReferenceRowSize, 0);
  row[kUsageMapTypeOffset] = kUsageMapReference;
  for (uint64_t k = 0; k < bitmaps; ++k) {
    Page bitmap;
    InitUsageMapBitmapPage(bitmap);
    for (size_t i = 0; i < kPagesPerBitmap; ++i) {
      const uint64_t page = k * kPagesPerBitmap + i;
      if (page < before ? map.Get(static_cast<uint32_t>(page)) : page >= before + bitmaps)
        SetBit(bitmap, i, true);
    }
    EncodeFixed32LE(&row[kUsageMapReferencesOffset + k * kRowPointerSize], file.AppendPage(bitmap));
  }
  return row;
}

// Allocation through a reference map. `rows_changed` says that page 1 must be written even if this call adds
// no bitmap page.
uint32_t AllocateFromReference(PageFile& file, Rows& rows, std::span<const uint8_t> contents,
                               bool rows_changed, const std::string& context) {
  std::vector<uint8_t>& row = rows[kGlobalUsageMapRow];
  const size_t count = ReferenceCount(row);

  // The lowest free page inside the file. Pages of a range without a bitmap page are not known to be free;
  // they are left alone.
  for (size_t k = 0; k < count && k * kPagesPerBitmap < file.page_count(); ++k) {
    const uint32_t bitmap_page = Reference(row, k);
    if (bitmap_page == 0) continue;
    Page bitmap = ReadBitmapPage(file, bitmap_page, context);
    const size_t first = k * kPagesPerBitmap;
    const size_t from = first < kFirstAllocatable ? kFirstAllocatable - first : 0;
    const size_t limit = std::min(kPagesPerBitmap, file.page_count() - first);
    if (const std::optional<size_t> i = FindSetBit(bitmap, from, limit)) {
      const auto number = static_cast<uint32_t>(first + *i);
      file.WritePage(number, contents);
      SetBit(bitmap, *i, false);
      file.WritePage(bitmap_page, bitmap);
      if (rows_changed) WriteGlobalRows(file, rows, context);
      return number;
    }
  }

  // Append. A range the file enters gets its bitmap page first: the page that starts the range.
  for (;;) {
    const uint32_t number = file.page_count();
    const size_t k = number / kPagesPerBitmap;
    if (k >= count)
      throw MakeError(ErrorKind::kUnsupported, context, "database too large for the free-page map");
    const uint32_t bitmap_page = Reference(row, k);
    if (bitmap_page == 0) {
      CheckRoom(file, 2);
      Page bitmap;
      InitUsageMapBitmapPage(bitmap);
      // Pages before it in the range, if any, were never mapped; they stay out of use.
      for (size_t i = number - k * kPagesPerBitmap + 1; i < kPagesPerBitmap; ++i) SetBit(bitmap, i, true);
      EncodeFixed32LE(&row[kUsageMapReferencesOffset + k * kRowPointerSize], file.AppendPage(bitmap));
      rows_changed = true;
      continue;
    }
    CheckRoom(file, 1);
    Page bitmap = ReadBitmapPage(file, bitmap_page, context);
    if (file.AppendPage(contents) != number)
      throw MakeError(ErrorKind::kIo, file.path(), "page appended at an unexpected place");
    SetBit(bitmap, number - k * kPagesPerBitmap, false);
    file.WritePage(bitmap_page, bitmap);
    if (rows_changed) WriteGlobalRows(file, rows, context);
    return number;
  }
}

}  // namespace

uint32_t AllocatePage(PageFile& file, std::span<const uint8_t> contents) {
  const std::string context = file.path() + ": free-page map";
  Rows rows = ReadGlobalRows(file, context);
  const uint8_t type = rows[kGlobalUsageMapRow][kUsageMapTypeOffset];
  if (type == kUsageMapReference) return AllocateFromReference(file, rows, contents, false, context);
  if (type != kUsageMapInline)
    throw MakeError(ErrorKind::kUnsupported, context, "map type " + std::to_string(type));
  const std::optional<InlineUsageMap> map = InlineUsageMap::Decode(rows[kGlobalUsageMapRow], true);
  if (!map) throw MakeError(ErrorKind::kCorrupt, context, "row too short for a map");

  // Settle the new map first, so that nothing is written when the file cannot grow.
  const auto free = map->FindSet(0);
  const bool reuse = free && *free >= kFirstAllocatable && *free < file.page_count();
  const uint32_t number = reuse ? *free : file.page_count();
  if (!reuse) CheckRoom(file, 1);
  InlineUsageMap changed = *map;
  changed.Set(number, false);
  Rows new_rows = rows;
  new_rows[kGlobalUsageMapRow] = changed.Encode();
  // The second row keeps the size of the first, as the engine grows both together.
  if (new_rows[kGlobalUsageMapSecondRow].size() < new_rows[kGlobalUsageMapRow].size()) {
    new_rows[kGlobalUsageMapSecondRow].resize(new_rows[kGlobalUsageMapRow].size(), 0);
  }
  Page rebuilt;
  if (!BuildDataPage(rebuilt, kGlobalUsageMapOwner, new_rows)) {
    // The inline row has outgrown page 1: the map goes to bitmap pages, row 1 stays as it was.
    rows[kGlobalUsageMapRow] = ToReference(file, *map, context);
    return AllocateFromReference(file, rows, contents, true, context);
  }
  if (reuse) {
    file.WritePage(number, contents);
  } else if (file.AppendPage(contents) != number) {
    throw MakeError(ErrorKind::kIo, file.path(), "page appended at an unexpected place");
  }
  file.WritePage(kGlobalUsageMapPage, rebuilt);
  return number;
}

std::vector<bool> ReadFreePages(const PageFile& file) {
  const std::string context = file.path() + ": free-page map";
  const Rows rows = ReadGlobalRows(file, context);
  const std::vector<uint8_t>& row = rows[kGlobalUsageMapRow];
  std::vector<bool> free(file.page_count(), true);
  if (row[kUsageMapTypeOffset] == kUsageMapInline) {
    const std::optional<InlineUsageMap> map = InlineUsageMap::Decode(row, true);
    if (!map) throw MakeError(ErrorKind::kCorrupt, context, "row too short for a map");
    for (uint32_t p = 0; p < free.size(); ++p) free[p] = map->Get(p);
  } else if (row[kUsageMapTypeOffset] == kUsageMapReference) {
    for (size_t k = 0; k < ReferenceCount(row) && k * kPagesPerBitmap < free.size(); ++k) {
      if (Reference(row, k) == 0) continue;
      const Page bitmap = ReadBitmapPage(file, Reference(row, k), context);
      const size_t first = k * kPagesPerBitmap;
      for (size_t i = 0; i < kPagesPerBitmap && first + i < free.size(); ++i)
        free[first + i] = Bit(bitmap, i);
    }
  } else {
    throw MakeError(ErrorKind::kUnsupported, context, "map type " + std::to_string(row[kUsageMapTypeOffset]));
  }
  return free;
}

}  // namespace quillark::jet
