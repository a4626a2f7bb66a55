// Growing usage maps: inline rows in 4-byte steps, the global free-page map as the file grows, and a map that
// outgrows its page turning into a reference map.
#include "jet/usage_map_writer.h"

#include <gtest/gtest.h>

#include "common/coding.h"
#include "jet/data_page_writer.h"
#include "jet/database.h"
#include "jet/page_allocator.h"
#include "jet/usage_map.h"
#include "jet_test_util.h"

namespace quillark::jet {
namespace {

TEST(InlineUsageMap, GrowsInFourByteStepsAndMovesItsStartDown) {
  InlineUsageMap map;
  EXPECT_EQ(map.EncodedSize(), kUsageMapInlineRowSize);
  map.Set(511, true);
  EXPECT_EQ(map.EncodedSize(), 69u);
  map.Set(512, true);
  EXPECT_EQ(map.EncodedSize(), 73u);
  map.Set(700, true);
  EXPECT_EQ(map.EncodedSize(), 93u);  // 5 + 88: pages 0-703
  EXPECT_EQ(map.Pages(), (std::vector<uint32_t>{511, 512, 700}));
  EXPECT_EQ(map.FindSet(600), 700u);

  auto moved = InlineUsageMap::Decode(map.Encode());
  ASSERT_TRUE(moved.has_value());
  auto row = moved->Encode();
  EncodeFixed32LE(&row[kUsageMapStartOffset], 1024);  // as if Access had slid the map up
  moved = InlineUsageMap::Decode(row);
  moved->Set(1030, true);
  moved->Set(100, true);  // below the start: the start moves down to a multiple of 512
  EXPECT_EQ(moved->Pages(), (std::vector<uint32_t>{100, 1030, 1024 + 511, 1024 + 512, 1024 + 700}));

  InlineUsageMap empty;
  empty.Set(5000, true);  // slides rather than growing
  EXPECT_EQ(empty.EncodedSize(), kUsageMapInlineRowSize);
  EXPECT_EQ(empty.Pages(), (std::vector<uint32_t>{5000}));

  InlineUsageMap free_pages(true);  // the global map: pages not covered count as free
  EXPECT_TRUE(free_pages.Get(5000));
  free_pages.Set(5000, false);
  EXPECT_FALSE(free_pages.Get(5000));
  EXPECT_TRUE(free_pages.Get(4999));
}

TEST(UsageMapWriter, GrowsTheFreePageMapAndTurnsAFullMapPageToAReference) {
  testing::TempDir dir;
  const std::string path = (dir.path() / "maps.mdb").string();
  Database db = Database::Create(path);
  PageFile& file = db.page_file();
  constexpr uint32_t kPages = 1500;
  while (file.page_count() < kPages) AllocatePage(file, Page{});

  // Page 1 grew to cover every page and marks none of them free; its second row grew with it.
  const auto global = PageRows(*file.ReadPage(kGlobalUsageMapPage), kGlobalUsageMapPage);
  ASSERT_EQ(global.size(), 2u);
  EXPECT_EQ(global[0].size(), global[1].size());
  const auto map = InlineUsageMap::Decode(global[0], true);
  ASSERT_TRUE(map.has_value());
  EXPECT_GE(map->end(), kPages);
  for (uint32_t p = 0; p < kPages; ++p) ASSERT_FALSE(map->Get(p)) << p;
  EXPECT_TRUE(map->Get(kPages));

  // A map row sharing its page with a large row: it can grow a little, then no more.
  const std::vector<uint8_t> filler(3900, 0xAB);
  Page page;
  BuildDataPage(page, kUsageMapOwner, {InlineUsageMap().Encode(), filler});
  const uint32_t map_page = AllocatePage(file, page);
  const uint32_t row_pointer = MakeRowPointer(map_page, 0);
  const std::vector<uint32_t> pages = {10, 600, 1200, 1499};
  for (uint32_t p : pages) SetUsageMapPage(file, row_pointer, p, true, "test");
  const auto rows = PageRows(*file.ReadPage(map_page), map_page);
  EXPECT_EQ(rows[0][kUsageMapTypeOffset], kUsageMapReference);
  EXPECT_EQ(rows[1], filler);
  EXPECT_EQ(ReadUsageMap(file, row_pointer, "test"), pages);
  SetUsageMapPage(file, row_pointer, 600, false, "test");
  EXPECT_EQ(ReadUsageMap(file, row_pointer, "test"), (std::vector<uint32_t>{10, 1200, 1499}));
}

}  // namespace
}  // namespace quillark::jet
