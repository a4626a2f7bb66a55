/*
 * Checks the archive reader TZipFile against archives that BuildZip writes byte by byte into a
 * sandbox where drive C: is a folder under a temporary root. Each test calls the static IsValid,
 * or Open followed by FileNames, FileCount and Extract and then Close, and compares the files left
 * behind through Tree. Damage tests change single fields at the offsets ZipLayout records. They
 * check the error's kind, its full message after the archive name, and that the destination tree
 * did not change. Extract needs a successful Open first, and Close is also called on objects that
 * were never opened or whose Open failed.
 */
#include "platform/zip/zip_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/error.h"
#include "platform/sys/win_path.h"
#include "platform/zip/zip_format.h"
#include "tests/common/drive_sandbox.h"
#include "tests/platform/sys/child_process.h"
#include "tests/platform/zip/zip_builder.h"

namespace quillark {
namespace {

namespace fs = std::filesystem;
using zip::testing::BuildZip;
using zip::testing::GetFixed32LE;
using zip::testing::SetFixed16LE;
using zip::testing::SetFixed32LE;
using zip::testing::ZipEntrySpec;
using zip::testing::ZipLayout;
using zip::testing::ZipOptions;

// Text that compresses, long enough to cross the reader's 256 KiB buffers when asked.
std::string Text(size_t size, char seed = 'a') {
  // Builds lines of the form "line " + seed + (i*7919 mod 1000) and then cuts them to exactly
  // `size`, possibly in mid-line. For example, Text(10) takes "line a0\n" and "line a919\n" and
  // keeps "line a0\nli".
  std::string s;
  for (size_t i = 0; s.size() < size; ++i)
    s += std::string("line ") + seed + std::to_string(i * 7919 % 1000) + "\n";
  s.resize(size);
  return s;
}

// A temporary tree with drive C: mapped onto root/c. The archive goes to C:\tmp\packages.zip and entries to
// C:\dest\; everything else under root must stay as it was.
class ZipFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.emplace("zip", std::vector<test_support::DriveSandbox::DriveFolder>{{'C', "c"}}, "c/tmp");
    root_ = sandbox_->root();
    // Tree iterates Dest and would throw on a missing folder, so the folder exists from the start.
    fs::create_directories(root_ / "c" / "dest");
  }

  // Resetting the optional ends the sandbox at TearDown rather than when the fixture is destroyed.
  void TearDown() override { sandbox_.reset(); }

  static constexpr const char* kArchive = "C:\\tmp\\packages.zip";
  static constexpr const char* kDest = "C:\\dest\\";

  void WriteArchive(const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the archive is complete before
    // the reader opens it. Each call replaces the previous archive.
    std::ofstream(root_ / "c" / "tmp" / "packages.zip", std::ios::binary) << bytes;
  }
  fs::path Dest() const { return root_ / "c" / "dest"; }

  void WriteFile(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }

  // Every file below `folder` with its content, keyed by its path relative to `folder`.
  static std::map<std::string, std::string> Tree(const fs::path& folder) {
    std::map<std::string, std::string> tree;
    // Only regular files are listed, so empty folders, and a folder standing where a file belongs,
    // do not show. On POSIX, string() gives '/' separators, which is why every expected map uses
    // them.
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
      if (!item.is_regular_file()) continue;
      std::ifstream in(item.path(), std::ios::binary);
      std::stringstream content;
      content << in.rdbuf();
      tree[fs::relative(item.path(), folder).string()] = content.str();
    }
    return tree;
  }

  // Extracts every entry, as the installer's archive routine does.
  void ExtractAll() {
    // Open with zmRead must come before Extract; passing true keeps each entry's folders below
    // kDest.
    TZipFile zip;
    zip.Open(kArchive, TZipMode::zmRead);
    for (const std::string& name : zip.FileNames()) zip.Extract(name, kDest, true);
    zip.Close();
  }

  // Held in an optional so that SetUp can build the sandbox and TearDown can end it.
  std::optional<test_support::DriveSandbox> sandbox_;
  fs::path root_;  // holds c/, drive C:
};

TEST_F(ZipFileTest, ExtractsStoredAndDeflateAcrossBuffers) {
  // The two large entries exceed the 256 KiB buffers, one Deflate and one Stored. The rest cover
  // forward slashes, empty Stored and Deflate entries, and CRLF content that must be kept byte for
  // byte.
  const std::vector<ZipEntrySpec> entries = {
      {"pkg\\dodatki.mdb", Text(600 * 1024, 'm')},  // larger than the read and write buffers
      {"pkg\\tex\\wood.jpg", Text(300 * 1024, 'w'), zip::kMethodStored},
      {"pkg/sub/forward.txt", "forward slashes"},
      {"empty.txt", "", zip::kMethodStored},
      {"empty-deflated.txt", ""},
      {"pkg.txt", "pkg\r\n"},
  };
  WriteArchive(BuildZip(entries).bytes);

  ASSERT_TRUE(TZipFile::IsValid(kArchive));
  TZipFile zip;
  zip.Open(kArchive, TZipMode::zmRead);
  EXPECT_EQ(zip.FileCount(), 6);
  // Names come back as stored, separators and all, in directory order.
  EXPECT_EQ(zip.FileNames(),
            (std::vector<std::string>{"pkg\\dodatki.mdb", "pkg\\tex\\wood.jpg", "pkg/sub/forward.txt",
                                      "empty.txt", "empty-deflated.txt", "pkg.txt"}));
  zip.Close();

  ExtractAll();
  // Both separators become folders on extraction: "pkg\\tex\\wood.jpg" lands at pkg/tex/wood.jpg.
  EXPECT_EQ(Tree(Dest()), (std::map<std::string, std::string>{
                              {"pkg/dodatki.mdb", entries[0].data},
                              {"pkg/tex/wood.jpg", entries[1].data},
                              {"pkg/sub/forward.txt", "forward slashes"},
                              {"empty.txt", ""},
                              {"empty-deflated.txt", ""},
                              {"pkg.txt", "pkg\r\n"},
                          }));
}

