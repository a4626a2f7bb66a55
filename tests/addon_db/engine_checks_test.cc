// What the database engine checks when it opens a file, checked on add-on databases made as an install makes
// them: a fresh one from MDBCreate, and one that CopyMdb creates and fills from a package and a previous
// database large enough for hundreds of data pages, a grown page map and a primary key of two levels. The
// host application opens these files with the real engine, which we cannot run here, so every rule it is
// known to check is checked byte by byte on what we wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "addon_db/schema.h"
#include "addon_db_fixture.h"
#include "common/coding.h"
#include "common/utf.h"
#include "index_walk.h"
#include "jet/catalog.h"
#include "jet/data_page.h"
#include "jet/database.h"
#include "jet/header.h"
#include "jet/index_key.h"
#include "jet/index_page.h"
#include "jet/page_allocator.h"
#include "jet/usage_map.h"
#include "jet/usage_map_writer.h"
#include "jet_test_util.h"

namespace quillark {
namespace {

using namespace jet;

const std::string kNw = "C:\\pkg\\dodatki_new.mdb";
const std::string kOd = "C:\\pkg\\dodatki_old.mdb";
const std::string kDn = "C:\\pkg\\dodatki.mdb";

// Collects the rules a file breaks, each with where.
class EngineChecks {
 public:
  explicit EngineChecks(const Database& db) : db_(db), file_(db.page_file()) {}

  std::vector<std::string> Run(bool fresh) {
    Header();
    const auto free_map = GlobalFreeMap();
    const std::vector<CatalogEntry> catalog = ReadCatalog(file_);
    Containers(catalog);
    for (const CatalogEntry& e : catalog) {
      if (!e.is_table()) continue;
      if (e.name.size() > 64) Fault("catalogue: table name longer than 64 characters: " + e.name);
      Table(e, fresh);
    }
    for (const char* name : {"info_producent", "Dodatki"}) UserTable(catalog, name);
    for (const auto& [page, owner] : used_) {
      if (page >= file_.page_count()) Fault("page " + std::to_string(page) + " of " + owner + " past the file");
      else if (free_map && (*free_map)[page])
        Fault("page " + std::to_string(page) + " of " + owner + " marked free on page 1");
    }
    return faults_;
  }

 private:
  void Fault(const std::string& what) { faults_.push_back(what); }

  // A page belongs to one structure only.
  void Use(uint32_t page, const std::string& owner) {
    auto [it, added] = used_.emplace(page, owner);
    if (!added && it->second != owner) Fault("page " + std::to_string(page) + " used by " + it->second + " and " + owner);
  }

  void Header() {
    Page raw = *file_.ReadPage(kHeaderPage);
    if (raw[0] != 0x00 || std::memcmp(&raw[kHeaderFormatNameOffset], "Standard Jet DB\0", 16) != 0 ||
        raw[kHeaderVersionOffset] != kVersionJet4) {
      Fault("header: not a Jet 4 header");
    }
    for (size_t slot = 0; slot < kCommitSlotCount; ++slot) {
      const uint8_t* s = &raw[kCommitTableOffset + 2 * slot];
      if (s[0] != (slot == 0 ? 0x01 : 0x00) || s[1] != 0x01) {
        Fault("header: commit slot " + std::to_string(slot) + " not neutral");
        break;
      }
    }
    const jet::Header h = DecodeHeader(raw, file_.path());
    if (h.database_key != 0) Fault("header: database key set");
    if (!h.password.empty()) Fault("header: a password");
    ApplyHeaderMask(raw);
    for (uint32_t i = 0; i < 4; ++i) {
      if (DecodeFixed32LE(&raw[kHeaderSystemTdefsOffset + 4 * i]) != kMSysObjectsTdefPage + i) {
        Fault("header: system table " + std::to_string(i) + " not on its page");
      }
    }
    Use(kHeaderPage, "the header");
  }

  // Whether each page is marked free; a map past page 1 keeps its bitmap pages, which are in use themselves.
  std::optional<std::vector<bool>> GlobalFreeMap() {
    Use(kGlobalUsageMapPage, "the page map");
    const DataPage page(file_, kGlobalUsageMapPage);
    if (page.owner() != kGlobalUsageMapOwner || page.row_count() < 2) {
      Fault("page 1: not the free-page map");
      return std::nullopt;
    }
    for (uint32_t bitmap : BitmapPages(page.Row(kGlobalUsageMapRow))) Use(bitmap, "the page map");
    return ReadFreePages(file_);
  }

