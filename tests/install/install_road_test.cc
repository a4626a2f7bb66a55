// The install road over the fake backend: a host folder C:\Velbrook\CAD Demo\ with a package folder Pkg, the
// work folder C:\tmp\ holding the package's archives and pictures, and the road run as a click runs it
// (through the application's dispatcher, which shows an escaping error in a message box).
#include <linux/capability.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "file_ops_recorder.h"
#include "install_fixture.h"
#include "jet/database.h"
#include "jet/usage_map.h"
#include "tests/platform/sys/capabilities.h"
#include "tests/platform/zip/zip_builder.h"

namespace quillark {
namespace {

using zip::testing::BuildZip;
using zip::testing::ZipEntrySpec;
using zip::testing::ZipLayout;

constexpr char kHostFolder[] = "C:\\Velbrook\\CAD Demo\\";
constexpr char kPkg[] = "c/Velbrook/CAD Demo/dodatki/Pkg/";
constexpr char kMaterials[] = "c/Velbrook/CAD Demo/DB_MATERIALS/Pracownia Cad Fenwright/";
constexpr char kTmp[] = "c/tmp/";
constexpr char kPkgWin[] = "C:\\Velbrook\\CAD Demo\\dodatki\\Pkg\\";
constexpr uint16_t kUtf8 = 0x0800;  // the general-purpose flag of names in UTF-8

// Lines the road writes itself or through the button operations it calls; the lines of the extraction, the
// merge and the cover are left out, their own tests cover them.
bool IsRoadLine(const std::string& line) {
  static const char* const kPrefixes[] = {
      "SET ACTIVE", "SET FINISH",   "Blokujemy", "Trwa instalowanie",    "MDB: ",
      "zmieniamy ", "Błąd zmiany",  "Zaczynamy", "Poprawnie zakończono", "Wystąpił błąd",
      "Kasujemy",   "Zmiana nazwy", "FINALLY",
  };
  return std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                     [&](const char* p) { return line.rfind(p, 0) == 0; });
}

class InstallRoadTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    filePackageZip = "packages.zip";
    fileModelsZip = "models.zip";
    fileMaterialsZip = "db_materials.zip";
    MakeDir("c/scratch");
    ASSERT_TRUE(form().MDBCreate("C:\\scratch\\empty.mdb"));
    empty_db_ = Content("c/scratch/empty.mdb");

