/*
 * Checks the header-page helpers in isolation and against the adox_jet4.mdb fixture: the fixed
 * mask region, the password mask and the decoded header fields.
 */
#include "jet/header.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "jet/page_file.h"
#include "jet_test_util.h"

namespace quillark::jet {
namespace {

TEST(Header, MaskIsTheKnownKeyStreamAndItsOwnInverse) {
  Page page{};
  ApplyHeaderMask(page);
  const std::vector<uint8_t> head(page.begin() + kHeaderMaskOffset, page.begin() + kHeaderMaskOffset + 16);
  EXPECT_EQ(head, (std::vector<uint8_t>{0xB5, 0x6F, 0x03, 0x62, 0x61, 0x08, 0xC2, 0x55, 0xEB, 0xA9, 0x67,
                                        0x72, 0x43, 0x3F, 0x00, 0x9C}));
  const size_t end = kHeaderMaskOffset + kHeaderMaskSize;
  EXPECT_EQ(std::vector<uint8_t>(page.begin() + end - 4, page.begin() + end),
            (std::vector<uint8_t>{0xE9, 0x2D, 0x62, 0xD4}));
  EXPECT_EQ(page[kHeaderMaskOffset - 1], 0);  // nothing outside 0x18-0x97 changes
  EXPECT_EQ(page[end], 0);
  // Masking a second time must give back the all-zero page, so one call both applies and removes
  // the mask.
  ApplyHeaderMask(page);
  EXPECT_EQ(page, Page{});
}

TEST(Header, PasswordMaskIsTheCreationDay) {
  // Only the whole day counts: 42329 is 0xA559, stored as little-endian bytes 59 A5 00 00, and day
  // 0.5 truncates to zero.
  EXPECT_EQ(PasswordMask(42329.94), (std::array<uint8_t, 4>{0x59, 0xA5, 0x00, 0x00}));
  EXPECT_EQ(PasswordMask(0.5), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

TEST(Header, DecodesTheAdoxFile) {
  auto file = PageFile::Open(testing::Fixture("adox_jet4.mdb").string(), OpenMode::kReadOnly);
  const Header h = DecodeHeader(*file->ReadPage(0), file->path());
  EXPECT_EQ(h.version, kVersionJet4);
  EXPECT_EQ(h.code_page, 1252);
  EXPECT_EQ(h.engine_build, kAdoxEngineBuild);
  EXPECT_EQ(h.sort_order, kSortOrderGeneral);
  EXPECT_NEAR(h.creation_date, 42329.9448, 1e-4);
  EXPECT_EQ(h.password, "");
}

}  // namespace
}  // namespace quillark::jet