  // The bitmap pages of a reference map row; none for an inline one.
  static std::vector<uint32_t> BitmapPages(std::span<const uint8_t> row) {
    std::vector<uint32_t> pages;
    if (row.empty() || row[kUsageMapTypeOffset] != kUsageMapReference) return pages;
    for (size_t at = kUsageMapReferencesOffset; at + kRowPointerSize <= row.size(); at += kRowPointerSize) {
      if (const uint32_t page = DecodeFixed32LE(&row[at])) pages.push_back(page);
    }
    return pages;
  }

  // The page of a usage-map row, and the bitmap pages of a reference map.
  void UseMap(uint32_t row_pointer) {
    Use(RowPointerPage(row_pointer), "usage maps");
    for (uint32_t bitmap : BitmapPages(ReadRowAt(file_, row_pointer, "usage map").bytes))
      Use(bitmap, "usage map bitmaps");
  }

  void Containers(const std::vector<CatalogEntry>& catalog) {
    const struct {
      const char* name;
      uint32_t id, parent;
      int16_t type;
    } expected[] = {{"Tables", kTablesContainerId, kTopContainerId, kObjectTypeContainer},
                    {"Databases", kDatabasesContainerId, kTopContainerId, kObjectTypeContainer},
                    {"Relationships", kRelationshipsContainerId, kTopContainerId, kObjectTypeContainer},
                    {"MSysDb", kMSysDbId, kDatabasesContainerId, kObjectTypeDatabase}};
    for (const auto& x : expected) {
      const bool found = std::any_of(catalog.begin(), catalog.end(), [&](const CatalogEntry& e) {
        return e.name == x.name && e.id == x.id && e.parent_id == x.parent && e.type == x.type;
      });
      if (!found) Fault(std::string("catalogue: no row for ") + x.name);
    }
  }

  void UserTable(const std::vector<CatalogEntry>& catalog, const std::string& name) {
    const auto rows = std::count_if(catalog.begin(), catalog.end(), [&](const CatalogEntry& e) {
      return e.name == name && e.id == e.tdef_page() && e.parent_id == kTablesContainerId &&
             e.type == kObjectTypeTable && e.flags == 0;
    });
    if (rows != 1) Fault("catalogue: " + std::to_string(rows) + " rows for " + name);
    const std::optional<CatalogEntry> e = FindTable(catalog, name);
    if (!e) return;
    bool permitted = false;
    auto aces = db_.OpenTable(kMSysACEs).Rows();
    while (auto r = aces.Next()) {
      permitted = permitted || (*r)[2] == Value::Long(static_cast<int32_t>(e->tdef_page()));  // ObjectId
    }
    if (!permitted) Fault("MSysACEs: no permission rows for " + name);
  }

  // The raw definition: constants, lengths, names, terminator and free space, walked field by field.
  void RawDefinition(const TableDefinition& t, const std::string& where) {
    const PageRef raw = file_.ReadPage(t.page);
    const uint8_t* p = raw->data();
    const size_t len = DecodeFixed32LE(p + kTdefLengthOffset);
    if (p[0] != 0x02 || p[1] != 0x01 || DecodeFixed32LE(p + kTdefNextPageOffset) != 0 ||
        DecodeFixed32LE(p + kTdefMagicOffset) != kTdefMagic || len + kTdefReserve > kPageSize) {
      return Fault(where + ": definition header");
    }
    if (DecodeFixed16LE(p + kTdefFreeSpaceOffset) != kPageSize - len - kTdefReserve) Fault(where + ": free space");
    size_t pos = kTdefBodyOffset + kRealIndexCounterSize * t.real_indexes.size();
    for (const Column& c : t.columns) {
      if (DecodeFixed32LE(p + pos + kColumnMagicOffset) != kTdefMagic) Fault(where + ", column " + c.name + ": marker");
      if (c.type == ColumnType::kText && DecodeFixed16LE(p + pos + kColumnSortOrderOffset) != kSortOrderGeneral) {
        Fault(where + ", column " + c.name + ": sort order");
      }
      pos += kColumnDescriptorSize;
    }
    auto names = [&](size_t n, const char* what) {
      for (size_t i = 0; i < n && pos + 2 <= len; ++i) {
        const size_t bytes = DecodeFixed16LE(p + pos);
        if (bytes > 2 * kMaxNameLength) Fault(where + ": " + what + " name longer than 64 characters");
        pos += kNameLengthSize + bytes;
      }
    };
    names(t.columns.size(), "column");
    for (const RealIndex& r : t.real_indexes) {
      if (DecodeFixed32LE(p + pos) != kRealIndexMagic || !(p[pos + kRealIndexFlagsOffset] & kIndexFlagJet4)) {
        Fault(where + ": real index marker or flags");
      }
      (void)r;
      pos += kRealIndexDescriptorSize;
    }
    for (size_t i = 0; i < t.indexes.size(); ++i, pos += kLogicalIndexDescriptorSize) {
      if (DecodeFixed32LE(p + pos) != kTdefMagic) Fault(where + ": logical index marker");
    }
    names(t.indexes.size(), "index");
    pos += kLongValueMapEntrySize * t.long_value_maps.size();
    if (pos + 2 != len || DecodeFixed16LE(p + pos) != kTdefTerminator) Fault(where + ": terminator not at the end");
  }

