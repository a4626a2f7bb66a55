#include "jet/page_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common/error.h"
#include "jet/database.h"
#include "jet_test_util.h"

namespace quillark::jet {
namespace {

using testing::TempDir;

Page Filled(uint8_t b) {
  Page p;
  p.fill(b);
  return p;
}

TEST(PageFile, WritesAreSeenByLaterReadsAcrossCacheEvictions) {
  TempDir dir;
  const std::string path = (dir.path() / "pages.mdb").string();
  const size_t count = PageFile::kCachePages + 50;  // more than the cache holds
  {
    auto file = PageFile::Create(path);
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(file->AppendPage(Filled(static_cast<uint8_t>(i))), i);
    EXPECT_EQ(file->page_count(), count);
    const PageRef held = file->ReadPage(3);  // stays valid after the page is rewritten
    file->WritePage(3, Filled(0xAB));
    EXPECT_EQ((*held)[0], 3);
    for (size_t i = 0; i < count; ++i) {
      EXPECT_EQ((*file->ReadPage(static_cast<uint32_t>(i)))[kPageSize - 1],
                i == 3 ? 0xAB : static_cast<uint8_t>(i));
    }
    file->Sync();
  }
  auto reopened = PageFile::Open(path, OpenMode::kReadOnly);
  EXPECT_EQ(reopened->page_count(), count);
  EXPECT_EQ((*reopened->ReadPage(3))[100], 0xAB);
  EXPECT_EQ((*reopened->ReadPage(static_cast<uint32_t>(count - 1)))[100], static_cast<uint8_t>(count - 1));
}

TEST(PageFile, RefusesBadRequests) {
  TempDir dir;
  const std::string path = dir.CopyFixture("V2003_no-password.mdb");
  auto file = PageFile::Open(path, OpenMode::kReadOnly);
  const Page page = Filled(0);
  auto kind_of = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const Error& e) {
      return e.kind();
    }
    return ErrorKind::kIo;  // not reached when the call throws as it should
  };
  EXPECT_EQ(kind_of([&] { file->WritePage(1, page); }), ErrorKind::kInvalidArgument);
  EXPECT_EQ(kind_of([&] { file->AppendPage(page); }), ErrorKind::kInvalidArgument);
  EXPECT_EQ(kind_of([&] { file->ReadPage(53); }), ErrorKind::kCorrupt);
  auto writable = PageFile::Open(path, OpenMode::kReadWrite);
  EXPECT_EQ(kind_of([&] { writable->WritePage(53, page); }), ErrorKind::kInvalidArgument);
  EXPECT_EQ(kind_of([&] { writable->WritePage(1, std::span<const uint8_t>(page.data(), 100)); }),
            ErrorKind::kInvalidArgument);
  EXPECT_EQ(kind_of([&] { PageFile::Create(path); }), ErrorKind::kIo);
}

// A walk reads the table's pages afresh, so a row written to a data page after the table was opened, through
// the same database, is met by the next walk.
TEST(PageFile, LaterWalksSeeRowsWrittenThroughTheSameDatabase) {
  TempDir dir;
  const std::string path = dir.CopyFixture("V2003_no-password.mdb");
  auto db = Database::Open(path, OpenMode::kReadWrite);
  const Table table = db.OpenTable("Table1");
  auto count = [&] {
    size_t n = 0;
    auto rows = table.Rows();
    while (rows.Next()) ++n;
    return n;
  };
  ASSERT_EQ(count(), 3u);
  // Page 48 holds rows 0-2, row 2 being 20 bytes at 0x0FC8; a copy of it becomes row 3 just below.
  Page page = *db.page_file().ReadPage(48);
  constexpr uint16_t kRow2 = 0x0FC8;
  constexpr uint16_t kRow3 = kRow2 - 20;
  std::copy(page.begin() + kRow2, page.begin() + kRow2 + 20, page.begin() + kRow3);
  page[kDataPageRowCountOffset] = 4;
  page[kDataPageRowTableOffset + 6] = kRow3 & 0xFF;
  page[kDataPageRowTableOffset + 7] = kRow3 >> 8;
  db.page_file().WritePage(48, page);
  EXPECT_EQ(count(), 4u);
}

}  // namespace
}  // namespace quillark::jet
