// Damaged and unsupported files give a clean quillark::Error that names the file and the place, never a
// crash or an endless loop. Each case copies a fixture, damages one field, and reads everything.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "common/coding.h"
#include "common/error.h"
#include "jet/database.h"
#include "jet/header.h"
#include "jet_test_util.h"

namespace quillark::jet {
namespace {

using testing::PatchFile;
using testing::TempDir;

// V2003_no-password.mdb: Table1's definition is page 46, its usage maps are rows of page 47 (owned pages:
// row 0 at 0xFBB), its data page is 48 (rows at 0xFEE, 0xFDC, 0xFC8). test2V2000.mdb: MSP_PROJECTS's OLE
// value is chained over LVAL pages 53 -> 54 -> ... -> 58, the pointer to the next piece at 0x14 of each page.
constexpr char kSmall[] = "V2003_no-password.mdb";
constexpr uint64_t Page(uint32_t n) { return uint64_t{n} * kPageSize; }
constexpr uint64_t kOwnedMapRow = Page(47) + 0xFBB;
constexpr uint64_t kDataRow0 = Page(48) + 0xFEE;

std::vector<uint8_t> Le16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
std::vector<uint8_t> Le32(uint32_t v) {
  std::vector<uint8_t> b(4);
  EncodeFixed32LE(b.data(), v);
  return b;
}

// Opens the file, lists and opens every table and walks all rows.
void ReadEverything(const std::string& path) {
  const auto db = Database::Open(path, OpenMode::kReadOnly);
  for (const auto& name : db.TableNames()) {
    auto rows = db.OpenTable(name).Rows();
    while (rows.Next()) {
    }
  }
}

struct DamageCase {
  const char* what;
  const char* fixture;
  std::function<void(const std::string& path)> damage;
  const char* message;  // expected part of the error text, after the file name
};

// Damages a copy of the case's fixture in `dir`, reads it whole and returns the error it raised (nullopt when
// none). `path` receives the copy's path.
std::optional<Error> ErrorOfDamagedCopy(const DamageCase& c, TempDir& dir, std::string& path) {
  path = dir.CopyFixture(c.fixture);
  c.damage(path);
  try {
    ReadEverything(path);
  } catch (const Error& e) {
    return e;
  }
  return std::nullopt;
}

TEST(DamagedFile, GivesACorruptErrorNamingFileAndPlace) {
  const DamageCase cases[] = {
      {"file cut inside a page", kSmall,
       [](const std::string& p) { std::filesystem::resize_file(p, Page(53) - 100); },
       "not a whole number of 4096-byte pages"},
      {"file cut before the data page", kSmall,
       [](const std::string& p) { std::filesystem::resize_file(p, Page(48)); },
       "usage map lists page 48, past the end of the file (48 pages)"},
      {"header page type", kSmall, [](const std::string& p) { PatchFile(p, 0, {0x01}); },
       "page 0: not a database header"},
      {"catalogue definition page type", kSmall, [](const std::string& p) { PatchFile(p, Page(2), {0x01}); },
       "table MSysObjects: definition at page 2: not a table definition page"},
      {"table definition page type", kSmall, [](const std::string& p) { PatchFile(p, Page(46), {0x04}); },
       "table Table1: definition at page 46: not a table definition page"},
      {"usage-map page type", kSmall, [](const std::string& p) { PatchFile(p, Page(47), {0x04}); },
       "page 47: not a data page"},
      {"row offset past the page", kSmall,
       [](const std::string& p) { PatchFile(p, Page(48) + 0x10, Le16(0x1FF0)); },
       "page 48: row 1 has offsets outside the page"},
      {"row count past the page", kSmall,
       [](const std::string& p) { PatchFile(p, Page(48) + 0x0C, Le16(2000)); },
       "page 48: row count 2000 does not fit the page"},
      {"variable offset past the row", kSmall,
       [](const std::string& p) { PatchFile(p, kDataRow0 + 13, Le16(0x30)); },
       "table Table1: page 48 row 0: variable-column offset 0 (48) lies outside the row's data"},
      {"null mask wider than the row", kSmall,
       [](const std::string& p) { PatchFile(p, kDataRow0, Le16(500)); },
       "table Table1: page 48 row 0: null mask of 500 columns does not fit the row"},
      {"owned-map pointer past the file", kSmall,
       [](const std::string& p) { PatchFile(p, Page(46) + 0x37, Le32(9999 << 8)); },
       "points to page 9999, outside the file"},
      {"usage map naming a page past the file", kSmall,
       [](const std::string& p) { PatchFile(p, kOwnedMapRow + 1, Le32(100000)); },
       "table Table1: owned pages: usage map lists page 100048, past the end of the file"},
      {"data page zeroed", kSmall,
       [](const std::string& p) { PatchFile(p, Page(48), std::vector<uint8_t>(kPageSize, 0)); },
       "table Table1: page 48: listed in the table's page map but not one of its data pages (page type 0, "
       "owner 0)"},
      {"owned map naming the map page", kSmall,
       [](const std::string& p) { PatchFile(p, kOwnedMapRow + 5 + 5, {0x80}); },
       "table Table1: page 47: listed in the table's page map but not one of its data pages (page type 1, "
       "owner 0)"},
      {"unknown usage-map type", kSmall, [](const std::string& p) { PatchFile(p, kOwnedMapRow, {0x07}); },
       "unknown map type 7"},
      {"definition continuation loops", kSmall,
       [](const std::string& p) {
         PatchFile(p, Page(46) + 0x04, Le32(46));    // next page: itself
         PatchFile(p, Page(46) + 0x08, Le32(5000));  // longer than one page
       },
       "table Table1: definition at page 46: continuation pages form a cycle at page 46"},
      {"definition continuation past the file", kSmall,
       [](const std::string& p) {
         PatchFile(p, Page(46) + 0x04, Le32(9999));
         PatchFile(p, Page(46) + 0x08, Le32(5000));
       },
       "continuation page 9999 past the end of the file"},
      {"definition length beyond the file", kSmall,
       [](const std::string& p) { PatchFile(p, Page(46) + 0x08, Le32(0x7FFFFFFF)); },
       "definition length 2147483647 out of range"},
      {"column count beyond the definition", kSmall,
       [](const std::string& p) { PatchFile(p, Page(46) + 0x2D, Le16(200)); },
       "definition at page 46: column 2 has number 2048, not below max_cols 2"},
      {"long-value chain loops", "test2V2000.mdb",
       [](const std::string& p) { PatchFile(p, Page(56) + 0x14, Le32(53 << 8)); },
       "table MSP_PROJECTS: page 60 row 0: column RESERVED_BINARY_DATA: long value chain forms a cycle at "
       "page 53 row 0"},
      {"long-value chain leaves the file", "test2V2000.mdb",
       [](const std::string& p) { PatchFile(p, Page(56) + 0x14, Le32(70000 << 8)); },
       "points to page 70000, outside the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string path;
    const std::optional<Error> e = ErrorOfDamagedCopy(c, dir, path);
    if (!e) {
      ADD_FAILURE() << "no error";
      continue;
    }
    EXPECT_EQ(e->kind(), ErrorKind::kCorrupt) << e->what();
    const std::string message = e->what();
    EXPECT_EQ(message.rfind(path, 0), 0u) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST(DamagedFile, RefusesOtherFormatsClearly) {
  // The database key lies in the masked part of the header: flipping a stored bit makes it non-zero.
  const DamageCase cases[] = {
      {"Jet 3", kSmall, [](const std::string& p) { PatchFile(p, 0x14, {0x00}); },
       "a Jet 3 (Access 97) database"},
      {"ACE version", kSmall, [](const std::string& p) { PatchFile(p, 0x14, {0x02}); },
       "database format version 2 (ACE)"},
      {"ACE signature", kSmall,
       [](const std::string& p) {
         PatchFile(p, 0x04, {'S', 't', 'a', 'n', 'd', 'a', 'r', 'd', ' ', 'A', 'C', 'E'});
       },
       "an ACE (Access 2007 or later) database"},
      {"encrypted pages", kSmall, [](const std::string& p) { PatchFile(p, 0x3E, {0x5A}); },
       "the database is encrypted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string path;
    const std::optional<Error> e = ErrorOfDamagedCopy(c, dir, path);
    if (!e) {
      ADD_FAILURE() << "no error";
      continue;
    }
    EXPECT_EQ(e->kind(), ErrorKind::kUnsupported) << e->what();
    EXPECT_EQ(std::string(e->what()), path + ": " + c.message +
                                          (std::string(c.message).find("encrypted") != std::string::npos
                                               ? "; encrypted files are not read"
                                               : "; only Jet 4 is read"));
  }
}

TEST(DamagedFile, MissingAndNonDatabaseFiles) {
  TempDir dir;
  const std::string missing = (dir.path() / "nothing.mdb").string();
  try {
    Database::Open(missing, OpenMode::kReadOnly);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kNotFound);
    EXPECT_EQ(std::string(e.what()).rfind(missing, 0), 0u);
  }
  const std::string text = (dir.path() / "text.mdb").string();
  testing::WriteFileBytes(text, std::vector<uint8_t>(kPageSize, 'x'));
  try {
    Database::Open(text, OpenMode::kReadOnly);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kCorrupt);
  }
  const std::string empty = (dir.path() / "empty.mdb").string();
  testing::WriteFileBytes(empty, {});
  EXPECT_THROW(Database::Open(empty, OpenMode::kReadOnly), Error);
}

// Cutting the file at every page boundary must give a clean error or a clean read, never a crash or a hang.
TEST(DamagedFile, EveryTruncationAtAPageBoundaryFailsCleanly) {
  TempDir dir;
  const std::string path = dir.CopyFixture("test2V2000.mdb");
  const auto full = testing::ReadFileBytes(path);
  for (size_t pages = 1; pages < full.size() / kPageSize; ++pages) {
    SCOPED_TRACE(pages);
    testing::WriteFileBytes(path, std::vector<uint8_t>(full.begin(), full.begin() + pages * kPageSize));
    try {
      ReadEverything(path);
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kCorrupt) << e.what();
    }
  }
}

}  // namespace
}  // namespace quillark::jet