  // Every data page of the table: its own, its free space exact, at most 255 rows.
  void DataPages(const TableDefinition& t, const std::string& where, const std::vector<uint32_t>& owned) {
    for (uint32_t number : owned) {
      Use(number, where);
      const DataPage page(file_, number);
      if (page.owner() != t.page) Fault(where + ": data page " + std::to_string(number) + " of another owner");
      size_t bytes = 0;
      for (size_t r = 0; r < page.row_count(); ++r) bytes += page.Row(r).size();
      const size_t free = kDataPageEmptyFreeSpace - kRowOffsetEntrySize * page.row_count() - bytes;
      if (DecodeFixed16LE(page.page()->data() + kDataPageFreeSpaceOffset) != free || page.row_count() > kMaxRowsPerPage) {
        Fault(where + ": data page " + std::to_string(number) + " free space or row count");
      }
    }
  }

  void Table(const CatalogEntry& e, bool fresh) {
    const std::string where = "table " + e.name;
    const TableDefinition t = ReadTableDefinition(file_, e.tdef_page(), e.name);
    Use(t.page, where + " definition");
    RawDefinition(t, where);
    const bool user = e.is_user_table();
    for (uint32_t map : {t.owned_map, t.free_map}) UseMap(map);
    for (const LongValueMaps& m : t.long_value_maps) {
      UseMap(m.owned_map);
      UseMap(m.free_map);
    }

    const std::vector<uint32_t> owned = ReadUsageMap(file_, t.owned_map, where + " owned");
    const std::vector<uint32_t> free = ReadUsageMap(file_, t.free_map, where + " free");
    if (!std::includes(owned.begin(), owned.end(), free.begin(), free.end())) Fault(where + ": free page not owned");
    DataPages(t, where, owned);

    // Rows: the count in the definition, and pages the owned map names.
    std::vector<std::vector<Value>> rows;
    std::vector<uint32_t> pointers;
    auto cursor = db_.OpenTable(e.name).Rows();
    while (auto r = cursor.Next()) {
      rows.push_back(std::move(*r));
      pointers.push_back(cursor.row_pointer());
      if (!std::binary_search(owned.begin(), owned.end(), RowPointerPage(pointers.back()))) {
        Fault(where + ": a row on a page the table does not own");
      }
    }
    if (t.row_count != rows.size()) Fault(where + ": row count " + std::to_string(t.row_count));

    // Indexes: a sound tree whose leaves hold exactly one entry per row, every page in its usage map.
    for (size_t i = 0; i < t.real_indexes.size(); ++i) {
      const RealIndex& index = t.real_indexes[i];
      const std::string iwhere = where + ", index " + std::to_string(i);
      UseMap(index.usage_map);
      std::vector<std::string> expected;
      for (size_t r = 0; r < rows.size(); ++r) {
        expected.push_back(MakeLeafEntry(EncodeIndexKey(t, index, rows[r], e.name), pointers[r]));
      }
      std::sort(expected.begin(), expected.end());
      const testing::IndexWalk walk = testing::WalkIndex(file_, index.root_page);
      for (const std::string& f : walk.faults) Fault(iwhere + ": " + f);
      if (walk.leaf_entries != expected) Fault(iwhere + ": entries differ from the rows");
      const std::vector<uint32_t> mapped = ReadUsageMap(file_, index.usage_map, iwhere);
      if (std::set<uint32_t>(mapped.begin(), mapped.end()) != walk.pages) Fault(iwhere + ": usage map differs from the tree");
      for (uint32_t page : walk.pages) {
        Use(page, iwhere);
        if (DecodeIndexPage(*file_.ReadPage(page), page).tdef_page != t.page) Fault(iwhere + ": page of another table");
      }
      if (fresh && user && walk.pages != std::set<uint32_t>{index.root_page}) Fault(iwhere + ": more than the root");
    }
    if (!user) return;
    if (fresh && (!owned.empty() || !free.empty())) Fault(where + ": a new table with data pages");
    for (const Column& c : t.columns) {
      if (c.auto_number()) Fault(where + ", column " + c.name + ": AutoNumber");
    }
    if (t.auto_number != 0 || t.auto_increment != 1 || t.table_type != kTableTypeUser ||
        t.max_cols != t.columns.size()) {
      Fault(where + ": definition header fields");
    }
  }

