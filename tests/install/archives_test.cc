#include <string>
#include <vector>

#include "common/error.h"
#include "startup_fixture.h"

namespace quillark {
namespace {

class ArchivesTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    // As the start-up sequence sets them before it unpacks.
    filePackageZip = "packages.zip";
    fileModelsZip = "models.zip";
    fileMaterialsZip = "db_materials.zip";
  }
};

constexpr const char* kTmp = "C:\\inst\\tmp\\";

// Names "e0" .. "e<n-1>".
std::vector<std::string> Entries(int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("e" + std::to_string(i));
  return names;
}

TEST_F(ArchivesTest, GaugeFollowsTheEntriesWithTiesToEven) {
  struct Case {
    int entries;
    std::vector<int> shown;  // every value the gauge repaints with, the final MaxValue included
  };
  const Case cases[] = {
      {9, {0, 12, 25, 38, 50, 62, 75, 88, 100}},  // 12.5 -> 12, 37.5 -> 38, 62.5 -> 62, 87.5 -> 88
      {4, {0, 33, 67, 100}},
      {1, {0, 100}},  // 0 / 0 is no number and counts as 0; the end sets MaxValue
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.entries) + " entries");
    Write("in/a.zip", ZipOf(Entries(c.entries)));
    form().gauge.SetProgress(1);  // a value none of the cases shows, so that the first 0 repaints
    backend_.ClearShown();
    form().infoBox.Lines().Clear();

    EXPECT_TRUE(form().ExtractFilesFromZip("C:\\in\\a.zip", "C:\\out\\"));
    EXPECT_EQ(backend_.Shown(), c.shown);
    EXPECT_EQ(form().gauge.Progress(), 100);
    std::vector<std::string> expected = {"maxFiles = " + std::to_string(c.entries - 1)};
    for (const std::string& n : Entries(c.entries)) expected.push_back(n);
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(Read("out/e0"), "content of e0");
  }
}

TEST_F(ArchivesTest, EmptyArchiveLogsMinusOneAndEndsAtMaxValue) {
  Write("in/empty.zip", ZipOf({}));
  EXPECT_TRUE(form().ExtractFilesFromZip("C:\\in\\empty.zip", "C:\\out\\"));
  EXPECT_EQ(Lines(), std::vector<std::string>{"maxFiles = -1"});
  EXPECT_EQ(form().gauge.Progress(), 100);
  EXPECT_FALSE(Exists("out"));
}

TEST_F(ArchivesTest, SkipsOnlyThePackageFoldersTopLevelTextAndPicture) {
  packageName = "Pak";
  Write("in/m.zip",
        ZipOf({"Pak\\dodatki.mdb", "Pak\\tex\\t.jpg", "pak.txt", "Pak.txt", "Pak\\Pak.txt", "Pak.jpg"}));
  Write("out/Pak/dodatki.mdb", "old");  // replaced
  form().gauge.SetProgress(1);
  backend_.ClearShown();

  EXPECT_TRUE(form().ExtractFilesFromZip("C:\\in\\m.zip", "C:\\out\\"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"maxFiles = 5", "Pak\\dodatki.mdb", "Pak\\tex\\t.jpg",
                                               "pak.txt", "Pak\\Pak.txt"}));
  // Skipped entries keep their place in the count and move nothing; the last extracted one (index 4 of 5,
  // 80) stands until the end sets MaxValue.
  EXPECT_EQ(backend_.Shown(), (std::vector<int>{0, 20, 40, 80, 100}));
  EXPECT_EQ(Read("out/Pak/dodatki.mdb"), "content of Pak\\dodatki.mdb");
  EXPECT_TRUE(Exists("out/Pak/tex/t.jpg"));
  EXPECT_TRUE(Exists("out/pak.txt"));  // another case is another name
  EXPECT_TRUE(Exists("out/Pak/Pak.txt"));
  EXPECT_FALSE(Exists("out/Pak.txt"));
  EXPECT_FALSE(Exists("out/Pak.jpg"));
}

TEST_F(ArchivesTest, WithNoPackageFolderKnownBareExtensionsAreSkipped) {
  Write("in/p.zip", ZipOf({".jpg", "install.jpg", ".txt"}));
  EXPECT_TRUE(form().ExtractFilesFromZip("C:\\in\\p.zip", "C:\\out\\"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"maxFiles = 2", "install.jpg"}));
  EXPECT_FALSE(Exists("out/.jpg"));
  EXPECT_FALSE(Exists("out/.txt"));
}