// Entries taken in any order, each small enough to come with the read of another.
TEST_F(ZipFileTest, EntriesInReverseOrder) {
  std::vector<ZipEntrySpec> entries;
  std::map<std::string, std::string> want;
  // Sizes run from 50 to 810 bytes in steps of 40; odd entries are Stored and even ones Deflate.
  for (int i = 0; i < 20; ++i) {
    const std::string name = "e" + std::to_string(i) + ".txt";
    entries.push_back({name, Text(50 + i * 40, static_cast<char>('a' + i)),
                       i % 2 ? zip::kMethodStored : zip::kMethodDeflate});
    want[name] = entries.back().data;
  }
  WriteArchive(BuildZip(entries).bytes);
  TZipFile zip;
  zip.Open(kArchive, TZipMode::zmRead);
  // Extracting backwards makes the reader go back to earlier data after it has read later entries.
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) zip.Extract(e->name, kDest, true);
  zip.Close();
  EXPECT_EQ(Tree(Dest()), want);
}

TEST_F(ZipFileTest, EmptyEntriesWhateverTheirDataAndWrongOnesRefused) {
  // Some writers store an empty file as Deflate with no data at all, not even an empty block.
  const std::vector<ZipEntrySpec> entries = {
      {"deflate-no-data.txt", "", zip::kMethodDeflate, 0, ""},
      {"deflate-empty-block.txt", "", zip::kMethodDeflate, 0, std::string("\x03\x00", 2)},
      {"stored.txt", "", zip::kMethodStored},
      {"no-data-but-a-size.txt", "hello", zip::kMethodDeflate, 0, ""},
  };
  WriteArchive(BuildZip(entries).bytes);
  TZipFile zip;
  zip.Open(kArchive, TZipMode::zmRead);
  // The first three are empty files, whether their stored bytes are nothing, an empty Deflate
  // stream, or a Stored entry. The fourth declares 5 bytes but has no data, so it is extracted
  // separately and must fail.
  for (size_t i = 0; i < 3; ++i) zip.Extract(entries[i].name, kDest, true);
  EXPECT_EQ(Tree(Dest()),
            (std::map<std::string, std::string>{
                {"deflate-no-data.txt", ""}, {"deflate-empty-block.txt", ""}, {"stored.txt", ""}}));
  try {
    zip.Extract(entries[3].name, kDest, true);
    ADD_FAILURE() << "extracted";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              std::string(kArchive) + ": entry \"no-data-but-a-size.txt\": compressed data cut short");
  }
  // A failed entry leaves no file under its name.
  EXPECT_FALSE(fs::exists(Dest() / "no-data-but-a-size.txt"));
}

TEST_F(ZipFileTest, EndRecordFoundBehindCommentAndTrailingBytes) {
  struct Case {
    const char* what;
    std::string comment;
    std::string trailing;
    bool valid;
  } cases[] = {
      {"plain", "", "", true},
      {"package filler", "", "\xEF\xBB\xBF", true},
      {"comment and filler", "made for a test", "\xEF\xBB\xBF", true},
      {"comment holding an end signature", std::string("PK\x05\x06", 4) + "xx", "", true},
      {"a false end record after the archive", "",
       std::string("PK\x05\x06", 4) + std::string(16, '\x7F') + std::string(2, '\0'), true},
      // The record is looked for within the last 65,557 bytes: a longest comment's worth may follow it.
      {"64 KiB less one after the record", "", std::string(65535, 'x'), true},
      {"comment and filler filling the window", std::string(1000, 'c'), std::string(64535, 'x'), true},
      {"one byte more after the record", "", std::string(65536, 'x'), false},
      {"comment and filler one byte past the window", std::string(1000, 'c'), std::string(64536, 'x'), false},
  };
  // Each case appends `trailing` after the end record and its comment. The record is 22 bytes, so
  // 65535 bytes after it put its signature 65557 bytes from the end, just inside the window, while
  // 65536 bytes put it one byte outside. In that last case IsValid must return false rather than
  // throw.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipOptions options;
    options.comment = c.comment;
    WriteArchive(BuildZip({{"a.txt", "alpha"}}, options).bytes + c.trailing);
    ASSERT_EQ(TZipFile::IsValid(kArchive), c.valid);
    if (!c.valid) continue;
    fs::remove_all(Dest());
    ExtractAll();
    EXPECT_EQ(Tree(Dest()), (std::map<std::string, std::string>{{"a.txt", "alpha"}}));
  }
}

TEST_F(ZipFileTest, EmptyArchiveHasNoEntries) {
  const std::string bytes = BuildZip({}).bytes;
  // With no entries the archive is only the end record, 22 bytes as BuildZip writes it.
  ASSERT_EQ(bytes.size(), zip::kEndRecordSize);
  WriteArchive(bytes + "\xEF\xBB\xBF");
  ASSERT_TRUE(TZipFile::IsValid(kArchive));
  TZipFile zip;
  zip.Open(kArchive, TZipMode::zmRead);
  EXPECT_EQ(zip.FileCount(), 0);
  EXPECT_TRUE(zip.FileNames().empty());
}

