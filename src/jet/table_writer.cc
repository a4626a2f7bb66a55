/*
 * Writes new tables and rows into a Jet database file, and creates an empty database file.
 * CreateTable checks the whole spec first, then allocates a definition page, a usage-map page and,
 * with a primary key, an index root page. It then adds the catalogue row to MSysObjects and two
 * permission rows to MSysACEs through InsertRow. InsertRow uses a one-off RowInserter. Insert
 * encodes the row and runs every key check before storing it with StoreRow, then adds the index
 * entries and patches the counters into the definition page. RowInserter keeps its decoded
 * definition and IndexWriters only while the definition page it read is still the file's current
 * one.
 */
#include "jet/table_writer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "common/coding.h"
#include "common/error.h"
#include "common/utf.h"
#include "jet/catalog.h"
#include "jet/data_page_writer.h"
#include "jet/empty_database.h"
#include "jet/index_key.h"
#include "jet/index_writer.h"
#include "jet/page_allocator.h"
#include "jet/row_cursor.h"
#include "jet/row_writer.h"
#include "jet/system_tables.h"
#include "jet/tdef.h"
#include "jet/tdef_writer.h"
#include "jet/usage_map.h"
#include "jet/usage_map_writer.h"

namespace quillark::jet {
namespace {

// Rows of a new table's map page. Row 2 exists only when the table has a primary key.
constexpr uint32_t kNewTableOwnedMapRow = 0;
constexpr uint32_t kNewTableFreeMapRow = 1;
constexpr uint32_t kNewTableIndexMapRow = 2;
// XORed over the first bytes of the database owner's SID to get the Users SID.
constexpr uint8_t kSidUsersXor[2] = {0x01, 0x00};  // X ^ 01 00, FORMAT.md 13.3
// Control characters below 0x20 are refused separately, in CheckName.
constexpr char16_t kNameForbidden[] = u".!`[]";   // the engine refuses these in object names

Error Invalid(const std::string& context, const std::string& what) {
  return MakeError(ErrorKind::kInvalidArgument, context, what);
}

// Joins the key columns' names with ", " in key order. A key over column numbers 2 then 0, in a
// table with columns A, B and C, gives "C, A".
std::string ColumnNames(const TableDefinition& tdef, const RealIndex& index) {
  std::string names;
  for (const IndexColumn& ic : index.columns) {
    for (const Column& c : tdef.columns) {
      if (c.number == ic.column_number) names += (names.empty() ? "" : ", ") + c.name;
    }
  }
  return names;
}

// Values of the key columns, for messages.
std::string KeyText(const TableDefinition& tdef, const RealIndex& index, const std::vector<Value>& values) {
  std::string text;
  for (const IndexColumn& ic : index.columns) {
    for (size_t i = 0; i < tdef.columns.size(); ++i) {
      if (tdef.columns[i].number != ic.column_number) continue;
      const Value& v = values[i];
      std::string s = v.kind() == ValueKind::kLong   ? std::to_string(v.long_value())
                      : v.kind() == ValueKind::kText ? "\"" + v.text() + "\""
                                                     : ValueKindName(v.kind());
      text += (text.empty() ? "" : ", ") + s;
    }
  }
  return text;
}

// True also for an index with no columns. Used to leave rows out of IgnoreNulls indexes.
bool KeyAllNull(const TableDefinition& tdef, const RealIndex& index, const std::vector<Value>& values) {
  for (const IndexColumn& ic : index.columns) {
    for (size_t i = 0; i < tdef.columns.size(); ++i) {
      if (tdef.columns[i].number == ic.column_number && !values[i].is_null()) return false;
    }
  }
  return true;
}

// A Null Yes/No does not count, since the row stores it as No.
bool KeyAnyNull(const TableDefinition& tdef, const RealIndex& index, const std::vector<Value>& values) {
  for (const IndexColumn& ic : index.columns) {
    for (size_t i = 0; i < tdef.columns.size(); ++i) {
      if (tdef.columns[i].number == ic.column_number && values[i].is_null() &&
          tdef.columns[i].type != ColumnType::kBoolean) {
        return true;
      }
    }
  }
  return false;
}

// The page callback captures copies of the map pointer and table name, so it does not depend on
// `index` or `table` outliving the call. Each index page it allocates starts zeroed and is marked
// in the index's usage map.
IndexWriter MakeIndexWriter(PageFile& file, const TableDefinition& tdef, const RealIndex& index,
                            const std::string& table) {
  const uint32_t usage_map = index.usage_map;
  return IndexWriter(file, tdef.page, index.root_page, [&file, usage_map, table] {
    Page empty{};
    const uint32_t page = AllocatePage(file, empty);
    SetUsageMapPage(file, usage_map, page, true, "table " + table + ": index pages");
    return page;
  });
}

// Places `row` on the table's last page with room, or on a new data page, and returns its row pointer.
uint32_t StoreRow(PageFile& file, const TableDefinition& tdef, const std::vector<uint8_t>& row,
                  const std::string& table) {
  // Only the last page the free map lists is tried. Any other listed page is left alone.
  const std::vector<uint32_t> free_pages = ReadUsageMap(file, tdef.free_map, "table " + table + ": free pages");
  if (!free_pages.empty()) {
    const uint32_t candidate = free_pages.back();
    Page page = *file.ReadPage(candidate);
    // A listed page is used only if it is a data page owned by this definition. Otherwise the row
    // goes to a new page.
    if (page[kPageTypeOffset] == static_cast<uint8_t>(PageType::kData) &&
        DecodeFixed32LE(page.data() + kDataPageOwnerOffset) == tdef.page) {
      // AppendRow gives no slot when the row does not fit. The code then falls through to a new
      // page.
      if (auto slot = AppendRow(page, row, candidate)) {
        file.WritePage(candidate, page);
        return MakeRowPointer(candidate, *slot);
      }
    }
  }
  Page page;
  InitDataPage(page, tdef.page);
  // The row takes slot 0 of the fresh page, which matches the pointer returned below.
  AppendRow(page, row, 0);
  const uint32_t number = AllocatePage(file, page);
  SetUsageMapPage(file, tdef.owned_map, number, true, "table " + table + ": owned pages");
  // As Access does: only the page being filled stays in the free-space map.
  if (!free_pages.empty()) {
    SetUsageMapPage(file, tdef.free_map, free_pages.back(), false, "table " + table + ": free pages");
  }
  SetUsageMapPage(file, tdef.free_map, number, true, "table " + table + ": free pages");
  return MakeRowPointer(number, 0);
}

// Length is counted in UTF-16 units, so a character outside the BMP counts as two. An empty name,
// or one that is not UTF-8, is refused before any other check.
void CheckName(const std::string& name, const std::string& context) {
  auto wide = Utf8ToUtf16(name);
  if (!wide || wide->empty()) throw Invalid(context, "empty name or not UTF-8");
  if (wide->size() > kMaxNameLength) throw Invalid(context, "name longer than 64 characters: " + name);
  if (wide->front() == u' ') throw Invalid(context, "name starts with a blank: " + name);
  for (char16_t c : *wide) {
    if (c < 0x20 || std::u16string_view(kNameForbidden).find(c) != std::u16string_view::npos) {
      throw Invalid(context, "character not allowed in a name: " + name);
    }
  }
}

// Folds only A-Z. Names that differ in the case of non-ASCII letters count as different.
std::string AsciiLower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The Owner of the MSysDb row: every object of the database is owned relative to it (FORMAT.md 13.3).
Bytes DatabaseOwner(const PageFile& file) {
  // Held through a shared pointer because RowCursor takes one. If the columns or the MSysDb row
  // with a non-empty Owner are missing, kSidDbOwner is used instead.
  auto tdef = std::make_shared<const TableDefinition>(ReadTableDefinition(file, kMSysObjectsTdefPage, kMSysObjects));
  size_t id_at = tdef->columns.size(), owner_at = tdef->columns.size();
  for (size_t i = 0; i < tdef->columns.size(); ++i) {
    if (tdef->columns[i].name == kObjectsId) id_at = i;
    if (tdef->columns[i].name == kObjectsOwner) owner_at = i;
  }
  if (id_at < tdef->columns.size() && owner_at < tdef->columns.size()) {
    RowCursor rows(file, tdef, kMSysObjects);
    while (auto row = rows.Next()) {
      const Value& id = (*row)[id_at];
      const Value& owner = (*row)[owner_at];
      if (id.kind() == ValueKind::kLong && static_cast<uint32_t>(id.long_value()) == kMSysDbId &&
          owner.kind() == ValueKind::kBytes && !owner.bytes().empty()) {
        return owner.bytes();
      }
    }
  }
  return Bytes(kSidDbOwner.begin(), kSidDbOwner.end());
}

// An Access table's AutoNumber column (we create none) takes the next number when given Null, and the
// definition keeps the highest number used: Access hands out the next one from there, so a larger number
// inserted by us and left unrecorded would come back as a duplicate key. `auto_number` starts as the
// definition's value and ends as the one to record.
std::vector<Value> WithAutoNumbers(const TableDefinition& tdef, uint32_t& auto_number, const std::vector<Value>& given,
                                   const std::string& context) {
  std::vector<Value> values = given;
  // Stops at the shorter of the columns and the values. A length mismatch is left for EncodeRow to
  // report.
  for (size_t i = 0; i < tdef.columns.size() && i < values.size(); ++i) {
    const Column& c = tdef.columns[i];
    if (!c.auto_number() || c.type != ColumnType::kLong) continue;
    if (values[i].is_null()) {
      if (auto_number >= static_cast<uint32_t>(INT32_MAX)) throw Invalid(context + ", column " + c.name, "AutoNumber exhausted");
      values[i] = Value::Long(static_cast<int32_t>(auto_number + 1));
    }
    if (values[i].kind() == ValueKind::kLong && values[i].long_value() > static_cast<int32_t>(auto_number)) {
      auto_number = static_cast<uint32_t>(values[i].long_value());
    }
  }
  return values;
}

}  // namespace

// The inserter is built fresh for each call, so nothing is cached between calls.
uint32_t InsertRow(PageFile& file, uint32_t tdef_page, const std::string& table, const std::vector<Value>& given) {
  return RowInserter(file, tdef_page, table).Insert(given);
}

RowInserter::RowInserter(PageFile& file, uint32_t tdef_page, std::string table)
    : file_(file), tdef_page_(tdef_page), table_(std::move(table)) {}

// `source_` is cleared first and set last, so a throw in between leaves the cache marked stale.
// The definition is decoded from the file; `tdef_bytes` serves only the next-page check and as the
// cache key.
void RowInserter::Load(PageRef tdef_bytes) {
  source_.reset();
  writers_.clear();
  tdef_ = ReadTableDefinition(file_, tdef_page_, table_);
  if (DecodeFixed32LE(tdef_bytes->data() + kTdefNextPageOffset) != 0) {
    throw MakeError(ErrorKind::kUnsupported, "table " + table_, "definition spans several pages");
  }
  // One writer per real index, in the same order, so writers_[i] belongs to real_indexes[i].
  for (const RealIndex& index : tdef_.real_indexes) writers_.push_back(MakeIndexWriter(file_, tdef_, index, table_));
  source_ = std::move(tdef_bytes);
}

uint32_t RowInserter::Insert(const std::vector<Value>& given) {
  const std::string context = "table " + table_;
  if (!file_.writable()) throw Invalid(file_.path(), "database opened read-only");
  // Compares page objects, not bytes. The page file hands out a new one after any write, so any
  // write since the last Insert forces a reload.
  if (PageRef tdef_bytes = file_.ReadPage(tdef_page_); tdef_bytes != source_) Load(std::move(tdef_bytes));
  // A local copy. It reaches tdef_ only after the row is stored.
  uint32_t auto_number = tdef_.auto_number;
  std::vector<Value> numbered;
  const bool auto_numbered =
      std::any_of(tdef_.columns.begin(), tdef_.columns.end(), [](const Column& c) { return c.auto_number(); });
  if (auto_numbered) numbered = WithAutoNumbers(tdef_, auto_number, given, context);
  const std::vector<Value>& values = auto_numbered ? numbered : given;
  // Encoding comes before the key checks, so a value that does not suit its column throws before
  // anything is written.
  const std::vector<uint8_t> row = EncodeRow(tdef_, values, table_);

  // Every check before the first write: keys, required columns, uniqueness.
  std::vector<std::string> keys(tdef_.real_indexes.size());
  std::vector<bool> skip(tdef_.real_indexes.size(), false);
  std::vector<bool> new_key(tdef_.real_indexes.size(), true);
  for (size_t i = 0; i < tdef_.real_indexes.size(); ++i) {
    const RealIndex& index = tdef_.real_indexes[i];
    if ((index.flags & kIndexFlagRequired) && KeyAnyNull(tdef_, index, values)) {
      throw Invalid(context + ", column " + ColumnNames(tdef_, index), "Null in a key column");
    }
    if ((index.flags & kIndexFlagIgnoreNulls) && KeyAllNull(tdef_, index, values)) {
      skip[i] = true;
      continue;
    }
    keys[i] = EncodeIndexKey(tdef_, index, values, table_);
    // Looked up before any entry is added. `new_key` later decides whether distinct_count grows.
    new_key[i] = !writers_[i].ContainsKey(keys[i]);
    if ((index.flags & kIndexFlagUnique) && !new_key[i]) {
      throw Invalid(context + ", column " + ColumnNames(tdef_, index), "duplicate key " + KeyText(tdef_, index, values));
    }
  }

  try {
    // The row is stored first because the index entries need its pointer.
    const uint32_t row_pointer = StoreRow(file_, tdef_, row, table_);
    for (size_t i = 0; i < tdef_.real_indexes.size(); ++i) {
      if (skip[i]) continue;
      RealIndex& index = tdef_.real_indexes[i];
      writers_[i].Insert(keys[i], row_pointer);
      // Read back after each insert, so the definition records wherever the writer's root now is.
      index.root_page = writers_[i].root_page();
      ++index.entry_count;
      if (new_key[i]) ++index.distinct_count;
    }
    ++tdef_.row_count;
    tdef_.auto_number = auto_number;
    // The ADOX system tables keep 0 in the entry counter; Access-made user tables count entries there.
    if (tdef_.table_type == kTableTypeSystem) {
      for (auto& index : tdef_.real_indexes) index.entry_count = 0;
    }
    // Counters are patched into the page's current bytes instead of re-encoding the whole
    // definition.
    Page tdef_bytes = *file_.ReadPage(tdef_page_);
    UpdateTdefCounters(tdef_, tdef_bytes);
    file_.WritePage(tdef_page_, tdef_bytes);
    // Taken after this write, so the next Insert finds a matching page and keeps the writers.
    // Their index writes all happened before this point.
    source_ = file_.ReadPage(tdef_page_);
    return row_pointer;
  } catch (...) {
    // What was kept may no longer match the file.
    source_.reset();
    throw;
  }
}

// Every check, the catalogue read and the owner lookup happen before the first AllocatePage, so a
// refused spec writes nothing.
void CreateTable(PageFile& file, const TableSpec& spec) {
  const std::string context = "table " + spec.name;
  if (!file.writable()) throw Invalid(file.path(), "database opened read-only");
  CheckName(spec.name, context);
  auto wide_name = Utf8ToUtf16(spec.name);
  // EncodeTextKey gives no key for names outside the set the error names. Without a key, the name
  // could not go into the catalogue's name index.
  if (!EncodeTextKey(*wide_name)) {
    throw Invalid(context, "table names are limited to printable ASCII without ' and -");
  }
  if (spec.columns.empty() || spec.columns.size() > kMaxColumns) throw Invalid(context, "needs 1 to 255 columns");
  const std::vector<CatalogEntry> catalog = ReadCatalog(file);
  for (const CatalogEntry& e : catalog) {
    // Names that differ only in case share one key in the name index, so the engine refuses them too.
    if (e.parent_id == kTablesContainerId && EncodeTextKey(*Utf8ToUtf16(e.name)) == EncodeTextKey(*wide_name)) {
      throw Invalid(context, "a table of that name exists");
    }
  }

  TableDefinition tdef;
  tdef.table_type = kTableTypeUser;
  for (size_t i = 0; i < spec.columns.size(); ++i) {
    const ColumnSpec& cs = spec.columns[i];
    CheckName(cs.name, context + ", column " + cs.name);
    // Compared case-folded against every earlier column, so "ID" after "Id" is refused.
    for (size_t j = 0; j < i; ++j) {
      if (AsciiLower(spec.columns[j].name) == AsciiLower(cs.name)) throw Invalid(context, "column " + cs.name + " twice");
    }
    Column c;
    c.name = cs.name;
    c.type = cs.type;
    // Numbers follow spec order, starting at 0.
    c.number = static_cast<uint16_t>(i);
    c.sort_order = kSortOrderGeneral;
    switch (cs.type) {
      case ColumnType::kLong:
        c.flags = kColumnFlagFixed | kColumnFlagUpdatable;
        c.length = kLongSize;
        break;
      case ColumnType::kBoolean:
        c.flags = kColumnFlagFixed | kColumnFlagUpdatable;
        c.length = kBooleanSize;
        break;
      case ColumnType::kText:
        // `size` is in characters and `length` in bytes. Size 50 gives length 100.
        if (cs.size < 1 || cs.size > kMaxTextBytes / 2) throw Invalid(context + ", column " + cs.name, "Text size not 1-255");
        c.flags = kColumnFlagUpdatable;
        c.extra_flags = cs.unicode_compression ? kColumnExtraFlagCompressed : 0;
        c.length = static_cast<uint16_t>(2 * cs.size);
        break;
      default:
        throw Invalid(context + ", column " + cs.name, "column type not Long Integer, Yes/No or Text");
    }
    tdef.columns.push_back(c);
  }
  // Runs after all columns are in and before TdefLength, which needs the layout.
  AssignColumnLayout(tdef);
  if (spec.primary_key) {
    CheckName(spec.primary_key->name, context + ", key " + spec.primary_key->name);
    // The key column is matched with the same ASCII case folding as the duplicate-name check.
    auto it = std::find_if(tdef.columns.begin(), tdef.columns.end(),
                           [&](const Column& c) { return AsciiLower(c.name) == AsciiLower(spec.primary_key->column); });
    if (it == tdef.columns.end()) throw Invalid(context, "key column " + spec.primary_key->column + " missing");
    if (it->type != ColumnType::kLong) throw Invalid(context, "key column " + it->name + " is not Long Integer");
    RealIndex index;
    index.columns.push_back({it->number, true});
    index.flags = kIndexFlagsPrimaryKey;
    tdef.real_indexes.push_back(index);
    LogicalIndex logical;
    logical.name = spec.primary_key->name;
    logical.type = kIndexTypePrimaryKey;
    logical.cascade_update = kLogicalIndexNonFkCascade;
    logical.cascade_delete = kLogicalIndexNonFkCascade;
    tdef.indexes.push_back(logical);
  }
  // Checked before allocation, so an over-long definition leaves the file untouched.
  if (TdefLength(tdef) + kTdefReserve > kPageSize) throw Invalid(context, "definition longer than one page");
  const Bytes owner = DatabaseOwner(file);

  // Pages: the definition, the usage maps, the index root (FORMAT.md 14.3).
  Page page{};
  // All pages are allocated from the zeroed buffer before it is filled below.
  tdef.page = AllocatePage(file, page);
  const uint32_t map_page = AllocatePage(file, page);
  tdef.owned_map = MakeRowPointer(map_page, kNewTableOwnedMapRow);
  tdef.free_map = MakeRowPointer(map_page, kNewTableFreeMapRow);
  // The owned and free maps start empty, since the table has no data pages yet. The index map
  // marks only the root page.
  std::vector<std::vector<uint8_t>> map_rows = {InlineUsageMap().Encode(), InlineUsageMap().Encode()};
  if (!tdef.real_indexes.empty()) {
    RealIndex& index = tdef.real_indexes[0];
    index.root_page = AllocatePage(file, page);
    index.usage_map = MakeRowPointer(map_page, kNewTableIndexMapRow);
    InlineUsageMap index_map;
    index_map.Set(index.root_page, true);
    map_rows.push_back(index_map.Encode());
    IndexPage root;
    root.tdef_page = tdef.page;
    EncodeIndexPage(root, page);
    file.WritePage(index.root_page, page);
  }
  // The map rows are written in list order, so their row numbers match kNewTableOwnedMapRow,
  // kNewTableFreeMapRow and kNewTableIndexMapRow.
  BuildDataPage(page, kUsageMapOwner, map_rows);
  file.WritePage(map_page, page);
  // The definition is written after the map and root pages it points to.
  EncodeTdefPage(tdef, page);
  file.WritePage(tdef.page, page);

  // The catalogue row, then the permission rows (FORMAT.md 14.3 steps 8-9).
  const DateTime now = JetNow();
  // The catalogue row's Id is the new definition page. The values are placed by column name,
  // following MSysObjects' own definition.
  const TableDefinition objects = ReadTableDefinition(file, kMSysObjectsTdefPage, kMSysObjects);
  InsertRow(file, kMSysObjectsTdefPage, kMSysObjects,
            ValuesByName(objects, {{kObjectsId, Value::Long(static_cast<int32_t>(tdef.page))},
                                   {kObjectsParentId, Value::Long(static_cast<int32_t>(kTablesContainerId))},
                                   {kObjectsName, Value::Text(spec.name)},
                                   {kObjectsType, Value::Integer(kObjectTypeTable)},
                                   {kObjectsDateCreate, Value::FromDateTime(now)},
                                   {kObjectsDateUpdate, Value::FromDateTime(now)},
                                   {kObjectsOwner, Value::FromBytes(owner)},
                                   {kObjectsFlags, Value::Long(0)}}));
  const TableDefinition aces = ReadTableDefinition(file, kMSysACEsTdefPage, kMSysACEs);
  Bytes users = owner;
  // With the default owner 64 8B, the first byte XOR 01 gives 65 8B, which is kSidUsers.
  for (size_t i = 0; i < users.size() && i < sizeof kSidUsersXor; ++i) users[i] ^= kSidUsersXor[i];
  // Owner and Users each get one row with the same mask, not inheritable.
  for (const Bytes& sid : {owner, users}) {
    InsertRow(file, kMSysACEsTdefPage, kMSysACEs,
              ValuesByName(aces, {{kAcesObjectId, Value::Long(static_cast<int32_t>(tdef.page))},
                                  {kAcesSid, Value::FromBytes(sid)},
                                  {kAcesAcm, Value::Long(static_cast<int32_t>(kAcmNewTable))},
                                  {kAcesInheritable, Value::Boolean(false)}}));
  }
}

// A failed existence check is treated as an existing file. The pages are built in memory before
// the file is created.
void CreateDatabaseFile(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec) || ec) throw Invalid(path, "a file exists there");
  const std::vector<Page> pages = BuildEmptyDatabase(JetNow());
  std::unique_ptr<PageFile> file = PageFile::Create(path);
  try {
    for (const Page& p : pages) file->AppendPage(p);
    file->Sync();
  } catch (...) {
    // The file is closed before it is removed. A failed remove is ignored, and the original error
    // is rethrown.
    file.reset();
    std::filesystem::remove(path, ec);
    throw;
  }
}

}  // namespace quillark::jet
