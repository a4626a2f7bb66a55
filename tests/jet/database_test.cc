// Reading the Access-made fixtures, checked against the two independent readers (mdbtools' mdb-export and
// the mdb-reader package) and against values known from the files.
#include "jet/database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "common/error.h"
#include "jet/catalog.h"
#include "jet_test_util.h"

namespace quillark::jet {
namespace {

using testing::AllFixtures;
using testing::Fixture;
using testing::FormatLikeMdbExport;
using testing::ParseCsv;
using testing::RunCommand;
using testing::ShellQuote;

std::vector<std::vector<Value>> AllRows(const Table& table) {
  std::vector<std::vector<Value>> rows;
  auto cursor = table.Rows();
  while (auto row = cursor.Next()) rows.push_back(std::move(*row));
  return rows;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Tables with overflow rows. We return such a row at its slot, where indexes point (as Access's own engine
// does); mdbtools and mdb-reader skip the slot and return the row where its data now lives, so for these
// tables only the set of rows is compared with them.
bool HasOverflowRows(const std::string& file, const std::string& table) {
  return file == "overflowTestV2000.mdb" && table == "Table1";
}

template <typename Row>
void SortIf(bool sort, std::vector<Row>& rows) {
  if (sort) std::sort(rows.begin(), rows.end());
}

// Every page a table's map lists is one of its data pages, in every table of every fixture (the system tables
// included): the walk refuses any other page, so Access-made files must not hold such stale entries. The walk
// of a user table meets the rows its definition counts; Access keeps that count loosely in its own system
// tables (testV2000.mdb: MSysACEs holds 64 rows and counts 61). No column is decoded: some system tables hold
// types we do not read.
TEST(Database, EveryTableOfEveryFixtureMapsOnlyItsOwnDataPages) {
  for (const auto& path : AllFixtures()) {
    SCOPED_TRACE(path.filename().string());
    const auto db = Database::Open(path.string(), OpenMode::kReadOnly);
    size_t tables = 0;
    for (const CatalogEntry& e : ReadCatalog(db.page_file())) {
      if (!e.is_table()) continue;
      SCOPED_TRACE(e.name);
      const auto tdef = std::make_shared<const TableDefinition>(db.OpenTable(e.name).definition());
      RowCursor cursor(db.page_file(), tdef, e.name, std::vector<bool>(tdef->columns.size(), false));
      size_t rows = 0;
      while (cursor.Next()) ++rows;
      if (e.is_user_table()) {
        EXPECT_EQ(rows, tdef->row_count);
      }
      ++tables;
    }
    EXPECT_GE(tables, 4u);
  }
}

TEST(Database, EveryFixtureMatchesMdbExport) {
  const auto fixtures = AllFixtures();
  ASSERT_GE(fixtures.size(), 15u);
  for (const auto& path : fixtures) {
    SCOPED_TRACE(path.filename().string());
    const auto db = Database::Open(path.string(), OpenMode::kReadOnly);
    const auto listed = RunCommand("mdb-tables -1 " + ShellQuote(path.string()));
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(db.TableNames(), Lines(*listed));

    for (const auto& name : db.TableNames()) {
      SCOPED_TRACE(name);
      const Table table = db.OpenTable(name);
      const auto exported = RunCommand("mdb-export -b hex -D '%Y-%m-%d %H:%M:%S' -T '%Y-%m-%d %H:%M:%S' " +
                                       ShellQuote(path.string()) + " " + ShellQuote(name));
      ASSERT_TRUE(exported.has_value());
      const auto csv = ParseCsv(*exported);
      ASSERT_FALSE(csv.empty());

      std::vector<std::string> header;
      for (const auto& c : table.columns()) header.push_back(c.name);
      EXPECT_EQ(csv[0], header);

      std::vector<std::vector<std::string>> ours;
      for (const auto& row : AllRows(table)) {
        ours.emplace_back();
        for (const auto& v : row) ours.back().push_back(FormatLikeMdbExport(v));
      }
      std::vector<std::vector<std::string>> theirs(csv.begin() + 1, csv.end());
      const bool overflow = HasOverflowRows(path.filename().string(), name);
      SortIf(overflow, ours);
      SortIf(overflow, theirs);
      ASSERT_EQ(ours.size(), theirs.size());
      for (size_t r = 0; r < ours.size(); ++r) EXPECT_EQ(ours[r], theirs[r]) << "row " << r;
    }
  }
}

// The mdb-reader type names of our column types.
std::string ReaderTypeName(ColumnType type) {
  switch (type) {
    case ColumnType::kBoolean:
      return "boolean";
    case ColumnType::kByte:
      return "byte";
    case ColumnType::kInteger:
      return "integer";
    case ColumnType::kLong:
      return "long";
    case ColumnType::kCurrency:
      return "currency";
    case ColumnType::kSingle:
      return "float";
    case ColumnType::kDouble:
      return "double";
    case ColumnType::kDateTime:
      return "datetime";
    case ColumnType::kBinary:
      return "binary";
    case ColumnType::kText:
      return "text";
    case ColumnType::kOle:
      return "ole";
    case ColumnType::kMemo:
      return "memo";
    case ColumnType::kGuid:
      return "repid";
    case ColumnType::kNumeric:
      return "numeric";
  }
  return "?";
}

// Compares one of our values with mdb-reader's printed form of it.
void ExpectSameAsReader(const Value& v, const nlohmann::json& j) {
  switch (v.kind()) {
    case ValueKind::kNull:
      EXPECT_TRUE(j.is_null()) << j;
      break;
    case ValueKind::kBoolean:
      EXPECT_EQ(j, v.boolean());
      break;
    case ValueKind::kLong:
      EXPECT_EQ(j, v.long_value());
      break;
    case ValueKind::kInteger:
      EXPECT_EQ(j, v.integer());
      break;
    case ValueKind::kByte:
      EXPECT_EQ(j, v.byte());
      break;
    case ValueKind::kDouble:
      EXPECT_EQ(j.get<double>(), v.double_value());
      break;
    case ValueKind::kSingle:
      EXPECT_EQ(j.get<float>(), v.single());
      break;
    case ValueKind::kCurrency:
      EXPECT_EQ(j, FormatLikeMdbExport(v));
      break;
    case ValueKind::kDateTime: {
      // mdb-reader prints the stored local time as an ISO date in UTC, to the millisecond.
      std::string ours = testing::FormatDateTime(v.date_time().days);
      ours[10] = 'T';
      EXPECT_EQ(j, ours + "Z");
      break;
    }
    case ValueKind::kText:
      EXPECT_EQ(j, v.text());
      break;
    case ValueKind::kBytes: {
      std::string hex = "0x";
      for (uint8_t b : v.bytes()) {
        static const char kDigits[] = "0123456789abcdef";
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
      }
      EXPECT_EQ(j, hex);
      break;
    }
    case ValueKind::kGuid:
      EXPECT_TRUE(j.is_string());
      break;
  }
}

TEST(Database, EveryFixtureMatchesMdbReader) {
  if (!RunCommand("command -v node >/dev/null"))
    GTEST_SKIP() << "node is not installed; mdb-reader cannot run";
  for (const auto& path : AllFixtures()) {
    SCOPED_TRACE(path.filename().string());
    const auto out = RunCommand("TZ=UTC node " + ShellQuote(MDB_READER_DUMP) + " " +
                                ShellQuote(path.string()) + " --json");
    ASSERT_TRUE(out.has_value()) << "mdb-reader failed; scripts/setup.sh installs it";
    const auto doc = nlohmann::json::parse(*out);
    const auto db = Database::Open(path.string(), OpenMode::kReadOnly);
    EXPECT_EQ(doc["password"] == "set", !db.header().password.empty());

    std::vector<std::string> reader_names;
    for (const auto& t : doc["tables"]) reader_names.push_back(t["name"]);
    ASSERT_EQ(db.TableNames(), reader_names);
    for (const auto& t : doc["tables"]) {
      SCOPED_TRACE(t["name"].get<std::string>());
      const Table table = db.OpenTable(t["name"]);
      ASSERT_EQ(table.columns().size(), t["columns"].size());
      for (size_t i = 0; i < table.columns().size(); ++i) {
        const Column& c = table.columns()[i];
        const auto& jc = t["columns"][i];
        EXPECT_EQ(c.name, jc["name"]);
        EXPECT_EQ(ReaderTypeName(c.type), jc["type"]);
        // mdb-reader reports Yes/No columns with size 0.
        EXPECT_EQ(c.type == ColumnType::kBoolean ? 0 : c.length, jc["size"]) << c.name;
        EXPECT_EQ(c.auto_number(), jc["autoLong"]) << c.name;
      }
      const auto rows = AllRows(table);
      ASSERT_EQ(rows.size(), t["rows"].size());
      EXPECT_EQ(table.definition().row_count, t["rowCount"]);
      if (HasOverflowRows(path.filename().string(), t["name"])) continue;  // compared with mdb-export
      for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t i = 0; i < rows[r].size(); ++i) {
          SCOPED_TRACE("row " + std::to_string(r) + " column " + table.columns()[i].name);
          ExpectSameAsReader(rows[r][i], t["rows"][r][table.columns()[i].name]);
        }
      }
    }
  }
}

// mdb-export prints every type as text; this pins the kinds and exact values of each fixed type.
TEST(Database, DecodesEachFixedTypeExactly) {
  const auto db = Database::Open(Fixture("testV2000.mdb").string(), OpenMode::kReadOnly);
  const auto rows = AllRows(db.OpenTable("Table1"));
  ASSERT_EQ(rows.size(), 2u);
  const std::vector<Value> expected = {
      Value::Text("abcdefg"),
      Value::Text("hijklmnop"),
      Value::Byte(2),
      Value::Integer(222),
      Value::Long(333333333),
      Value::Double(444.555),
      Value::FromDateTime(DateTime{27293.0}),  // 1974-09-21
      Value::FromCurrency(Currency{35000}),
      Value::Boolean(true),
  };
  EXPECT_EQ(rows[0], expected);
  EXPECT_EQ(rows[1][8], Value::Boolean(false));
}

TEST(Database, ReadsLongValuesOfEveryForm) {
  // MSP_PROJECTS holds Memo values inline, in one LVAL row and in a chain of LVAL rows, and an OLE value.
  const auto db = Database::Open(Fixture("test2V2000.mdb").string(), OpenMode::kReadOnly);
  const Table table = db.OpenTable("MSP_PROJECTS");
  const auto rows = AllRows(table);
  ASSERT_EQ(rows.size(), 1u);
  size_t longest_memo = 0;
  size_t ole_size = 0;
  for (size_t i = 0; i < table.columns().size(); ++i) {
    const Value& v = rows[0][i];
    if (table.columns()[i].type == ColumnType::kMemo && !v.is_null())
      longest_memo = std::max(longest_memo, v.text().size());
    if (table.columns()[i].type == ColumnType::kOle && !v.is_null()) ole_size = v.bytes().size();
  }
  EXPECT_GT(longest_memo, 64u);    // not inline
  EXPECT_GT(ole_size, kPageSize);  // needs a chain of pages
}

TEST(Database, FollowsOverflowRowsFromTheirSlots) {
  // Rows 3 and 5 were moved to other pages; their slots on the first page point there, and the moved copies
  // are marked deleted so that they are not returned twice.
  const auto db = Database::Open(Fixture("overflowTestV2000.mdb").string(), OpenMode::kReadOnly);
  std::vector<std::string> firsts;
  for (const auto& row : AllRows(db.OpenTable("Table1"))) {
    for (const auto& v : row) {
      if (!v.is_null()) {
        firsts.push_back(v.text().substr(0, 4));
        break;
      }
    }
  }
  EXPECT_EQ(firsts, (std::vector<std::string>{"row1", "row2", "row3", "row4", "row5", "row6", "row7"}));
}

TEST(Database, ReadsThePasswordFromTheHeader) {
  EXPECT_EQ(
      Database::Open(Fixture("V2000_with-password.mdb").string(), OpenMode::kReadOnly).header().password,
      "password");
  EXPECT_EQ(Database::Open(Fixture("V2003_no-password.mdb").string(), OpenMode::kReadOnly).header().password,
            "");
}

TEST(Database, OpensTablesByNameIgnoringCase) {
  const auto db = Database::Open(Fixture("V2003_no-password.mdb").string(), OpenMode::kReadOnly);
  EXPECT_EQ(db.OpenTable("table1").name(), "Table1");
  EXPECT_EQ(db.OpenTable("MSysObjects").tdef_page(), kMSysObjectsTdefPage);
  EXPECT_TRUE(db.HasTable("TABLE1"));
  EXPECT_FALSE(db.HasTable("Table2"));
  try {
    db.OpenTable("Dodatki");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kNotFound);
    EXPECT_NE(std::string(e.what()).find("Dodatki"), std::string::npos);
  }
}

}  // namespace
}  // namespace quillark::jet
