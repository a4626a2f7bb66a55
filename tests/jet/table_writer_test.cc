// Writing tables and rows, read back by our reader, by mdb-export and by mdb-reader; the primary-key tree
// checked against a model; bad rows refused before anything is written.
#include "jet/table_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <nlohmann/json.hpp>
#include <random>

#include "common/error.h"
#include "common/utf.h"
#include "index_walk.h"
#include "jet/database.h"
#include "jet/index_key.h"
#include "jet/index_page.h"
#include "jet/usage_map.h"
#include "jet_test_util.h"

namespace quillark::jet {
namespace {

using testing::RunCommand;
using testing::ShellQuote;
using testing::TempDir;

// Nine column names for info_producent. The insert in AddOnTablesRoundTripThroughThreeReaders
// supplies its nine values in this order.
const char* const kProducentColumns[] = {"Producent", "Nazwa", "Ulica", "Miasto", "kod",
                                         "Tel",       "Fax",   "e_mail", "osoba"};

// Builds a spec with no primary key (the third member is nullopt). Every column is Text, 10
// characters wide for "kod" and 50 for the rest.
TableSpec InfoProducent() {
  TableSpec spec{"info_producent", {}, std::nullopt};
  for (const char* name : kProducentColumns) {
    spec.columns.push_back({name, ColumnType::kText, static_cast<uint16_t>(std::string(name) == "kod" ? 10 : 50)});
  }
  return spec;
}

TableSpec Dodatki() {
  // ID is a Long in column 0 and carries the key named "Primary". The table's other columns follow
  // it in the order of the array below.
  TableSpec spec{"Dodatki", {{"ID", ColumnType::kLong, 0}}, PrimaryKeySpec{"Primary", "ID"}};
  // Holds 26 entries: 25 text columns with their widths, and one nullptr placeholder. So Dodatki
  // has 27 columns, the count that the "too few values" case in
  // RefusesBadRowsBeforeWritingAnything expects. Tracing the order gives ID 0, Producent 1, Nazwa
  // 4, Dodatek_wst 7 and Kod_Wstawiania 8 (width 3); later tests index columns by these numbers.
  const std::pair<const char*, uint16_t> text[] = {
      {"Producent", 30},     {"Grupa", 30},         {"Typ", 30},          {"Nazwa", 100},
      {"JPG", 30},           {"Kod_Producenta", 30}, {nullptr, 0},         {"Kod_Wstawiania", 3},
      {"Kolor", 30},         {"DWG", 30},           {"Wysokosc", 10},     {"Opis_Produktu", 255},
      {"Kod_Dodatku1", 30},  {"Kod_Dodatku2", 30},  {"Kod_Dodatku3", 30}, {"Kod_Dodatku4", 30},
      {"Opis_Koloru", 255},  {"cena", 50},          {"vat", 50},          {"marza", 50},
      {"upust", 50},         {"kolorystyka", 50},   {"wymiar X", 50},     {"wymiar Y", 50},
      {"wymiar Z", 50},      {"typ_standardowy", 250}};
  for (const auto& [name, size] : text) {
    // The nullptr entry turns into the Boolean column Dodatek_wst, which keeps it at index 7
    // between Kod_Producenta and Kod_Wstawiania.
    if (name == nullptr) {
      spec.columns.push_back({"Dodatek_wst", ColumnType::kBoolean, 0});
    } else {
      spec.columns.push_back({name, ColumnType::kText, size});
    }
  }
  return spec;
}

// Concatenates n copies of s. With a two-byte UTF-8 character such as "ż", the result is n
// characters but 2n bytes. The round-trip test fills each column to its width this way, so widths
// must count characters rather than bytes.
std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// A Dodatki row: ID, 25 texts filled from `text`, Yes/No.
std::vector<Value> DodatkiRow(int32_t id, const std::function<Value(size_t column, uint16_t size)>& text, bool wst) {
  // The spec is rebuilt on each call, so the row always follows Dodatki()'s column order. The
  // callback gets each text column's index and declared width.
  const TableSpec spec = Dodatki();
  std::vector<Value> row;
  for (size_t i = 0; i < spec.columns.size(); ++i) {
    const ColumnSpec& c = spec.columns[i];
    if (c.type == ColumnType::kLong) row.push_back(Value::Long(id));
    else if (c.type == ColumnType::kBoolean) row.push_back(Value::Boolean(wst));
    else row.push_back(text(i, c.size));
  }
  return row;
}

std::vector<std::vector<Value>> AllRows(const Table& table) {
  std::vector<std::vector<Value>> rows;
  // Drains the cursor until Next returns an empty optional. The rows come back in the order the
  // cursor yields them.
  auto cursor = table.Rows();
  while (auto row = cursor.Next()) rows.push_back(std::move(*row));
  return rows;
}

// mdb-reader's view of a file, or null when node is missing.
nlohmann::json MdbReader(const std::string& path) {
  // A null json result tells callers to GTEST_SKIP. When node is present but the dump fails, this
  // throws instead, so a broken mdb-reader setup fails the test rather than being skipped.
  if (!RunCommand("command -v node >/dev/null")) return nullptr;
  const auto out = RunCommand("node " + ShellQuote(MDB_READER_DUMP) + " " + ShellQuote(path) + " --json");
  if (!out) throw std::runtime_error("mdb-reader failed on " + path + "; scripts/setup.sh installs it");
  return nlohmann::json::parse(*out);
}

std::vector<std::vector<std::string>> MdbExport(const std::string& path, const std::string& table) {
  const auto out = RunCommand("mdb-export -b hex " + ShellQuote(path) + " " + ShellQuote(table));
  if (!out) throw std::runtime_error("mdb-export failed on " + path);
  // ParseCsv keeps the header line, so row 0 holds the column names and data rows start at index
  // 1. Callers rely on this with their size() + 1 checks.
  return testing::ParseCsv(*out);
}

class TableWriterTest : public ::testing::Test {
 protected:
  // The Database goes out of scope before the path is returned, so each test reopens the file in
  // the mode it needs. info_producent is created before Dodatki, and the catalogue checks rely on
  // that order.
  std::string NewDatabase() {
    const std::string path = (dir_.path() / "dodatki.mdb").string();
    Database db = Database::Create(path);
    db.CreateTable(InfoProducent());
    db.CreateTable(Dodatki());
    return path;
  }
  TempDir dir_;
};

TEST_F(TableWriterTest, AddOnTablesRoundTripThroughThreeReaders) {
  const std::string path = NewDatabase();
  const std::string polish = "Zażółć gęślą jaźń ĄĘŁÓŚŻŹĆŃ";  // 27 characters
  // The five rows cover a row of all Nulls, one of empty strings, one of every column filled to
  // its width with two-byte characters, and the extreme IDs 2147483647 and INT32_MIN.
  const std::vector<std::vector<Value>> rows = {
      DodatkiRow(1, [](size_t, uint16_t) { return Value::Null(); }, false),
      DodatkiRow(0, [](size_t, uint16_t) { return Value::Text(""); }, true),
      DodatkiRow(-1, [&](size_t, uint16_t size) { return Value::Text(Repeat("ż", size)); }, true),
      DodatkiRow(2147483647, [](size_t, uint16_t size) { return Value::Text(Repeat("é", size)); }, false),
      DodatkiRow(INT32_MIN, [&](size_t i, uint16_t size) {
        const std::string texts[] = {polish, "a \"quoted\", text", "ÿþ", "\xEF\xBB\xBF" "starts with a mark", "ab"};
        // Column i gets texts[i % 5]. For example, column 8 (Kod_Wstawiania, width 3) gets
        // texts[3]: U+FEFF followed by "starts with a mark", 19 UTF-16 units. That is over 3, so
        // "x" is stored instead and the row stays valid.
        const std::string& t = texts[i % 5];
        return Value::Text(Utf8ToUtf16(t)->size() <= size ? t : "x");
      }, true),
  };
  {
    // Writes inside a scope, so this handle is closed before the file is reopened read-only for
    // checking.
    Database db = Database::Open(path, OpenMode::kReadWrite);
    Table dodatki = db.OpenTable("Dodatki");
    for (const auto& row : rows) dodatki.Insert(row);
    Table info = db.OpenTable("info_producent");
    info.Insert({Value::Text("Velbrook Sp. z o.o."), Value::Text(polish), Value::Null(), Value::Text("Łódź"),
                 Value::Text("90-001"), Value::Text(""), Value::Null(), Value::Text("biuro@example.pl"),
                 Value::Text("Jan Kowalski")});
  }

  const Database db = Database::Open(path, OpenMode::kReadOnly);
  // The expected list shows only the two user tables, in the order they were created.
  EXPECT_EQ(db.TableNames(), (std::vector<std::string>{"info_producent", "Dodatki"}));
  const Table dodatki = db.OpenTable("Dodatki");
  EXPECT_EQ(dodatki.definition().length, 1344u);  // the layout's arithmetic for this table
  EXPECT_EQ(db.OpenTable("info_producent").definition().length, 398u);
  // Our reader must return every value unchanged and in insertion order, and the stored row_count
  // must match.
  EXPECT_EQ(AllRows(dodatki), rows);
  EXPECT_EQ(dodatki.definition().row_count, rows.size());

  const auto exported = MdbExport(path, "Dodatki");
  ASSERT_EQ(exported.size(), rows.size() + 1);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      // Header at row 0, so inserted row r is exported row r + 1. FormatLikeMdbExport renders the
      // expected value the way mdb-export prints it.
      EXPECT_EQ(exported[r + 1][c], testing::FormatLikeMdbExport(rows[r][c])) << "row " << r << " column " << c;
    }
  }
  // One header line plus the single info_producent row.
  EXPECT_EQ(MdbExport(path, "info_producent").size(), 2u);