TEST_F(ZipFileTest, Zip64RecordsAndExtraFields) {
  ZipOptions options;
  options.zip64 = true;
  // In zip64 mode every central size and offset field holds kFull32, so extraction succeeds only
  // if the reader takes the real values from the extra fields and the zip64 end record.
  WriteArchive(BuildZip({{"a\\b.txt", "bravo"}, {"c.bin", Text(1000), zip::kMethodStored}}, options).bytes);
  ASSERT_TRUE(TZipFile::IsValid(kArchive));
  ExtractAll();
  EXPECT_EQ(Tree(Dest()), (std::map<std::string, std::string>{{"a/b.txt", "bravo"}, {"c.bin", Text(1000)}}));
}

TEST_F(ZipFileTest, PolishNamesInCp852AndUtf8) {
  // "Łóżko ąćęńśź.txt" in code page 852, and the same as UTF-8 with the flag set.
  const std::string cp852 = "\x9D\xA2\xBEko \xA5\x86\xA9\xE4\x98\xAB.txt";
  const std::string utf8 = "\xC5\x81\xC3\xB3\xC5\xBCko \xC4\x85\xC4\x87\xC4\x99\xC5\x84\xC5\x9B\xC5\xBA.txt";
  const std::string upper_cp852 = "\xA4\x8F\xA8\x9D\xE3\xE0\x97\x8D\xBD";  // ĄĆĘŁŃÓŚŹŻ
  const std::string upper_utf8 = "\xC4\x84\xC4\x86\xC4\x98\xC5\x81\xC5\x83\xC3\x93\xC5\x9A\xC5\xB9\xC5\xBB";
  // The first and third names lack the UTF-8 flag and are converted from code page 852. The second
  // carries the flag and is taken as it is, so FileNames returns UTF-8 for all three.
  WriteArchive(BuildZip({{"oem\\" + cp852, "1"},
                         {"utf\\" + utf8, "2", zip::kMethodDeflate, zip::kFlagUtf8Name},
                         {upper_cp852, "3"}})
                   .bytes);
  TZipFile zip;
  zip.Open(kArchive, TZipMode::zmRead);
  EXPECT_EQ(zip.FileNames(), (std::vector<std::string>{"oem\\" + utf8, "utf\\" + utf8, upper_utf8}));
  zip.Close();
  ExtractAll();
  EXPECT_EQ(Tree(Dest()), (std::map<std::string, std::string>{
                              {"oem/" + utf8, "1"}, {"utf/" + utf8, "2"}, {upper_utf8, "3"}}));
}

TEST_F(ZipFileTest, ExistingFoldersFoundWithoutRegardToCase) {
  fs::create_directories(Dest() / "Pakiet" / "Tekstury");
  // The file entry comes in other case and must land in the existing Pakiet/Tekstury. The folder
  // entry "pakiet\\" adds nothing new.
  WriteArchive(BuildZip({{"PAKIET\\tekstury\\a.jpg", "jpg"}, {"pakiet\\", ""}}).bytes);
  ExtractAll();
  EXPECT_EQ(Tree(Dest()), (std::map<std::string, std::string>{{"Pakiet/Tekstury/a.jpg", "jpg"}}));
}

TEST_F(ZipFileTest, FolderEntryMakesFolder) {
  // A name ending in a backslash, with no data, makes that folder and no file.
  WriteArchive(BuildZip({{"a\\b\\", "", zip::kMethodStored}}).bytes);
  ExtractAll();
  EXPECT_TRUE(fs::is_directory(Dest() / "a" / "b"));
}

TEST_F(ZipFileTest, ReplacesExistingFileWhateverItsCase) {
  // As on Windows, a name differing only in ASCII case is the same file: the old database is replaced, and of
  // two entries that differ so, the later wins under the name first written.
  WriteFile(Dest() / "Pkg" / "Dodatki.MDB", "the old database, longer than the new one");
  WriteArchive(
      BuildZip({{"pkg\\dodatki.mdb", "new"}, {"pkg\\a.txt", "lower"}, {"PKG\\A.TXT", "upper"}}).bytes);
  ExtractAll();
  // Dodatki.MDB keeps its old spelling and gets "new", which is shorter than the old content, so
  // none of the old bytes may remain after it. "PKG\\A.TXT" overwrites a.txt under the lower-case
  // name written first.
  EXPECT_EQ(Tree(Dest()),
            (std::map<std::string, std::string>{{"Pkg/Dodatki.MDB", "new"}, {"Pkg/a.txt", "upper"}}));
}

TEST_F(ZipFileTest, NamesDifferingInCaseAreOneFileWhateverTheCaseOfTheirFolders) {
  // Each later entry replaces the file an earlier one made, under the spellings first written; a folder met
  // under another spelling is the same folder.
  WriteArchive(BuildZip({{"Meble\\tex\\x.jpg", "1"},
                         {"Meble\\Tex\\A.jpg", "2"},
                         {"Meble\\tex\\a.jpg", "3"},
                         {"MEBLE\\TEX\\X.JPG", "4"},
                         {"meble/tex/sub/b.txt", "5"},
                         {"Meble\\TEX\\SUB\\B.TXT", "6"},
                         {"meble\\Tex\\Sub\\", ""},
                         {"MEBLE\\Tex\\new\\c.txt", "7"}})
                   .bytes);
  ExtractAll();
  EXPECT_EQ(Tree(Dest()), (std::map<std::string, std::string>{{"Meble/tex/x.jpg", "4"},
                                                              {"Meble/tex/A.jpg", "3"},
                                                              {"Meble/tex/sub/b.txt", "6"},
                                                              {"Meble/tex/new/c.txt", "7"}}));
  // Folders are listed separately because Tree lists only files. This checks that no second
  // spelling, such as Meble/Tex or MEBLE, was made beside the first.
  std::vector<std::string> folders;
  for (const auto& item : fs::recursive_directory_iterator(Dest())) {
    if (item.is_directory()) folders.push_back(fs::relative(item.path(), Dest()).string());
  }
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(folders, (std::vector<std::string>{"Meble", "Meble/tex", "Meble/tex/new", "Meble/tex/sub"}));
}

