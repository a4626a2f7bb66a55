// Reading the rows of a data page (FORMAT.md 4).
//
//   0x00  1    page type 0x01
//   0x01  1    0x01
//   0x02  2    free space
//   0x04  4    owner: TDEF page, 0 (usage maps), "LVAL" (long values), 1 (page 1)
//   0x08  4    unknown
//   0x0C  2    row count N
//   0x0E  2×N  row offsets: low 13 bits the start, 0x8000 deleted, 0x4000 overflow
// Row i spans [start(i), start(i-1)), start(-1) = 4096.
#ifndef QUILLARK_JET_DATA_PAGE_H_
#define QUILLARK_JET_DATA_PAGE_H_

#include <cstdint>
#include <span>
#include <string>

#include "jet/page_file.h"

namespace quillark::jet {

// A checked view of one data page. Holds the page alive.
class DataPage {
 public:
  // Reads page `number` of `file`. Throws kCorrupt (naming the file and page) when it is not a data page or
  // its row table does not fit the page.
  DataPage(const PageFile& file, uint32_t number);

  uint32_t number() const { return number_; }
  uint32_t owner() const;
  size_t row_count() const { return row_count_; }
  bool deleted(size_t row) const { return Entry(row) & kRowDeletedFlag; }
  bool overflow(size_t row) const { return Entry(row) & kRowOverflowFlag; }

  // The bytes of row `row` (< row_count()). Throws kCorrupt when its offsets lie outside the page or the row
  // would end before it starts.
  std::span<const uint8_t> Row(size_t row) const;

  const PageRef& page() const { return page_; }

 private:
  uint16_t Entry(size_t row) const;

  const PageFile& file_;
  uint32_t number_;
  PageRef page_;
  size_t row_count_;
};

// The bytes of a row reached through a row pointer, with its page kept alive.
struct RowAt {
  DataPage page;
  std::span<const uint8_t> bytes;
  bool deleted;
  bool overflow;
};

// Reads the row at `row_pointer` ((page << 8) | row). `what` names the structure that holds the pointer, for
// messages ("usage map", "long value"). Throws kCorrupt when the page or row does not exist.
RowAt ReadRowAt(const PageFile& file, uint32_t row_pointer, const std::string& what);

// "FILE: page N" style context for messages.
std::string PageContext(const PageFile& file, uint32_t page);

}  // namespace quillark::jet

#endif  // QUILLARK_JET_DATA_PAGE_H_