TEST_F(ArchivesTest, DamagedEntryStopsWithItsMessageAndKeepsWhatCameBefore) {
  zip::testing::ZipLayout z = BuildZip({{"a", "first"}, {"b", "second"}, {"c", "third"}});
  // A wrong CRC-32 for "b", in both its headers.
  z.bytes[z.local[1] + 14] ^= 0x55;
  z.bytes[z.central[1] + 16] ^= 0x55;
  Write("in/d.zip", z.bytes);
  form().gauge.SetProgress(1);
  backend_.ClearShown();

  EXPECT_FALSE(form().ExtractFilesFromZip("C:\\in\\d.zip", "C:\\out\\"));
  EXPECT_EQ(Read("out/a"), "first");
  EXPECT_FALSE(Exists("out/b"));
  EXPECT_FALSE(Exists("out/c"));
  EXPECT_EQ(backend_.Shown(), std::vector<int>{0});  // the last value set stays
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "maxFiles = 2");
  EXPECT_EQ(lines[1], "a");
  // The reader's own text, with nothing before it.
  EXPECT_EQ(lines[2].rfind("C:\\in\\d.zip: entry \"b\"", 0), 0u) << lines[2];
  EXPECT_EQ(Label(), lines[2]);
}

TEST_F(ArchivesTest, NonArchiveIsFalseSilentlyAndUnopenableFileRaises) {
  Write("inst/tmp/packages.zip", "plain text, no archive\r\n");
  form().gauge.SetProgress(1);
  backend_.ClearShown();
  EXPECT_FALSE(form().ExtractFilesFromZip(std::string(kTmp) + "packages.zip", kTmp));
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(Label(), "");
  EXPECT_TRUE(backend_.Shown().empty());
  EXPECT_EQ(form().gauge.Progress(), 1);

  // The validity test stands outside the guard: its error goes to the caller.
  EXPECT_THROW(form().ExtractFilesFromZip("C:\\in\\missing.zip", "C:\\out\\"), Error);
  EXPECT_THROW(form().GetSubFoldersListFromZip("C:\\in\\missing.zip"), Error);
}

TEST_F(ArchivesTest, PackageFolderIsATopFolderHoldingDodatkiMdbNamedWithBackslash) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> folders;
  };
  const Case cases[] = {
      {{"F.txt", "F\\a.jpg", "F\\dodatki.mdb", "F\\tex\\t.jpg"}, {"F"}},
      {{"F\\sub\\dodatki.mdb"}, {}},
      {{"dodatki.mdb"}, {}},
      {{"\\dodatki.mdb"}, {}},
      {{"F\\Dodatki.mdb"}, {}},
      {{"F/dodatki.mdb"}, {}},
      {{"F\\dodatki.mdb.bak", "F\\other.mdb"}, {}},
      {{"F\\dodatki.mdb", "G\\dodatki.mdb"}, {"F", "G"}},
      {{"F\\dodatki.mdb", "F\\dodatki.mdb"}, {"F", "F"}},  // repeats stay
      // Names that would lead the database paths out of the host's "dodatki" folder.
      {{"..\\dodatki.mdb", ".\\dodatki.mdb", "a/b\\dodatki.mdb", "C:\\dodatki.mdb"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    form().infoBox.Lines().Clear();
    Write("in/models.zip", ZipOf(c.names));
    EXPECT_EQ(form().GetSubFoldersListFromZip("C:\\in\\models.zip"), c.folders);
    std::vector<std::string> expected;
    for (const std::string& f : c.folders) expected.push_back("Znaleziono podkatalog w ZIP : `" + f + "`");
    EXPECT_EQ(Lines(), expected);
  }
}

TEST_F(ArchivesTest, APackageFolderIsFoundExactlyWhenItsModelsCanBeUnpacked) {
  // One rule for folder names: the search offers no package folder that the extraction then refuses.
  struct Case {
    std::string folder;
    bool safe;
  };
  const Case cases[] = {
      {"Meble", true},
      {"x.", true},
      {" x ", true},
      {".hidden", true},
      {".", false},
      {"..", false},
      {"...", false},
      {". .", false},
      {" ", false},
      {"a\x01"
       "b",
       false},
      {"a\x7F", false},
      {"a:b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("folder \"" + c.folder + "\"");
    form().infoBox.Lines().Clear();
    std::filesystem::remove_all(Host("out"));
    Write("in/models.zip", ZipOf({c.folder + ".txt", c.folder + "\\dodatki.mdb", c.folder + "\\m.jpg"}));
    const std::vector<std::string> found = form().GetSubFoldersListFromZip("C:\\in\\models.zip");
    EXPECT_EQ(found, c.safe ? std::vector<std::string>{c.folder} : std::vector<std::string>{});
    EXPECT_EQ(form().ExtractFilesFromZip("C:\\in\\models.zip", "C:\\out\\"), c.safe);
  }
}

TEST_F(ArchivesTest, OverlappingEntriesAreRefusedBeforeAnythingIsWritten) {
  // A hundred directory entries sharing one local entry of a megabyte of zeros: a small archive that would
  // write a hundred megabytes.
  zip::testing::ZipLayout one = BuildZip({{"bomb\\e0.bin", std::string(1 << 20, '\0')}});
  const std::string central(one.bytes.begin() + one.directory, one.bytes.begin() + one.end);
  std::string bytes = one.bytes.substr(0, one.directory);
  for (int i = 0; i < 100; ++i) bytes += central;
  std::string end = one.bytes.substr(one.end);
  zip::testing::SetFixed16LE(end, zip::kEndEntriesOnDisk, 100);
  zip::testing::SetFixed16LE(end, zip::kEndEntries, 100);
  zip::testing::SetFixed32LE(end, zip::kEndDirectorySize, static_cast<uint32_t>(100 * central.size()));
  Write("in/bomb.zip", bytes + end);

  EXPECT_FALSE(form().ExtractFilesFromZip("C:\\in\\bomb.zip", "C:\\out\\"));
  // The archive routine's usual message: the reader's text alone, at level 1.
  EXPECT_EQ(Lines(), std::vector<std::string>{"C:\\in\\bomb.zip: entry \"bomb\\e0.bin\": data overlap entry "
                                              "\"bomb\\e0.bin\""});
  EXPECT_EQ(Label(), Lines().back());
  EXPECT_FALSE(Exists("out"));
}

TEST_F(ArchivesTest, FolderListOfADamagedArchiveIsEmptyWithItsMessage) {
  Write("in/bad.zip", "not an archive");
  EXPECT_TRUE(form().GetSubFoldersListFromZip("C:\\in\\bad.zip").empty());
  EXPECT_EQ(Lines(), std::vector<std::string>{"Plik jest uszkodzony lub zawiera błędy!"});

  // An end record whose directory lies outside the file: valid for the test, refused when opened.
  zip::testing::ZipLayout z = BuildZip({{"F\\dodatki.mdb", "x"}});
  zip::testing::SetFixed32LE(z.bytes, z.end + 16, 0x7FFFFFF0);
  Write("in/cut.zip", z.bytes);
  form().infoBox.Lines().Clear();
  EXPECT_TRUE(form().GetSubFoldersListFromZip("C:\\in\\cut.zip").empty());
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Label(), Lines()[0]);
  EXPECT_NE(Label().find("cut.zip"), std::string::npos);
}