TEST_F(ZipFileTest, DuplicateNamesListedTwiceFirstExtracted) {
  WriteArchive(BuildZip({{"a.txt", "first"}, {"a.txt", "second"}}).bytes);
  TZipFile zip;
  zip.Open(kArchive, TZipMode::zmRead);
  EXPECT_EQ(zip.FileNames(), (std::vector<std::string>{"a.txt", "a.txt"}));
  // Extract by name takes the first of the two equal names.
  zip.Extract("a.txt", kDest, true);
  EXPECT_EQ(Tree(Dest()), (std::map<std::string, std::string>{{"a.txt", "first"}}));
}

TEST_F(ZipFileTest, WithoutSubfoldersOnlyTheFileNameCounts) {
  WriteArchive(BuildZip({{"pkg\\sub\\a.txt", "alpha"}}).bytes);
  TZipFile zip;
  zip.Open(kArchive, TZipMode::zmRead);
  // With subfolders off, the entry lands as a.txt directly in C:\dest\.
  zip.Extract("pkg\\sub\\a.txt", kDest, false);
  EXPECT_EQ(Tree(Dest()), (std::map<std::string, std::string>{{"a.txt", "alpha"}}));
}

TEST_F(ZipFileTest, EscapingNamesRefusedAndNothingWritten) {
  // The names cover parent references, absolute, drive-relative and UNC paths, components of only
  // dots or of dots with spaces, a single-dot component, a tab, byte 7F and a colon.
  const char* names[] = {
      "..\\..\\x",  "../x",      "a\\..\\..\\x", "C:\\x", "C:x",   "/x",       "\\x", "\\\\server\\share\\x",
      "a\\ .. \\x", "a\\...\\x", "a\\.\\x",      "x\ty",  "x\x7F", "a:stream",
  };
  std::vector<ZipEntrySpec> entries;
  for (const char* n : names) entries.push_back({n, "escaped"});
  WriteArchive(BuildZip(entries).bytes);
  // The snapshot covers the whole root, archive included, so a write anywhere in the sandbox would
  // show.
  const auto before = Tree(root_);

  TZipFile zip;
  zip.Open(kArchive, TZipMode::zmRead);
  for (const char* n : names) {
    SCOPED_TRACE(n);
    try {
      zip.Extract(n, kDest, true);
      ADD_FAILURE() << "extracted";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kInvalidArgument);
      // rfind at position 0 checks only for a prefix, so the message may go on after "unsafe
      // name".
      EXPECT_EQ(std::string(e.what()).rfind(std::string(kArchive) + ": entry \"" + n + "\": unsafe name", 0),
                0u)
          << e.what();
    }
  }
  EXPECT_EQ(Tree(root_), before);
  EXPECT_TRUE(fs::is_empty(Dest()));
}

// One row per kind of damage. `stage` says where the reader must notice it: the validity test, Open or
// Extract. An Extract failure must leave the old target untouched and no temporary file behind.
enum class Stage { kIsValid, kOpen, kExtract };

// One damage case: the entries to build, a change applied to the built layout, the stage at which
// reading must fail, and the expected error kind and message.
struct DamageCase {
  const char* what;
  std::vector<ZipEntrySpec> entries;
  std::function<void(ZipLayout&)> damage;
  Stage stage;
  ErrorKind kind;
  std::string message;  // the message after the archive's name and ": "
  bool zip64 = false;   // built with zip64 records
};