    MakeDir(kPkg);
    packageName = "Pkg";
    SetDestination(kHostFolder);
    MakeFile(std::string(kTmp) + "packages.zip", "the package copy");
    MakeFile(std::string(kTmp) + "cover.jpg", Jpeg());
    MakeFile(std::string(kTmp) + "finish.jpg", Jpeg());
    // As the readiness check leaves the window: Install enabled, Close enabled, the field shown.
    form().bnInstallSetEnable();
    form().bnCloseSetEnable();
    form().Edit1.Show();
    form().StaticText1.Show();
    ClearLines();
    form().InfoLabel.SetCaption("");
    backend_.ClearRecords();
  }

  static std::string Jpeg() { return std::string(std::begin(kTinyJpeg), std::end(kTinyJpeg)); }

  // The field's text without the checks its change runs.
  void SetDestination(const std::string& text) {
    TNotifyEvent saved = form().Edit1.OnChange;
    form().Edit1.OnChange = nullptr;
    form().Edit1.SetText(text);
    form().Edit1.OnChange = saved;
  }

  // The shipped layout: entries under the package folder with "\" separators and the UTF-8 flag, the package
  // folder's text and picture at the top. `database` is the package's dodatki.mdb.
  static std::vector<ZipEntrySpec> ModelEntries(const std::string& database,
                                                const std::string& folder = "Pkg") {
    return {
        {folder + "\\dodatki.mdb", database, zip::kMethodDeflate, kUtf8},
        {folder + "\\A100.jpg", "picture of A100", zip::kMethodDeflate, kUtf8},
        {folder + "\\A100.dwg", "model A100", zip::kMethodDeflate, kUtf8},
        {folder + "\\tekstury\\dąb.jpg", "texture", zip::kMethodDeflate, kUtf8},
        {folder + ".txt", folder + "\r\n", zip::kMethodDeflate, kUtf8},
        {folder + ".jpg", "package picture", zip::kMethodDeflate, kUtf8},
    };
  }
  void PutModels(const std::vector<ZipEntrySpec>& entries) {
    MakeFile(std::string(kTmp) + "models.zip", BuildZip(entries).bytes);
  }
  void PutMaterials() {
    MakeFile(std::string(kTmp) + "db_materials.zip",
             BuildZip({{"Drewno\\buk.jpg", "beech", zip::kMethodDeflate, kUtf8},
                       {"Drewno\\sosna.jpg", "pine", zip::kMethodDeflate, kUtf8},
                       {"kamień.jpg", "stone", zip::kMethodDeflate, kUtf8}})
                 .bytes);
  }
  // The installed database from before the install.
  void PutPrevious(const std::string& content) { MakeFile(std::string(kPkg) + "dodatki.mdb", content); }

  // The click, as the backend delivers it.
  void Click() {
    Application->Dispatch([this] { form().ButtonInstallClick(&form().bnInstallHover); });
  }

  std::vector<std::string> RoadLines() {
    std::vector<std::string> out;
    for (const std::string& l : Lines()) {
      if (IsRoadLine(l)) out.push_back(l);
    }
    return out;
  }
  std::vector<std::string> MessageBoxTexts() const {
    std::vector<std::string> out;
    for (const auto& m : backend_.MessageBoxes()) out.push_back(m.text);
    return out;
  }

  ino_t Inode(const std::string& rel) const {
    struct stat st {};
    return stat(Host(rel).c_str(), &st) == 0 ? st.st_ino : 0;
  }

  // The window after a finish: only the finish picture and Close remain.
  void ExpectFinishState() {
    TForm1& f = form();
    EXPECT_FALSE(f.gauge.Visible());
    EXPECT_FALSE(f.InfoLabel.Visible());
    EXPECT_FALSE(f.Edit1.Visible());
    EXPECT_FALSE(f.StaticText1.Visible());
    for (TImage* p : {&f.bnInstallNormal, &f.bnInstallHover, &f.bnInstallActive, &f.bnInstallDisable}) {
      EXPECT_FALSE(p->Visible()) << p->Name();
      EXPECT_FALSE(p->Enabled()) << p->Name();
    }
    EXPECT_TRUE(f.bnCloseNormal.Visible());
    EXPECT_FALSE(f.bnCloseDisable.Visible());
    EXPECT_TRUE(backend_.MessageBoxes().empty());
  }
  void ExpectWorkFolderCleaned() {
    for (const char* name :
         {"packages.zip", "cover.jpg", "install.jpg", "finish.jpg", "models.zip", "db_materials.zip"}) {
      EXPECT_FALSE(Exists(std::string(kTmp) + name)) << name;
    }
    EXPECT_FALSE(Exists("c/tmp"));
  }
  void ExpectModelsInstalled() {
    EXPECT_EQ(Content(std::string(kPkg) + "A100.dwg"), "model A100");
    EXPECT_EQ(Content(std::string(kPkg) + "tekstury/dąb.jpg"), "texture");
    EXPECT_FALSE(Exists("c/Velbrook/CAD Demo/dodatki/Pkg.txt"));
    EXPECT_FALSE(Exists("c/Velbrook/CAD Demo/dodatki/Pkg.jpg"));
  }
  void ExpectNoAsideFiles() {
    EXPECT_FALSE(Exists(std::string(kPkg) + "dodatki_old.mdb"));
    EXPECT_FALSE(Exists(std::string(kPkg) + "dodatki_new.mdb"));
  }

  // An add-on database whose Dodatki holds `rows` ("ID|Nazwa", the other columns Null); its bytes.
  std::string DatabaseWith(const std::vector<std::string>& rows) {
    const std::string name = "db" + std::to_string(++databases_) + ".mdb";
    EXPECT_TRUE(form().MDBCreate("C:\\scratch\\" + name));
    {
      jet::Database db = jet::Database::Open(Host("c/scratch/" + name), jet::OpenMode::kReadWrite);
      jet::Table dodatki = db.OpenTable("Dodatki");
      for (const std::string& r : rows) {
        std::vector<jet::Value> row(dodatki.columns().size());
        row[0] = jet::Value::Long(std::stoi(r.substr(0, r.find('|'))));
        row[4] = jet::Value::Text(r.substr(r.find('|') + 1));
        dodatki.Insert(row);
      }
    }
    return Content("c/scratch/" + name);
  }
  // The Dodatki rows of a database as "ID|Nazwa", in the order a walk meets them.
  std::vector<std::string> DodatkiOf(const std::string& rel) {
    std::vector<std::string> out;
    jet::Database db = jet::Database::Open(Host(rel), jet::OpenMode::kReadOnly);
    const jet::Table dodatki = db.OpenTable("Dodatki");
    jet::RowCursor rows = dodatki.Rows();
    while (auto r = rows.Next()) out.push_back(std::to_string((*r)[0].long_value()) + "|" + (*r)[4].text());
    return out;
  }

  std::string empty_db_;  // an empty add-on database as our creation routine writes it
  int databases_ = 0;
};

