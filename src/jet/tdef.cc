/*
 * Turns the bytes of a table definition into a TableDefinition. ReadTableDefinition checks the
 * first page, follows the next-page links, joins the pages into one buffer cut to the stated
 * length and passes it to DecodeTableDefinition. The decoder reads the fixed header at known
 * offsets and then walks the variable body in order through a TdefCursor, whose Take checks each
 * read against the buffer's end. The small Decode* helpers turn each fixed-size descriptor into
 * its struct. Each inconsistency found is thrown as a kCorrupt error prefixed with the caller's
 * context string.
 */
#include "jet/tdef.h"

#include <span>
#include <unordered_set>

#include "common/coding.h"
#include "common/error.h"
#include "common/utf.h"

namespace quillark::jet {
namespace {

// Reads the definition field by field, refusing to read past its end.
class TdefCursor {
 public:
  // `context` is held by reference, so the string passed in must outlive the cursor.
  TdefCursor(std::span<const uint8_t> data, size_t pos, const std::string& context)
      : data_(data), pos_(pos), context_(context) {}

  size_t pos() const { return pos_; }
  size_t remaining() const { return data_.size() - pos_; }

  // Returns the next `n` bytes and advances past them; `what` names the field in the error thrown
  // when fewer than `n` bytes remain, in which case the position does not move.
  std::span<const uint8_t> Take(size_t n, const char* what) {
    if (n > remaining()) {
      throw MakeError(ErrorKind::kCorrupt, context_,
                      std::string(what) + " at offset " + std::to_string(pos_) +
                          " runs past the end of the definition (" + std::to_string(data_.size()) +
                          " bytes)");
    }
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
  }

  // A name is a 16-bit byte count followed by that many bytes of UTF-16LE. An odd count consumes
  // all its bytes but drops the last one: a count of 5 yields two characters.
  std::string Name(const char* what) {
    const uint16_t length = DecodeFixed16LE(Take(kNameLengthSize, what).data());
    const auto bytes = Take(length, what);
    std::u16string name;
    name.reserve(length / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      name.push_back(static_cast<char16_t>(DecodeFixed16LE(&bytes[i])));
    }
    return Utf16ToUtf8(name);
  }

