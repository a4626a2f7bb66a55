// Index pages (FORMAT.md section 10): leaf (0x04) and node (0x03) pages of an index B-tree.
//
//   0x00  1    page type: 0x04 leaf, 0x03 node
//   0x01  1    0x01
//   0x02  2    free space: 4096 - 0x1E0 - end of the last stored entry
//   0x04  4    TDEF page of the table
//   0x08  4    unknown, zero
//   0x0C  4    previous page at this level (0 for the first)
//   0x10  4    next page at this level (0 for the last)
//   0x14  4    tail page: the right-most child of a node page, which no entry names (0 on leaves)
//   0x18  2    length of the prefix every entry after the first shares with the first (10.3)
//   0x1A  1    level: 0 on leaves
//   0x1B  453  bitmap over the entry area, a set bit at the byte where an entry ends
//   0x1E0      entries, packed
//
// Leaf entry = key + row pointer (3 bytes page big-endian, 1 byte row). Node entry = a copy of the last
// entry of the child + the child's page number (4 bytes big-endian).
#ifndef QUILLARK_JET_INDEX_PAGE_H_
#define QUILLARK_JET_INDEX_PAGE_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "jet/format.h"

namespace quillark::jet {

// One decoded index page. `entries` hold whole entries, the shared prefix put back: on a leaf key + row
// pointer, on a node key + row pointer + child page.
struct IndexPage {
  bool leaf = true;
  uint32_t tdef_page = 0;
  uint32_t prev = 0;
  uint32_t next = 0;
  uint32_t tail = 0;
  uint8_t level = 0;
  std::vector<std::string> entries;

  // Bytes the entries take on the page when written without prefix compression.
  size_t EntryBytes() const;
};

// Decodes an index page. Throws Error(kCorrupt) naming `page_number` when the type is not an index page or an
// entry, the prefix or the bitmap does not fit the page.
IndexPage DecodeIndexPage(std::span<const uint8_t> page, uint32_t page_number);

// Writes `index_page` into `out` (kPageSize bytes, every byte written) without prefix compression.
// REQUIRES: index_page.EntryBytes() <= kIndexEntryAreaSize.
void EncodeIndexPage(const IndexPage& index_page, std::span<uint8_t> out);

// The parts of an entry. Node entries end in the child page; the bytes before it are what a leaf entry holds.
std::string_view EntryWithoutChild(const IndexPage& page, const std::string& entry);
uint32_t EntryChild(const std::string& entry);
// Row pointer of a leaf entry ((page << 8) | row) and its key.
uint32_t LeafEntryRowPointer(std::string_view leaf_entry);
std::string_view LeafEntryKey(std::string_view leaf_entry);
// Leaf entry bytes for `key` and the row at `row_pointer`.
std::string MakeLeafEntry(std::string_view key, uint32_t row_pointer);
std::string MakeNodeEntry(std::string_view leaf_entry, uint32_t child_page);

}  // namespace quillark::jet

#endif  // QUILLARK_JET_INDEX_PAGE_H_