TEST_F(InstallRoadTest, NeitherArchiveGoesStraightToTheFinish) {
  Click();
  EXPECT_EQ(RoadLines(),
            (std::vector<std::string>{"SET ACTIVE na klawiszu INSTALL", "SET FINISH na objektach",
                                      "Blokujemy klawisz INSTALL", "Blokujemy klawisz INSTALL"}));
  ExpectFinishState();
  ExpectWorkFolderCleaned();
  EXPECT_FALSE(Exists("c/Velbrook/CAD Demo/DB_MATERIALS"));
}

TEST_F(InstallRoadTest, BothArchivesWithAPreviousDatabase) {
  PutPrevious(empty_db_);
  const ino_t previous = Inode(std::string(kPkg) + "dodatki.mdb");
  PutModels(ModelEntries(empty_db_));
  PutMaterials();
  Click();

  const std::string pkg = kPkgWin;
  EXPECT_EQ(RoadLines(), (std::vector<std::string>{
                             "SET ACTIVE na klawiszu INSTALL",
                             "Trwa instalowanie modeli z pakietu...",
                             "MDB: " + pkg + "dodatki.mdb",
                             "zmieniamy " + pkg + "dodatki.mdb na dodatki_old.mdb",
                             "Zaczynamy rozpakowywanie pliku ZIP do: C:\\Velbrook\\CAD Demo\\dodatki\\",
                             "Zaczynamy obsługę bazy dodatki.mdb",
                             "Poprawnie zakończono instalację modeli.",
                             "FINALLY kończymy instalację modeli.",
                             "SET FINISH na objektach",
                             "Blokujemy klawisz INSTALL",
                             "Kasujemy niepotrzebny plik dodatki_old.mdb",
                             "Trwa instalowanie materiałów z pakietu...",
                             "Zaczynamy rozpakowywanie pliku ZIP do: C:\\Velbrook\\CAD Demo\\DB_MATERIALS\\"
                             "Pracownia Cad Fenwright\\",
                             "Poprawnie zakończono instalację materiałów.",
                             "FINALLY kończymy instalację.",
                             "SET FINISH na objektach",
                             "Blokujemy klawisz INSTALL",
                             "SET FINISH na objektach",
                             "Blokujemy klawisz INSTALL",
                             "Blokujemy klawisz INSTALL",
                         }));
  // The merge read the package's database and the previous one, under their aside names.
  EXPECT_TRUE(Logged("Tworzymy połączenie do " + pkg + "dodatki_new.mdb"));
  EXPECT_TRUE(Logged("Tworzymy połączenie do " + pkg + "dodatki_old.mdb"));
  EXPECT_TRUE(Logged("Poprawnie przeniesiono dane."));

  ExpectModelsInstalled();
  EXPECT_TRUE(Exists(std::string(kPkg) + "dodatki.mdb"));
  EXPECT_NE(Inode(std::string(kPkg) + "dodatki.mdb"), previous);  // built anew
  ExpectNoAsideFiles();
  EXPECT_EQ(Content(std::string(kMaterials) + "Drewno/buk.jpg"), "beech");
  EXPECT_EQ(Content(std::string(kMaterials) + "kamień.jpg"), "stone");
  ExpectFinishState();
  ExpectWorkFolderCleaned();
}