  const nlohmann::json doc = MdbReader(path);
  if (doc.is_null()) GTEST_SKIP() << "node is not installed; mdb-reader cannot run";
  ASSERT_EQ(doc["tables"].size(), 2u);
  // Index 1 is Dodatki, which fits the creation order NewDatabase uses.
  const auto& table = doc["tables"][1];
  ASSERT_EQ(table["name"], "Dodatki");
  ASSERT_EQ(table["rows"].size(), rows.size());
  const TableSpec spec = Dodatki();
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < spec.columns.size(); ++c) {
      // mdb-reader gives each row as an object keyed by column name, so the spec's names are used
      // to look the values up.
      const auto& got = table["rows"][r][spec.columns[c].name];
      const Value& want = rows[r][c];
      if (want.is_null()) EXPECT_TRUE(got.is_null()) << r << " " << c;
      else if (want.kind() == ValueKind::kText) EXPECT_EQ(got, want.text()) << r << " " << c;
      else if (want.kind() == ValueKind::kLong) EXPECT_EQ(got, want.long_value());
      else EXPECT_EQ(got, want.boolean());
    }
  }
}

TEST_F(TableWriterTest, NewTablesAreCataloguedWithPermissions) {
  const std::string path = NewDatabase();
  const Database db = Database::Open(path, OpenMode::kReadOnly);
  const Table dodatki = db.OpenTable("Dodatki");
  const Table msys_objects = db.OpenTable(kMSysObjects);
  const auto objects = AllRows(msys_objects);
  const auto& columns = msys_objects.columns();
  auto at = [&](const char* name) {
    return std::find_if(columns.begin(), columns.end(), [&](const Column& c) { return c.name == name; }) -
           columns.begin();
  };
  // Relies on the catalogue scan returning Dodatki's row last, since it was created after
  // info_producent.
  const auto& row = objects.back();  // Dodatki was created last
  EXPECT_EQ(row[at("Name")], Value::Text("Dodatki"));
  // The object's Id is expected to be the page number of the table's definition.
  EXPECT_EQ(row[at("Id")], Value::Long(static_cast<int32_t>(dodatki.tdef_page())));
  EXPECT_EQ(row[at("ParentId")], Value::Long(static_cast<int32_t>(kTablesContainerId)));
  EXPECT_EQ(row[at("Type")], Value::Integer(kObjectTypeTable));
  EXPECT_EQ(row[at("Flags")], Value::Long(0));
  EXPECT_EQ(row[at("Owner")], Value::FromBytes({0x64, 0x8B}));

  std::vector<std::vector<Value>> aces;
  for (auto& ace : AllRows(db.OpenTable(kMSysACEs))) {
    // Column 2 of an ACE row is ObjectId, as the descriptor order below says. Only this table's
    // entries are kept.
    if (ace[2] == Value::Long(static_cast<int32_t>(dodatki.tdef_page()))) aces.push_back(ace);  // ObjectId
  }
  // Descriptor order ACM, FInheritable, ObjectId, SID.
  const auto page = Value::Long(static_cast<int32_t>(dodatki.tdef_page()));
  // Two entries are expected, both with ACM 0x0FFEFF and FInheritable false. They differ only in
  // the two-byte SID.
  EXPECT_EQ(aces, (std::vector<std::vector<Value>>{{Value::Long(0x0FFEFF), Value::Boolean(false), page, Value::FromBytes({0x64, 0x8B})},
                                                   {Value::Long(0x0FFEFF), Value::Boolean(false), page, Value::FromBytes({0x65, 0x8B})}}));

  // Both catalogue indexes and the permission index stay sound and complete.
  for (const char* name : {kMSysObjects, kMSysACEs}) {
    const Table t = db.OpenTable(name);
    // Each real index must walk without faults and hold exactly one leaf entry per catalogue row,
    // so a new table's rows are indexed completely.
    for (const RealIndex& index : t.definition().real_indexes) {
      const auto walk = testing::WalkIndex(db.page_file(), index.root_page);
      EXPECT_TRUE(walk.faults.empty()) << name;
      EXPECT_EQ(walk.leaf_entries.size(), t.definition().row_count) << name;
    }
  }
}

