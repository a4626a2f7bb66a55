// Table definitions (FORMAT.md 8): the TDEF page chain decoded into columns, indexes and usage-map pointers.
//
//   0x00  1   page type 0x02            0x28  1   table type 'N' / 'S'
//   0x02  2   free space                0x29  2   max_cols
//   0x04  4   next TDEF page            0x2B  2   num_var
//   0x08  4   tdef_len                  0x2D  2   num_cols
//   0x0C  4   1625                      0x2F  4   num_idx
//   0x10  4   row count                 0x33  4   num_ridx
//   0x14  4   last AutoNumber           0x37  4   owned-pages map (row pointer)
//   0x18  4   AutoNumber increment      0x3B  4   free-space map (row pointer)
//   0x3F      num_ridx × 12 counters, num_cols × 25 column descriptors, num_cols names, num_ridx × 52 real
//             indexes, num_idx × 28 logical indexes, num_idx names, 10 bytes per Memo/OLE column, FF FF.
// Continuation pages (8-byte header: 02 01, free space, next page) carry the rest from their offset 8.
// format.h lists the fields of each descriptor.
#ifndef QUILLARK_JET_TDEF_H_
#define QUILLARK_JET_TDEF_H_

#include <cstdint>
#include <string>
#include <vector>

#include "jet/format.h"
#include "jet/page_file.h"

namespace quillark::jet {

struct Column {
  std::string name;
  ColumnType type = ColumnType::kLong;  // may hold a code this program does not know
  uint16_t number = 0;                  // bit in the null mask; never reused after a delete
  uint16_t var_index = 0;               // slot in the row's variable-offset table (variable columns)
  uint16_t fixed_offset = 0;            // position in the fixed area (fixed columns)
  uint16_t length = 0;                  // bytes (Text: 2 × characters; Memo/OLE: 0)
  uint8_t flags = 0;                    // kColumnFlag*
  uint8_t extra_flags = 0;              // kColumnExtraFlag*
  uint16_t sort_order = 0;              // Text/Memo LCID
  uint8_t precision = 0;                // Decimal
  uint8_t scale = 0;                    // Decimal

  bool is_fixed() const { return flags & kColumnFlagFixed; }
  bool is_long_value() const { return type == ColumnType::kMemo || type == ColumnType::kOle; }
  bool compressed() const { return extra_flags & kColumnExtraFlagCompressed; }
  bool auto_number() const { return flags & kColumnFlagAutoNumber; }
};

struct IndexColumn {
  uint16_t column_number = 0;
  bool ascending = true;
};

struct RealIndex {
  std::vector<IndexColumn> columns;
  uint32_t usage_map = 0;  // row pointer
  uint32_t root_page = 0;
  uint8_t flags = 0;            // kIndexFlag*
  uint32_t entry_count = 0;     // counters at 0x3F: entries
  uint32_t distinct_count = 0;  // and distinct keys
};

struct LogicalIndex {
  std::string name;
  uint32_t number = 0;
  uint32_t real_index = 0;
  uint8_t type = kIndexTypeOther;  // kIndexType*
  uint8_t rel_type = 0;
  uint32_t rel_index = kNoRelatedIndex;
  uint32_t rel_table_page = 0;
  uint8_t cascade_update = 0;
  uint8_t cascade_delete = 0;
};

struct LongValueMaps {
  uint16_t column_number = 0;
  uint32_t owned_map = 0;  // row pointers
  uint32_t free_map = 0;
};

struct TableDefinition {
  uint32_t page = 0;    // first TDEF page, the table's Id in MSysObjects
  uint32_t length = 0;  // tdef_len
  uint32_t row_count = 0;
  uint32_t auto_number = 0;  // last value handed out
  int32_t auto_increment = 1;
  uint8_t table_type = kTableTypeUser;
  uint16_t max_cols = 0;
  uint16_t num_var = 0;
  uint32_t owned_map = 0;  // row pointers
  uint32_t free_map = 0;
  std::vector<Column> columns;  // descriptor (display) order; place values by number, never by position
  std::vector<RealIndex> real_indexes;
  std::vector<LogicalIndex> indexes;
  std::vector<LongValueMaps> long_value_maps;
};

// Reads and decodes the definition starting at TDEF page `page`. `table` names the table for messages.
// Throws kCorrupt (naming the file, table and page) when a page is not a TDEF page, the continuation chain
// loops or leaves the file, or a count, offset or length does not fit the definition.
TableDefinition ReadTableDefinition(const PageFile& file, uint32_t page, const std::string& table);

// Decodes the bytes of a definition already joined from its pages (as ReadTableDefinition does).
// `context` prefixes messages.
TableDefinition DecodeTableDefinition(std::span<const uint8_t> tdef, uint32_t page,
                                      const std::string& context);

}  // namespace quillark::jet

#endif  // QUILLARK_JET_TDEF_H_