TEST_F(InstallRoadTest, FirstInstallMovesNothingAsideAndBuildsTheDatabase) {
  PutModels(ModelEntries(empty_db_));
  Click();

  EXPECT_FALSE(Logged("zmieniamy " + std::string(kPkgWin) + "dodatki.mdb na dodatki_old.mdb"));
  // The merge is handed the name of a previous database that is not there, and passes it over.
  EXPECT_FALSE(Logged("Tworzymy połączenie do " + std::string(kPkgWin) + "dodatki_old.mdb"));
  EXPECT_TRUE(Logged("Poprawnie zakończono instalację modeli."));
  ExpectModelsInstalled();
  EXPECT_TRUE(Exists(std::string(kPkg) + "dodatki.mdb"));
  ExpectNoAsideFiles();
  ExpectFinishState();
  ExpectWorkFolderCleaned();
}

// Records whether the gauge was shown at each of its repaints.
class GaugeWatch : public FakeBackend {
 public:
  void RepaintNow(TGauge& gauge) override {
    shown.push_back(gauge.Visible());
    FakeBackend::RepaintNow(gauge);
  }
  std::vector<bool> shown;
};

TEST_F(InstallRoadTest, GaugeFollowsTheMaterialsOnlyWhenNoModelsPhaseRan) {
  for (bool with_models : {false, true}) {
    SCOPED_TRACE(with_models ? "both archives" : "only materials");
    if (with_models) PutModels(ModelEntries(empty_db_));
    PutMaterials();
    form().gauge.SetProgress(40);  // the preparation starts it from 0
    GaugeWatch watch;
    SetBackend(&watch);
    Click();
    SetBackend(&backend_);

    EXPECT_EQ(Logged("Trwa instalowanie modeli z pakietu..."), with_models);
    EXPECT_TRUE(Logged("Poprawnie zakończono instalację materiałów."));
    EXPECT_EQ(form().gauge.Progress(), 100);
    ASSERT_GE(watch.shown.size(), 3u);  // 0, then one value per entry
    if (with_models) {
      // The models phase hid it; the materials' three entries move it unseen.
      EXPECT_EQ(std::vector<bool>(watch.shown.end() - 3, watch.shown.end()), std::vector<bool>(3, false));
    } else {
      EXPECT_EQ(watch.shown, std::vector<bool>(watch.shown.size(), true));
    }
    EXPECT_EQ(Content(std::string(kMaterials) + "Drewno/sosna.jpg"), "pine");
    ExpectFinishState();
    ExpectWorkFolderCleaned();
    TearDown();
    SetUp();
  }
}