TEST_F(TableWriterTest, RefusesBadRowsBeforeWritingAnything) {
  const std::string path = NewDatabase();
  Database db = Database::Open(path, OpenMode::kReadWrite);
  Table dodatki = db.OpenTable("Dodatki");
  // One valid row with ID 7 goes in first so the duplicate case has a key to collide with. The
  // snapshot taken next already includes it.
  dodatki.Insert(DodatkiRow(7, [](size_t, uint16_t) { return Value::Text("a"); }, false));
  const auto before = testing::ReadFileBytes(path);
  auto nulls = [](size_t, uint16_t) { return Value::Null(); };
  // Starts from an all-Null row with ID 8, which is otherwise acceptable, and replaces one column.
  // Each case is therefore wrong in exactly that column.
  auto with = [&](size_t column, Value v) {
    auto row = DodatkiRow(8, nulls, false);
    row[column] = std::move(v);
    return row;
  };
  const struct {
    const char* what;
    std::vector<Value> row;
    std::string message;
  } cases[] = {
      {"duplicate key", DodatkiRow(7, nulls, true), "table Dodatki, column ID: duplicate key 7"},
      {"Null key", with(0, Value::Null()), "table Dodatki, column ID: Null in a key column"},
      {"text too long", with(8, Value::Text("abcd")), "table Dodatki, column Kod_Wstawiania: text of 4 characters longer than 3"},
      {"Polish text too long", with(8, Value::Text("ąęłó")), "table Dodatki, column Kod_Wstawiania: text of 4 characters longer than 3"},
      {"wrong kind", with(1, Value::Long(5)), "table Dodatki, column Producent: cannot store a Long Integer"},
      {"too few values", {Value::Long(9)}, "table Dodatki: 1 values for 27 columns"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      dodatki.Insert(c.row);
      ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kInvalidArgument);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // Checked after every case: a refused row must leave the file byte-for-byte unchanged, not
    // just go unread.
    EXPECT_EQ(testing::ReadFileBytes(path), before);
  }
}