TEST_F(ZipFileTest, DamagedArchives) {
  using namespace zip;
  const std::vector<ZipEntrySpec> stored = {{"a\\b.txt", "stored content", kMethodStored}};
  const std::vector<ZipEntrySpec> deflated = {{"a\\b.txt", Text(5000)}};
  // Gives the offset of a field within the first entry's central header; the field offsets come
  // from zip_format.h.
  auto central = [](ZipLayout& z, size_t field) { return z.central[0] + field; };
  const DamageCase cases[] = {
      {"wrong CRC, stored", stored, [&](ZipLayout& z) { z.bytes[central(z, kCentralCrc)] ^= 1; },
       Stage::kExtract, ErrorKind::kCorrupt, "entry \"a\\b.txt\": CRC-32 mismatch"},
      {"wrong CRC, deflate", deflated, [&](ZipLayout& z) { z.bytes[central(z, kCentralCrc) + 3] ^= 0x80; },
       Stage::kExtract, ErrorKind::kCorrupt, "entry \"a\\b.txt\": CRC-32 mismatch"},
      {"data changed under a right CRC", stored, [&](ZipLayout& z) { z.bytes[z.data[0]] ^= 0x20; },
       Stage::kExtract, ErrorKind::kCorrupt, "entry \"a\\b.txt\": CRC-32 mismatch"},
      {"stream cut short", deflated,
       [&](ZipLayout& z) {
         const size_t at = central(z, kCentralCompressedSize);
         // The compressed size becomes ten bytes fewer than the stream needs, so inflation runs
         // out of input before the stream ends.
         SetFixed32LE(z.bytes, at, GetFixed32LE(z.bytes, at) - 10);
       },
       Stage::kExtract, ErrorKind::kCorrupt, "entry \"a\\b.txt\": compressed data cut short"},
      {"bad compressed data", deflated, [&](ZipLayout& z) { z.bytes[z.data[0]] = '\xFF'; }, Stage::kExtract,
       ErrorKind::kCorrupt, "entry \"a\\b.txt\": bad compressed data"},
      {"declared size too large", deflated,
       [&](ZipLayout& z) { SetFixed32LE(z.bytes, central(z, kCentralUncompressedSize), 5001); },
       Stage::kExtract, ErrorKind::kCorrupt, "entry \"a\\b.txt\": data shorter than its declared size"},
      {"declared size too small", deflated,
       [&](ZipLayout& z) { SetFixed32LE(z.bytes, central(z, kCentralUncompressedSize), 4999); },
       Stage::kExtract, ErrorKind::kCorrupt, "entry \"a\\b.txt\": data longer than its declared size"},
      {"stored sizes differ", stored,
       [&](ZipLayout& z) { SetFixed32LE(z.bytes, central(z, kCentralUncompressedSize), 15); },
       Stage::kExtract, ErrorKind::kCorrupt, "entry \"a\\b.txt\": stored entry with differing sizes"},
      {"compressed size past the directory", stored,
       [&](ZipLayout& z) {
         // Both sizes get the same large value, so the stored-size check passes and only the range
         // check is left to fail.
         SetFixed32LE(z.bytes, central(z, kCentralCompressedSize), 0x7FFFFFF0);
         SetFixed32LE(z.bytes, central(z, kCentralUncompressedSize), 0x7FFFFFF0);
       },
       Stage::kExtract, ErrorKind::kCorrupt, "entry \"a\\b.txt\": data outside the archive"},
      {"local header offset past the directory", stored,
       [&](ZipLayout& z) { SetFixed32LE(z.bytes, central(z, kCentralLocalHeaderOffset), z.directory - 10); },
       Stage::kExtract, ErrorKind::kCorrupt, "entry \"a\\b.txt\": local header outside the archive"},
      {"local name length past the directory", stored,
       [&](ZipLayout& z) { SetFixed16LE(z.bytes, z.local[0] + kLocalNameLength, 0xFFFF); }, Stage::kExtract,
       ErrorKind::kCorrupt, "entry \"a\\b.txt\": local header outside the archive"},
      {"bad local header signature", stored, [&](ZipLayout& z) { z.bytes[z.local[0]] = 'X'; },
       Stage::kExtract, ErrorKind::kCorrupt, "entry \"a\\b.txt\": bad local header"},
      {"encrypted", stored,
       [&](ZipLayout& z) { SetFixed16LE(z.bytes, central(z, kCentralFlags), kFlagEncrypted); },
       Stage::kExtract, ErrorKind::kUnsupported, "entry \"a\\b.txt\": encrypted entries are not supported"},
      {"unknown method", stored, [&](ZipLayout& z) { SetFixed16LE(z.bytes, central(z, kCentralMethod), 12); },
       Stage::kExtract, ErrorKind::kUnsupported,
       "entry \"a\\b.txt\": compression method 12 is not supported"},
      {"central directory cut short", stored, [&](ZipLayout& z) { z.bytes.erase(z.end - 5, 5); },
       Stage::kOpen, ErrorKind::kCorrupt, "central directory truncated"},
      {"more entries than the directory holds", stored,
       [&](ZipLayout& z) {
         // Both counts claim two entries while the directory holds one header.
         SetFixed16LE(z.bytes, z.end + kEndEntries, 2);
         SetFixed16LE(z.bytes, z.end + kEndEntriesOnDisk, 2);
       },
       Stage::kOpen, ErrorKind::kCorrupt, "central directory truncated"},
      {"directory offset past its end record", stored,
       [&](ZipLayout& z) { SetFixed32LE(z.bytes, z.end + kEndDirectoryOffset, z.end + 1); }, Stage::kOpen,
       ErrorKind::kCorrupt, "central directory outside the archive"},
      {"bad central header signature", stored, [&](ZipLayout& z) { z.bytes[z.central[0] + 3] = 9; },
       Stage::kOpen, ErrorKind::kCorrupt, "entry 1: bad central directory header"},
      {"flagged name that is no UTF-8",
       {{"\xC5(.txt", "x", kMethodStored, kFlagUtf8Name}},
       [](ZipLayout&) {},
       Stage::kOpen,
       ErrorKind::kCorrupt,
       "entry 1: name is not valid UTF-8"},
      {"multi-part archive", stored, [&](ZipLayout& z) { SetFixed16LE(z.bytes, z.end + kEndDisk, 1); },
       Stage::kOpen, ErrorKind::kUnsupported, "multi-part archives are not supported"},
      {"zip64 end record damaged", stored,
       [&](ZipLayout& z) { z.bytes[z.end - kZip64LocatorSize - kZip64EndRecordSize] = 'X'; }, Stage::kOpen,
       ErrorKind::kCorrupt, "bad zip64 end record", true},
      {"zip64 end record offset past the locator", stored,
       [&](ZipLayout& z) { SetFixed32LE(z.bytes, z.end - kZip64LocatorSize + kLocatorRecordOffset, z.end); },
       Stage::kOpen, ErrorKind::kCorrupt, "zip64 end record outside the archive", true},
      {"zip64 extra field missing", stored,
       [&](ZipLayout& z) { SetFixed16LE(z.bytes, central(z, kCentralExtraLength), 0); }, Stage::kOpen,
       ErrorKind::kCorrupt, "entry \"a\\b.txt\": bad zip64 extra field", true},
      {"no end record", stored, [&](ZipLayout& z) { z.bytes.resize(z.end); }, Stage::kIsValid,
       ErrorKind::kCorrupt, "no end-of-central-directory record"},
      {"end record cut short", stored, [&](ZipLayout& z) { z.bytes.resize(z.bytes.size() - 1); },
       Stage::kIsValid, ErrorKind::kCorrupt, "no end-of-central-directory record"},
      {"comment longer than the file", stored,
       [&](ZipLayout& z) { SetFixed16LE(z.bytes, z.end + kEndCommentLength, 1); }, Stage::kIsValid,
       ErrorKind::kCorrupt, "no end-of-central-directory record"},
  };

  // Each case rebuilds the archive and puts an old a/b.txt at the target, so a failed Extract must
  // leave "old" in place and no temporary file.
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    ZipOptions options;
    options.zip64 = c.zip64;
    ZipLayout z = BuildZip(c.entries, options);
    c.damage(z);
    WriteArchive(z.bytes);
    fs::remove_all(Dest());
    WriteFile(Dest() / "a" / "b.txt", "old");
    const auto before = Tree(Dest());

    // IsValid is false only in the cases that damage the end record; every other case must pass it
    // and fail later.
    ASSERT_EQ(TZipFile::IsValid(kArchive), c.stage != Stage::kIsValid);
    TZipFile zip;
    try {
      // In kIsValid cases Open must throw as well, with the same message. An Open that succeeds
      // where an earlier stage is expected stops at the ASSERT_EQ.
      zip.Open(kArchive, TZipMode::zmRead);
      ASSERT_EQ(c.stage, Stage::kExtract) << "opened";
      zip.Extract(zip.FileNames().at(0), kDest, true);
      ADD_FAILURE() << "extracted";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), c.kind);
      EXPECT_EQ(std::string(e.what()), std::string(kArchive) + ": " + c.message);
    }
    // Close is called after a failed Open as well as after a successful one.
    zip.Close();
    EXPECT_EQ(Tree(Dest()), before);
  }
}