  const Database& db_;
  const PageFile& file_;
  std::map<uint32_t, std::string> used_;  // page -> what uses it
  std::vector<std::string> faults_;
};

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Text of `n` characters with letters beyond Latin-1, so that it is stored two bytes a character.
std::string Polish(size_t n, int seed) {
  static const char* const kLetters[] = {"ą", "ę", "ł", "ó", "ś", "ż", "ź", "ć", "ń", "a", "b", " "};
  std::string s;
  for (size_t i = 0; i < n; ++i) s += kLetters[(i * 7 + static_cast<size_t>(seed)) % 12];
  return s;
}

using EngineChecksTest = AddonDbTest;

TEST_F(EngineChecksTest, FreshDatabase) {
  ASSERT_TRUE(form_->MDBCreate(kDn));
  const Database db = Database::Open(HostOf(kDn), OpenMode::kReadOnly);
  const std::vector<std::string> faults = EngineChecks(db).Run(true);
  EXPECT_TRUE(faults.empty()) << Join(faults);
}

// The checks find damage of the kinds the engine refuses.
TEST_F(EngineChecksTest, DamageIsFound) {
  const struct {
    const char* what;
    uint64_t offset;
    std::vector<uint8_t> bytes;
    std::string fault;
  } cases[] = {
      {"a commit slot in use", kCommitTableOffset + 2 * 5, {0x01, 0x01}, "header: commit slot 5 not neutral"},
      {"the MSysACEs data page marked free", kGlobalUsageMapPage * kPageSize + 0x0FBB + 5 + 1, {0x80},
       "page 15 of table MSysACEs marked free on page 1"},
      {"a wrong free space in a definition", kMSysObjectsTdefPage * kPageSize + kTdefFreeSpaceOffset, {0x00, 0x00},
       "table MSysObjects: free space"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(HostOf(kDn));
    ASSERT_TRUE(form_->MDBCreate(kDn));
    {
      std::fstream f(HostOf(kDn), std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(c.offset));
      f.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    }
    const Database db = Database::Open(HostOf(kDn), OpenMode::kReadOnly);
    EXPECT_EQ(EngineChecks(db).Run(true), std::vector<std::string>{c.fault});
  }
}

TEST_F(EngineChecksTest, MergedDatabase) {
  // A package of 1 500 rows, most with long Polish texts (about three to a page), and a previous database
  // of 600 whose IDs interleave with the package's, some replaced, some deleted.
  auto dodatki_row = [](int32_t id, const std::string& nazwa, bool long_texts) {
    std::vector<Value> row(27);
    row[0] = Value::Long(id);
    row[1] = Value::Text("Meblex");
    row[4] = Value::Text(nazwa);
    row[7] = Value::Boolean(id % 2 == 0);
    if (long_texts) {
      row[12] = Value::Text(Polish(255, id));  // Opis_Produktu
      row[17] = Value::Text(Polish(200, id + 1));  // Opis_Koloru
      row[26] = Value::Text(Polish(250, id + 2));  // typ_standardowy
    }
    row[23] = Value::Text("60");
    return row;
  };
  ASSERT_TRUE(form_->MDBCreate(kNw));
  ASSERT_TRUE(form_->MDBCreate(kOd));
  {
    Database nw = Database::Open(HostOf(kNw), OpenMode::kReadWrite);
    jet::Table t = nw.OpenTable("Dodatki");
    for (int32_t i = 0; i < 1500; ++i) {
      const int32_t id = (i * 7919) % 3001 - 1500;  // distinct, scattered over the key range
      t.Insert(dodatki_row(id, i % 50 == 0 ? "DELETE" : "Szafka ścienna " + std::to_string(i), i % 5 != 0));
    }
    nw.OpenTable("info_producent").Insert(std::vector<Value>(9, Value::Text("Łódź")));
    Database od = Database::Open(HostOf(kOd), OpenMode::kReadWrite);
    jet::Table o = od.OpenTable("Dodatki");
    for (int32_t i = 0; i < 600; ++i) o.Insert(dodatki_row(i * 5 - 1500, "Stara szafka", i % 3 == 0));
  }
  log_level = 1;  // the walk with a line per comparison is for small merges
  ASSERT_TRUE(form_->CopyMdb(kNw, kOd, kDn));

  const Database db = Database::Open(HostOf(kDn), OpenMode::kReadOnly);
  EXPECT_GT(db.page_file().page_count(), 512u) << "the page map should have grown";
  const jet::Table dodatki = db.OpenTable("Dodatki");
  const RealIndex& pk = dodatki.definition().real_indexes.at(0);
  EXPECT_GE(testing::WalkIndex(db.page_file(), pk.root_page).levels, 2);
  const std::vector<std::string> faults = EngineChecks(db).Run(false);
  EXPECT_TRUE(faults.empty()) << Join(faults);
}

// Runs `command` and hands each line of its output to `line`; returns whether the command succeeded. The
// readers' output on a large file is read a line at a time rather than held whole.
bool ForEachLine(const std::string& command, const std::function<void(const std::string&)>& line) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char* buffer = nullptr;
  size_t size = 0;
  ssize_t n;
  while ((n = getline(&buffer, &size, pipe)) > 0) {
    line(std::string(buffer, static_cast<size_t>(n) - (buffer[n - 1] == '\n' ? 1 : 0)));
  }
  free(buffer);
  return pclose(pipe) == 0;
}

// A Dodatki row whose every text fills its column with letters stored two bytes each, so that each row takes
// a data page of its own; the texts differ from row to row. Cut from one long text, as the readers' output is
// checked against it row by row.
std::vector<Value> FullRow(int32_t id) {
  static const std::string kLetters = [] {
    const char* const letters[] = {"ą", "ę", "ł", "ś", "ż", "ź", "ć", "ń", "Ł", "Ż", "Ś"};
    std::string s;
    for (int i = 0; i < 600; ++i) s += letters[i % 11];
    return s;
  }();
  constexpr size_t kLetterBytes = 2;  // each letter above is two bytes of UTF-8
  std::vector<Value> row;
  for (size_t c = 0; c < kDodatkiColumns.size(); ++c) {
    const AddonColumn& column = kDodatkiColumns[c];
    if (column.type == adInteger) {
      row.push_back(Value::Long(id));
    } else if (column.type == adBoolean) {
      row.push_back(Value::Boolean(id % 3 == 0));
    } else {
      const auto size = static_cast<size_t>(column.size);
      const std::string number = std::to_string(id).substr(0, size - 1);
      const size_t from = (static_cast<size_t>(id) + c) % 11;
      row.push_back(
          Value::Text(number + kLetters.substr(from * kLetterBytes, (size - number.size()) * kLetterBytes)));
    }
  }
  return row;
}

// A merge whose destination passes 100 MB, the page map on page 1 and the table's owned-pages map past their
// inline form and past the first range of a bitmap page: read back whole by our engine's checks, by
// mdb-export and by mdb-reader. The previous database holds the lower half of the IDs, the package the rest.
TEST_F(EngineChecksTest, MergePastOneHundredMegabytes) {
#ifdef __SANITIZE_ADDRESS__
  // Every step is several times slower under the sanitizers: there a destination just past what page 1 holds
  // inline, about 70 MB, shows the same code at work.
  constexpr int32_t kRows = 17000;
#else
  constexpr int32_t kRows = 33000;
#endif
  constexpr bool kFullSize = kRows > 32736;
  ASSERT_TRUE(form_->MDBCreate(kNw));
  ASSERT_TRUE(form_->MDBCreate(kOd));
  {
    Database nw = Database::Open(HostOf(kNw), OpenMode::kReadWrite);
    Database od = Database::Open(HostOf(kOd), OpenMode::kReadWrite);
    nw.OpenTable("info_producent").Insert(std::vector<Value>(9, Value::Text("Łódź")));
    jet::Table old_rows = od.OpenTable("Dodatki");
    jet::Table new_rows = nw.OpenTable("Dodatki");
    for (int32_t id = 1; id <= kRows; ++id) (id <= kRows / 2 ? old_rows : new_rows).Insert(FullRow(id));
  }
  log_level = 1;
  ASSERT_TRUE(form_->CopyMdb(kNw, kOd, kDn)) << form_->InfoLabel.Caption();
  std::filesystem::remove(HostOf(kNw));
  std::filesystem::remove(HostOf(kOd));

  const std::string host = HostOf(kDn);
  {
    const Database db = Database::Open(host, OpenMode::kReadOnly);
    const PageFile& file = db.page_file();
    const TableDefinition t = db.OpenTable("Dodatki").definition();
    EXPECT_EQ(t.row_count, static_cast<uint32_t>(kRows));
    EXPECT_GT(file.page_count(), static_cast<uint32_t>(kRows));
    EXPECT_EQ(DataPage(file, kGlobalUsageMapPage).Row(kGlobalUsageMapRow)[kUsageMapTypeOffset],
              kUsageMapReference);
    if (kFullSize) {
      EXPECT_GT(uint64_t{file.page_count()} * kPageSize, uint64_t{100} << 20);
      EXPECT_GT(file.page_count(), kUsageMapPagesPerBitmapPage);
      EXPECT_EQ(ReadRowAt(file, t.owned_map, "owned").bytes[kUsageMapTypeOffset], kUsageMapReference);
    }
    const std::vector<std::string> faults = EngineChecks(db).Run(false);
    EXPECT_TRUE(faults.empty()) << Join(faults);
  }

  // Each reader meets every row once, with every value as written.
  std::vector<bool> seen(kRows + 1, false);
  auto meet = [&](const std::string& reader, int32_t id) {
    if (id < 1 || id > kRows || seen[id]) {
      ADD_FAILURE() << reader << ": unexpected row " << id;
      return false;
    }
    seen[id] = true;
    return true;
  };
  auto met_all = [&] { return std::count(seen.begin() + 1, seen.end(), true) == kRows; };

  size_t wrong = 0;
  bool header = true;
  auto export_line = [&](const std::string& line) {
    if (std::exchange(header, false)) return;
    const std::vector<std::string> fields = testing::ParseCsv(line).at(0);
    if (!meet("mdb-export", std::stoi(fields.at(0)))) return;
    const std::vector<Value> want = FullRow(std::stoi(fields[0]));
    for (size_t c = 0; c < want.size(); ++c) {
      if (fields.at(c) != testing::FormatLikeMdbExport(want[c]) && wrong++ < 5) {
        ADD_FAILURE() << "mdb-export: row " << fields[0] << " column " << c << ": " << fields[c];
      }
    }
  };
  EXPECT_TRUE(ForEachLine("mdb-export " + testing::ShellQuote(host) + " Dodatki", export_line));
  EXPECT_TRUE(met_all()) << "mdb-export";

  std::fill(seen.begin(), seen.end(), false);
  auto reader_line = [&](const std::string& line) {
    const nlohmann::json row = nlohmann::json::parse(line);
    const auto id = row.at("ID").get<int32_t>();
    if (!meet("mdb-reader", id)) return;
    const std::vector<Value> want = FullRow(id);
    for (size_t c = 0; c < want.size(); ++c) {
      const nlohmann::json& got = row.at(kDodatkiColumns[c].name);
      const bool same = want[c].kind() == ValueKind::kText      ? got == want[c].text()
                        : want[c].kind() == ValueKind::kBoolean ? got == want[c].boolean()
                                                                : got == want[c].long_value();
      if (!same && wrong++ < 5) ADD_FAILURE() << "mdb-reader: row " << id << " column " << c << ": " << got;
    }
  };
  const std::string script = R"(
      import { readFileSync } from "node:fs";
      import MDBReader from "mdb-reader";
      const table = new MDBReader(readFileSync(process.argv[1])).getTable(process.argv[2]);
      for (let offset = 0; offset < table.rowCount; offset += 2000) {
        for (const row of table.getData({ rowOffset: offset, rowLimit: 2000 })) {
          process.stdout.write(JSON.stringify(row) + "\n");
        }
      })";
  const std::string tools = std::filesystem::path(MDB_READER_DUMP).parent_path().string();
  EXPECT_TRUE(ForEachLine("cd " + testing::ShellQuote(tools) + " && node --input-type=module -e " +
                              testing::ShellQuote(script) + " " + testing::ShellQuote(host) + " Dodatki",
                          reader_line));
  EXPECT_TRUE(met_all()) << "mdb-reader";
}

}  // namespace
}  // namespace quillark