TEST_F(TableWriterTest, RefusesBadTablesAndFiles) {
  const std::string path = NewDatabase();
  // Returns nullopt when the call does not throw, so a call that wrongly succeeds fails the
  // EXPECT_EQ rather than passing silently.
  auto kind_of = [](const std::function<void()>& f) -> std::optional<ErrorKind> {
    try {
      f();
    } catch (const Error& e) {
      return e.kind();
    }
    return std::nullopt;
  };
  // Create on a path that already exists is refused as an invalid argument.
  EXPECT_EQ(kind_of([&] { Database::Create(path); }), ErrorKind::kInvalidArgument);
  Database db = Database::Open(path, OpenMode::kReadWrite);
  const auto before = testing::ReadFileBytes(path);
  const TableSpec bad[] = {
      {"DODATKI", {{"a", ColumnType::kLong, 0}}, std::nullopt},          // exists, case aside
      {"Tab-le", {{"a", ColumnType::kLong, 0}}, std::nullopt},           // no key weight for '-'
      {"Tabela", {}, std::nullopt},                                       // no columns
      {"Tabela", {{"a", ColumnType::kText, 0}}, std::nullopt},           // Text(0)
      {"Tabela", {{"a", ColumnType::kText, 256}}, std::nullopt},         // Text(256)
      {"Tabela", {{"a", ColumnType::kDouble, 0}}, std::nullopt},         // not a type we create
      {"Tabela", {{"a", ColumnType::kLong, 0}, {"A", ColumnType::kLong, 0}}, std::nullopt},
      {"Tabela", {{"a.b", ColumnType::kLong, 0}}, std::nullopt},
      {"Tabela", {{"a", ColumnType::kText, 5}}, PrimaryKeySpec{"Primary", "a"}},  // key not Long
      {"Tabela", {{"a", ColumnType::kLong, 0}}, PrimaryKeySpec{"Primary", "b"}},  // no such column
      {std::string(65, 'T'), {{"a", ColumnType::kLong, 0}}, std::nullopt},
  };
  for (const auto& spec : bad) {
    EXPECT_EQ(kind_of([&] { db.CreateTable(spec); }), ErrorKind::kInvalidArgument) << spec.name;
  }
  // None of the eleven refusals may change a byte of the file.
  EXPECT_EQ(testing::ReadFileBytes(path), before);

  Database read_only = Database::Open(path, OpenMode::kReadOnly);
  // An insert through a read-only database is refused with kInvalidArgument.
  EXPECT_EQ(kind_of([&] { read_only.OpenTable("Dodatki").Insert(DodatkiRow(1, [](size_t, uint16_t) { return Value::Null(); }, false)); }),
            ErrorKind::kInvalidArgument);
  EXPECT_TRUE(kind_of([&] { Database::Create((dir_.path() / "no" / "such.mdb").string()); }).has_value());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "no"));
}

