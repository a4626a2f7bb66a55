// Editing inline usage maps (FORMAT.md 9.1; layout in usage_map.h): a set of pages as a bitmap row
//
//   0  1  0x00
//   1  4  first page covered (start)
//   5  n  bitmap, bit i = page start + i
//
// Access writes 69-byte rows for a new map and grows a row in steps of 4 bytes; so do we.
#ifndef QUILLARK_JET_USAGE_MAP_WRITER_H_
#define QUILLARK_JET_USAGE_MAP_WRITER_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "jet/format.h"
#include "jet/page_file.h"

namespace quillark::jet {

class InlineUsageMap {
 public:
  // An empty map with start 0 and a 64-byte bitmap. `fill` is the state of pages not yet covered: false for
  // the table maps, true for the global map on page 1, where a set bit means a free page.
  explicit InlineUsageMap(bool fill = false);

  // Decodes an inline map row; nullopt when the row is a reference map or too short to be a map.
  static std::optional<InlineUsageMap> Decode(std::span<const uint8_t> row, bool fill = false);

  bool Get(uint32_t page) const;
  // Sets or clears the bit of `page`, growing the bitmap in 4-byte steps when the page lies past it. A page
  // before `start` moves the start down to a multiple of 512; a page past the end of an empty map moves the
  // start up to one, as Access does for free-space maps.
  void Set(uint32_t page, bool on);
  // The lowest page >= `from` whose bit is set, within the bitmap.
  std::optional<uint32_t> FindSet(uint32_t from) const;
  // The pages whose bit is set, ascending.
  std::vector<uint32_t> Pages() const;

  std::vector<uint8_t> Encode() const;
  size_t EncodedSize() const { return kUsageMapBitmapOffset + bitmap_.size(); }
  uint32_t end() const { return start_ + static_cast<uint32_t>(bitmap_.size() * 8); }  // first page not covered

 private:
  uint32_t start_ = 0;
  std::vector<uint8_t> bitmap_;
  bool fill_;
};

// Writes an empty bitmap page of a reference map into `page`: 05 01 00 00, every bit clear.
void InitUsageMapBitmapPage(std::span<uint8_t> page);

// Sets or clears `page` in the table usage map stored at `row_pointer` and writes the change. An inline row
// that must grow is rewritten with its map page repacked (every row keeps its slot, so row pointers stay
// valid); when the rows no longer fit that page, the growing map becomes a reference map (FORMAT.md 9.1) with
// bitmap pages of its own. `what` names the map in messages. Throws Error(kCorrupt) on a damaged map and
// Error(kUnsupported) on a map page with deleted or moved rows or a page past what a reference map covers.
void SetUsageMapPage(PageFile& file, uint32_t row_pointer, uint32_t page, bool on, const std::string& what);

}  // namespace quillark::jet

#endif  // QUILLARK_JET_USAGE_MAP_WRITER_H_
