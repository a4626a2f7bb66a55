/*
 * Builds the definitions of the four system tables a new database holds, from a static description
 * of their columns, real indexes and logical indexes. SystemTables builds that description once,
 * on first call, and NewSystemTableDefinitions walks it in list order, turning each entry into a
 * TableDefinition. It hands out usage-map rows on kSystemMapPage one after another: each table's
 * owned and free maps, then a pair per Memo/OLE column, then one per real index. Index root pages
 * are numbered upward from the page after kSystemMapPage. The order of the list therefore fixes
 * every map row and root page a table gets.
 */
#include "jet/system_tables.h"

#include <algorithm>

#include "jet/tdef_writer.h"

namespace quillark::jet {
namespace {

// Column flags of the system tables: every column carries kColumnFlagSystem; Owner and SID also 0x20.
constexpr uint8_t kSysFixed = kColumnFlagSystem | kColumnFlagUpdatable | kColumnFlagFixed;  // 0x13
constexpr uint8_t kSysVar = kColumnFlagSystem | kColumnFlagUpdatable;                       // 0x12
// Owner and SID get this flag set; every other variable column uses kSysVar.
constexpr uint8_t kSysSid = kSysVar | kColumnFlagUnknown20;                                  // 0x32
constexpr uint16_t kBinaryLength = 510;  // what the engine writes for its Binary columns

// One column as the engine lists it. `number` is the column number, not its place in the
// descriptor list.
struct SysColumn {
  const char* name;
  ColumnType type;
  uint16_t number;
  uint16_t length;
  uint8_t flags;
};

// One logical index. `real_index` is a position in the table's real_indexes.
struct SysIndex {
  const char* name;
  uint32_t number;      // logical index number
  uint32_t real_index;  // the real index it uses
  uint8_t type;
};

// One real index: the column numbers of its key and the index flags.
struct SysRealIndex {
  std::vector<uint16_t> columns;
  uint8_t flags;
  uint32_t distinct;  // counter of a new database
};

// One system table: its definition page and row count, and its columns and indexes in the order
// they are written.
struct SysTable {
  uint32_t page;
  uint32_t rows;
  std::vector<SysColumn> columns;  // descriptor order (alphabetical, as the engine lists them)
  std::vector<SysRealIndex> real_indexes;
  std::vector<SysIndex> indexes;  // descriptor order
};

// The four tables as adox_jet4.mdb holds them (FORMAT.md 12.1-12.3).
const std::vector<SysTable>& SystemTables() {
  using T = ColumnType;
  // Built on the first call only, and returned by reference afterwards.
  static const std::vector<SysTable> tables = {
      {kMSysObjectsTdefPage, 8,
       {{"Connect", T::kMemo, 9, 0, kSysVar},
        {"Database", T::kMemo, 8, 0, kSysVar},
        {"DateCreate", T::kDateTime, 4, kDateTimeSize, kSysFixed},
        {"DateUpdate", T::kDateTime, 5, kDateTimeSize, kSysFixed},
        {"Flags", T::kLong, 7, kLongSize, kSysFixed},
        {"ForeignName", T::kText, 10, kMaxTextBytes, kSysVar},
        {"Id", T::kLong, 0, kLongSize, kSysFixed},
        {"Lv", T::kOle, 13, 0, kSysVar},
        {"LvExtra", T::kOle, 16, 0, kSysVar},
        {"LvModule", T::kOle, 15, 0, kSysVar},
        {"LvProp", T::kOle, 14, 0, kSysVar},
        {"Name", T::kText, 2, kMaxTextBytes, kSysVar},
        {"Owner", T::kBinary, 6, kBinaryLength, kSysSid},
        {"ParentId", T::kLong, 1, kLongSize, kSysFixed},
        {"RmtInfoLong", T::kOle, 12, 0, kSysVar},
        {"RmtInfoShort", T::kBinary, 11, kBinaryLength, kSysVar},
        {"Type", T::kInteger, 3, kIntegerSize, kSysFixed}},
       {{{1, 2}, kIndexFlagJet4 | kIndexFlagUnique, 8}, {{0}, kIndexFlagJet4 | kIndexFlagUnique, 8}},
       {{"Id", 1, 1, kIndexTypePrimaryKey}, {"ParentIdName", 0, 0, kIndexTypeOther}}},
      {kMSysACEsTdefPage, 16,
       {{"ACM", T::kLong, 2, kLongSize, kSysFixed},
        {"FInheritable", T::kBoolean, 3, kBooleanSize, kSysFixed},
        {"ObjectId", T::kLong, 0, kLongSize, kSysFixed},
        {"SID", T::kBinary, 1, kBinaryLength, kSysSid}},
       {{{0}, kIndexFlagJet4 | kIndexFlagRequired, 8}},
       {{"ObjectId", 0, 0, kIndexTypeOther}}},
      {kMSysQueriesTdefPage, 0,
       {{"Attribute", T::kByte, 1, kByteSize, kSysFixed},
        {"Expression", T::kMemo, 5, 0, kSysVar},
        {"Flag", T::kInteger, 6, kIntegerSize, kSysFixed},
        {"LvExtra", T::kLong, 7, kLongSize, kSysFixed},
        {"Name1", T::kText, 3, kMaxTextBytes, kSysVar},
        {"Name2", T::kText, 4, kMaxTextBytes, kSysVar},
        {"ObjectId", T::kLong, 0, kLongSize, kSysFixed},
        {"Order", T::kBinary, 2, kBinaryLength, kSysVar}},
       {{{0, 1, 2}, kIndexFlagJet4 | kIndexFlagUnique, 0}},
       {{"ObjectIdAttribute", 0, 0, kIndexTypePrimaryKey}}},
      {kMSysRelationshipsTdefPage, 0,
       {{"ccolumn", T::kLong, 2, kLongSize, kSysFixed},
        {"grbit", T::kLong, 1, kLongSize, kSysFixed},
        {"icolumn", T::kLong, 3, kLongSize, kSysFixed},
        {"szColumn", T::kText, 5, kMaxTextBytes, kSysVar},
        {"szObject", T::kText, 4, kMaxTextBytes, kSysVar},
        {"szReferencedColumn", T::kText, 7, kMaxTextBytes, kSysVar},
        {"szReferencedObject", T::kText, 6, kMaxTextBytes, kSysVar},
        {"szRelationship", T::kText, 0, kMaxTextBytes, kSysVar}},
       {{{0}, kIndexFlagJet4 | kIndexFlagIgnoreNulls, 0},
        {{4}, kIndexFlagJet4 | kIndexFlagIgnoreNulls, 0},
        {{6}, kIndexFlagJet4 | kIndexFlagIgnoreNulls, 0}},
       {{"szObject", 1, 1, kIndexTypeOther},
        {"szReferencedObject", 2, 2, kIndexTypeOther},
        {"szRelationship", 0, 0, kIndexTypeOther}}},
  };
  return tables;
}

}  // namespace

std::vector<TableDefinition> NewSystemTableDefinitions() {
  std::vector<TableDefinition> out;
  uint32_t map_row = 0;  // the usage-map rows of page 6 are handed out table by table
  uint32_t root_page = kSystemMapPage + 1;
  // Each call takes the next row on kSystemMapPage. The first table gets rows 0 and 1 for its
  // owned and free maps, and the next call returns row 2.
  auto next_map = [&] { return MakeRowPointer(kSystemMapPage, map_row++); };
  for (const SysTable& t : SystemTables()) {
    TableDefinition tdef;
    tdef.page = t.page;
    tdef.row_count = t.rows;
    tdef.table_type = kTableTypeSystem;
    for (const SysColumn& c : t.columns) {
      Column column;
      column.name = c.name;
      column.type = c.type;
      column.number = c.number;
      column.length = c.length;
      column.flags = c.flags;
      column.sort_order = kSortOrderGeneral;
      tdef.columns.push_back(column);
    }
    // Runs once every column is in, so the layout sees the full column set.
    AssignColumnLayout(tdef);
    tdef.owned_map = next_map();
    tdef.free_map = next_map();
    // Memo/OLE maps: rows in column-number order, listed in descriptor order.
    std::vector<const Column*> long_columns;
    for (const Column& c : tdef.columns) {
      if (c.is_long_value()) long_columns.push_back(&c);
    }
    // Sorting by number means the lower-numbered column gets the earlier map rows. In MSysObjects,
    // Database (8) gets its pair before Connect (9), even though Connect comes first in the
    // descriptor.
    std::sort(long_columns.begin(), long_columns.end(),
              [](const Column* a, const Column* b) { return a->number < b->number; });
    std::vector<LongValueMaps> by_number;
    for (const Column* c : long_columns) {
      LongValueMaps m;
      m.column_number = c->number;
      m.owned_map = next_map();
      m.free_map = next_map();
      by_number.push_back(m);
    }
    // Puts the maps back in descriptor order while keeping the rows assigned above.
    for (const Column& c : tdef.columns) {
      for (const LongValueMaps& m : by_number) {
        if (m.column_number == c.number) tdef.long_value_maps.push_back(m);
      }
    }
    // Root pages continue across tables. Starting at 7, MSysObjects gets 7 and 8, MSysACEs 9,
    // MSysQueries 10, and MSysRelationships 11 to 13.
    for (const SysRealIndex& r : t.real_indexes) {
      RealIndex index;
      for (uint16_t column : r.columns) index.columns.push_back({column, true});
      index.usage_map = next_map();
      index.root_page = root_page++;
      index.flags = r.flags;
      index.distinct_count = r.distinct;
      tdef.real_indexes.push_back(index);
    }
    // Logical indexes are copied as listed. Their real_index values point into the real_indexes
    // built just above.
    for (const SysIndex& i : t.indexes) {
      LogicalIndex index;
      index.name = i.name;
      index.number = i.number;
      index.real_index = i.real_index;
      index.type = i.type;
      index.cascade_update = kLogicalIndexNonFkCascade;
      index.cascade_delete = kLogicalIndexNonFkCascade;
      tdef.indexes.push_back(index);
    }
    out.push_back(std::move(tdef));
  }
  return out;
}

}  // namespace quillark::jet
