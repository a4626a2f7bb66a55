/*
 * Checked reads of data pages. The constructor verifies the page type and that the row table fits
 * the page. Row bounds each row by the start of the row before it, and ReadRowAt turns a row
 * pointer into a DataPage plus that row's bytes and flags.
 */
#include "jet/data_page.h"

#include "common/coding.h"
#include "common/error.h"

namespace quillark::jet {

std::string PageContext(const PageFile& file, uint32_t page) {
  return file.path() + ": page " + std::to_string(page);
}

DataPage::DataPage(const PageFile& file, uint32_t number)
    : file_(file), number_(number), page_(file.ReadPage(number)) {
  const Page& p = *page_;
  if (p[kPageTypeOffset] != static_cast<uint8_t>(PageType::kData)) {
    throw MakeError(ErrorKind::kCorrupt, PageContext(file, number),
                    "not a data page (page type " + std::to_string(p[kPageTypeOffset]) + ")");
  }
  // The row table is 2 bytes per row from 0x0E. For example, 100 rows end the table at 0x0E + 200
  // = 214, which fits the page.
  row_count_ = DecodeFixed16LE(&p[kDataPageRowCountOffset]);
  if (row_count_ > kMaxRowsPerPage ||
      kDataPageRowTableOffset + row_count_ * kRowOffsetEntrySize > kPageSize) {
    throw MakeError(ErrorKind::kCorrupt, PageContext(file, number),
                    "row count " + std::to_string(row_count_) + " does not fit the page");
  }
}

uint32_t DataPage::owner() const { return DecodeFixed32LE(&(*page_)[kDataPageOwnerOffset]); }

uint16_t DataPage::Entry(size_t row) const {
  return DecodeFixed16LE(&(*page_)[kDataPageRowTableOffset + row * kRowOffsetEntrySize]);
}

std::span<const uint8_t> DataPage::Row(size_t row) const {
  if (row >= row_count_) {
    throw MakeError(
        ErrorKind::kCorrupt, PageContext(file_, number_),
        "row " + std::to_string(row) + " does not exist (" + std::to_string(row_count_) + " rows)");
  }
  // Rows are stored downward from the page end. Starts 4000 and 3900 give row 0 the bytes
  // 4000..4095 and row 1 the bytes 3900..3999.
  const size_t start = Entry(row) & kRowOffsetMask;
  const size_t end = row == 0 ? kPageSize : (Entry(row - 1) & kRowOffsetMask);
  const size_t table_end = kDataPageRowTableOffset + row_count_ * kRowOffsetEntrySize;
  // A start inside the row table, or past the row's end, means damaged offsets; an empty row
  // (start == end) passes.
  if (start < table_end || start > end || end > kPageSize) {
    throw MakeError(ErrorKind::kCorrupt, PageContext(file_, number_),
                    "row " + std::to_string(row) + " has offsets outside the page (" + std::to_string(start) +
                        ".." + std::to_string(end) + ")");
  }
  return std::span<const uint8_t>(page_->data() + start, end - start);
}

RowAt ReadRowAt(const PageFile& file, uint32_t row_pointer, const std::string& what) {
  const uint32_t page = RowPointerPage(row_pointer);
  const uint32_t row = RowPointerRow(row_pointer);
  // Page 0 is refused along with any page past the end of the file.
  if (page == 0 || page >= file.page_count()) {
    throw MakeError(ErrorKind::kCorrupt, file.path(),
                    what + " points to page " + std::to_string(page) + ", outside the file (" +
                        std::to_string(file.page_count()) + " pages)");
  }
  DataPage data(file, page);
  auto bytes = data.Row(row);
  // The flags are read only after Row has checked the index, because Entry does no bounds check of
  // its own.
  const bool deleted = data.deleted(row);
  const bool overflow = data.overflow(row);
  // The span points into the page held by `data`; moving that DataPage into RowAt keeps the bytes
  // alive as long as the result.
  return RowAt{std::move(data), bytes, deleted, overflow};
}

}  // namespace quillark::jet