// Enough rows for thousands of data pages and a primary key of two levels; IDs in two ascending runs
// around a random middle, so right-edge and middle splits both happen.
TEST_F(TableWriterTest, FiftyThousandRowsKeepAnExactIndex) {
  const std::string path = NewDatabase();
  constexpr int kRows = 50000;
  std::vector<int32_t> ids;
  // First run: IDs 0 to 9999, ascending, so the tree's right edge keeps growing.
  for (int i = 0; i < kRows / 5; ++i) ids.push_back(i);
  // A fixed seed makes the random middle the same on every run.
  std::mt19937 rng(20240601);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  std::set<int32_t> used(ids.begin(), ids.end());
  // Random IDs until 40000 are held. The used set drops any repeat, including clashes with the
  // first run.
  while (ids.size() < kRows * 4 / 5) {
    const int32_t id = any(rng);
    if (used.insert(id).second) ids.push_back(id);
  }
  // Last run: counts up from INT32_MAX - 10000 and skips any value the random phase already took,
  // until 50000 IDs are held.
  for (int32_t id = INT32_MAX - kRows / 5; ids.size() < kRows; ++id) {
    if (used.insert(id).second) ids.push_back(id);
  }
  std::map<int32_t, std::string> expected_name;
  {
    Database db = Database::Open(path, OpenMode::kReadWrite);
    Table dodatki = db.OpenTable("Dodatki");
    for (int32_t id : ids) {
      const std::string name = "Szafka ścienna nr " + std::to_string(id);
      expected_name[id] = name;
      dodatki.Insert(DodatkiRow(id, [&](size_t column, uint16_t size) {
        // Column 4 is Nazwa (width 100) and holds the per-ID name that the scan checks later. The
        // other texts are up to 12 'k's, so Kod_Wstawiania gets "kkk".
        return column == 4 ? Value::Text(name) : Value::Text(std::string(std::min<uint16_t>(size, 12), 'k'));
      }, id % 3 == 0));
    }
  }

  const Database db = Database::Open(path, OpenMode::kReadOnly);
  const Table dodatki = db.OpenTable("Dodatki");
  // The primary key is taken as the table's first real index.
  const RealIndex& pk = dodatki.definition().real_indexes.at(0);
  EXPECT_EQ(dodatki.definition().row_count, static_cast<uint32_t>(kRows));
  EXPECT_EQ(pk.entry_count, static_cast<uint32_t>(kRows));
  // Every ID is unique, so distinct keys must equal rows.
  EXPECT_EQ(pk.distinct_count, static_cast<uint32_t>(kRows));

  // The model: ID -> row pointer, taken from a scan of the rows.
  std::map<int32_t, uint32_t> model;
  auto cursor = dodatki.Rows();
  while (auto row = cursor.Next()) {
    EXPECT_EQ((*row)[4], Value::Text(expected_name[(*row)[0].long_value()]));
    // row_pointer refers to the row just returned by Next, which pairs each ID with where it is
    // stored.
    model[(*row)[0].long_value()] = cursor.row_pointer();
  }
  ASSERT_EQ(model.size(), static_cast<size_t>(kRows));

  const auto walk = testing::WalkIndex(db.page_file(), pk.root_page);
  // gtest streams the message only when the check fails, so front() is read only when faults is
  // non-empty.
  EXPECT_TRUE(walk.faults.empty()) << walk.faults.front();
  EXPECT_GE(walk.levels, 2);
  std::vector<std::string> expected_entries;
  // std::map iterates IDs in ascending numeric order, negatives first. The test expects the leaves
  // in exactly that order, each carrying the row pointer found by the scan.
  for (const auto& [id, row_pointer] : model) expected_entries.push_back(MakeLeafEntry(EncodeLongKey(id), row_pointer));
  EXPECT_EQ(walk.leaf_entries, expected_entries);
  const auto mapped = ReadUsageMap(db.page_file(), pk.usage_map, "primary key");
  // The pages the key's usage map records must be exactly the pages the walk visits: none left out
  // and none extra.
  EXPECT_EQ(std::set<uint32_t>(mapped.begin(), mapped.end()), walk.pages);

  const auto exported = MdbExport(path, "Dodatki");
  ASSERT_EQ(exported.size(), static_cast<size_t>(kRows) + 1);
  std::set<int32_t> exported_ids;
  // Exported row 0 is the header. Column 0 holds the ID, and together the IDs must equal the full
  // set inserted.
  for (size_t r = 1; r < exported.size(); ++r) exported_ids.insert(std::stoi(exported[r][0]));
  EXPECT_EQ(exported_ids, used);

  const nlohmann::json doc = MdbReader(path);
  if (doc.is_null()) GTEST_SKIP() << "node is not installed; mdb-reader cannot run";
  EXPECT_EQ(doc["tables"][1]["rowCount"], kRows);
  EXPECT_EQ(doc["tables"][1]["rows"].size(), static_cast<size_t>(kRows));
}

