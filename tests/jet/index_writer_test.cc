// The B-tree insert with pages made small, so that a few thousand keys build trees of four and more levels
// and every kind of split (leaf and node, right edge and middle, root) happens many times.
#include "jet/index_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "index_walk.h"
#include "jet/database.h"
#include "jet/index_key.h"
#include "jet/page_allocator.h"
#include "jet/usage_map.h"
#include "jet/usage_map_writer.h"
#include "jet_test_util.h"

namespace quillark::jet {
namespace {

TEST(IndexWriter, SmallPagesBuildDeepSoundTrees) {
  testing::TempDir dir;
  const std::string path = (dir.path() / "tree.mdb").string();
  Database db = Database::Create(path);
  db.CreateTable({"T", {{"ID", ColumnType::kLong, 0}}, PrimaryKeySpec{"Primary", "ID"}});
  const RealIndex index = db.OpenTable("T").definition().real_indexes.at(0);
  const uint32_t tdef_page = db.OpenTable("T").tdef_page();
  PageFile& file = db.page_file();

  // 8 entries of 9 bytes fit a leaf, 5 of 13 bytes a node page.
  constexpr size_t kEntryArea = 72;
  IndexWriter writer(file, tdef_page, index.root_page, [&] {
    const uint32_t page = AllocatePage(file, Page{});
    SetUsageMapPage(file, index.usage_map, page, true, "test index");
    return page;
  }, kEntryArea);

  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::vector<int32_t> keys;
  for (int32_t i = 0; i < 600; ++i) keys.push_back(i);                        // right edge
  for (int i = 0; i < 1500; ++i) keys.push_back(static_cast<int32_t>(rng()));  // anywhere
  for (int32_t i = -1; i > -400; --i) keys.push_back(i);                       // left edge
  std::set<std::string> model;
  std::set<int32_t> inserted;
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string key = EncodeLongKey(keys[i]);
    ASSERT_EQ(writer.ContainsKey(key), inserted.count(keys[i]) > 0) << keys[i];
    if (!inserted.insert(keys[i]).second) continue;
    const uint32_t row_pointer = MakeRowPointer(1000 + static_cast<uint32_t>(i / 200), i % 200);
    writer.Insert(key, row_pointer);
    model.insert(MakeLeafEntry(key, row_pointer));
  }
  EXPECT_FALSE(writer.ContainsKey(EncodeLongKey(-100000)));

  const auto walk = testing::WalkIndex(file, writer.root_page());
  EXPECT_TRUE(walk.faults.empty()) << walk.faults.front();
  EXPECT_GE(walk.levels, 4);
  EXPECT_EQ(walk.leaf_entries, std::vector<std::string>(model.begin(), model.end()));
  const auto mapped = ReadUsageMap(file, index.usage_map, "test index");
  EXPECT_EQ(std::set<uint32_t>(mapped.begin(), mapped.end()), walk.pages);
}

}  // namespace
}  // namespace quillark::jet
