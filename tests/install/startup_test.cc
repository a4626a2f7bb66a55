/*
 * Tests of the start-up sequence that one timer tick runs. The tick reads the installer's last 20
 * bytes as an offset and copies every byte from that offset up to the trailer into
 * inst/tmp/packages.zip. It then unpacks the cover pictures and models and runs the package and
 * host searches. Each case writes an executable from image, package, filler and trailer, restarts
 * the window so the work folder is new, fires the tick once, and checks the log, the files and the
 * form. StartupSequenceTest adds the two end states a finished tick may leave: a package found, or
 * the error state.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "startup_fixture.h"

namespace quillark {
namespace {

// 4096 bytes, so that Trailer("4096"), and its hexadecimal forms $1000 and 0x1000, point at the
// first byte of the package.
const std::string kImage = "MZ" + std::string(4094, '\x90');  // the program image: 4096 bytes
// Same bytes as WriteExe's default filler; they lie between the package and the trailer, so every
// copy that starts at the package ends with them.
const std::string kFiller = "\xEF\xBB\xBF";
const std::string kExeLine = "Plik EXE z archiwum: C:\\app\\setup.exe";
const std::string kNoPackage = "Brak danych pakietu ! [packages.zip]";

// Bytes that change at every position, so that a copy that slips shows.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  // Each byte depends on its position alone, so the same n always gives the same bytes and a copy
  // read from the wrong place cannot compare equal by chance on uniform data.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 2654435761u) >> 13);
  return s;
}

// The defaults give the three entries the sequence knows; big is added only to make the package
// large.
struct PackageContents {
  bool install_picture = true;
  bool finish_picture = true;
  bool models = true;
  std::string big = {};  // a stored entry "big.bin" when not empty
};

// Entries go in this fixed order because the log lists names in archive order; models.zip holds
// one folder P, which the package search reports as packageName.
std::string Package(const PackageContents& c = {}) {
  std::vector<ZipEntrySpec> entries;
  if (c.install_picture) entries.push_back({"install.jpg", JpegBytes(40, 30)});
  if (c.finish_picture) entries.push_back({"finish.jpg", JpegBytes(40, 30)});
  if (c.models) entries.push_back({"models.zip", ZipOf({"P.txt", "P\\dodatki.mdb", "P\\tex\\t.jpg"})});
  // Stored keeps the bytes raw, so the package is at least as large as the pattern and the copy
  // crosses block boundaries.
  if (!c.big.empty()) entries.push_back({"big.bin", c.big, zip::kMethodStored});
  return BuildZip(entries).bytes;
}

// True when `want` appears in `lines` in this order, other lines between allowed.
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& want) {
  // Each search starts just past the previous match, so a wanted line given twice needs two lines;
  // an empty want is always true.
  auto at = lines.begin();
  for (const std::string& w : want) {
    at = std::find(at, lines.end(), w);
    if (at == lines.end()) return false;
    ++at;
  }
  return true;
}

std::vector<std::string> Head(const std::vector<std::string>& lines, size_t n) {
  // n is clamped to the log's size, so a short log is compared whole instead of reading past its
  // end.
  return std::vector<std::string>(lines.begin(), lines.begin() + std::min(n, lines.size()));
}

class StartupSequenceTest : public StartupTest {
 protected:
  // The state after a package copy was found and the searches ran.
  void ExpectPackageState() {
    EXPECT_TRUE(form().bnCloseNormal.Visible());
    EXPECT_TRUE(backend_.MessageBoxes().empty());
    EXPECT_FALSE(form().TransparentColor());
    EXPECT_EQ(form().BorderStyle(), bsNone);
    EXPECT_FALSE(form().MasterError.Visible());
    EXPECT_FALSE(form().ActivityIndicator.Visible());
    EXPECT_TRUE(pack);
    EXPECT_TRUE(form().Edit1.Visible());  // the host search ran
    EXPECT_FALSE(Exists("inst/tmp/zip-offset.txt"));
    // A second fire returning false means the timer was switched off after the first tick.
    EXPECT_FALSE(backend_.FireTimer(form().Timer1));  // the sequence runs once
  }
  void ExpectErrorState() {
    EXPECT_TRUE(form().bnCloseNormal.Visible());
    EXPECT_TRUE(backend_.MessageBoxes().empty());
    EXPECT_FALSE(form().TransparentColor());
    // The error state shows a bordered window, where the package state has none.
    EXPECT_EQ(form().BorderStyle(), bsSingle);
    EXPECT_TRUE(form().MasterError.Visible());
    EXPECT_FALSE(form().ActivityIndicator.Visible());
    EXPECT_EQ(Label(), kNoPackage);
    EXPECT_FALSE(pack);
    EXPECT_FALSE(form().Edit1.Visible());
    EXPECT_FALSE(Exists("inst/tmp/packages.zip"));
    EXPECT_FALSE(Exists("inst/tmp/zip-offset.txt"));
  }
};

TEST_F(StartupSequenceTest, TrailerThatParsesCopiesThePackageAndUnpacksIt) {
  // More than one copy block, so that block boundaries are crossed.
  const std::string package = Package({.big = Pattern(2 * 1048576 + 12345)});
  struct Case {
    const char* what;
    std::string trailer;
  };
  const Case cases[] = {
      {"decimal, as shipped", Trailer("4096")},
      {"hexadecimal behind $", Trailer("$1000")},
      {"hexadecimal behind 0x", Trailer("0x1000")},
      {"UTF-8 signature first", "\xEF\xBB\xBF" + std::string(13, ' ') + "4096"},
      {"a NUL ends the text", "4096" + std::string(1, '\0') + "junk after NUL."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A trailer of another length would put the offset's text in the wrong bytes.
    ASSERT_EQ(c.trailer.size(), 20u);
    Restart();
    WriteExe(kImage, package, c.trailer);
    Tick();

    const std::string copy = Read("inst/tmp/packages.zip");
    // The copy runs from the offset up to the trailer, so it is the package followed by the
    // filler.
    EXPECT_EQ(copy.size(), package.size() + kFiller.size());
    EXPECT_TRUE(copy == package + kFiller);  // two megabytes: no printout
    // maxFiles is logged as one less than the entry count: these four entries give 3, the default
    // three give 2.
    EXPECT_EQ(Head(Lines(), 8), (std::vector<std::string>{
                                    kExeLine, "Offset EXE: 4096", "Znaleziono: `packages.zip`",
                                    "maxFiles = 3", "install.jpg", "finish.jpg", "models.zip", "big.bin"}));
    EXPECT_TRUE(InOrder(Lines(), {"big.bin", "Wyszukiwanie paczek instalacyjnych.",
                                  "Blokujemy klawisz INSTALL", "Znaleziono podkatalog w ZIP : `P`"}));
    EXPECT_TRUE(Exists("inst/tmp/install.jpg"));
    EXPECT_TRUE(Exists("inst/tmp/finish.jpg"));
    EXPECT_TRUE(Exists("inst/tmp/models.zip"));
    ASSERT_NE(form().BG.Picture().Graphic(), nullptr);  // the install picture is the cover
    EXPECT_EQ(form().BG.Picture().Graphic()->Width(), 40);
    EXPECT_EQ(packageName, "P");
    ExpectPackageState();
  }
}

TEST_F(StartupSequenceTest, TrailerWithoutAPositiveOffsetLeadsToTheErrorState) {
  struct Case {
    const char* what;
    std::string trailer;
    std::string line;  // the trailer's one line
  };
  // Text that does not parse as a whole logs "Brak zawartego pakietu!"; text that parses to zero
  // or less logs its offset, and $FFFFFFFFFFFFF000 read as a signed 64-bit value is -4096.
  const Case cases[] = {
      {"blank after the digits", Trailer("4096 "), "Brak zawartego pakietu!"},
      {"line break after the digits", Trailer("4096\r\n"), "Brak zawartego pakietu!"},
      {"blanks only", std::string(20, ' '), "Brak zawartego pakietu!"},
      {"tab before the digits", Trailer("\t4096"), "Brak zawartego pakietu!"},
      {"no UTF-8",
       Trailer("\xFF\xFE"
               "4096"),
       "Brak zawartego pakietu!"},
      {"zero", Trailer("0"), "Offset EXE: 0"},
      {"negative", Trailer("-4096"), "Offset EXE: -4096"},
      {"hexadecimal with its top bit set", Trailer("$FFFFFFFFFFFFF000"), "Offset EXE: -4096"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    WriteExe(kImage, Package(), c.trailer);
    Tick();
    // Exactly three lines: after the error line nothing else runs, so no search is logged.
    EXPECT_EQ(Lines(), (std::vector<std::string>{kExeLine, c.line, kNoPackage}));
    ExpectErrorState();
  }
}

TEST_F(StartupSequenceTest, OffsetAtOrPastTheTrailerCopiesOnlyWhatLiesBeforeIt) {
  const std::string package = Package();
  // The trailer starts after the image, the package and the three filler bytes.
  const int64_t trailer_at = static_cast<int64_t>(kImage.size() + package.size() + kFiller.size());
  struct Case {
    int64_t offset;
    std::string copy;
  };
  const Case cases[] = {
      {trailer_at - 1, "\xBF"},  // the last filler byte, nothing of the trailer
      {trailer_at, ""},
      {trailer_at + 1, ""},
      {INT64_MAX, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    Restart();
    WriteExe(kImage, package, Trailer(std::to_string(c.offset)));
    Tick();
    EXPECT_EQ(Read("inst/tmp/packages.zip"), c.copy);
    // The copy is there but holds no archive: nothing is unpacked and the searches go on.
    EXPECT_TRUE(InOrder(Lines(), {kExeLine, "Offset EXE: " + std::to_string(c.offset),
                                  "Znaleziono: `packages.zip`", "Wyszukiwanie paczek instalacyjnych."}));
    EXPECT_FALSE(Exists("inst/tmp/install.jpg"));
    // No install.jpg was unpacked, so there is no cover.
    EXPECT_EQ(form().BG.Picture().Graphic(), nullptr);
    ExpectPackageState();
  }
}

TEST_F(StartupSequenceTest, FillerUpToALongestArchiveCommentIsTolerated) {
  // The end record is looked for within the last 65,557 bytes of the copy, as ZIP readers do.
  for (size_t filler : {size_t{4097}, size_t{65535}}) {
    SCOPED_TRACE(filler);
    Restart();
    WriteExe(kImage, Package(), Trailer("4096"), Pattern(filler));
    Tick();
    EXPECT_TRUE(InOrder(Lines(), {"Znaleziono: `packages.zip`", "maxFiles = 2", "models.zip",
                                  "Znaleziono podkatalog w ZIP : `P`"}));
    EXPECT_TRUE(Exists("inst/tmp/models.zip"));
    EXPECT_EQ(packageName, "P");
    ExpectPackageState();
  }
}

TEST_F(StartupSequenceTest, CopyLeftByAnEarlierRunIsUsedWhenTheTrailerYieldsNothing) {
  // The blank trailer yields no offset, but the copy written below is already in the work folder,
  // so the sequence goes on with it instead of failing.
  WriteExe(kImage, Package(), std::string(20, ' '));
  Write("inst/tmp/packages.zip", Package());
  Tick();
  EXPECT_EQ(Head(Lines(), 4), (std::vector<std::string>{kExeLine, "Brak zawartego pakietu!",
                                                        "Znaleziono: `packages.zip`", "maxFiles = 2"}));
  EXPECT_TRUE(Exists("inst/tmp/install.jpg"));
  EXPECT_EQ(packageName, "P");
  ExpectPackageState();
}

// The old pictures are deleted before the trailer is read, so the three deletion lines come before
// the offset line.
TEST_F(StartupSequenceTest, OldPicturesGoFirstSoAPackageWithoutInstallPictureLeavesNoCover) {
  for (const char* name : {"cover.jpg", "install.jpg", "finish.jpg"}) {
    Write(std::string("inst/tmp/") + name, JpegBytes(8, 8));
  }
  WriteExe(kImage, Package({.install_picture = false, .finish_picture = false}), Trailer("4096"));
  Tick();
  // One entry gives maxFiles = 0.
  EXPECT_EQ(Head(Lines(), 8),
            (std::vector<std::string>{kExeLine, "Usunięto stary plik okładki. [cover.jpg]",
                                      "Usunięto stary plik okładki. [install.jpg]",
                                      "Usunięto stary plik okładki. [finish.jpg]", "Offset EXE: 4096",
                                      "Znaleziono: `packages.zip`", "maxFiles = 0", "models.zip"}));
  for (const char* name : {"cover.jpg", "install.jpg", "finish.jpg"}) {
    EXPECT_FALSE(Exists(std::string("inst/tmp/") + name)) << name;
  }
  EXPECT_EQ(form().BG.Picture().Graphic(), nullptr);
  EXPECT_EQ(packageName, "P");
  ExpectPackageState();
}

TEST_F(StartupSequenceTest, PackageWithoutModelsStillCountsAsFound) {
  WriteExe(kImage, Package({.models = false}), Trailer("4096"));
  Tick();
  const std::vector<std::string> lines = Lines();
  const auto search = std::find(lines.begin(), lines.end(), "Wyszukiwanie paczek instalacyjnych.");
  ASSERT_NE(search, lines.end());
  // Makes sure search[2] lies inside the log before it is read.
  ASSERT_LT(search + 2, lines.end());
  EXPECT_EQ(search[1], "Blokujemy klawisz INSTALL");
  EXPECT_EQ(search[2],
            "Wyszukiwanie zainstalowanego oprogramowania CAD FENWRIGHT.");  // nothing from the package search
  // Without models.zip the package search finds no folder and packageName stays empty, yet the
  // package state is reached.
  EXPECT_EQ(packageName, "");
  ExpectPackageState();
}

TEST_F(StartupSequenceTest, ErrorsLeftUncaughtStopTheSequenceInAMessageBox) {
  struct Case {
    const char* what;
    bool opaque;  // the failure comes after the window was made opaque
  };
  const Case cases[] = {
      {"no executable", false},
      {"executable shorter than the trailer", false},
      {"no work folder", false},
      {"package copy cannot be created", false},
      {"install picture is no JPEG", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    const std::string what = c.what;
    // Removed in every case, so "no executable" finds no file and the other cases write their own.
    std::filesystem::remove_all(Host("app"));
    // Shorter than the 20 trailer bytes.
    if (what == "executable shorter than the trailer") Write("app/setup.exe", "MZ short");
    if (what == "no work folder") {
      WriteExe(kImage, Package(), Trailer("4096"));
      std::filesystem::remove_all(Host("inst/tmp"));
    }
    if (what == "package copy cannot be created") {
      WriteExe(kImage, Package(), Trailer("4096"));
      // A folder at the copy's path keeps the copy file from being created.
      std::filesystem::create_directories(Host("inst/tmp/packages.zip"));
    }
    if (what == "install picture is no JPEG") {
      // The failure comes while loading the cover, after the window was made opaque.
      std::vector<ZipEntrySpec> entries = {{"install.jpg", "no picture"}};
      WriteExe(kImage, BuildZip(entries).bytes, Trailer("4096"));
    }
    Tick();

    ASSERT_EQ(backend_.MessageBoxes().size(), 1u);
    EXPECT_FALSE(backend_.MessageBoxes()[0].text.empty());
    // Failures before the cover leave the window transparent.
    EXPECT_EQ(form().TransparentColor(), !c.opaque);
    // The activity indicator stays on and the close button hidden: the sequence stopped before
    // reaching either end state.
    EXPECT_TRUE(form().ActivityIndicator.Visible());
    EXPECT_FALSE(form().MasterError.Visible());
    EXPECT_FALSE(form().bnCloseNormal.Visible());
    EXPECT_FALSE(Exists("inst/tmp/zip-offset.txt"));
    // Even a failed sequence is not run a second time.
    EXPECT_FALSE(backend_.FireTimer(form().Timer1));
  }
}

}  // namespace
}  // namespace quillark