TEST_F(ArchivesTest, SearchPackagesMessagesAndResults) {
  const std::string missing = "Brak pliku paczki : `C:\\inst\\tmp\\packages.zip`";
  struct Case {
    const char* what;
    bool package;
    std::string models;  // content of models.zip; empty: no such file
    bool result;
    std::string package_name;
    std::vector<std::string> lines;  // after the opening lines
  };
  const Case cases[] = {
      {"no package copy", false, ZipOf({"F\\dodatki.mdb"}), false, "", {missing}},
      {"one package folder",
       true,
       ZipOf({"F.txt", "F\\dodatki.mdb"}),
       true,
       "F",
       {"Znaleziono podkatalog w ZIP : `F`"}},
      {"no models archive", true, "", true, "", {}},
      {"two folders",
       true,
       ZipOf({"F\\dodatki.mdb", "G\\dodatki.mdb"}),
       true,
       "",
       {"Znaleziono podkatalog w ZIP : `F`", "Znaleziono podkatalog w ZIP : `G`",
        "Błędna zawartość pliku ZIP! (2 katalogów)", "[ F ] - PAKIET", "[ G ] - PAKIET"}},
      {"models archive damaged",
       true,
       "junk",
       true,
       "",
       {"Plik jest uszkodzony lub zawiera błędy!", "Błędna zawartość pliku ZIP! (0 katalogów)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(Host("inst/tmp"));
    std::filesystem::create_directories(Host("inst/tmp"));
    if (c.package) Write("inst/tmp/packages.zip", ZipOf({"install.jpg"}));
    if (!c.models.empty()) Write("inst/tmp/models.zip", c.models);
    packageName.clear();
    pack = !c.result;
    form().infoBox.Lines().Clear();
    form().InfoLabel.SetCaption("");

    EXPECT_EQ(form().searchPackages(), c.result);
    EXPECT_EQ(pack, c.result);
    EXPECT_EQ(packageName, c.package_name);
    // Install shows its disabled picture first, whatever follows.
    EXPECT_TRUE(form().bnInstallDisable.Visible());
    std::vector<std::string> expected = {"Wyszukiwanie paczek instalacyjnych.", "Blokujemy klawisz INSTALL"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(Lines(), expected);
  }
  // The label ends on the last level-1 line of the damaged case.
  EXPECT_EQ(Label(), "Błędna zawartość pliku ZIP! (0 katalogów)");
}

TEST_F(ArchivesTest, SearchPackagesMakesAMissingWorkFolder) {
  std::filesystem::remove_all(Host("inst/tmp"));
  EXPECT_FALSE(form().searchPackages());
  EXPECT_TRUE(std::filesystem::is_directory(Host("inst/tmp")));
  EXPECT_EQ(Label(), "Brak pliku paczki : `C:\\inst\\tmp\\packages.zip`");
}

}  // namespace
}  // namespace quillark