TEST_F(ZipFileTest, OverlappingEntriesRefused) {
  using namespace zip;
  // Three entries of 64 KiB of zeros, a few dozen bytes each when packed.
  const std::string zeros(64 * 1024, '\0');
  const std::vector<ZipEntrySpec> three = {{"e0", zeros}, {"e1", zeros}, {"e2", zeros}};
  struct Case {
    const char* what;
    std::function<void(ZipLayout&)> damage;
    Stage stage;
    std::string message;  // after the archive's name and ": "
  } cases[] = {
      // A small archive that would write without end: every entry's directory header names the first one's
      // local header.
      {"entries sharing one local header",
       [](ZipLayout& z) {
         // Headers of e1 and e2 both point at e0's local header, so the same data would be written
         // three times.
         for (size_t i = 1; i < 3; ++i)
           SetFixed32LE(z.bytes, z.central[i] + kCentralLocalHeaderOffset, z.local[0]);
       },
       Stage::kOpen, "entry \"e1\": data overlap entry \"e0\""},
      {"a local header inside another entry's data",
       [](ZipLayout& z) { SetFixed32LE(z.bytes, z.central[0] + kCentralLocalHeaderOffset, z.data[1] + 2); },
       Stage::kOpen, "entry \"e0\": data overlap entry \"e1\""},
      {"a compressed size as long as header and data",
       [](ZipLayout& z) {
         // e0 is named "e0", so its local header takes 30 + 2 = 32 bytes. A size of local[1] -
         // local[0] is therefore 32 bytes longer than e0's data and ends 32 bytes past e1's local
         // header.
         SetFixed32LE(z.bytes, z.central[0] + kCentralCompressedSize, z.local[1] - z.local[0]);
       },
       Stage::kOpen, "entry \"e1\": data overlap entry \"e0\""},
      // The directory alone cannot tell these: the local header places the data.
      {"a compressed size one byte into the next entry",
       [](ZipLayout& z) {
         // The data now ends one byte past e1's local header. Open cannot tell this, because the
         // local header's own name and extra lengths decide where the data starts.
         SetFixed32LE(z.bytes, z.central[0] + kCentralCompressedSize, z.local[1] - z.data[0] + 1);
       },
       Stage::kExtract, "entry \"e0\": data overlap the next entry"},
      {"a local extra field pushing the data into the next entry",
       [](ZipLayout& z) { SetFixed16LE(z.bytes, z.local[0] + kLocalExtraLength, 8); }, Stage::kExtract,
       "entry \"e0\": data overlap the next entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipLayout z = BuildZip(three);
    c.damage(z);
    WriteArchive(z.bytes);
    fs::remove_all(Dest());
    fs::create_directories(Dest());
    ASSERT_TRUE(TZipFile::IsValid(kArchive));
    TZipFile zip;
    try {
      zip.Open(kArchive, TZipMode::zmRead);
      ASSERT_EQ(c.stage, Stage::kExtract) << "opened";
      zip.Extract("e0", kDest, true);
      ADD_FAILURE() << "extracted";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kCorrupt);
      EXPECT_EQ(std::string(e.what()), std::string(kArchive) + ": " + c.message);
    }
    // Nothing, not even a temporary file, may remain in Dest.
    EXPECT_TRUE(fs::is_empty(Dest()));
  }
  // Entries laid end to end, and empty ones, touch without overlapping.
  WriteArchive(
      BuildZip({{"a", ""}, {"b", "", kMethodStored}, {"c", zeros}, {"d", "x", kMethodStored}}).bytes);
  fs::remove_all(Dest());
  ExtractAll();
  EXPECT_EQ(Tree(Dest()).size(), 4u);
}

TEST_F(ZipFileTest, DamagedEntryInTheMiddleKeepsEarlierEntriesAndItsTarget) {
  ZipLayout z =
      BuildZip({{"pkg\\one.txt", "one"}, {"pkg\\two.txt", Text(3000)}, {"pkg\\three.txt", "three"}});
  // Flipping one CRC bit spoils only the middle entry.
  z.bytes[z.central[1] + zip::kCentralCrc] ^= 1;
  WriteArchive(z.bytes);
  WriteFile(Dest() / "pkg" / "two.txt", "old two");

  TZipFile zip;
  zip.Open(kArchive, TZipMode::zmRead);
  std::string error;
  try {
    // The loop stops at the first exception, so three.txt is never tried while one.txt stays
    // written.
    for (const std::string& name : zip.FileNames()) zip.Extract(name, kDest, true);
  } catch (const Error& e) {
    error = e.what();
  }
  zip.Close();
  EXPECT_EQ(error, std::string(kArchive) + ": entry \"pkg\\two.txt\": CRC-32 mismatch");
  // two.txt keeps its old content "old two".
  EXPECT_EQ(Tree(Dest()),
            (std::map<std::string, std::string>{{"pkg/one.txt", "one"}, {"pkg/two.txt", "old two"}}));
}

