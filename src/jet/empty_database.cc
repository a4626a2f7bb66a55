/*
 * Builds a new database in memory, page by page, and provides the local-time and name-to-value
 * helpers it uses. BuildEmptyDatabase zeroes every page, then writes the header, the global
 * free-page map, the catalogue and permission rows, the usage-map rows, the table definitions and
 * the index leaves. Row pointers and index entries come from each row's position in its vector
 * before the page is built. They match only because BuildDataPage stores rows as slots 0, 1, ...
 * in that same order.
 */
#include "jet/empty_database.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <ctime>

#include "common/coding.h"
#include "jet/data_page_writer.h"
#include "jet/header.h"
#include "jet/index_key.h"
#include "jet/index_page.h"
#include "jet/row_writer.h"
#include "jet/system_tables.h"
#include "jet/tdef_writer.h"
#include "jet/usage_map_writer.h"

namespace quillark::jet {
namespace {

constexpr double kUnixEpochAsJetDate = 25569;  // 1970-01-01 in days since 1899-12-30
constexpr double kSecondsPerDay = 86400;

// One catalogue object of a new database (FORMAT.md 13.2), in the slot order of page 14.
struct CatalogObject {
  uint32_t id;
  uint32_t parent_id;
  const char* name;
  int16_t type;
  std::array<uint8_t, 2> owner;
};

// Order matters: entry i becomes slot i of the catalogue page and gets that row pointer. The four
// system tables use their TDEF page numbers as their Id.
constexpr CatalogObject kCatalog[] = {
    {kTablesContainerId, kTopContainerId, "Tables", kObjectTypeContainer, kSidOwner},
    {kDatabasesContainerId, kTopContainerId, "Databases", kObjectTypeContainer, kSidOwner},
    {kRelationshipsContainerId, kTopContainerId, "Relationships", kObjectTypeContainer, kSidOwner},
    {kMSysDbId, kDatabasesContainerId, "MSysDb", kObjectTypeDatabase, kSidDbOwner},
    {kMSysObjectsTdefPage, kTablesContainerId, kMSysObjects, kObjectTypeTable, kSidOwner},
    {kMSysACEsTdefPage, kTablesContainerId, kMSysACEs, kObjectTypeTable, kSidOwner},
    {kMSysQueriesTdefPage, kTablesContainerId, kMSysQueries, kObjectTypeTable, kSidOwner},
    {kMSysRelationshipsTdefPage, kTablesContainerId, kMSysRelationships, kObjectTypeTable, kSidOwner},
};

// The permission rows of a new database (FORMAT.md 13.3), in the slot order of page 15.
struct Ace {
  uint32_t object_id;
  std::array<uint8_t, 2> sid;
  uint32_t acm;
  bool inheritable;
};

// Order matters here too: entry i becomes slot i of the permission page. The access masks are
// stored exactly as given.
constexpr Ace kAces[] = {
    {kMSysObjectsTdefPage, kSidDbOwner, 0x060000, false},
    {kMSysACEsTdefPage, kSidDbOwner, 0x060000, false},
    {kMSysQueriesTdefPage, kSidDbOwner, 0x060000, false},
    {kMSysRelationshipsTdefPage, kSidDbOwner, 0x0E0000, false},
    {kTablesContainerId, kSidCreator, 0x0F00FE, true},
    {kTablesContainerId, kSidDbOwner, 0x060001, false},
    {kRelationshipsContainerId, kSidCreator, 0x0F00FE, true},
    {kRelationshipsContainerId, kSidDbOwner, 0x060001, false},
    {kDatabasesContainerId, kSidDbOwner, 0x060000, false},
    {kMSysDbId, kSidDbOwner, 0x06000E, false},
    {kMSysDbId, kSidUsers, 0x00000E, false},
    {kMSysQueriesTdefPage, kSidUsers, 0x000014, false},
    {kMSysRelationshipsTdefPage, kSidUsers, 0x000014, false},
    {kMSysObjectsTdefPage, kSidUsers, 0x000014, false},
    {kTablesContainerId, kSidUsers, 0x0FFEFF, true},
    {kRelationshipsContainerId, kSidUsers, 0x0FFFFF, true},
};

// The two SID bytes go into the row as a binary value, for MSysObjects.Owner and MSysACEs.SID.
Value Sid(const std::array<uint8_t, 2>& sid) { return Value::FromBytes(Bytes(sid.begin(), sid.end())); }

// Fields are written at their decoded offsets, and the masked region is transformed only at the
// end. ApplyHeaderMask must therefore stay the last step; a field written after it would be stored
// unmasked.
void BuildHeader(Page& page, DateTime created) {
  uint8_t* p = page.data();
  p[kPageTypeOffset] = static_cast<uint8_t>(PageType::kHeader);
  p[kPageMarkerOffset] = kPageMarker;
  std::memcpy(p + kHeaderFormatNameOffset, kJetFormatName, sizeof kJetFormatName);
  p[kHeaderVersionOffset] = kVersionJet4;
  EncodeFixed32LE(p + kHeaderConstant1Offset, kHeaderConstant1);
  EncodeFixed32LE(p + kHeaderConstant2Offset, kHeaderConstant2);
  const uint32_t system_tdefs[] = {kMSysObjectsTdefPage, kMSysACEsTdefPage, kMSysQueriesTdefPage,
                                   kMSysRelationshipsTdefPage};
  for (size_t i = 0; i < 4; ++i) EncodeFixed32LE(p + kHeaderSystemTdefsOffset + 4 * i, system_tdefs[i]);
  EncodeFixed16LE(p + kHeaderCodePageOffset, kDefaultCodePage);
  // No password: the stored bytes are the date mask itself, which decodes to all zeros.
  const auto mask = PasswordMask(created.days);
  // Byte i of the 40 takes mask[i % 4], so the four mask bytes repeat ten times.
  for (size_t i = 0; i < kHeaderPasswordSize; ++i) p[kHeaderPasswordOffset + i] = mask[i % kPasswordMaskSize];
  EncodeFixed32LE(p + kHeaderEngineBuildOffset, kAdoxEngineBuild);
  EncodeFixed16LE(p + kHeaderSortOrderOffset, kSortOrderGeneral);
  EncodeFixed64LE(p + kHeaderCreationDateOffset, std::bit_cast<uint64_t>(created.days));
  EncodeFixed32LE(p + kHeaderUnknown98Offset, kHeaderUnknown98);
  std::memcpy(p + kHeaderVersionStringOffset, kHeaderVersionString, sizeof kHeaderVersionString);
  // Slot k sits at 0xE00 + 2·k; slot 0 differs from the other 255.
  for (size_t slot = 0; slot < kCommitSlotCount; ++slot) {
    std::memcpy(p + kCommitTableOffset + kCommitSlotSize * slot, slot == 0 ? kCommitSlot0 : kCommitSlotOther,
                kCommitSlotSize);
  }
  ApplyHeaderMask(page);
}

}  // namespace

DateTime JetNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_gmtoff shifts the UTC epoch seconds to local wall-clock seconds. For example, now = 0 with
  // an offset of 3600 gives 3600 s, and 25569 + 3600 / 86400 ≈ 25569.0417 days.
  const double seconds = static_cast<double>(now) + static_cast<double>(local.tm_gmtoff);
  return DateTime{kUnixEpochAsJetDate + seconds / kSecondsPerDay};
}

