/*
 * Builds and patches one-page table definitions. AssignColumnLayout fills in each column's
 * var_index and fixed_offset plus max_cols and num_var; EncodeTdefPage writes those fields as it
 * finds them, so the layout has to be assigned first. TdefLength predicts the encoded size from
 * the same sections EncodeTdefPage emits, in the same order. UpdateTdefCounters instead edits an
 * existing page in place, finding the real-index descriptors by walking the stored column names.
 * Names pass through Wide, which throws kInvalidArgument on text that is not UTF-8.
 */
#include "jet/tdef_writer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/coding.h"
#include "common/error.h"
#include "common/utf.h"

namespace quillark::jet {
namespace {

constexpr uint8_t kTdefEnd[2] = {0xFF, 0xFF};

std::u16string Wide(const std::string& utf8) {
  auto wide = Utf8ToUtf16(utf8);
  if (!wide) throw MakeError(ErrorKind::kInvalidArgument, "table definition", "name is not UTF-8: " + utf8);
  return *wide;
}

// Appends `n` zero bytes and returns where they start; the pointer is valid only until `out` next
// grows, so each section writes through it before growing again.
uint8_t* Grow(std::vector<uint8_t>& out, size_t n) {
  const size_t at = out.size();
  out.resize(at + n, 0);
  return &out[at];
}

// The stored length counts bytes, not characters: "abc" stores a length of 6 followed by 6 bytes.
void PutName(std::vector<uint8_t>& out, const std::string& utf8) {
  const std::u16string wide = Wide(utf8);
  uint8_t* p = Grow(out, kNameLengthSize + 2 * wide.size());
  EncodeFixed16LE(p, static_cast<uint16_t>(2 * wide.size()));
  for (size_t i = 0; i < wide.size(); ++i) EncodeFixed16LE(p + kNameLengthSize + 2 * i, wide[i]);
}

}  // namespace

// Sorting pointers assigns the layout in number order while leaving the descriptor order of
// tdef.columns as it is. Example: Long #0 (4 bytes), Text #1, Yes/No #2, Long #3 give #0 var_index
// 0 offset 0, #1 var_index 0, #2 var_index 1 offset 0, #3 var_index 1 offset 4, and num_var 1.
void AssignColumnLayout(TableDefinition& tdef) {
  std::vector<Column*> by_number;
  for (auto& c : tdef.columns) by_number.push_back(&c);
  std::sort(by_number.begin(), by_number.end(), [](const Column* a, const Column* b) { return a->number < b->number; });
  uint16_t fixed_offset = 0;
  uint16_t var_index = 0;
  for (Column* c : by_number) {
    if (!c->is_fixed()) {
      c->var_index = var_index++;
      c->fixed_offset = 0;
      continue;
    }
    // Read before var_index could advance, so it counts the variable columns with lower numbers.
    c->var_index = var_index;
    // A Yes/No column takes no bytes in the fixed area, so the running offset does not advance.
    if (c->type == ColumnType::kBoolean) {
      c->fixed_offset = 0;  // the value is its null-mask bit
    } else {
      c->fixed_offset = fixed_offset;
      fixed_offset = static_cast<uint16_t>(fixed_offset + c->length);
    }
  }
  // max_cols is the highest number plus one, not the column count, so gaps stay valid: numbers 0,
  // 1 and 4 give max_cols 5.
  tdef.max_cols = by_number.empty() ? 0 : static_cast<uint16_t>(by_number.back()->number + 1);
  tdef.num_var = var_index;
}

// Must add up to the exact size EncodeTdefPage produces; each name counts its length prefix plus
// two bytes per UTF-16 unit. kTdefReserve is not included.
size_t TdefLength(const TableDefinition& tdef) {
  size_t n = kTdefBodyOffset + kRealIndexCounterSize * tdef.real_indexes.size() +
             kColumnDescriptorSize * tdef.columns.size() + kRealIndexDescriptorSize * tdef.real_indexes.size() +
             kLogicalIndexDescriptorSize * tdef.indexes.size() + kLongValueMapEntrySize * tdef.long_value_maps.size() +
             sizeof kTdefEnd;
  for (const auto& c : tdef.columns) n += kNameLengthSize + 2 * Wide(c.name).size();
  for (const auto& i : tdef.indexes) n += kNameLengthSize + 2 * Wide(i.name).size();
  return n;
}

// The definition is built in a growing buffer first, because its length and free-space fields
// depend on the final size and are written last.
void EncodeTdefPage(const TableDefinition& tdef, std::span<uint8_t> page) {
  const bool system = tdef.table_type == kTableTypeSystem;
  std::vector<uint8_t> out(kTdefBodyOffset, 0);
  out[kPageTypeOffset] = static_cast<uint8_t>(PageType::kTdef);
  out[kPageMarkerOffset] = kPageMarker;
  EncodeFixed32LE(&out[kTdefMagicOffset], kTdefMagic);
  EncodeFixed32LE(&out[kTdefRowCountOffset], tdef.row_count);
  EncodeFixed32LE(&out[kTdefAutoNumberOffset], tdef.auto_number);
  EncodeFixed32LE(&out[kTdefAutoNumberIncrementOffset], static_cast<uint32_t>(tdef.auto_increment));
  out[kTdefTableTypeOffset] = tdef.table_type;
  EncodeFixed16LE(&out[kTdefMaxColumnsOffset], tdef.max_cols);
  EncodeFixed16LE(&out[kTdefVarColumnsOffset], tdef.num_var);
  EncodeFixed16LE(&out[kTdefColumnCountOffset], static_cast<uint16_t>(tdef.columns.size()));
  EncodeFixed32LE(&out[kTdefIndexCountOffset], static_cast<uint32_t>(tdef.indexes.size()));
  EncodeFixed32LE(&out[kTdefRealIndexCountOffset], static_cast<uint32_t>(tdef.real_indexes.size()));
  EncodeFixed32LE(&out[kTdefOwnedMapOffset], tdef.owned_map);
  EncodeFixed32LE(&out[kTdefFreeMapOffset], tdef.free_map);

  // One counter per real index, in the same order as the real-index descriptors that follow the
  // names.
  for (const auto& r : tdef.real_indexes) {
    uint8_t* d = Grow(out, kRealIndexCounterSize);
    EncodeFixed32LE(d + kRealIndexCounterEntriesOffset, r.entry_count);
    EncodeFixed32LE(d + kRealIndexCounterDistinctOffset, r.distinct_count);
  }
  for (const auto& c : tdef.columns) {
    uint8_t* d = Grow(out, kColumnDescriptorSize);
    d[kColumnTypeOffset] = static_cast<uint8_t>(c.type);
    EncodeFixed32LE(d + kColumnMagicOffset, kTdefMagic);
    EncodeFixed16LE(d + kColumnNumberOffset, c.number);
    EncodeFixed16LE(d + kColumnVarIndexOffset, c.var_index);
    EncodeFixed16LE(d + kColumnNumber2Offset, system ? 0 : c.number);
    EncodeFixed16LE(d + kColumnSortOrderOffset, c.sort_order);
    d[kColumnFlagsOffset] = c.flags;
    d[kColumnExtraFlagsOffset] = c.extra_flags;
    EncodeFixed16LE(d + kColumnFixedOffsetOffset, c.fixed_offset);
    EncodeFixed16LE(d + kColumnLengthOffset, c.length);
  }
  for (const auto& c : tdef.columns) PutName(out, c.name);
  for (const auto& r : tdef.real_indexes) {
    uint8_t* d = Grow(out, kRealIndexDescriptorSize);
    EncodeFixed32LE(d + kRealIndexMagicOffset, kRealIndexMagic);
    // Only the first kMaxIndexColumns index columns are written; the remaining slots get
    // kRealIndexUnusedColumn, which the decoder skips.
    for (size_t slot = 0; slot < kMaxIndexColumns; ++slot) {
      uint8_t* s = d + kRealIndexColumnsOffset + slot * kRealIndexColumnSlotSize;
      if (slot < r.columns.size()) {
        EncodeFixed16LE(s, r.columns[slot].column_number);
        s[2] = r.columns[slot].ascending ? kIndexOrderAscending : kIndexOrderDescending;
      } else {
        EncodeFixed16LE(s, kRealIndexUnusedColumn);
      }
    }
    EncodeFixed32LE(d + kRealIndexUsageMapOffset, r.usage_map);
    EncodeFixed32LE(d + kRealIndexRootPageOffset, r.root_page);
    d[kRealIndexFlagsOffset] = r.flags;
  }
  for (const auto& l : tdef.indexes) {
    uint8_t* d = Grow(out, kLogicalIndexDescriptorSize);
    EncodeFixed32LE(d + kLogicalIndexMagicOffset, kTdefMagic);
    EncodeFixed32LE(d + kLogicalIndexNumberOffset, l.number);
    EncodeFixed32LE(d + kLogicalIndexRealIndexOffset, l.real_index);
    d[kLogicalIndexRelTypeOffset] = l.rel_type;
    EncodeFixed32LE(d + kLogicalIndexRelIndexOffset, l.rel_index);
    EncodeFixed32LE(d + kLogicalIndexRelTablePageOffset, l.rel_table_page);
    d[kLogicalIndexCascadeUpdateOffset] = l.cascade_update;
    d[kLogicalIndexCascadeDeleteOffset] = l.cascade_delete;
    d[kLogicalIndexTypeOffset] = l.type;
  }
  for (const auto& l : tdef.indexes) PutName(out, l.name);
  for (const auto& m : tdef.long_value_maps) {
    uint8_t* d = Grow(out, kLongValueMapEntrySize);
    EncodeFixed16LE(d + kLongValueMapColumnOffset, m.column_number);
    EncodeFixed32LE(d + kLongValueMapOwnedOffset, m.owned_map);
    EncodeFixed32LE(d + kLongValueMapFreeOffset, m.free_map);
  }
  std::memcpy(Grow(out, sizeof kTdefEnd), kTdefEnd, sizeof kTdefEnd);

  // Checked before `page` is touched, so on this error the caller's page is left unchanged;
  // kTdefReserve bytes always stay free at the end.
  if (out.size() + kTdefReserve > kPageSize) {
    throw MakeError(ErrorKind::kUnsupported, "table definition",
                    "longer than one page (" + std::to_string(out.size()) + " bytes)");
  }
  EncodeFixed32LE(&out[kTdefLengthOffset], static_cast<uint32_t>(out.size()));
  // With 600 bytes encoded, the free-space field is kPageSize − 600 − kTdefReserve.
  EncodeFixed16LE(&out[kTdefFreeSpaceOffset], static_cast<uint16_t>(kPageSize - out.size() - kTdefReserve));
  // Zeroing the whole page first leaves nothing from earlier contents after the definition.
  std::memset(page.data(), 0, kPageSize);
  std::memcpy(page.data(), out.data(), out.size());
}

void UpdateTdefCounters(const TableDefinition& tdef, std::span<uint8_t> page) {
  uint8_t* p = page.data();
  const std::string context = "table definition page " + std::to_string(tdef.page);
  // Only single-page definitions are patched, because name walking and descriptor writes below
  // assume every byte is on this page.
  if (DecodeFixed32LE(p + kTdefNextPageOffset) != 0) {
    throw MakeError(ErrorKind::kUnsupported, context, "definition spans several pages");
  }
  const size_t length = DecodeFixed32LE(p + kTdefLengthOffset);
  const size_t num_cols = DecodeFixed16LE(p + kTdefColumnCountOffset);
  const size_t num_ridx = DecodeFixed32LE(p + kTdefRealIndexCountOffset);
  // The counts must match `tdef`, whose vectors are indexed by position below.
  if (length > kPageSize || num_cols != tdef.columns.size() || num_ridx != tdef.real_indexes.size()) {
    throw MakeError(ErrorKind::kCorrupt, context, "definition changed under us");
  }
  // Walk the column names to find the real-index descriptors.
  size_t pos = kTdefBodyOffset + kRealIndexCounterSize * num_ridx + kColumnDescriptorSize * num_cols;
  for (size_t i = 0; i < num_cols; ++i) {
    if (pos + kNameLengthSize > length) throw MakeError(ErrorKind::kCorrupt, context, "names past the end");
    // Each stored length is a byte count, so one name spans its prefix plus that many bytes.
    pos += kNameLengthSize + DecodeFixed16LE(p + pos);
  }
  // After this check, every descriptor written below lies within the stated length.
  if (pos + kRealIndexDescriptorSize * num_ridx > length) {
    throw MakeError(ErrorKind::kCorrupt, context, "indexes past the end");
  }
  // Only these fields are rewritten; every other byte on the page keeps its value.
  EncodeFixed32LE(p + kTdefRowCountOffset, tdef.row_count);
  EncodeFixed32LE(p + kTdefAutoNumberOffset, tdef.auto_number);
  for (size_t i = 0; i < num_ridx; ++i) {
    const auto& r = tdef.real_indexes[i];
    uint8_t* counter = p + kTdefBodyOffset + i * kRealIndexCounterSize;
    EncodeFixed32LE(counter + kRealIndexCounterEntriesOffset, r.entry_count);
    EncodeFixed32LE(counter + kRealIndexCounterDistinctOffset, r.distinct_count);
    // Real-index descriptor i starts at pos + i × kRealIndexDescriptorSize, right after the column
    // names.
    EncodeFixed32LE(p + pos + i * kRealIndexDescriptorSize + kRealIndexRootPageOffset, r.root_page);
  }
}

}  // namespace quillark::jet