// Each table handle keeps the definition and index pages it decoded between inserts; an insert through
// another handle must make it read them again, or it would grow a stale tree and miss duplicates.
TEST_F(TableWriterTest, InsertsThroughSeveralHandlesKeepOneExactIndex) {
  const std::string path = NewDatabase();
  Database db = Database::Open(path, OpenMode::kReadWrite);
  Table first = db.OpenTable("Dodatki");
  Table second = db.OpenTable("Dodatki");
  const uint32_t tdef_page = first.tdef_page();
  // Three routes to the same table: two handles, and InsertRow called directly with the definition
  // page, bypassing any handle.
  const std::vector<std::function<void(const std::vector<Value>&)>> paths = {
      [&](const std::vector<Value>& row) { first.Insert(row); },
      [&](const std::vector<Value>& row) { second.Insert(row); },
      [&](const std::vector<Value>& row) { InsertRow(db.page_file(), tdef_page, "Dodatki", row); },
  };
  // A fresh seed each run. SCOPED_TRACE prints it, so a failing order can be replayed.
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  constexpr int kRows = 3000;  // several leaves and a node page above them
  std::vector<int32_t> ids(kRows);
  std::iota(ids.begin(), ids.end(), 0);
  // Shuffled IDs scatter inserts across the tree and among the three routes.
  std::shuffle(ids.begin(), ids.end(), rng);
  auto row_of = [](int32_t id) {
    return DodatkiRow(id, [](size_t, uint16_t size) { return Value::Text(std::string(std::min<uint16_t>(size, 20), 'x')); },
                      false);
  };
  for (size_t i = 0; i < ids.size(); ++i) {
    paths[rng() % paths.size()](row_of(ids[i]));
    // A key inserted through one handle is a duplicate through every other.
    const int32_t again = ids[rng() % (i + 1)];
    try {
      paths[rng() % paths.size()](row_of(again));
      ADD_FAILURE() << "duplicate " << again << " accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kInvalidArgument) << e.what();
    }
  }

  // A new handle reads the final state, so the checks see what is on disk rather than any handle's
  // stored pages.
  const Table reader = db.OpenTable("Dodatki");
  const RealIndex& pk = reader.definition().real_indexes.at(0);
  EXPECT_EQ(reader.definition().row_count, static_cast<uint32_t>(kRows));
  EXPECT_EQ(pk.entry_count, static_cast<uint32_t>(kRows));
  std::map<int32_t, uint32_t> model;
  auto cursor = reader.Rows();
  while (auto row = cursor.Next()) model[(*row)[0].long_value()] = cursor.row_pointer();
  ASSERT_EQ(model.size(), static_cast<size_t>(kRows));
  const auto walk = testing::WalkIndex(db.page_file(), pk.root_page);
  EXPECT_TRUE(walk.faults.empty()) << walk.faults.front();
  EXPECT_GE(walk.levels, 2);
  std::vector<std::string> expected;
  for (const auto& [id, row_pointer] : model) expected.push_back(MakeLeafEntry(EncodeLongKey(id), row_pointer));
  EXPECT_EQ(walk.leaf_entries, expected);
}

