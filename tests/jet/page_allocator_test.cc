// The global free-page map past what page 1 holds inline: bitmap pages, ranges entered as the file grows,
// free pages taken again, damage refused.
#include "jet/page_allocator.h"

#include <gtest/gtest.h>

#include "common/coding.h"
#include "common/error.h"
#include "jet/data_page_writer.h"
#include "jet/database.h"
#include "jet_test_util.h"

namespace quillark::jet {
namespace {

std::vector<uint8_t> GlobalRow(const PageFile& file, uint32_t row) {
  return PageRows(*file.ReadPage(kGlobalUsageMapPage), kGlobalUsageMapPage).at(row);
}

uint32_t Reference(const std::vector<uint8_t>& row, size_t k) {
  return DecodeFixed32LE(&row[kUsageMapReferencesOffset + k * kRowPointerSize]);
}

// A page whose bytes say which page it was allocated as.
Page Tagged(uint32_t n) {
  Page p{};
  EncodeFixed32LE(p.data() + 100, n);
  return p;
}

TEST(PageAllocator, FreePageMapMovesToBitmapPagesAndFollowsTheFile) {
  testing::TempDir dir;
  const std::string path = (dir.path() / "big.mdb").string();
  Database db = Database::Create(path);
  PageFile& file = db.page_file();

  // Grow until the inline row no longer fits page 1, then past the first bitmap page's range.
  std::vector<uint8_t> row1_before;
  uint32_t first_bitmap = 0;
  std::vector<std::pair<uint32_t, uint32_t>> tagged;  // page, tag
  while (file.page_count() < kUsageMapPagesPerBitmapPage + 100) {
    const std::vector<uint8_t> row1 = GlobalRow(file, kGlobalUsageMapSecondRow);
    const uint32_t before = file.page_count();
    const auto tag = static_cast<uint32_t>(tagged.size());
    const uint32_t n = AllocatePage(file, Tagged(tag));
    tagged.emplace_back(n, tag);
    if (first_bitmap == 0 && GlobalRow(file, kGlobalUsageMapRow)[kUsageMapTypeOffset] == kUsageMapReference) {
      first_bitmap = before;
      row1_before = row1;
    }
    // Pages are appended one at a time; a bitmap page comes first where the map moves and where the file
    // enters the second range.
    const bool bitmap_first = before == first_bitmap || before == kUsageMapPagesPerBitmapPage;
    ASSERT_EQ(n, bitmap_first ? before + 1 : before) << before;
  }
  // The old ceiling lay near 16 250 pages.
  EXPECT_GT(first_bitmap, 16000u);
  EXPECT_LT(first_bitmap, 16400u);

  const std::vector<uint8_t> row0 = GlobalRow(file, kGlobalUsageMapRow);
  ASSERT_EQ(row0.size(), kUsageMapReferenceRowSize);
  EXPECT_EQ(Reference(row0, 0), first_bitmap);
  const uint32_t second_bitmap = Reference(row0, 1);
  EXPECT_EQ(second_bitmap, kUsageMapPagesPerBitmapPage)
      << "the page that enters the range carries its bitmap";
  for (size_t k = 2; k < kUsageMapReferenceCount; ++k) EXPECT_EQ(Reference(row0, k), 0u);
  EXPECT_EQ(GlobalRow(file, kGlobalUsageMapSecondRow), row1_before) << "row 1 is left as it was";
  for (uint32_t bitmap : {first_bitmap, second_bitmap}) {
    EXPECT_EQ((*file.ReadPage(bitmap))[kPageTypeOffset], static_cast<uint8_t>(PageType::kUsageMap));
  }
  for (auto [n, tag] : tagged) ASSERT_EQ(DecodeFixed32LE(file.ReadPage(n)->data() + 100), tag) << n;

  // Every page of the file is in use, and the pages past it are free in the bitmap.
  const std::vector<bool> free = ReadFreePages(file);
  ASSERT_EQ(free.size(), file.page_count());
  for (uint32_t p = 0; p < free.size(); ++p) ASSERT_FALSE(free[p]) << p;
  const Page last = *file.ReadPage(second_bitmap);
  const size_t past = file.page_count() - kUsageMapPagesPerBitmapPage;
  EXPECT_TRUE(last[kUsageMapBitmapPageBitmapOffset + past / 8] & (1u << (past % 8)));

  // A page freed in a bitmap page (as the engine frees pages) is the next one taken, before the file grows.
  for (const uint32_t freed : {uint32_t{20000}, uint32_t{kUsageMapPagesPerBitmapPage + 10}}) {
    SCOPED_TRACE(freed);
    const uint32_t bitmap_page = freed < kUsageMapPagesPerBitmapPage ? first_bitmap : second_bitmap;
    Page bitmap = *file.ReadPage(bitmap_page);
    const size_t bit = freed % kUsageMapPagesPerBitmapPage;
    bitmap[kUsageMapBitmapPageBitmapOffset + bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
    file.WritePage(bitmap_page, bitmap);
    EXPECT_TRUE(ReadFreePages(file)[freed]);
    const uint32_t pages = file.page_count();
    EXPECT_EQ(AllocatePage(file, Tagged(freed)), freed);
    EXPECT_EQ(file.page_count(), pages);
    EXPECT_FALSE(ReadFreePages(file)[freed]);
  }

  // The file reopens and keeps growing through the same map.
  db = Database::Open(path, OpenMode::kReadWrite);
  const uint32_t pages = db.page_file().page_count();
  EXPECT_EQ(AllocatePage(db.page_file(), Tagged(pages)), pages);
}

TEST(PageAllocator, RefusesADamagedFreePageMap) {
  struct Case {
    const char* what;
    std::vector<uint8_t> row0;  // row 0 of page 1, rewritten in place (69 bytes)
    ErrorKind kind;
    const char* message;
  };
  auto reference = [](uint32_t bitmap) {
    std::vector<uint8_t> row(kUsageMapReferenceRowSize, 0);
    row[0] = kUsageMapReference;
    EncodeFixed32LE(&row[1], bitmap);
    return row;
  };
  std::vector<uint8_t> unknown(kUsageMapInlineRowSize, 0);
  unknown[0] = 7;
  const Case cases[] = {
      {"bitmap page past the file", reference(900), ErrorKind::kCorrupt,
       "bitmap page 900 outside the file (16 pages)"},
      {"bitmap page that is a definition", reference(2), ErrorKind::kCorrupt,
       "page 2: free-page map: not a usage-map bitmap page (page type 2)"},
      {"unknown map type", unknown, ErrorKind::kUnsupported, "free-page map: map type 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string path = (dir.path() / "map.mdb").string();
    Database::Create(path);
    testing::PatchFile(path, kGlobalUsageMapPage * kPageSize + 0x0FBB, c.row0);
    const auto before = testing::ReadFileBytes(path);
    auto file = PageFile::Open(path, OpenMode::kReadWrite);
    for (int call = 0; call < 2; ++call) {
      try {
        if (call == 0) {
          AllocatePage(*file, Page{});
        } else {
          ReadFreePages(*file);
        }
        ADD_FAILURE() << "no error";
      } catch (const Error& e) {
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(testing::ReadFileBytes(path), before);
  }
}

}  // namespace
}  // namespace quillark::jet
