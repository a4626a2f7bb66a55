/*
 * Walks a table's rows. The constructor reads the table's owned-pages map into pages_. Next serves
 * rows from the current DataPage and re-reads that page when its rows run out, to catch appended
 * ones. It then moves to the next listed page after checking that the page is a data page of this
 * table, and once the list is used up it asks TakeNewPages for pages added to the map since.
 * FollowOverflow, shared with ReadTableRow, chases a moved row's pointer to its final slot, at
 * most kMaxOverflowHops times.
 */
#include "jet/row_cursor.h"

#include <set>
#include <unordered_set>

#include "common/coding.h"
#include "common/error.h"
#include "jet/row.h"
#include "jet/usage_map.h"

namespace quillark::jet {
namespace {

// Overflow rows can in principle be moved again; a few hops are plenty, more means a loop.
constexpr int kMaxOverflowHops = 8;

// `target` owns the RowAt whose bytes the returned span views, so the caller must keep `target`
// alive while using the span. Each hop reads a row pointer from the first bytes of the current
// row.
std::span<const uint8_t> FollowOverflow(const PageFile& file, std::span<const uint8_t> pointer_row,
                                        std::optional<RowAt>& target, const std::string& context) {
  std::span<const uint8_t> bytes = pointer_row;
  for (int hop = 0; hop < kMaxOverflowHops; ++hop) {
    if (bytes.size() < kRowPointerSize) {
      throw MakeError(ErrorKind::kCorrupt, context, "overflow row too short for its pointer");
    }
    // The pointer is decoded from the previous hop's bytes as an argument, before emplace destroys
    // the RowAt that held them.
    target.emplace(ReadRowAt(file, DecodeFixed32LE(bytes.data()), context + ": overflow row pointer"));
    bytes = target->bytes;
    if (!target->overflow) return bytes;
  }
  throw MakeError(ErrorKind::kCorrupt, context, "overflow rows form a chain too long or a cycle");
}

}  // namespace

RowCursor::RowCursor(const PageFile& file, std::shared_ptr<const TableDefinition> tdef, std::string table,
                     std::vector<bool> wanted)
    : file_(file), tdef_(std::move(tdef)), table_(std::move(table)), wanted_(std::move(wanted)) {
  pages_ = ReadUsageMap(file_, tdef_->owned_map, "table " + table_ + ": owned pages");
}

std::optional<std::vector<Value>> RowCursor::Next() {
  for (;;) {
    if (page_ && next_row_ < page_->row_count()) {
      // next_row_ advances before the deleted check, so a skipped slot is not visited again.
      const size_t row = next_row_++;
      if (page_->deleted(row)) continue;
      const std::string context = file_.path() + ": table " + table_ + ": page " +
                                  std::to_string(page_->number()) + " row " + std::to_string(row);
      std::span<const uint8_t> bytes = page_->Row(row);
      std::optional<RowAt> target;
      if (page_->overflow(row)) bytes = FollowOverflow(file_, bytes, target, context);
      // Records the original slot, not the overflow target, since indexes point at the original
      // slot.
      row_pointer_ = MakeRowPointer(page_->number(), static_cast<uint32_t>(row));
      // `bytes` may view the RowAt in `target`, which is still in scope while the row is decoded.
      return DecodeRow(*tdef_, bytes, file_, context, wanted_);
    }
    if (page_) {
      // Rows appended to this page since it was read are met too.
      const uint32_t number = page_->number();
      // Re-reading keeps next_row_, so only slots added since the last read are served.
      page_.emplace(file_, number);
      if (next_row_ < page_->row_count()) continue;
      page_.reset();
    }
    // TakeNewPages only appends, so next_page_ then names the first newly found page.
    if (next_page_ >= pages_.size() && !TakeNewPages()) return std::nullopt;
    const uint32_t number = pages_[next_page_++];
    // Every page the map lists must be one of the table's data pages. No Access-made file we have lists any
    // other, and passing over such a page would lose its rows without a word.
    const PageRef raw = file_.ReadPage(number);
    const uint8_t type = (*raw)[kPageTypeOffset];
    const uint32_t owner = DecodeFixed32LE(&(*raw)[kDataPageOwnerOffset]);
    // Both the page type and the owning table's definition page must match.
    if (type != static_cast<uint8_t>(PageType::kData) || owner != tdef_->page) {
      throw MakeError(ErrorKind::kCorrupt,
                      file_.path() + ": table " + table_ + ": page " + std::to_string(number),
                      "listed in the table's page map but not one of its data pages (page type " +
                          std::to_string(type) + ", owner " + std::to_string(owner) + ")");
    }
    page_.emplace(file_, number);
    next_row_ = 0;
  }
}

bool RowCursor::TakeNewPages() {
  // The whole map is read again and compared with the pages already listed; pages that have left
  // the map stay in pages_.
  const std::set<uint32_t> known(pages_.begin(), pages_.end());
  bool added = false;
  for (uint32_t page : ReadUsageMap(file_, tdef_->owned_map, "table " + table_ + ": owned pages")) {
    if (!known.count(page)) {
      pages_.push_back(page);
      added = true;
    }
  }
  return added;
}

RowAt ReadTableRow(const PageFile& file, const TableDefinition& tdef, uint32_t row_pointer, const std::string& context) {
  RowAt at = ReadRowAt(file, row_pointer, context);
  // Owner and deleted flag are checked on the slot the pointer names, before any overflow is
  // followed.
  if (at.page.owner() != tdef.page) throw MakeError(ErrorKind::kCorrupt, context, "not a data page of the table");
  if (at.deleted) throw MakeError(ErrorKind::kCorrupt, context, "row deleted");
  if (!at.overflow) return at;
  std::optional<RowAt> target;
  // The returned span is target->bytes itself, so the moved-out target carries the final row.
  FollowOverflow(file, at.bytes, target, context);
  return std::move(*target);
}

}  // namespace quillark::jet