size_t OpenFiles() {
  // Counts the process's open descriptors on Linux. The iterator holds one of its own while
  // counting, but it does so in both calls, so the two counts compare equally.
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                           std::filesystem::directory_iterator()));
}

// The install road deletes and renames the database right after closing it.
TEST_F(TableWriterTest, ClosingReleasesTheFileAfterSuccessAndFailure) {
  // Taken before the database exists, so anything the test leaves open shows up as a difference.
  const size_t before = OpenFiles();
  const std::string path = NewDatabase();
  {
    Database db = Database::Open(path, OpenMode::kReadWrite);
    db.OpenTable("Dodatki").Insert(DodatkiRow(1, [](size_t, uint16_t) { return Value::Null(); }, false));
    // An empty row and a second Dodatki table are both refused. The handle must still close
    // cleanly after these failures.
    EXPECT_THROW(db.OpenTable("Dodatki").Insert({}), Error);
    EXPECT_THROW(db.CreateTable(Dodatki()), Error);
  }
  // Create on the existing file fails, and must not leave a descriptor open either.
  EXPECT_THROW(Database::Create(path), Error);
  EXPECT_EQ(OpenFiles(), before);
}

// The merge walks the destination table while it inserts into it: rows added before the walk reaches their
// place are met, on the page being read and on pages taken after the walk began.
TEST_F(TableWriterTest, CursorMeetsRowsInsertedDuringTheWalk) {
  const std::string path = NewDatabase();
  Database db = Database::Open(path, OpenMode::kReadWrite);
  Table dodatki = db.OpenTable("Dodatki");
  // Each text is a quarter of its column's width. The rows are wide enough that 2000 of them fill
  // many data pages.
  auto row = [](int32_t id) { return DodatkiRow(id, [](size_t, uint16_t size) { return Value::Text(std::string(size / 4, 'w')); }, false); };
  // Begun before any row exists. Its first Next finds nothing, yet it must still meet the rows
  // added after.
  auto cursor = dodatki.Rows();  // begun on an empty table
  EXPECT_FALSE(cursor.Next().has_value());
  dodatki.Insert(row(0));
  dodatki.Insert(row(1));
  std::vector<int32_t> met;
  // After two inserts, the next row must be ID 0. value() throws if the cursor found nothing.
  met.push_back(cursor.Next().value()[0].long_value());
  for (int32_t id = 2; id < 2000; ++id) dodatki.Insert(row(id));  // the rest of this page and many more
  while (auto next = cursor.Next()) met.push_back((*next)[0].long_value());
  std::vector<int32_t> all(2000);
  std::iota(all.begin(), all.end(), 0);
  // Every row is met exactly once and in insertion order, including those written to the page
  // being read and to pages taken later.
  EXPECT_EQ(met, all);
}