// A failed models phase puts the previous database back, whatever failed.
TEST_F(InstallRoadTest, FailedModelsPhasePutsThePreviousDatabaseBack) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool package_db_left;  // the phase failed with the package's dodatki.mdb in place
  };
  const Case cases[] = {
      {"damaged entry after the database",
       [this] {
         ZipLayout z = BuildZip(ModelEntries(empty_db_));
         z.bytes[z.data[2]] ^= 0x55;  // A100.dwg's compressed data
         MakeFile(std::string(kTmp) + "models.zip", z.bytes);
       },
       true},
      {"package database that is no database", [this] { PutModels(ModelEntries("not a database")); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutPrevious(empty_db_);
    const ino_t previous = Inode(std::string(kPkg) + "dodatki.mdb");
    c.arrange();
    ClearLines();
    Click();

    std::vector<std::string> lines = RoadLines();
    auto failed = std::find(lines.begin(), lines.end(), "Wystąpił błąd instalacji modeli. Spróbuj ponownie.");
    ASSERT_NE(failed, lines.end());
    std::vector<std::string> put_back = {
        "Wystąpił błąd instalacji modeli. Spróbuj ponownie.", "Kasujemy uszkodzony plik dodatki.mdb",
        "Zmiana nazwy pliku z dodatki_old.mdb na dodatki.mdb", "FINALLY kończymy instalację modeli."};
    // The merge deletes the database it failed to build; the extraction leaves the package's in place.
    if (!c.package_db_left) put_back.erase(put_back.begin() + 1);
    EXPECT_EQ(std::vector<std::string>(failed, failed + static_cast<long>(put_back.size())), put_back);
    EXPECT_EQ(Inode(std::string(kPkg) + "dodatki.mdb"), previous);
    EXPECT_EQ(Content(std::string(kPkg) + "dodatki.mdb"), empty_db_);
    ExpectNoAsideFiles();
    EXPECT_FALSE(Exists(std::string(kTmp) + "models.zip"));
    // The finish follows; the failure stays in the log only.
    ExpectFinishState();
    TearDown();
    SetUp();
  }
}

// A database of 60 Dodatki rows (a few to a data page) with one data page of Dodatki zeroed: reading the
// table fails, so the merge fails whichever side the damage is on, and the previous database comes back as it
// was.
TEST_F(InstallRoadTest, ZeroedDataPageFailsTheMergeAndPutsThePreviousDatabaseBack) {
  ASSERT_TRUE(form().MDBCreate("C:\\scratch\\rows.mdb"));
  uint32_t zeroed = 0;
  {
    jet::Database db = jet::Database::Open(Host("c/scratch/rows.mdb"), jet::OpenMode::kReadWrite);
    jet::Table dodatki = db.OpenTable("Dodatki");
    std::string long_text;
    for (int i = 0; i < 250; ++i) long_text += "ż";
    for (int32_t id = 1; id <= 60; ++id) {
      std::vector<jet::Value> row(dodatki.columns().size());
      row[0] = jet::Value::Long(id);
      row[4] = jet::Value::Text("Szafka " + std::to_string(id));
      for (size_t c : {12, 17, 26}) row[c] = jet::Value::Text(long_text);
      dodatki.Insert(row);
    }
    const auto pages = jet::ReadUsageMap(db.page_file(), dodatki.definition().owned_map, "Dodatki");
    ASSERT_GE(pages.size(), 10u);
    zeroed = pages[3];
  }
  std::string damaged = Content("c/scratch/rows.mdb");
  std::fill_n(damaged.begin() + static_cast<long>(zeroed * jet::kPageSize), jet::kPageSize, '\0');
  const std::string reason =
      "table Dodatki: page " + std::to_string(zeroed) +
      ": listed in the table's page map but not one of its data pages (page type 0, owner 0)";

  struct Case {
    const char* name;
    std::string previous, package;
    std::string failing_file;  // the file the merge names
  };
  const std::string pkg = kPkgWin;
  const Case cases[] = {
      {"previous database damaged", damaged, empty_db_, pkg + "dodatki_old.mdb"},
      {"package database damaged", empty_db_, damaged, pkg + "dodatki_new.mdb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutPrevious(c.previous);
    const ino_t previous = Inode(std::string(kPkg) + "dodatki.mdb");
    PutModels(ModelEntries(c.package));
    ClearLines();
    Click();

    EXPECT_TRUE(Logged(c.failing_file + ": " + reason)) << ::testing::PrintToString(Lines());
    EXPECT_FALSE(Logged("Poprawnie przeniesiono dane."));
    const std::vector<std::string> lines = RoadLines();
    auto failed = std::find(lines.begin(), lines.end(), "Wystąpił błąd instalacji modeli. Spróbuj ponownie.");
    ASSERT_NE(failed, lines.end());
    EXPECT_EQ(*std::next(failed), "Zmiana nazwy pliku z dodatki_old.mdb na dodatki.mdb");
    EXPECT_EQ(Inode(std::string(kPkg) + "dodatki.mdb"), previous);
    EXPECT_EQ(Content(std::string(kPkg) + "dodatki.mdb"), c.previous);
    ExpectNoAsideFiles();
    ExpectFinishState();
    TearDown();
    SetUp();
  }
}

TEST_F(InstallRoadTest, FailedMaterialsPhaseIsReportedAndTheFinishFollows) {
  ZipLayout z = BuildZip({{"Drewno\\buk.jpg", "beech", zip::kMethodDeflate, kUtf8},
                          {"kamień.jpg", "stone", zip::kMethodDeflate, kUtf8}});
  z.bytes[z.data[1]] ^= 0x55;  // kamień.jpg's compressed data
  MakeFile(std::string(kTmp) + "db_materials.zip", z.bytes);
  Click();

  EXPECT_EQ(RoadLines(), (std::vector<std::string>{
                             "SET ACTIVE na klawiszu INSTALL",
                             "Trwa instalowanie materiałów z pakietu...",
                             "Zaczynamy rozpakowywanie pliku ZIP do: C:\\Velbrook\\CAD Demo\\DB_MATERIALS\\"
                             "Pracownia Cad Fenwright\\",
                             "Wystąpił błąd instalacji materiałów z pakietu. Spróbuj ponownie.",
                             "FINALLY kończymy instalację.",
                             "SET FINISH na objektach",
                             "Blokujemy klawisz INSTALL",
                             "Blokujemy klawisz INSTALL",
                         }));
  EXPECT_EQ(Content(std::string(kMaterials) + "Drewno/buk.jpg"), "beech");  // what came before the damage
  ExpectFinishState();
  ExpectWorkFolderCleaned();
}

TEST_F(InstallRoadTest, StaleOldDatabaseServesAsThePreviousOne) {
  MakeFile(std::string(kPkg) + "dodatki_old.mdb", empty_db_);
  PutPrevious("left by a cut-off install");
  PutModels(ModelEntries(empty_db_));
  Click();

  EXPECT_TRUE(Logged("Błąd zmiany nazwy pliku dodatki.mdb na dodatki_old.mdb"));
  EXPECT_TRUE(Logged("Tworzymy połączenie do " + std::string(kPkgWin) + "dodatki_old.mdb"));
  EXPECT_TRUE(Logged("Poprawnie zakończono instalację modeli."));
  EXPECT_TRUE(Logged("Kasujemy niepotrzebny plik dodatki_old.mdb"));
  EXPECT_NE(Content(std::string(kPkg) + "dodatki.mdb"), "left by a cut-off install");
  ExpectNoAsideFiles();
}

TEST_F(InstallRoadTest, EmptyPackageNameLeavesTwoBackslashes) {
  packageName.clear();
  PutModels(ModelEntries(empty_db_));
  Click();
  EXPECT_TRUE(Logged("MDB: C:\\Velbrook\\CAD Demo\\dodatki\\\\dodatki.mdb"));
  // Nothing is skipped then: the package folder's text and picture are installed too.
  EXPECT_TRUE(Exists("c/Velbrook/CAD Demo/dodatki/Pkg.txt"));
  ExpectFinishState();
}

TEST_F(InstallRoadTest, UnreadableModelsArchiveEndsTheRoadWithThePreviousDatabaseBack) {
  PutPrevious("the installed database");
  PutModels(ModelEntries(empty_db_));
  PutMaterials();
  chmod(Host(std::string(kTmp) + "models.zip").c_str(), 0);
  {
    // Without the capabilities that let root read any file.
    test_support::WithoutCapabilities no_override({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH});
    Click();
  }

  ASSERT_EQ(backend_.MessageBoxes().size(), 1u);
  EXPECT_NE(MessageBoxTexts()[0].find("models.zip"), std::string::npos) << MessageBoxTexts()[0];
  const std::string pkg = kPkgWin;
  EXPECT_EQ(RoadLines(), (std::vector<std::string>{
                             "SET ACTIVE na klawiszu INSTALL",
                             "Trwa instalowanie modeli z pakietu...",
                             "MDB: " + pkg + "dodatki.mdb",
                             "zmieniamy " + pkg + "dodatki.mdb na dodatki_old.mdb",
                             "Zaczynamy rozpakowywanie pliku ZIP do: C:\\Velbrook\\CAD Demo\\dodatki\\",
                             "FINALLY kończymy instalację modeli.",
                             "Zmiana nazwy pliku z dodatki_old.mdb na dodatki.mdb",
                         }));
  EXPECT_EQ(Content(std::string(kPkg) + "dodatki.mdb"), "the installed database");
  ExpectNoAsideFiles();
  EXPECT_FALSE(Exists(std::string(kTmp) + "models.zip"));
  // The rest of the road did not run: no materials, no finish, Close still disabled.
  EXPECT_TRUE(Exists(std::string(kTmp) + "db_materials.zip"));
  EXPECT_TRUE(Exists(std::string(kTmp) + "packages.zip"));
  EXPECT_FALSE(form().gauge.Visible());
  EXPECT_TRUE(form().bnCloseDisable.Visible());
  EXPECT_TRUE(form().bnInstallActive.Visible());
}

TEST_F(InstallRoadTest, UnreadableFinishPictureSkipsTheCleanUp) {
  PutMaterials();
  MakeFile(std::string(kTmp) + "finish.jpg", "not a picture");
  Click();

  ASSERT_EQ(backend_.MessageBoxes().size(), 1u);
  EXPECT_TRUE(Logged("Poprawnie zakończono instalację materiałów."));
  EXPECT_FALSE(form().gauge.Visible());
  EXPECT_FALSE(form().InfoLabel.Visible());
  EXPECT_TRUE(form().bnCloseDisable.Visible());  // finish step 4 did not run
  for (const char* name : {"packages.zip", "cover.jpg", "install.jpg", "finish.jpg"}) {
    EXPECT_TRUE(Exists(std::string(kTmp) + name)) << name;
  }
}

TEST_F(InstallRoadTest, FinishCleansUpInDebugModeAndKeepsOnlyTheFolderForNodelete) {
  struct Case {
    int32_t level;
    bool nodelete;
  };
  for (const Case c : {Case{2, false}, Case{1, false}, Case{2, true}, Case{1, true}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + (c.nodelete ? " with NODELETE" : ""));
    log_level = c.level;
    if (c.nodelete) MakeFile(std::string(kTmp) + "NODELETE", "");
    Click();
    for (const char* name : {"packages.zip", "cover.jpg", "install.jpg", "finish.jpg"}) {
      EXPECT_FALSE(Exists(std::string(kTmp) + name)) << name;
    }
    EXPECT_EQ(Exists("c/tmp"), c.nodelete);
    TearDown();
    SetUp();
  }
}

// A database that another program opened after Install was enabled can be neither moved aside nor replaced:
// the extraction fails through its own error path and the database, with the holder's view of it, stays.
TEST_F(InstallRoadTest, DatabaseHeldOpenByAnotherProgramStaysAsItWas) {
  PutPrevious(empty_db_);
  const std::string db = Host(std::string(kPkg) + "dodatki.mdb");
  PutModels(ModelEntries(DatabaseWith({"101|package"})));
  auto holder = test_support::HoldOpen(db, /*write=*/true);
  ASSERT_NE(holder, nullptr);
  Click();

  const std::string pkg = kPkgWin;
  EXPECT_TRUE(Logged("Błąd zmiany nazwy pliku dodatki.mdb na dodatki_old.mdb"));
  EXPECT_TRUE(Logged(form().tmpDir + "models.zip: entry \"Pkg\\dodatki.mdb\": cannot replace \"" + pkg +
                     "dodatki.mdb\": another program has it open"));
  EXPECT_TRUE(Logged("Wystąpił błąd instalacji modeli. Spróbuj ponownie."));
  EXPECT_FALSE(Logged("Zaczynamy obsługę bazy dodatki.mdb"));
  EXPECT_EQ(Content(std::string(kPkg) + "dodatki.mdb"), empty_db_);
  EXPECT_TRUE(std::filesystem::equivalent("/proc/" + std::to_string(holder->pid()) + "/fd/3", db));
  ExpectNoAsideFiles();
  ExpectFinishState();
}

// With a stale dodatki_old.mdb beside it, the failed phase tries the put-back; the held database can be
// neither deleted nor replaced, so it stays, and so does the stale copy.
TEST_F(InstallRoadTest, HeldDatabaseSurvivesThePutBackOfAStaleCopy) {
  const std::string held = DatabaseWith({"101|held"});
  const std::string stale = DatabaseWith({"101|stale"});
  PutPrevious(held);
  MakeFile(std::string(kPkg) + "dodatki_old.mdb", stale);
  const std::string db = Host(std::string(kPkg) + "dodatki.mdb");
  PutModels(ModelEntries(DatabaseWith({"101|package"})));
  auto holder = test_support::HoldOpen(db, /*write=*/true);
  ASSERT_NE(holder, nullptr);
  Click();

  EXPECT_TRUE(Logged("Wystąpił błąd instalacji modeli. Spróbuj ponownie."));
  EXPECT_TRUE(Logged("Kasujemy uszkodzony plik dodatki.mdb"));
  EXPECT_EQ(Content(std::string(kPkg) + "dodatki.mdb"), held);
  EXPECT_EQ(Content(std::string(kPkg) + "dodatki_old.mdb"), stale);
  EXPECT_TRUE(std::filesystem::equivalent("/proc/" + std::to_string(holder->pid()) + "/fd/3", db));
}

// A run cut off after the package's database was moved to dodatki_new.mdb leaves it there, beside the
// previous database in dodatki_old.mdb. The next run deletes it before its own move, and merges as usual.
TEST_F(InstallRoadTest, LeftoverPackageDatabaseIsDeletedBeforeTheMove) {
  const std::string package = DatabaseWith({"101|new text", "103|DELETE", "104|added"});
  MakeFile(std::string(kPkg) + "dodatki_old.mdb", DatabaseWith({"101|old text", "103|gone", "105|kept"}));
  MakeFile(std::string(kPkg) + "dodatki_new.mdb", package);
  PutModels(ModelEntries(package));
  Click();

  const std::vector<std::string> lines = Lines();
  const auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line); };
  const auto deleted = at("Kasujemy pozostawiony plik dodatki_new.mdb");
  ASSERT_NE(deleted, lines.end());
  EXPECT_LT(at("Zaczynamy obsługę bazy dodatki.mdb"), deleted);
  EXPECT_LT(deleted, at("Tworzymy połączenie do " + std::string(kPkgWin) + "dodatki.mdb"));
  EXPECT_TRUE(Logged("Poprawnie zakończono instalację modeli."));
  EXPECT_EQ(DodatkiOf(std::string(kPkg) + "dodatki.mdb"),
            (std::vector<std::string>{"101|new text", "105|kept", "104|added"}));
  ExpectNoAsideFiles();
}