// The reader keeps its inflation state and folders from one entry to the next: an entry that fails midway
// leaves nothing behind for the next one.
TEST_F(ZipFileTest, EntriesAfterAFailedInflationExtractWhole) {
  const std::string text = Text(5000);
  std::string garbled = zip::testing::RawDeflate(text);
  // One byte in the middle of the stream is flipped, while the entry's CRC and sizes still
  // describe `text`.
  garbled[garbled.size() / 2] ^= 0x55;
  ZipLayout z = BuildZip({{"cut.txt", text},
                          {"a.txt", Text(6000, 'a')},
                          {"garbled.txt", text, zip::kMethodDeflate, 0, garbled},
                          {"b.txt", Text(7000, 'b')}});
  SetFixed32LE(z.bytes, z.central[0] + zip::kCentralUncompressedSize, 100);  // stops inflation at 100 bytes
  WriteArchive(z.bytes);

  TZipFile zip;
  zip.Open(kArchive, TZipMode::zmRead);
  // Each failure is caught so that later entries still run. Only a.txt and b.txt may end up in
  // Dest; cut.txt and garbled.txt must leave nothing.
  for (const std::string& name : zip.FileNames()) {
    try {
      zip.Extract(name, kDest, true);
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kCorrupt) << e.what();
    }
  }
  zip.Close();
  EXPECT_EQ(Tree(Dest()),
            (std::map<std::string, std::string>{{"a.txt", Text(6000, 'a')}, {"b.txt", Text(7000, 'b')}}));
}

// More folders than the reader holds open at a time, visited in turns; none is left open after Close.
TEST_F(ZipFileTest, ManyFoldersInTurns) {
  std::vector<ZipEntrySpec> entries;
  std::map<std::string, std::string> want;
  // There are 150 folders, each visited twice, so every folder comes back only after the other
  // 149.
  for (int round = 0; round < 2; ++round) {
    for (int f = 0; f < 150; ++f) {
      const std::string name = "f" + std::to_string(f) + "/" + std::to_string(round) + ".txt";
      entries.push_back({name, name});
      want[name] = name;
    }
  }
  WriteArchive(BuildZip(entries).bytes);
  auto open_descriptors = [] {
    // Counts this process's open descriptors through Linux /proc; the iterator's own descriptor is
    // counted in both calls alike.
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  const auto before = open_descriptors();
  ExtractAll();
  // An unchanged count after Close means no folder or file stayed open.
  EXPECT_EQ(open_descriptors(), before);
  EXPECT_EQ(Tree(Dest()), want);
}

// A link in the place of a target is replaced, not written through, whether what it points to exists or not.
TEST_F(ZipFileTest, LinkInTheTargetsPlaceIsReplaced) {
  WriteFile(root_ / "outside.txt", "outside");
  fs::create_directories(Dest() / "pkg");
  // One link points at an existing file outside Dest, the other at a file that does not exist.
  fs::create_symlink(root_ / "outside.txt", Dest() / "pkg" / "a.txt");
  fs::create_symlink(root_ / "missing.txt", Dest() / "pkg" / "b.txt");
  WriteArchive(BuildZip({{"pkg\\a.txt", "alpha"}, {"pkg\\b.txt", "bravo"}}).bytes);
  ExtractAll();
  EXPECT_EQ(Tree(Dest()),
            (std::map<std::string, std::string>{{"pkg/a.txt", "alpha"}, {"pkg/b.txt", "bravo"}}));
  EXPECT_FALSE(fs::is_symlink(Dest() / "pkg" / "a.txt"));
  EXPECT_FALSE(fs::is_symlink(Dest() / "pkg" / "b.txt"));
  // Nothing was written through either link: missing.txt never appears and outside.txt keeps its
  // content.
  EXPECT_FALSE(fs::exists(root_ / "missing.txt"));
  std::ifstream in(root_ / "outside.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "outside");
}

TEST_F(ZipFileTest, FilesThatAreNoArchive) {
  // Plain text and an empty file are not archives. IsValid returns false for them rather than
  // throwing.
  WriteArchive("just some text, no archive at all");
  EXPECT_FALSE(TZipFile::IsValid(kArchive));
  WriteArchive("");
  EXPECT_FALSE(TZipFile::IsValid(kArchive));

  // A missing file, a folder and the unmapped drive Q: must each throw a kIo error starting
  // "<path>: cannot open".
  for (const std::string& path :
       {std::string("C:\\tmp\\missing.zip"), std::string("C:\\tmp"), std::string("Q:\\packages.zip")}) {
    SCOPED_TRACE(path);
    try {
      TZipFile::IsValid(path);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kIo);
      EXPECT_EQ(std::string(e.what()).rfind(path + ": cannot open", 0), 0u) << e.what();
    }
  }
}

TEST_F(ZipFileTest, CloseAndCallsOnAFailedOpen) {
  TZipFile zip;
  // Close on an object that was never opened must not throw.
  zip.Close();  // never opened
  EXPECT_THROW(zip.Open("C:\\tmp\\missing.zip", TZipMode::zmRead), Error);
  zip.Close();
  EXPECT_EQ(zip.FileCount(), 0);
  try {
    // Extract without an open archive is an invalid argument, not an I/O error.
    zip.Extract("a.txt", kDest, true);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kInvalidArgument);
  }

  WriteArchive(BuildZip({{"a.txt", "alpha"}}).bytes);
  zip.Open(kArchive, TZipMode::zmRead);
  try {
    // An unknown name gives kNotFound with the exact message.
    zip.Extract("b.txt", kDest, true);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kNotFound);
    EXPECT_EQ(std::string(e.what()), std::string(kArchive) + ": entry \"b.txt\": not in the archive");
  }
}