TEST_F(TableWriterTest, InsertsIntoAnAccessMadeDatabase) {
  const std::string path = dir_.CopyFixture("V2003_no-password.mdb");
  {
    Database db = Database::Open(path, OpenMode::kReadWrite);
    Table table = db.OpenTable("Table1");
    // ID is an AutoNumber at 3: a larger ID given moves it on, a Null takes the next one.
    table.Insert({Value::Long(10), Value::Text("Four")});
    table.Insert({Value::Null(), Value::Text("Five")});
    // ID 2 is below the counter and is expected to be refused. The counter must stay at 11, the
    // last number handed out.
    EXPECT_THROW(table.Insert({Value::Long(2), Value::Text("again")}), Error);
    EXPECT_EQ(db.OpenTable("Table1").definition().auto_number, 11u);
    db.CreateTable(InfoProducent());
    // A table created by our writer must also take rows in a file that Access made.
    db.OpenTable("info_producent").Insert(std::vector<Value>(9, Value::Text("x")));
  }
  const auto exported = MdbExport(path, "Table1");
  // Header, the fixture's three rows and the two new ones. The new rows appear last, at indexes 4
  // and 5.
  ASSERT_EQ(exported.size(), 6u);
  EXPECT_EQ(exported[4], (std::vector<std::string>{"10", "Four"}));
  EXPECT_EQ(exported[5], (std::vector<std::string>{"11", "Five"}));
  EXPECT_EQ(MdbExport(path, "info_producent").size(), 2u);
  const Database db = Database::Open(path, OpenMode::kReadOnly);
  const Table table1 = db.OpenTable("Table1");
  const auto& pk = table1.definition().real_indexes.at(0);
  // The key tree must hold one leaf entry for each of the five rows, old and new.
  EXPECT_EQ(testing::WalkIndex(db.page_file(), pk.root_page).leaf_entries.size(), 5u);
}

}  // namespace
}  // namespace quillark::jet