 private:
  std::span<const uint8_t> data_;
  size_t pos_;
  const std::string& context_;
};

// The caller has already taken kColumnDescriptorSize bytes, so every fixed offset lies inside `d`.
// The type byte is cast without a range check, so unknown type codes pass through unchanged.
Column DecodeColumn(std::span<const uint8_t> d) {
  Column c;
  c.type = static_cast<ColumnType>(d[kColumnTypeOffset]);
  c.number = DecodeFixed16LE(&d[kColumnNumberOffset]);
  c.var_index = DecodeFixed16LE(&d[kColumnVarIndexOffset]);
  c.sort_order = DecodeFixed16LE(&d[kColumnSortOrderOffset]);
  c.precision = d[kColumnPrecisionOffset];
  c.scale = d[kColumnScaleOffset];
  c.flags = d[kColumnFlagsOffset];
  c.extra_flags = d[kColumnExtraFlagsOffset];
  c.fixed_offset = DecodeFixed16LE(&d[kColumnFixedOffsetOffset]);
  c.length = DecodeFixed16LE(&d[kColumnLengthOffset]);
  return c;
}

// Unused slots are skipped rather than ending the loop, so a used slot after an unused one still
// counts. Any order byte other than kIndexOrderDescending reads as ascending.
RealIndex DecodeRealIndex(std::span<const uint8_t> d) {
  RealIndex r;
  for (size_t slot = 0; slot < kMaxIndexColumns; ++slot) {
    const uint8_t* p = &d[kRealIndexColumnsOffset + slot * kRealIndexColumnSlotSize];
    const uint16_t number = DecodeFixed16LE(p);
    if (number == kRealIndexUnusedColumn) continue;
    r.columns.push_back(IndexColumn{number, p[2] != kIndexOrderDescending});
  }
  r.usage_map = DecodeFixed32LE(&d[kRealIndexUsageMapOffset]);
  r.root_page = DecodeFixed32LE(&d[kRealIndexRootPageOffset]);
  r.flags = d[kRealIndexFlagsOffset];
  return r;
}

// Whether real_index names an existing real index is checked by the caller, which knows the count.
LogicalIndex DecodeLogicalIndex(std::span<const uint8_t> d) {
  LogicalIndex l;
  l.number = DecodeFixed32LE(&d[kLogicalIndexNumberOffset]);
  l.real_index = DecodeFixed32LE(&d[kLogicalIndexRealIndexOffset]);
  l.rel_type = d[kLogicalIndexRelTypeOffset];
  l.rel_index = DecodeFixed32LE(&d[kLogicalIndexRelIndexOffset]);
  l.rel_table_page = DecodeFixed32LE(&d[kLogicalIndexRelTablePageOffset]);
  l.cascade_update = d[kLogicalIndexCascadeUpdateOffset];
  l.cascade_delete = d[kLogicalIndexCascadeDeleteOffset];
  l.type = d[kLogicalIndexTypeOffset];
  return l;
}

}  // namespace

TableDefinition DecodeTableDefinition(std::span<const uint8_t> tdef, uint32_t page,
                                      const std::string& context) {
  // The header fields below are read at fixed offsets without bounds checks, so a buffer shorter
  // than the header is rejected first.
  if (tdef.size() < kTdefBodyOffset) {
    throw MakeError(ErrorKind::kCorrupt, context,
                    "definition too short (" + std::to_string(tdef.size()) + " bytes)");
  }
  TableDefinition t;
  t.page = page;
  t.length = static_cast<uint32_t>(tdef.size());
  t.row_count = DecodeFixed32LE(&tdef[kTdefRowCountOffset]);
  t.auto_number = DecodeFixed32LE(&tdef[kTdefAutoNumberOffset]);
  t.auto_increment = static_cast<int32_t>(DecodeFixed32LE(&tdef[kTdefAutoNumberIncrementOffset]));
  t.table_type = tdef[kTdefTableTypeOffset];
  t.max_cols = DecodeFixed16LE(&tdef[kTdefMaxColumnsOffset]);
  t.num_var = DecodeFixed16LE(&tdef[kTdefVarColumnsOffset]);
  // These counts only size the body sections, so they stay local; afterwards the vectors' sizes
  // carry them.
  const uint16_t num_cols = DecodeFixed16LE(&tdef[kTdefColumnCountOffset]);
  const uint32_t num_idx = DecodeFixed32LE(&tdef[kTdefIndexCountOffset]);
  const uint32_t num_ridx = DecodeFixed32LE(&tdef[kTdefRealIndexCountOffset]);
  t.owned_map = DecodeFixed32LE(&tdef[kTdefOwnedMapOffset]);
  t.free_map = DecodeFixed32LE(&tdef[kTdefFreeMapOffset]);
  // Rejecting implausible counts here stops the body loops from running until a Take finally
  // fails.
  if (num_idx > kMaxIndexes * 4 || num_ridx > kMaxIndexes * 4) {
    // Foreign keys add logical indexes beyond the 32 the user can make, but never this many.
    throw MakeError(
        ErrorKind::kCorrupt, context,
        "index counts out of range (" + std::to_string(num_idx) + ", " + std::to_string(num_ridx) + ")");
  }

  // The body sections follow in a fixed order and each loop consumes exactly its section:
  // counters, column descriptors, column names, real indexes, logical indexes, index names,
  // long-value maps.
  TdefCursor in(tdef, kTdefBodyOffset, context);
  // The counters come before the real-index descriptors they belong to, so their spans are kept
  // and paired by position with real index i further down.
  std::vector<std::span<const uint8_t>> counters;
  for (uint32_t i = 0; i < num_ridx; ++i)
    counters.push_back(in.Take(kRealIndexCounterSize, "index counters"));
  for (uint16_t i = 0; i < num_cols; ++i) {
    Column c = DecodeColumn(in.Take(kColumnDescriptorSize, "column descriptor"));
    // Column numbers are bits in a null mask of max_cols bits: with max_cols 5, numbers 0 to 4 are
    // accepted.
    if (c.number >= t.max_cols) {
      throw MakeError(ErrorKind::kCorrupt, context,
                      "column " + std::to_string(i) + " has number " + std::to_string(c.number) +
                          ", not below max_cols " + std::to_string(t.max_cols));
    }
    // Only variable columns use var_index as a slot, so it is checked only for them.
    if (!c.is_fixed() && c.var_index >= t.num_var) {
      throw MakeError(ErrorKind::kCorrupt, context,
                      "column " + std::to_string(i) + " has variable index " + std::to_string(c.var_index) +
                          ", not below num_var " + std::to_string(t.num_var));
    }
    t.columns.push_back(c);
  }
  // The names follow all descriptors, one per column in descriptor order.
  for (auto& c : t.columns) c.name = in.Name("column name");
  for (uint32_t i = 0; i < num_ridx; ++i) {
    RealIndex r = DecodeRealIndex(in.Take(kRealIndexDescriptorSize, "real index descriptor"));
    r.entry_count = DecodeFixed32LE(&counters[i][kRealIndexCounterEntriesOffset]);
    r.distinct_count = DecodeFixed32LE(&counters[i][kRealIndexCounterDistinctOffset]);
    t.real_indexes.push_back(std::move(r));
  }
  for (uint32_t i = 0; i < num_idx; ++i) {
    LogicalIndex l = DecodeLogicalIndex(in.Take(kLogicalIndexDescriptorSize, "logical index descriptor"));
    // Any real index below num_ridx is accepted; several logical indexes may name the same one.
    if (l.real_index >= num_ridx) {
      throw MakeError(ErrorKind::kCorrupt, context,
                      "logical index " + std::to_string(i) + " uses real index " +
                          std::to_string(l.real_index) + " of " + std::to_string(num_ridx));
    }
    t.indexes.push_back(l);
  }
  for (auto& l : t.indexes) l.name = in.Name("index name");
  // The list ends with FF FF; a definition cut right after the names is read as having none.
  while (in.remaining() >= kTdefTerminatorSize) {
    // The first two bytes are read before knowing whether they start an entry or are the
    // terminator; if they start an entry they are its column number and the rest of the entry is
    // taken next, so a cut-off entry throws from Take.
    const auto entry_start = in.Take(kTdefTerminatorSize, "long-value map list");
    if (DecodeFixed16LE(entry_start.data()) == kTdefTerminator) break;
    const auto rest = in.Take(kLongValueMapEntrySize - kTdefTerminatorSize, "long-value map entry");
    LongValueMaps m;
    m.column_number = DecodeFixed16LE(entry_start.data());
    // Offsets into `rest` are shifted by kTdefTerminatorSize because `rest` starts that far into
    // the entry.
    m.owned_map = DecodeFixed32LE(&rest[kLongValueMapOwnedOffset - kTdefTerminatorSize]);
    m.free_map = DecodeFixed32LE(&rest[kLongValueMapFreeOffset - kTdefTerminatorSize]);
    t.long_value_maps.push_back(m);
  }
  return t;
}

// The context string names file, table and page in every error thrown here and by the decoder.
TableDefinition ReadTableDefinition(const PageFile& file, uint32_t page, const std::string& table) {
  const std::string context =
      file.path() + ": table " + table + ": definition at page " + std::to_string(page);
  // Page 0 is never accepted as a definition page.
  if (page == 0 || page >= file.page_count()) {
    throw MakeError(ErrorKind::kCorrupt, context,
                    "page outside the file (" + std::to_string(file.page_count()) + " pages)");
  }
  const PageRef first = file.ReadPage(page);
  if ((*first)[kPageTypeOffset] != static_cast<uint8_t>(PageType::kTdef)) {
    throw MakeError(
        ErrorKind::kCorrupt, context,
        "not a table definition page (page type " + std::to_string((*first)[kPageTypeOffset]) + ")");
  }
  if (DecodeFixed32LE(&(*first)[kTdefMagicOffset]) != kTdefMagic) {
    throw MakeError(ErrorKind::kCorrupt, context, "bad table definition signature");
  }
  // The total length comes from the first page only; continuation pages are not asked for it.
  const uint32_t length = DecodeFixed32LE(&(*first)[kTdefLengthOffset]);
  // Each page carries at most a page of the definition, so a length beyond the file is damage.
  if (length < kTdefBodyOffset || uint64_t{length} > uint64_t{file.page_count()} * kPageSize) {
    throw MakeError(ErrorKind::kCorrupt, context,
                    "definition length " + std::to_string(length) + " out of range");
  }

  // The first page is kept whole, header included, because the decoder's offsets count from its
  // start.
  std::vector<uint8_t> bytes(first->begin(), first->end());
  // Every page used so far is recorded, so a link back to any of them, not just the previous one,
  // is caught.
  std::unordered_set<uint32_t> visited{page};
  uint32_t next = DecodeFixed32LE(&(*first)[kTdefNextPageOffset]);
  while (bytes.size() < length) {
    // A next link of 0 ends the chain, so reaching it before `length` bytes means the definition
    // was cut short.
    if (next == 0) {
      throw MakeError(ErrorKind::kCorrupt, context,
                      "definition ends after " + std::to_string(bytes.size()) + " of " +
                          std::to_string(length) + " bytes");
    }
    if (next >= file.page_count()) {
      throw MakeError(ErrorKind::kCorrupt, context,
                      "continuation page " + std::to_string(next) + " past the end of the file (" +
                          std::to_string(file.page_count()) + " pages)");
    }
    if (!visited.insert(next).second) {
      throw MakeError(ErrorKind::kCorrupt, context,
                      "continuation pages form a cycle at page " + std::to_string(next));
    }
    const PageRef p = file.ReadPage(next);
    if ((*p)[kPageTypeOffset] != static_cast<uint8_t>(PageType::kTdef)) {
      throw MakeError(ErrorKind::kCorrupt, context,
                      "continuation page " + std::to_string(next) +
                          " is not a table definition page (page type " +
                          std::to_string((*p)[kPageTypeOffset]) + ")");
    }
    // A continuation contributes only what follows its header, so the joined buffer runs straight
    // from one page's payload into the next.
    bytes.insert(bytes.end(), p->begin() + kTdefContinuationHeaderSize, p->end());
    next = DecodeFixed32LE(&(*p)[kTdefNextPageOffset]);
  }
  // The last page may hold bytes past the definition; cutting to exactly `length` lets the
  // long-value-map loop see the true end.
  bytes.resize(length);
  return DecodeTableDefinition(bytes, page, context);
}

}  // namespace quillark::jet
