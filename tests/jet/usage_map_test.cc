/*
 * Checks that a table's owned-pages usage map is read back as the right page numbers, for both
 * inline and reference maps, from a patched copy of an Access fixture. It also checks that a full
 * table walk follows a reference map to its data page, and that damaged reference maps raise
 * corrupt-data errors. Each case starts from a fresh temporary copy, overwrites the map row in
 * place and may write a bitmap page just past the old end of the file before opening it.
 */
#include "jet/usage_map.h"

#include <gtest/gtest.h>

#include "common/coding.h"
#include "common/error.h"
#include "jet/database.h"
#include "jet_test_util.h"

namespace quillark::jet {
namespace {

using testing::PatchFile;
using testing::TempDir;

// V2003_no-password.mdb: Table1's owned-pages map is row 0 of page 47 (69 bytes at 0xFBB); its only data page
// is 48. Each case rewrites that row, and may append a bitmap page 53, then reads the map.
constexpr uint32_t kOwnedMap = MakeRowPointer(47, 0);
constexpr uint64_t kOwnedMapRow = 47 * kPageSize + 0xFBB;

// Builds a full-size map row with zeros everywhere except three things: the type byte at offset 0,
// a little-endian 32-bit word at offsets 1 to 4, and each (offset, byte) pair, which overwrites
// one byte after that.
std::vector<uint8_t> MapRow(uint8_t type, uint32_t word, std::vector<std::pair<size_t, uint8_t>> bytes = {}) {
  std::vector<uint8_t> row(kUsageMapInlineRowSize, 0);
  row[0] = type;
  EncodeFixed32LE(&row[1], word);
  for (auto [at, b] : bytes) row[at] = b;
  return row;
}

// Builds a whole page with the given type byte and exactly one bit set in its bitmap, at byte
// page_bit / 8 and bit page_bit % 8 past the bitmap offset; for page 48 that is byte 6 with value
// 0x01.
std::vector<uint8_t> BitmapPage(uint8_t type, uint32_t page_bit) {
  std::vector<uint8_t> page(kPageSize, 0);
  page[0] = type;
  page[1] = 0x01;
  page[kUsageMapBitmapPageBitmapOffset + page_bit / 8] = static_cast<uint8_t>(1u << (page_bit % 8));
  return page;
}

TEST(UsageMap, ReadsInlineAndReferenceMaps) {
  struct Case {
    const char* what;
    std::vector<uint8_t> row;
    std::vector<uint8_t> appended;  // page 53, when not empty
    std::vector<uint32_t> pages;
  };
  // Worked bits, where the byte at 5 + k covers pages start + 8k onward: 0x84 at k = 1 sets bits 2
  // and 7, which are pages 10 and 15, and 0x01 at k = 6 is page 48. With start 40, 0x01 at k = 1
  // is again page 48. A reference word of 0 names no bitmap page, so that map is empty.
  const Case cases[] = {
      {"inline from page 0", MapRow(0, 0, {{5 + 6, 0x01}, {5 + 1, 0x84}}), {}, {10, 15, 48}},
      {"inline with a start", MapRow(0, 40, {{5 + 1, 0x01}}), {}, {48}},
      {"reference", MapRow(1, 53), BitmapPage(0x05, 48), {48}},
      {"reference with no bitmap pages", MapRow(1, 0), {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.CopyFixture("V2003_no-password.mdb");
    PatchFile(path, kOwnedMapRow, c.row);
    // The fixture has 53 pages, so writing at 53 * kPageSize adds a page after the last one rather
    // than overwriting a page in use.
    if (!c.appended.empty()) PatchFile(path, 53 * kPageSize, c.appended);
    auto file = PageFile::Open(path, OpenMode::kReadOnly);
    EXPECT_EQ(ReadUsageMap(*file, kOwnedMap, "Table1"), c.pages);
  }
}

TEST(UsageMap, TableWalkFollowsAReferenceMap) {
  TempDir dir;
  const std::string path = dir.CopyFixture("V2003_no-password.mdb");
  PatchFile(path, kOwnedMapRow, MapRow(1, 53));
  PatchFile(path, 53 * kPageSize, BitmapPage(0x05, 48));
  // Opening the whole database makes the row walk itself follow the reference map, not just
  // ReadUsageMap; all three rows of Table1 must still be found through bitmap page 53.
  const auto db = Database::Open(path, OpenMode::kReadOnly);
  auto rows = db.OpenTable("Table1").Rows();
  size_t n = 0;
  while (rows.Next()) ++n;
  EXPECT_EQ(n, 3u);
}

TEST(UsageMap, RefusesDamagedReferenceMaps) {
  struct Case {
    const char* what;
    std::vector<uint8_t> row;
    std::vector<uint8_t> appended;
    const char* message;
  };
  // Each damage is caught at a different check: the bitmap page number against the file's page
  // count, the bitmap page's type byte, and each page the bitmap lists against the file's page
  // count.
  const Case cases[] = {
      {"bitmap page past the file",
       MapRow(1, 900),
       {},
       "bitmap page 900 past the end of the file (53 pages)"},
      {"bitmap page of the wrong type", MapRow(1, 53), BitmapPage(0x01, 48),
       "page 53: Table1: not a usage-map bitmap page"},
      {"bitmap naming a page past the file", MapRow(1, 53), BitmapPage(0x05, 4000),
       "usage map lists page 4000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.CopyFixture("V2003_no-password.mdb");
    PatchFile(path, kOwnedMapRow, c.row);
    if (!c.appended.empty()) PatchFile(path, 53 * kPageSize, c.appended);
    auto file = PageFile::Open(path, OpenMode::kReadOnly);
    try {
      // ReadUsageMap must throw here; reaching the next line means it returned a map from damaged
      // input.
      ReadUsageMap(*file, kOwnedMap, "Table1");
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kCorrupt);
      // Only part of the message is matched, so context the reader adds around it does not break
      // the case.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace quillark::jet
