// Our index keys against the keys Access wrote: the MSysObjects name index of every fixture and the
// Long Integer primary keys of indexTestV2000.mdb, byte for byte.
#include "jet/index_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/error.h"
#include "index_walk.h"
#include "jet/database.h"
#include "jet/index_page.h"
#include "jet_test_util.h"

namespace quillark::jet {
namespace {

// Renders bytes as upper-case hex pairs with single spaces between them. The buffer holds two
// digits, a space and the terminator, and the last space is cut off. Empty input gives an empty
// string.
std::string Hex(const std::string& bytes) {
  std::string s;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    s += buf;
  }
  return s.empty() ? s : s.substr(0, s.size() - 1);
}

// Each non-null key is 7F followed by the value big-endian with its sign bit flipped. For example
// 1 gives 80 00 00 01, -1 gives 7F FF FF FF, and INT32_MIN gives 00 00 00 00, so byte order
// follows numeric order. A null value keys as the single byte 00.
TEST(IndexKey, LongKeys) {
  const struct {
    std::optional<int32_t> value;
    const char* key;
  } cases[] = {
      {1, "7F 80 00 00 01"},          {0, "7F 80 00 00 00"},
      {-1, "7F 7F FF FF FF"},         {2147483647, "7F FF FF FF FF"},
      {INT32_MIN, "7F 00 00 00 00"},  {0x0F000000, "7F 8F 00 00 00"},
      {std::nullopt, "00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(EncodeLongKey(c.value)), c.key);
}

TEST(IndexKey, TextKeys) {
  const struct {
    std::u16string text;
    const char* key;
  } cases[] = {
      {u"Tables", "7F 6D 4A 4C 5E 51 6B 01 00"},
      {u"Databases", "7F 4F 4A 6D 4A 4C 4A 6B 51 6B 01 00"},
      {u"MSysACEs", "7F 60 6B 76 6B 4A 4D 51 6B 01 00"},
      {u"Dodatki", "7F 4F 64 4F 4A 6D 5C 59 01 00"},
      {u"info_producent", "7F 59 62 53 64 2B 03 66 69 64 4F 6F 4D 51 62 6D 01 00"},
      {u"DODATKI  ", "7F 4F 64 4F 4A 6D 5C 59 01 00"},  // case folded, trailing blanks dropped
      {u"a b?9", "7F 4A 07 4C 24 48 01 00"},
      {u"", "7F 01 00"},
  };
  // ASSERT rather than EXPECT, because the key is dereferenced on the next line.
  for (const auto& c : cases) {
    auto key = EncodeTextKey(c.text);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(Hex(*key), c.key);
  }
  // Characters whose weights we do not carry: an ignorable apostrophe and hyphen, accented letters, controls.
  for (std::u16string text : {u"O'Neil", u"a-b", u"Łódź", u"tab\t"}) EXPECT_FALSE(EncodeTextKey(text).has_value());
}

// The leaf entries of one real index of a table.
std::vector<std::string> LeafEntries(const Database& db, const TableDefinition& tdef, size_t real_index) {
  // The leaf entries come back in tree order, and each one is a key followed by a row pointer.
  return testing::WalkIndex(db.page_file(), tdef.real_indexes[real_index].root_page).leaf_entries;
}

// For every fixture, rebuilds the name-index entry of each catalogue row and checks that the
// stored tree holds it.
TEST(IndexKey, ReproducesTheCatalogNameIndexOfEveryFixture) {
  size_t checked = 0;
  for (const auto& path : testing::AllFixtures()) {
    SCOPED_TRACE(path.filename().string());
    const Database db = Database::Open(path.string(), OpenMode::kReadOnly);
    const Table objects = db.OpenTable(kMSysObjects);
    const TableDefinition& tdef = objects.definition();
    // Takes the first real index that has exactly two columns.
    const auto name_index = std::find_if(tdef.real_indexes.begin(), tdef.real_indexes.end(),
                                         [](const RealIndex& r) { return r.columns.size() == 2; });
    ASSERT_NE(name_index, tdef.real_indexes.end());
    const auto stored = LeafEntries(db, tdef, name_index - tdef.real_indexes.begin());
    // A set is used because only membership is checked here, not order.
    const std::set<std::string> stored_set(stored.begin(), stored.end());
    auto rows = objects.Rows();
    size_t rows_seen = 0;
    while (auto row = rows.Next()) {
      ++rows_seen;
      std::string key;
      // A row whose name cannot be keyed is skipped but still counted in rows_seen.
      try {
        key = EncodeIndexKey(tdef, *name_index, *row, kMSysObjects);
      } catch (const Error& e) {
        ASSERT_EQ(e.kind(), ErrorKind::kUnsupported);  // a name with characters we do not key
        continue;
      }
      // row_pointer() belongs to the row that Next() has just returned.
      EXPECT_TRUE(stored_set.count(MakeLeafEntry(key, rows.row_pointer()))) << Hex(key);
      ++checked;
    }
    // There must be one stored leaf entry per catalogue row, including the rows skipped above.
    EXPECT_EQ(stored.size(), rows_seen);
  }
  // This guards against the test passing while skipping almost every row.
  EXPECT_GT(checked, 300u);
}

// There is no catch here, so any key that cannot be encoded fails the test.
TEST(IndexKey, ReproducesAccessPrimaryKeys) {
  const Database db = Database::Open(testing::Fixture("indexTestV2000.mdb").string(), OpenMode::kReadOnly);
  for (const char* name : {"Table1", "Table2", "Table3"}) {
    SCOPED_TRACE(name);
    const Table table = db.OpenTable(name);
    const TableDefinition& tdef = table.definition();
    for (size_t i = 0; i < tdef.real_indexes.size(); ++i) {
      std::vector<std::string> expected;
      auto rows = table.Rows();
      while (auto row = rows.Next()) {
        expected.push_back(MakeLeafEntry(EncodeIndexKey(tdef, tdef.real_indexes[i], *row, name), rows.row_pointer()));
      }
      // After sorting, equality shows both that the tree holds exactly these entries and that it
      // keeps them in ascending byte order.
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(LeafEntries(db, tdef, i), expected);
    }
  }
}

}  // namespace
}  // namespace quillark::jet
