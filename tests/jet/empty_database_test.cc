// A new database against adox_jet4.mdb, the empty database the engine's catalogue made: page by page, apart
// from the bytes the engine leaves uninitialised and the catalogue's creation times.
#include "jet/empty_database.h"

#include <gtest/gtest.h>

#include "common/coding.h"
#include "jet/data_page_writer.h"
#include "jet/header.h"
#include "jet/tdef.h"
#include "jet_test_util.h"

namespace quillark::jet {
namespace {

// Zeroes in a system table's TDEF page what the engine leaves as it found it: the fixed-offset field of
// variable columns, the order byte of unused index-column slots and real-index bytes 42-45.
void ClearUninitialised(Page& page) {
  const TableDefinition tdef = DecodeTableDefinition(page, 0, "fixture");
  size_t pos = kTdefBodyOffset + kRealIndexCounterSize * tdef.real_indexes.size();
  for (const Column& c : tdef.columns) {
    if (!c.is_fixed()) EncodeFixed16LE(&page[pos + kColumnFixedOffsetOffset], 0);
    pos += kColumnDescriptorSize;
  }
  for (const Column& c : tdef.columns) pos += kNameLengthSize + 2 * c.name.size();  // ASCII names
  for (size_t i = 0; i < tdef.real_indexes.size(); ++i, pos += kRealIndexDescriptorSize) {
    for (size_t slot = tdef.real_indexes[i].columns.size(); slot < kMaxIndexColumns; ++slot) {
      page[pos + kRealIndexColumnsOffset + slot * kRealIndexColumnSlotSize + 2] = 0;
    }
    EncodeFixed32LE(&page[pos + kRealIndexUnknownOffset], 0);
  }
}

TEST(EmptyDatabase, MatchesTheCatalogueMadeFixture) {
  const auto fixture = testing::ReadFileBytes(testing::Fixture("adox_jet4.mdb").string());
  ASSERT_EQ(fixture.size(), 16 * kPageSize);
  std::vector<Page> theirs(16);
  for (size_t n = 0; n < 16; ++n) std::copy_n(&fixture[n * kPageSize], kPageSize, theirs[n].begin());
  const Header header = DecodeHeader(theirs[0], "adox_jet4.mdb");

  std::vector<Page> ours = BuildEmptyDatabase(DateTime{header.creation_date});
  ASSERT_EQ(ours.size(), 16u);
  for (uint32_t n : {2u, 3u, 4u}) ClearUninitialised(theirs[n]);
  // The catalogue rows carry the catalogue's own time, 20 ms after the header's: take the fixture's dates.
  const auto our_rows = PageRows(ours[14], 14);
  const auto their_rows = PageRows(theirs[14], 14);
  ASSERT_EQ(our_rows.size(), their_rows.size());
  size_t end = kPageSize;
  for (size_t slot = 0; slot < our_rows.size(); ++slot) {
    const size_t start = end - our_rows[slot].size();
    const size_t dates = start + kRowFixedAreaOffset + 10;  // DateCreate, DateUpdate
    std::copy_n(&their_rows[slot][kRowFixedAreaOffset + 10], 2 * kDateTimeSize, &ours[14][dates]);
    end = start;
  }
  for (size_t n = 0; n < 16; ++n) {
    size_t first_difference = kPageSize;
    for (size_t i = 0; i < kPageSize && first_difference == kPageSize; ++i) {
      if (ours[n][i] != theirs[n][i]) first_difference = i;
    }
    EXPECT_EQ(first_difference, kPageSize) << "page " << n;
  }
}

}  // namespace
}  // namespace quillark::jet
