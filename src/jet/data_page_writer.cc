/*
 * Writes data pages in a raw buffer. InitDataPage lays down an empty page, AppendRow places a row
 * just below the lowest one and updates the slot table, row count and free-space field, PageRows
 * copies the rows back out, and BuildDataPage rebuilds a page from such rows. AppendRow tests room
 * against the free-space field, so each append subtracts the row's size plus one slot entry to
 * keep that field in step.
 */
#include "jet/data_page_writer.h"

#include <cstring>
#include <string>

#include "common/coding.h"
#include "common/error.h"
#include "jet/format.h"

namespace quillark::jet {
namespace {

Error Corrupt(uint32_t page_number, const std::string& what) {
  return MakeError(ErrorKind::kCorrupt, "data page " + std::to_string(page_number), what);
}

// Start of slot `slot`'s row, flags masked off.
size_t RowStart(const uint8_t* p, size_t slot) {
  return DecodeFixed16LE(p + kDataPageRowTableOffset + kRowOffsetEntrySize * slot) & kRowOffsetMask;
}

}  // namespace

// `page` must hold at least kPageSize bytes, since the memset writes that many unchecked; zeroing
// also leaves the row count at 0.
void InitDataPage(std::span<uint8_t> page, uint32_t owner) {
  uint8_t* p = page.data();
  std::memset(p, 0, kPageSize);
  p[kPageTypeOffset] = static_cast<uint8_t>(PageType::kData);
  p[kPageMarkerOffset] = kPageMarker;
  EncodeFixed16LE(p + kDataPageFreeSpaceOffset, static_cast<uint16_t>(kDataPageEmptyFreeSpace));
  EncodeFixed32LE(p + kDataPageOwnerOffset, owner);
}

size_t DataPageFreeSpace(std::span<const uint8_t> page) {
  return DecodeFixed16LE(page.data() + kDataPageFreeSpaceOffset);
}

std::optional<uint32_t> AppendRow(std::span<uint8_t> page, std::span<const uint8_t> row, uint32_t page_number) {
  uint8_t* p = page.data();
  const size_t count = DecodeFixed16LE(p + kDataPageRowCountOffset);
  const size_t free = DecodeFixed16LE(p + kDataPageFreeSpaceOffset);
  // Needs room for the row plus one more slot entry. nullopt means the page is full, not damaged.
  if (count >= kMaxRowsPerPage || free < row.size() + kRowOffsetEntrySize) return std::nullopt;
  // The new row ends where the last row starts, or at the page end when the page is empty. A last
  // start of 3900 and a 50-byte row give a start of 3850.
  const size_t end = count == 0 ? kPageSize : RowStart(p, count - 1);
  const size_t table_end = kDataPageRowTableOffset + kRowOffsetEntrySize * (count + 1);
  // The free-space field is what we trust for room; check it against the slot table before writing.
  if (end > kPageSize || end < table_end + row.size() || free > kDataPageEmptyFreeSpace) {
    throw Corrupt(page_number, "row table does not match the free space");
  }
  const size_t start = end - row.size();
  std::memcpy(p + start, row.data(), row.size());
  EncodeFixed16LE(p + kDataPageRowTableOffset + kRowOffsetEntrySize * count, static_cast<uint16_t>(start));
  EncodeFixed16LE(p + kDataPageRowCountOffset, static_cast<uint16_t>(count + 1));
  EncodeFixed16LE(p + kDataPageFreeSpaceOffset, static_cast<uint16_t>(free - row.size() - kRowOffsetEntrySize));
  // The new row's slot index, which is the old count.
  return static_cast<uint32_t>(count);
}

std::vector<std::vector<uint8_t>> PageRows(std::span<const uint8_t> page, uint32_t page_number) {
  const uint8_t* p = page.data();
  const size_t count = DecodeFixed16LE(p + kDataPageRowCountOffset);
  // Only the table size is checked up front; each row's start is checked in the loop.
  if (kDataPageRowTableOffset + kRowOffsetEntrySize * count > kPageSize) throw Corrupt(page_number, "row count");
  std::vector<std::vector<uint8_t>> rows;
  size_t end = kPageSize;
  const size_t table_end = kDataPageRowTableOffset + kRowOffsetEntrySize * count;
  for (size_t slot = 0; slot < count; ++slot) {
    const size_t start = RowStart(p, slot);
    if (start < table_end || start > end) throw Corrupt(page_number, "row offset out of order");
    // The deleted and overflow flags are masked off by RowStart and are not returned with the
    // bytes.
    rows.emplace_back(p + start, p + end);
    end = start;
  }
  return rows;
}

bool BuildDataPage(std::span<uint8_t> page, uint32_t owner, const std::vector<std::vector<uint8_t>>& rows) {
  size_t need = 0;
  for (const auto& r : rows) need += r.size() + kRowOffsetEntrySize;
  // Checked before InitDataPage, so a false return leaves the page as it was.
  if (need > kDataPageEmptyFreeSpace || rows.size() > kMaxRowsPerPage) return false;
  InitDataPage(page, owner);
  for (const auto& r : rows) AppendRow(page, r, 0);
  return true;
}

}  // namespace quillark::jet