// The extracted files are flushed once, when the archive is closed, and the merged database and its folder
// before the previous database is deleted.
TEST_F(InstallRoadTest, MergedDatabaseReachesTheDiskBeforeThePreviousOneGoes) {
  PutPrevious(DatabaseWith({"105|kept"}));
  PutModels(ModelEntries(DatabaseWith({"101|new"})));
  const std::string pkg = kPkg;
  test_support::FileOpsRecorder recorder(root_.string());
  Click();

  const std::vector<std::string>& ops = recorder.ops();
  std::string all;
  for (const std::string& op : ops) all += op + "\n";
  SCOPED_TRACE(all);
  // A new file: it takes its name through a rename that never replaces.
  const long last_extracted = recorder.Find("move " + pkg + "tekstury/dąb.jpg");
  const long flushed = recorder.Find("syncfs " + pkg.substr(0, pkg.size() - 1));
  const long package_aside = recorder.Find("move " + pkg + "dodatki_new.mdb");
  ASSERT_GE(last_extracted, 0);
  EXPECT_LT(last_extracted, flushed);
  EXPECT_LT(flushed, package_aside);
  // One for the archive: all its folders lie on one file system.
  EXPECT_EQ(
      std::count_if(ops.begin(), ops.end(), [](const std::string& op) { return op.rfind("syncfs", 0) == 0; }),
      1);

  // The database is created, flushed empty, merged into; the flush that counts comes after the merge, whose
  // end the deletion of dodatki_new.mdb marks.
  const long merge_done = recorder.Find("unlink " + pkg + "dodatki_new.mdb");
  const long merged = recorder.FindLast("fsync " + pkg + "dodatki.mdb");
  const long folder = recorder.FindLast("fsync " + pkg.substr(0, pkg.size() - 1));
  const long previous_gone = recorder.Find("unlink " + pkg + "dodatki_old.mdb");
  ASSERT_GE(merge_done, 0);
  EXPECT_LT(merge_done, merged);
  EXPECT_LT(merge_done, folder);
  EXPECT_LT(merged, previous_gone);
  EXPECT_LT(folder, previous_gone);
  EXPECT_EQ(DodatkiOf(pkg + "dodatki.mdb"), (std::vector<std::string>{"105|kept", "101|new"}));
}

}  // namespace
}  // namespace quillark