// Each pair is found by an exact, case-sensitive name match among the columns. A name given twice
// keeps its last value, and columns not named stay default-constructed.
std::vector<Value> ValuesByName(const TableDefinition& tdef, const std::vector<std::pair<std::string, Value>>& named) {
  std::vector<Value> values(tdef.columns.size());
  for (const auto& [name, value] : named) {
    auto it = std::find_if(tdef.columns.begin(), tdef.columns.end(),
                           [&n = name](const Column& c) { return c.name == n; });
    assert(it != tdef.columns.end());
    values[it - tdef.columns.begin()] = value;
  }
  return values;
}

std::vector<Page> BuildEmptyDatabase(DateTime created) {
  std::vector<Page> pages(kNewDatabasePages);
  for (auto& p : pages) p.fill(0);
  BuildHeader(pages[kHeaderPage], created);

  InlineUsageMap global(true);
  // Every page of the new file is marked not free, since a set bit in the global map means the
  // page is free.
  for (uint32_t n = 0; n < kNewDatabasePages; ++n) global.Set(n, false);
  BuildDataPage(pages[kGlobalUsageMapPage], kGlobalUsageMapOwner,
                {global.Encode(), std::vector<uint8_t>(kUsageMapInlineRowSize, 0)});

  std::vector<TableDefinition> tdefs = NewSystemTableDefinitions();
  // Relies on NewSystemTableDefinitions returning MSysObjects first and MSysACEs second. tdefs is
  // not resized afterwards, so these references stay valid.
  const TableDefinition& objects = tdefs[0];
  const TableDefinition& aces = tdefs[1];

  // Catalogue rows and permission rows, with the index entries they make.
  std::vector<std::vector<uint8_t>> object_rows;
  std::vector<std::vector<std::string>> object_entries(objects.real_indexes.size());
  for (const CatalogObject& o : kCatalog) {
    const auto values = ValuesByName(objects, {{kObjectsId, Value::Long(static_cast<int32_t>(o.id))},
                                               {kObjectsParentId, Value::Long(static_cast<int32_t>(o.parent_id))},
                                               {kObjectsName, Value::Text(o.name)},
                                               {kObjectsType, Value::Integer(o.type)},
                                               {kObjectsDateCreate, Value::FromDateTime(created)},
                                               {kObjectsDateUpdate, Value::FromDateTime(created)},
                                               {kObjectsOwner, Sid(o.owner)},
                                               {kObjectsFlags, Value::Long(static_cast<int32_t>(kObjectFlagSystem))}});
    // Taken before push_back, so the slot number equals the row's index in object_rows. With the
    // data page at 14, the fifth object gets (14 << 8) | 4 = 3588.
    const uint32_t row_pointer = MakeRowPointer(kMSysObjectsDataPage, static_cast<uint32_t>(object_rows.size()));
    object_rows.push_back(EncodeRow(objects, values, kMSysObjects));
    // Adds one leaf entry per real index, keyed from the same values as the row.
    for (size_t i = 0; i < objects.real_indexes.size(); ++i) {
      object_entries[i].push_back(
          MakeLeafEntry(EncodeIndexKey(objects, objects.real_indexes[i], values, kMSysObjects), row_pointer));
    }
  }
  std::vector<std::vector<uint8_t>> ace_rows;
  std::vector<std::string> ace_entries;
  for (const Ace& a : kAces) {
    const auto values = ValuesByName(aces, {{kAcesObjectId, Value::Long(static_cast<int32_t>(a.object_id))},
                                            {kAcesSid, Sid(a.sid)},
                                            {kAcesAcm, Value::Long(static_cast<int32_t>(a.acm))},
                                            {kAcesInheritable, Value::Boolean(a.inheritable)}});
    const uint32_t row_pointer = MakeRowPointer(kMSysACEsDataPage, static_cast<uint32_t>(ace_rows.size()));
    ace_rows.push_back(EncodeRow(aces, values, kMSysACEs));
    // MSysACEs entries are built for its first real index only.
    ace_entries.push_back(MakeLeafEntry(EncodeIndexKey(aces, aces.real_indexes[0], values, kMSysACEs), row_pointer));
  }
  BuildDataPage(pages[kMSysObjectsDataPage], kMSysObjectsTdefPage, object_rows);
  BuildDataPage(pages[kMSysACEsDataPage], kMSysACEsTdefPage, ace_rows);

  // Usage-map rows on page 6 and the index roots.
  std::vector<InlineUsageMap> maps;
  // Uses only the row part of a pointer, growing maps until that row exists; any gaps stay default
  // maps. Use the returned reference before the next call, because resize may move the elements.
  auto map = [&](uint32_t row_pointer) -> InlineUsageMap& {
    const uint32_t row = RowPointerRow(row_pointer);
    if (maps.size() <= row) maps.resize(row + 1);
    return maps[row];
  };
  for (const TableDefinition& t : tdefs) {
    // Calls without Set only make sure the row exists, as an empty map.
    map(t.owned_map);
    map(t.free_map);
    for (const auto& m : t.long_value_maps) map(m.owned_map), map(m.free_map);
    // Each real index's map records its root page.
    for (const auto& r : t.real_indexes) map(r.usage_map).Set(r.root_page, true);
  }
  // Both system data pages are marked in their table's owned map and free-space map.
  map(objects.owned_map).Set(kMSysObjectsDataPage, true);
  map(objects.free_map).Set(kMSysObjectsDataPage, true);
  map(aces.owned_map).Set(kMSysACEsDataPage, true);
  map(aces.free_map).Set(kMSysACEsDataPage, true);
  std::vector<std::vector<uint8_t>> map_rows;
  // Encoded in row order, so maps[r] becomes slot r of the usage-map page and matches the row
  // pointers in the definitions.
  for (const auto& m : maps) map_rows.push_back(m.Encode());
  BuildDataPage(pages[kSystemMapPage], kUsageMapOwner, map_rows);

  for (const TableDefinition& t : tdefs) {
    EncodeTdefPage(t, pages[t.page]);
    for (size_t i = 0; i < t.real_indexes.size(); ++i) {
      IndexPage leaf;
      leaf.tdef_page = t.page;
      // Only MSysObjects and MSysACEs have rows; the index roots of the other tables are written
      // as empty leaves.
      if (&t == &objects) leaf.entries = object_entries[i];
      if (&t == &aces) leaf.entries = ace_entries;
      // Leaf entries must be in order. std::string compares its chars as unsigned bytes, so
      // entries sort by their raw bytes: key first, then the big-endian row pointer when keys are
      // equal.
      std::sort(leaf.entries.begin(), leaf.entries.end());
      EncodeIndexPage(leaf, pages[t.real_indexes[i].root_page]);
    }
  }
  return pages;
}

}  // namespace quillark::jet