TEST_F(ZipFileTest, UnwritableTargetFailsCleanly) {
  // A folder where the file should go: the rename cannot replace it, and the temporary file goes away.
  fs::create_directories(Dest() / "a.txt");
  // A file where a folder should go.
  WriteFile(Dest() / "f", "file");
  WriteArchive(BuildZip({{"a.txt", "alpha"}, {"f\\b.txt", "bravo"}}).bytes);
  // Here `before` holds only "f", since the folder a.txt is not a regular file; after both
  // failures no new or temporary file may appear.
  const auto before = Tree(Dest());
  TZipFile zip;
  zip.Open(kArchive, TZipMode::zmRead);
  for (const char* name : {"a.txt", "f\\b.txt"}) {
    SCOPED_TRACE(name);
    try {
      zip.Extract(name, kDest, true);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kIo);
      EXPECT_EQ(std::string(e.what()).rfind(std::string(kArchive) + ": entry \"" + name + "\": cannot", 0),
                0u)
          << e.what();
    }
  }
  EXPECT_EQ(Tree(Dest()), before);
}

// A file that another program holds open is not replaced: the extraction fails and the holder keeps working
// on the file that has the name.
TEST_F(ZipFileTest, TargetHeldOpenByAnotherProcessIsNotReplaced) {
  WriteFile(Dest() / "pkg" / "dodatki.mdb", "installed");
  WriteArchive(BuildZip({{"pkg\\dodatki.mdb", "package"}, {"pkg\\a.txt", "alpha"}}).bytes);
  const std::string held = (Dest() / "pkg" / "dodatki.mdb").string();
  // The holder is another process, whose pid is used below, keeping the file open for writing
  // until Stop.
  auto holder = test_support::HoldOpen(held, /*write=*/true);
  ASSERT_NE(holder, nullptr);

  TZipFile zip;
  zip.Open(kArchive, TZipMode::zmRead);
  try {
    zip.Extract("pkg\\dodatki.mdb", kDest, true);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kIo);
    EXPECT_EQ(std::string(e.what()), std::string(kArchive) +
                                         ": entry \"pkg\\dodatki.mdb\": cannot replace \"C:\\dest\\pkg\\"
                                         "dodatki.mdb\": another program has it open");
  }
  zip.Extract("pkg\\a.txt", kDest, true);  // the files nobody holds are written as usual
  zip.Close();
  EXPECT_EQ(Tree(Dest()),
            (std::map<std::string, std::string>{{"pkg/a.txt", "alpha"}, {"pkg/dodatki.mdb", "installed"}}));
  // The holder's descriptor 3 must still be the file at `held`; a rename over that name would have
  // broken the match.
  EXPECT_TRUE(fs::equivalent("/proc/" + std::to_string(holder->pid()) + "/fd/3", held));

  holder->Stop();
  ExtractAll();
  // Once the holder has stopped, the same extraction replaces the file.
  EXPECT_EQ(Tree(Dest())["pkg/dodatki.mdb"], "package");
}

// Temporary files left by a writer that no longer runs (a crash, a cut) go when an extraction next writes
// into their folder; those of a writer still at work, and other files, stay.
TEST_F(ZipFileTest, LeftoverTemporaryFilesOfWritersThatAreGoneAreRemoved) {
  // This child sleeps for 30 seconds, giving a pid that is still running during the extraction.
  test_support::ChildProcess live("/bin/sleep", {"sleep", "30"});
  ASSERT_GT(live.pid(), 0);
  // This child exits at once and is reaped, so its pid no longer names a running process.
  const pid_t dead = fork();
  // _exit keeps the child from running the parent's exit handlers and flushing copied stream
  // buffers.
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  // Gives names of the form ".quillark-<pid>-<n>.part", the only form that may be removed, and
  // only when its pid is not running.
  auto part = [](pid_t pid, int n) {
    return ".quillark-" + std::to_string(pid) + "-" + std::to_string(n) + ".part";
  };
  const std::map<std::string, bool> files = {
      // name, whether it goes
      {"pkg/" + part(dead, 7), true},
      {"pkg/" + part(getpid(), 99), true},  // our id, from an earlier process: we hold none between entries
      {"pkg/tex/" + part(dead, 8), true},
      {"pkg/" + part(live.pid(), 3), false},
      {"pkg/.quillark-x-1.part", false},
      {"pkg/.quillark-" + std::to_string(dead) + ".part", false},
      {"pkg/" + part(dead, 9) + ".txt", false},
      {"pkg/model.part", false},
      {"elsewhere/" + part(dead, 1), false},  // no entry is written there
  };
  // Every leftover is written first with the content "left".
  for (const auto& [name, goes] : files) WriteFile(Dest() / name, "left");
  WriteArchive(BuildZip({{"pkg\\a.txt", "alpha"}, {"pkg\\tex\\b.jpg", "bravo"}}).bytes);
  ExtractAll();

  // A file must be gone exactly when it is marked true, and be kept otherwise.
  for (const auto& [name, goes] : files) EXPECT_EQ(fs::exists(Dest() / name), !goes) << name;
  EXPECT_EQ(Tree(Dest())["pkg/a.txt"], "alpha");
}

}  // namespace
}  // namespace quillark
