// The shipped program with the demo package appended (scripts/make_demo_package.py, scripts/pack.sh), on a
// display of its own, over a drive C: in a temporary folder that holds a host installation "CAD Demo":
// the pointer moves onto Install and clicks, the test waits for the finish picture and then looks at the host
// folder, the installed database (read back with mdb-export) and the work folder; Close ends the program.
// Variations of the package and of the host folder make the install fail; the host's database must survive.
// The folder chooser is driven in the test build with the same package, through its control channel.
//
// The readiness check inside the program looks at the process list, so these tests hold the "processes" lock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/checkpoint.h"
#include "tests/e2e/hooked_program.h"
#include "tests/e2e/x_session.h"
#include "tests/platform/sys/child_process.h"

namespace quillark::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCaption = "Instalator bibliotek CAD";
constexpr const char* kAppTitle = "Instalator pakietów CAD";  // the title of message boxes
// The demo covers' colours.
constexpr unsigned long kInstallColor = 0x1F4E79, kFinishColor = 0x2E7D32;
// A spot of the cover clear of every control and of the cover's text.
constexpr int kSpotX = 60, kSpotY = 60;
// The buttons' pictures on the client area: left, 527, 151 x 50; a point on their orange (grey when
// disabled).
constexpr int kInstallLeft = 698, kCloseLeft = 874, kButtonTop = 527;
constexpr int kButtonW = 151, kButtonH = 50;

constexpr const char* kHost = "c/Velbrook/CAD Demo/";
constexpr const char* kPackageDir = "c/Velbrook/CAD Demo/dodatki/DemoMeble/";
constexpr const char* kMaterialsDir = "c/Velbrook/CAD Demo/DB_MATERIALS/Pracownia Cad Fenwright/";
constexpr const char* kRunDir = "c/Pobrane";
constexpr const char* kTmp = "c/Pobrane/tmp/";

// What the demo package and the demo previous database merge into (ID | Nazwa, Producent | Nazwa), in the
// order of insertion: 101 replaced by the package's row, 103 deleted by its "DELETE" row, 105 kept.
const std::vector<std::string> kMergedDodatki = {"101|Szafka dębowa wisząca 60", "105|Półka ścienna sosna",
                                                 "102|Szafka dębowa stojąca 80",
                                                 "104|Blat kuchenny orzech 120"};
const std::vector<std::string> kMergedProducers = {"Stolarnia Demo|Stolarnia Demo sp. z o.o.",
                                                   "Tartak Północ|Tartak Północ"};

// The previous database of the cut tests holds these many more Dodatki rows, IDs 1000 on, "Model N", which
// the package neither changes nor deletes (make_demo_package.py --extra-rows).
constexpr int kExtraPreviousRows = 3000;

bool Orange(unsigned long p) { return (p >> 16 & 0xFF) > 200 && (p & 0xFF) < 100; }

// The files below `dir`, relative, sorted.
std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir).string());
  }
  return out;
}

class RoadE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(x_.Start(), "");
    ASSERT_FALSE(work_.empty());
    fs::create_directories(work_ / kPackageDir);
    fs::create_directories(work_ / kRunDir);
    // C: is the demo drive; D: holds the installer, which must lie on a drive.
    setenv("QUILLARK_DRIVES", ("C=" + (work_ / "c").string() + ";D=" + work_.string()).c_str(), 1);
  }

  void TearDown() override {
    KillAndReap(program_);
    unsetenv("QUILLARK_DRIVES");
  }

  // The demo package with the generator's `flags`, packed onto `program` as D:\installer.
  void MakeInstaller(const std::vector<std::string>& flags = {},
                     const std::string& program = QUILLARK_PROGRAM) {
    std::vector<std::string> make = {"python3", QUILLARK_MAKE_PACKAGE,       "--jettool", JETTOOL,
                                     "package", (work_ / "package").string()};
    make.insert(make.end(), flags.begin(), flags.end());
    ASSERT_EQ(RunAndWait(make), 0);
    Pack(program, "installer");
  }
  // The package made by MakeInstaller packed onto `program` once more, as D:\ + `name`.
  void Pack(const std::string& program, const std::string& name) {
    ASSERT_EQ(RunAndWait({QUILLARK_PACK_SCRIPT, program, (work_ / "package" / "packages.zip").string(),
                          (work_ / name).string()}),
              0);
  }

  // The host's database from an earlier install, at `rel`; returns its bytes.
  std::string MakePrevious(const std::string& rel, const std::vector<std::string>& flags = {}) {
    std::vector<std::string> make = {"python3",  QUILLARK_MAKE_PACKAGE, "--jettool", JETTOOL,
                                     "previous", (work_ / rel).string()};
    make.insert(make.end(), flags.begin(), flags.end());
    EXPECT_EQ(RunAndWait(make), 0);
    return ReadFile(work_ / rel);
  }

  // Starts the installer in C:\Pobrane; `nobody` runs it under the unprivileged user id 65534.
  void Start(const std::vector<std::string>& args = {}, bool nobody = false) {
    std::vector<std::string> argv;
    if (nobody) {
      argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
      for (const auto& e : fs::recursive_directory_iterator(work_)) {
        lchown(e.path().c_str(), 65534, 65534);
      }
      lchown(work_.c_str(), 65534, 65534);
    }
    argv.push_back((work_ / "installer").string());
    argv.insert(argv.end(), args.begin(), args.end());
    program_ = Spawn(argv, {.cwd = (work_ / kRunDir).c_str()});
    ASSERT_GT(program_, 0);
  }

  // Finds the window and its client area's place on the screen.
  bool FindWindow() { return x_.ClientArea(x_.TopLevel(kCaption), client_); }

  // Pixels of the client area.
  unsigned long Pixel(int x, int y) { return x_.Pixel(client_.x + x, client_.y + y); }
  std::vector<unsigned long> Region(int x, int y, int w, int h) {
    return x_.Pixels({client_.x + x, client_.y + y, w, h});
  }

  bool Shows(unsigned long cover, double seconds) {
    return WaitFor([&] { return FindWindow() && Near(Pixel(kSpotX, kSpotY), cover, 8); }, seconds);
  }

  // The install picture, then Install enabled by the readiness check.
  void WaitUntilInstallable() {
    ASSERT_TRUE(Shows(kInstallColor, 20))
        << "no install picture; pixel " << std::hex << Pixel(kSpotX, kSpotY);
    ASSERT_TRUE(WaitFor([&] { return Orange(Pixel(kInstallLeft + 30, kButtonTop + 25)); }, 10))
        << "Install is not enabled";
  }

  // Moves the pointer onto a button, waits until its hover picture shows, and clicks.
  void ClickButton(int button_left) {
    const std::vector<unsigned long> before = Region(button_left, kButtonTop, kButtonW, kButtonH);
    x_.MovePointer(client_.x + button_left + kButtonW / 2, client_.y + kButtonTop + kButtonH / 2);
    EXPECT_TRUE(WaitFor([&] { return Region(button_left, kButtonTop, kButtonW, kButtonH) != before; }, 5))
        << "no hover picture";
    x_.Click();
  }

  void InstallAndWaitForTheFinish() {
    WaitUntilInstallable();
    ClickButton(kInstallLeft);
    ASSERT_TRUE(Shows(kFinishColor, 30)) << "no finish picture; pixel " << std::hex << Pixel(kSpotX, kSpotY);
  }

  // Clicks Close and waits for the program to end; its exit status.
  int CloseProgram() {
    EXPECT_TRUE(WaitFor([&] { return Orange(Pixel(kCloseLeft + 30, kButtonTop + 25)); }, 5))
        << "Close disabled";
    ClickButton(kCloseLeft);
    int status = -1;
    if (!WaitFor([&] { return waitpid(program_, &status, WNOHANG) == program_; }, 10)) return -1;
    program_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Two columns of a table of a database, as "a|b" lines in the order mdb-export reads the rows.
  std::vector<std::string> Rows(const std::string& rel, const std::string& table, int first, int second) {
    std::vector<std::string> out;
    std::istringstream in(Output({"mdb-export", "-H", "-Q", "-d", "|", (work_ / rel).string(), table}));
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> fields;
      std::istringstream cells(line);
      for (std::string f; std::getline(cells, f, '|');) fields.push_back(f);
      if (static_cast<int>(fields.size()) > std::max(first, second))
        out.push_back(fields[first] + "|" + fields[second]);
    }
    return out;
  }

  void ExpectMergedDatabase() {
    const std::string db = std::string(kPackageDir) + "dodatki.mdb";
    EXPECT_EQ(Rows(db, "Dodatki", 0, 4), kMergedDodatki);
    EXPECT_EQ(Rows(db, "info_producent", 0, 1), kMergedProducers);
  }
  void ExpectNoAsideDatabases() {
    EXPECT_FALSE(Exists(std::string(kPackageDir) + "dodatki_old.mdb"));
    EXPECT_FALSE(Exists(std::string(kPackageDir) + "dodatki_new.mdb"));
  }

  // The merge of the demo package with a previous database of kExtraPreviousRows more rows, compared as
  // sets of rows, since the rows' order depends on which file served as the previous database.
  void ExpectMergedWithTheLargerPrevious() {
    std::vector<std::string> want = kMergedDodatki;
    for (int id = 1000; id < 1000 + kExtraPreviousRows; ++id)
      want.push_back(std::to_string(id) + "|Model " + std::to_string(id));
    std::vector<std::string> got = Rows(std::string(kPackageDir) + "dodatki.mdb", "Dodatki", 0, 4);
    EXPECT_EQ(
        std::count_if(got.begin(), got.end(), [](const std::string& r) { return r.ends_with("|DELETE"); }),
        0);
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_TRUE(got == want) << got.size() << " rows, " << want.size() << " expected";
    EXPECT_EQ(Rows(std::string(kPackageDir) + "dodatki.mdb", "info_producent", 0, 1), kMergedProducers);
  }
  // Our temporary files of extracted entries anywhere on drive C:.
  std::vector<std::string> TemporaryFiles() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(work_ / "c")) {
      const std::string name = e.path().filename().string();
      if (name.starts_with(".quillark-") && name.ends_with(".part")) out.push_back(e.path().string());
    }
    return out;
  }
  // Which add-on database files of the package folder exist.
  std::set<std::string> DatabaseFiles() const {
    std::set<std::string> out;
    for (const char* name : {"dodatki.mdb", "dodatki_old.mdb", "dodatki_new.mdb", "dodatki.mdb.old"}) {
      if (fs::exists(work_ / kPackageDir / name)) out.insert(name);
    }
    return out;
  }

  bool Exists(const std::string& rel) const { return fs::exists(work_ / rel); }

  // In this order, so that the folder and the display go after the program.
  XSession x_;
  TempDir work_dir_{"quillark_road_e2e_"};
  const fs::path& work_ = work_dir_.path();
  pid_t program_ = -1;
  Rect client_{};  // the window's client area on the screen
};

TEST_F(RoadE2eTest, InstallsModelsDatabaseAndMaterialsThenCloseEndsTheProgram) {
  MakeInstaller();
  MakePrevious(std::string(kPackageDir) + "dodatki.mdb");
  Start();
  InstallAndWaitForTheFinish();

  EXPECT_EQ(FilesIn(work_ / kPackageDir),
            (std::set<std::string>{"dodatki.mdb", "A101.jpg", "A101.mdl", "A101.mtl", "A102.jpg", "A102.mdl",
                                   "A102.mtl", "A104.jpg", "A104.mdl", "A104.mtl", "opis pakietu.txt",
                                   "tekstury/dąb.jpg", "tekstury/orzech.jpg"}));
  // The package folder's text and picture at the archive's top are never installed.
  EXPECT_EQ(FilesIn(work_ / kHost / "dodatki").count("DemoMeble.txt"), 0u);
  EXPECT_EQ(FilesIn(work_ / kHost / "dodatki").count("DemoMeble.jpg"), 0u);
  EXPECT_EQ(FilesIn(work_ / kMaterialsDir),
            (std::set<std::string>{"Drewno/dąb jasny.jpg", "Drewno/orzech.jpg", "Kamień/granit.jpg"}));
  ExpectMergedDatabase();
  ExpectNoAsideDatabases();
  EXPECT_FALSE(Exists("c/Pobrane/tmp")) << "work folder left";

  EXPECT_EQ(CloseProgram(), 0);
}

// A failed install leaves the host's database as it was: put back after a failed extraction or merge.
struct FailureCase {
  const char* name;
  std::vector<std::string> package_flags;
  std::vector<std::string> previous_flags;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class RoadFailureE2eTest : public RoadE2eTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RoadFailureE2eTest, KeepsThePreviousDatabase) {
  MakeInstaller(GetParam().package_flags);
  const std::string db = std::string(kPackageDir) + "dodatki.mdb";
  const std::string previous = MakePrevious(db, GetParam().previous_flags);
  Start();
  InstallAndWaitForTheFinish();

  EXPECT_TRUE(ReadFile(work_ / db) == previous) << "the previous database was not put back unchanged";
  ExpectNoAsideDatabases();
  // The materials phase runs all the same.
  EXPECT_TRUE(Exists(std::string(kMaterialsDir) + "Kamień/granit.jpg"));
  EXPECT_FALSE(Exists("c/Pobrane/tmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RoadFailureE2eTest,
    ::testing::Values(FailureCase{"DamagedModelEntry", {"--damaged-entry"}, {}},
                      FailureCase{"PackageDatabaseIsNoDatabase", {"--no-database"}, {}},
                      // The previous Dodatki has no key and one ID twice: the merge's second insert fails.
                      FailureCase{"DuplicateIdInThePreviousDatabase", {}, {"--duplicate-id"}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(RoadE2eTest, StaleOldDatabaseIsTakenAsThePreviousOne) {
  MakeInstaller();
  MakePrevious(std::string(kPackageDir) + "dodatki_old.mdb");
  std::ofstream(work_ / kPackageDir / "dodatki.mdb") << "left by an install that was cut off";
  Start();
  InstallAndWaitForTheFinish();
  ExpectMergedDatabase();
  ExpectNoAsideDatabases();
}

TEST_F(RoadE2eTest, UnreadableModelsArchiveIsShownAndThePreviousDatabasePutBack) {
  MakeInstaller();
  const std::string db = std::string(kPackageDir) + "dodatki.mdb";
  const std::string previous = MakePrevious(db);
  // Unprivileged, so that an archive without read permission cannot be opened.
  Start({}, /*nobody=*/true);
  WaitUntilInstallable();
  ASSERT_EQ(chmod((work_ / kTmp / "models.zip").c_str(), 0), 0);
  ClickButton(kInstallLeft);

  ASSERT_TRUE(WaitFor([&] { return x_.TopLevel(kAppTitle) != 0; }, 15)) << "no message box";
  EXPECT_TRUE(ReadFile(work_ / db) == previous);
  ExpectNoAsideDatabases();
  EXPECT_FALSE(Exists(std::string(kTmp) + "models.zip"));  // the closing steps delete it
  // The rest of the road did not run.
  EXPECT_FALSE(Exists(std::string(kHost) + "DB_MATERIALS"));
  EXPECT_TRUE(Exists(std::string(kTmp) + "packages.zip"));
  EXPECT_TRUE(Exists(std::string(kTmp) + "db_materials.zip"));
}

// A database that the host application (here a shell) opens after Install was enabled is neither moved aside
// nor replaced by the extraction: the install fails, the holder keeps the file it opened, and once it lets go
// the next install merges as usual.
TEST_F(RoadE2eTest, DatabaseOpenedAfterInstallWasEnabledStaysAsItWas) {
  MakeInstaller();
  const std::string db = std::string(kPackageDir) + "dodatki.mdb";
  const std::string previous = MakePrevious(db, {"--extra-rows", std::to_string(kExtraPreviousRows)});
  Start();
  WaitUntilInstallable();
  const std::string host_db = (work_ / db).string();
  test_support::ChildProcess holder("/bin/sh", {"sh", "-c", "exec 3<>\"$1\"; exec sleep 60", "sh", host_db});
  ASSERT_GT(holder.pid(), 0);
  ASSERT_TRUE(holder.WaitForDescriptor(3, host_db));
  ClickButton(kInstallLeft);
  ASSERT_TRUE(Shows(kFinishColor, 30)) << "no finish picture";

  EXPECT_TRUE(ReadFile(work_ / db) == previous) << "the held database changed";
  EXPECT_TRUE(fs::equivalent("/proc/" + std::to_string(holder.pid()) + "/fd/3", host_db))
      << "the holder's file lost its name";
  EXPECT_EQ(DatabaseFiles(), std::set<std::string>{"dodatki.mdb"});
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
  EXPECT_EQ(CloseProgram(), 0);

  holder.Stop();
  x_.MovePointer(0, 0);
  Start();
  InstallAndWaitForTheFinish();
  ExpectMergedWithTheLargerPrevious();
  EXPECT_EQ(DatabaseFiles(), std::set<std::string>{"dodatki.mdb"});
  EXPECT_EQ(CloseProgram(), 0);
}

// The installer killed (SIGKILL) at a boundary of the road, then one more install by the shipped program. The
// test build stops itself at the checkpoint named (test_hooks.cc, "stopat"), so the cut falls on the same
// step in every run.
struct CutCase {
  const char* name;
  std::string_view point;
  int count;                        // the point's how-many-th meeting after the click
  std::set<std::string> databases;  // the package folder's database files at the cut
  bool temporary_file;              // an entry's temporary file is on disk at the cut
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class RoadCutE2eTest : public RoadE2eTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(RoadCutE2eTest, NextInstallEndsRight) {
  const CutCase& c = GetParam();
  MakeInstaller();
  Pack(QUILLARK_TEST_PROGRAM, "installer-test");
  MakePrevious(std::string(kPackageDir) + "dodatki.mdb",
               {"--extra-rows", std::to_string(kExtraPreviousRows)});
  {
    HookedProgram cut;
    ASSERT_TRUE(cut.Start({(work_ / "installer-test").string()}, (work_ / kRunDir).string()));
    cut.Ask("start");
    WaitUntilInstallable();
    cut.Ask("stopat " + std::to_string(c.count) + " " + std::string(c.point));
    ClickButton(kInstallLeft);
    ASSERT_TRUE(cut.WaitUntilStopped(60)) << "the installer never met \"" << c.point << "\"";
    cut.Kill();
  }
  // Off the window, so that the next one's Install shows its hover picture only when the pointer comes.
  x_.MovePointer(0, 0);
  EXPECT_EQ(DatabaseFiles(), c.databases) << "not cut where intended";
  EXPECT_EQ(TemporaryFiles().empty(), !c.temporary_file);

  Start();
  InstallAndWaitForTheFinish();
  // Every previous row the package neither changes nor deletes is there, and the rest is the package's.
  ExpectMergedWithTheLargerPrevious();
  EXPECT_EQ(DatabaseFiles(), std::set<std::string>{"dodatki.mdb"});
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
  EXPECT_TRUE(Exists(std::string(kMaterialsDir) + "Kamień/granit.jpg"));
  EXPECT_EQ(CloseProgram(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, RoadCutE2eTest,
    ::testing::Values(
        CutCase{"AfterTheMoveAside", kCheckpointMovedAside, 1, {"dodatki_old.mdb"}, false},
        // The package's dodatki.mdb and A101.jpg are in place; A101.mdl is whole under its temporary name.
        CutCase{"MidExtraction", kCheckpointPartWritten, 3, {"dodatki.mdb", "dodatki_old.mdb"}, true},
        CutCase{"AfterThePackageDatabaseMove",
                kCheckpointPackageAside,
                1,
                {"dodatki_old.mdb", "dodatki_new.mdb"},
                false},
        CutCase{"MidMerge",
                kCheckpointRowMerged,
                kExtraPreviousRows / 2,
                {"dodatki.mdb", "dodatki_old.mdb", "dodatki_new.mdb"},
                false},
        CutCase{"AfterCopyMdb",
                kCheckpointMerged,
                1,
                {"dodatki.mdb", "dodatki_old.mdb", "dodatki_new.mdb"},
                false},
        CutCase{"AfterTheClosingDeletions", kCheckpointModelsClosed, 1, {"dodatki.mdb"}, false}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; });

// What the work folder holds after the finish and after Close, in debug mode and with a file "NODELETE".
struct CleanUpCase {
  const char* name;
  bool debug;
  bool nodelete;
  bool install;                        // click Install before Close
  std::set<std::string> after_finish;  // the work folder's files; not checked without an install
  std::set<std::string> after_close;   // ... after Close; "-" alone: no work folder
};

void PrintTo(const CleanUpCase& c, std::ostream* os) { *os << c.name; }

class RoadCleanUpE2eTest : public RoadE2eTest, public ::testing::WithParamInterface<CleanUpCase> {};

const std::set<std::string> kNoFolder = {"-"};
std::set<std::string> WorkFiles(const fs::path& tmp) { return fs::exists(tmp) ? FilesIn(tmp) : kNoFolder; }

TEST_P(RoadCleanUpE2eTest, WorkFolder) {
  const CleanUpCase& c = GetParam();
  MakeInstaller();
  if (c.nodelete) {
    fs::create_directories(work_ / kTmp);
    std::ofstream(work_ / kTmp / "NODELETE") << "";
  }
  Start(c.debug ? std::vector<std::string>{"/d"} : std::vector<std::string>{});
  if (c.install) {
    InstallAndWaitForTheFinish();
    EXPECT_EQ(WorkFiles(work_ / kTmp), c.after_finish);
  } else {
    WaitUntilInstallable();
  }
  EXPECT_EQ(CloseProgram(), 0);
  EXPECT_EQ(WorkFiles(work_ / kTmp), c.after_close);
}

const std::set<std::string> kUnpacked = {"packages.zip", "install.jpg", "finish.jpg", "models.zip",
                                         "db_materials.zip"};

INSTANTIATE_TEST_SUITE_P(
    Modes, RoadCleanUpE2eTest,
    ::testing::Values(
        // The finish cleans up in debug mode too; with NODELETE only the folder stays.
        CleanUpCase{"DebugInstall", true, false, true, kNoFolder, kNoFolder},
        CleanUpCase{"NodeleteInstall", false, true, true, {"NODELETE"}, {"NODELETE"}},
        // Close alone: the inner archives keep the folder; debug mode and NODELETE keep everything.
        CleanUpCase{"CloseOnly", false, false, false, {}, {"models.zip", "db_materials.zip"}},
        CleanUpCase{"DebugCloseOnly", true, false, false, {}, kUnpacked},
        CleanUpCase{"NodeleteCloseOnly",
                    false,
                    true,
                    false,
                    {},
                    [] {
                      std::set<std::string> s = kUnpacked;
                      s.insert("NODELETE");
                      return s;
                    }()}),
    [](const ::testing::TestParamInfo<CleanUpCase>& info) { return info.param.name; });

// A pointer that rests where Install appears is noticed without moving, as a picture shown under a resting
// pointer is entered: Install shows its hover picture. The cover is larger than the first window, so that the
// window grows over the resting pointer and is then centred, moving under it.
TEST_F(RoadE2eTest, PointerRestingWhereInstallAppearsEntersIt) {
  constexpr int kCoverW = 1300, kCoverH = 740;
  MakeInstaller({"--cover-size", std::to_string(kCoverW) + "x" + std::to_string(kCoverH)},
                QUILLARK_TEST_PROGRAM);
  HookedProgram hooked;
  ASSERT_TRUE(hooked.Start({(work_ / "installer").string()}, (work_ / kRunDir).string()));
  // Install's middle on the screen once the cover has sized the window and centred it; the button keeps its
  // distance to the right and bottom edges.
  const int left = (kScreenW - kCoverW) / 2, top = (kScreenH - kCoverH) / 2;
  const int install_x = kInstallLeft + kCoverW - 1040, install_y = kButtonTop + kCoverH - 585;
  x_.MovePointer(left + install_x + kButtonW / 2, top + install_y + kButtonH / 2);
  hooked.Ask("start");

  EXPECT_TRUE(WaitFor([&] { return hooked.Ask("visible bnInstallHover") == "1"; }, 20))
      << "Install not entered; its normal picture shows: " << hooked.Ask("visible bnInstallNormal");
  std::istringstream point(hooked.Ask("diffpoint bnInstallNormal bnInstallHover"));
  int px = 0, py = 0;
  point >> px >> py;
  const unsigned long hover = std::stoul(
      hooked.Ask("pixel bnInstallHover " + std::to_string(px) + " " + std::to_string(py)), nullptr, 16);
  EXPECT_TRUE(WaitFor([&] { return x_.Pixel(left + install_x + px, top + install_y + py) == hover; }, 5))
      << "the hover picture is not on the screen";
}

// The folder chooser in the test build, over the same drives (C: the demo drive, D: the folder above it)
// with a second host folder outside the vendor folder. A click into the destination field opens the dialog
// in strFolder; it shows where it is as a Windows path, speaks Polish, and after the hide requests shows
// neither the file-type list nor the file-name box nor their labels. FLTK keeps no settings file in the home
// folder meanwhile.
class ChooserE2eTest : public RoadE2eTest {
 protected:
  static constexpr const char* kOtherHost = "c/Inne/CAD X/dodatki/Meble";

  void SetUp() override {
    RoadE2eTest::SetUp();
    fs::create_directories(work_ / kOtherHost);
    MakeInstaller({}, QUILLARK_TEST_PROGRAM);
    // A home of its own for the program only.
    ASSERT_FALSE(home_.path().empty());
    const char* home = getenv("HOME");
    old_home_ = home != nullptr ? home : "";
    setenv("HOME", home_.path().c_str(), 1);
    ASSERT_TRUE(hooked_.Start({(work_ / "installer").string()}, (work_ / kRunDir).string()));
    setenv("HOME", old_home_.c_str(), 1);
    hooked_.Ask("start");
    WaitUntilInstallable();
  }

  void ClickAt(const std::string& point, int times = 1) {
    std::istringstream in(point);
    int x = -1, y = -1;
    in >> x >> y;
    ASSERT_GE(x, 0) << point;
    x_.MovePointer(x, y);
    x_.Click(times);
  }

  // Clicks into the destination field and waits for the dialog; its state.
  std::string OpenDialog() {
    std::istringstream bounds(hooked_.Ask("bounds Edit1"));
    Rect field{};
    bounds >> field.x >> field.y >> field.w >> field.h;
    ClickAt(std::to_string(client_.x + field.x + field.w / 2) + " " +
            std::to_string(client_.y + field.y + field.h / 2));
    std::string state;
    EXPECT_TRUE(WaitFor([&] { return (state = hooked_.Ask("dialog")) != "none"; }, 5)) << "no dialog";
    return state;
  }

  // Waits until the dialog shows `path` ("C:\x\"); false, with the state it shows, when it does not.
  ::testing::AssertionResult Shows(const std::string& path) {
    const std::string want = "path=[" + path + "]";
    std::string state;
    if (WaitFor([&] { return (state = hooked_.Ask("dialog")).starts_with(want); }, 5)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the dialog shows " << state << ", not " << path;
  }

  // A key for the dialog. Without a window manager the keyboard goes to the window under the pointer, so the
  // pointer goes onto the dialog's path box first.
  void Press(const std::string& keysym) {
    std::istringstream in(hooked_.Ask("dialogpoint path"));
    int x = -1, y = -1;
    in >> x >> y;
    ASSERT_GE(x, 0);
    x_.MovePointer(x, y);
    x_.Key(keysym);
  }

  // Opens an entry of the list with a double click.
  void DoubleClick(const std::string& entry) { ClickAt(hooked_.Ask("dialogpoint " + entry), 2); }

  ::testing::AssertionResult Closed() {
    if (WaitFor([&] { return hooked_.Ask("dialog") == "none"; }, 5)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the dialog stays: " << hooked_.Ask("dialog");
  }

  // The destination field and strFolder, as "field | strFolder".
  std::string Chosen() { return hooked_.Ask("text Edit1") + " | " + hooked_.Ask("text strFolder"); }

  TempDir home_{"quillark_home_"};
  std::string old_home_;
  HookedProgram hooked_;
};

TEST_F(ChooserE2eTest, ChosenFolderBelowDodatkiGivesItsHostFolderAndCancelChangesNothing) {
  EXPECT_EQ(OpenDialog(), "path=[C:\\] confirm=1 up=1");
  EXPECT_NE(x_.TopLevel("Wybierz folder instalacji biblioteki"), 0u) << "no dialog of that title";
  // Polish words only, and of the file controls nothing on view: no label left without its box.
  EXPECT_EQ(hooked_.Ask("dialogtexts"),
            "+Szukaj w:|+Poziom wyżej|-Nazwa pliku:|+Wybierz|-Pliki typu:|-*.|+Anuluj|");
  EXPECT_EQ(hooked_.Ask("dialogentries"), "Inne|Pobrane|Velbrook|");

  const std::pair<const char*, const char*> steps[] = {{"Inne", "C:\\Inne\\"},
                                                       {"CAD X", "C:\\Inne\\CAD X\\"},
                                                       {"dodatki", "C:\\Inne\\CAD X\\dodatki\\"},
                                                       {"Meble", "C:\\Inne\\CAD X\\dodatki\\Meble\\"}};
  for (const auto& [entry, path] : steps) {
    DoubleClick(entry);
    ASSERT_TRUE(Shows(path));
  }
  ClickAt(hooked_.Ask("dialogpoint confirm"));
  ASSERT_TRUE(Closed());
  EXPECT_EQ(Chosen(), "[C:\\Inne\\CAD X\\] | [C:\\Inne\\CAD X\\dodatki\\Meble\\]");

  // The next dialog opens where the last one was confirmed; Cancel, Escape and moving about before either
  // change nothing.
  OpenDialog();
  EXPECT_TRUE(Shows("C:\\Inne\\CAD X\\dodatki\\Meble\\"));
  ClickAt(hooked_.Ask("dialogpoint up"));
  EXPECT_TRUE(Shows("C:\\Inne\\CAD X\\dodatki\\"));
  ClickAt(hooked_.Ask("dialogpoint cancel"));
  ASSERT_TRUE(Closed());
  EXPECT_EQ(Chosen(), "[C:\\Inne\\CAD X\\] | [C:\\Inne\\CAD X\\dodatki\\Meble\\]");
  OpenDialog();
  Press("Escape");
  ASSERT_TRUE(Closed());
  EXPECT_EQ(Chosen(), "[C:\\Inne\\CAD X\\] | [C:\\Inne\\CAD X\\dodatki\\Meble\\]");

  EXPECT_TRUE(fs::is_empty(home_.path())) << "something was written into the home folder";
}

// Return confirms the folder shown, also the one the dialog opens in, unless an entry is selected: that it
// opens. Going up (Backspace or the up button) and confirming gives the parent, with no ".." anywhere.
TEST_F(ChooserE2eTest, ReturnConfirmsTheFolderShownAndUpGivesTheParent) {
  OpenDialog();
  Press("Return");
  ASSERT_TRUE(Closed());
  EXPECT_EQ(Chosen(), "[C:\\] | [C:\\]");  // the scan had put "C:\Velbrook\CAD Demo\" there

  OpenDialog();
  DoubleClick("Velbrook");
  ASSERT_TRUE(Shows("C:\\Velbrook\\"));
  ClickAt(hooked_.Ask("dialogpoint CAD Demo"));  // selected, not opened
  EXPECT_TRUE(WaitFor([&] { return hooked_.Ask("dialogentries") == "*CAD Demo|"; }));
  Press("Return");
  ASSERT_TRUE(Shows("C:\\Velbrook\\CAD Demo\\"));
  DoubleClick("dodatki");
  ASSERT_TRUE(Shows("C:\\Velbrook\\CAD Demo\\dodatki\\"));
  Press("Return");
  ASSERT_TRUE(Closed());
  EXPECT_EQ(Chosen(), "[C:\\Velbrook\\CAD Demo\\] | [C:\\Velbrook\\CAD Demo\\dodatki\\]");

  OpenDialog();
  ASSERT_TRUE(Shows("C:\\Velbrook\\CAD Demo\\dodatki\\"));
  Press("BackSpace");
  ASSERT_TRUE(Shows("C:\\Velbrook\\CAD Demo\\"));
  EXPECT_EQ(hooked_.Ask("dialogentries"), "dodatki|");
  Press("Return");
  ASSERT_TRUE(Closed());
  EXPECT_EQ(Chosen(), "[C:\\Velbrook\\CAD Demo\\] | [C:\\Velbrook\\CAD Demo\\]");

  OpenDialog();
  ClickAt(hooked_.Ask("dialogpoint up"));
  ASSERT_TRUE(Shows("C:\\Velbrook\\"));
  ClickAt(hooked_.Ask("dialogpoint confirm"));
  ASSERT_TRUE(Closed());
  EXPECT_EQ(Chosen(), "[C:\\Velbrook\\] | [C:\\Velbrook\\]");
}

// Above a drive's root lie the drives of the drive table, and nothing above them: there the up and confirm
// buttons do nothing, nor do Backspace and Return without a selection; a drive opens at its root.
TEST_F(ChooserE2eTest, TheDrivesAreTheTopLevel) {
  OpenDialog();
  ASSERT_TRUE(Shows("C:\\"));
  Press("BackSpace");
  ASSERT_TRUE(Shows("Komputer"));
  EXPECT_EQ(hooked_.Ask("dialog"), "path=[Komputer] confirm=0 up=0");
  EXPECT_EQ(hooked_.Ask("dialogentries"), "Dysk lokalny (C:)|Dysk lokalny (D:)|");

  Press("BackSpace");
  ClickAt(hooked_.Ask("dialogpoint up"));
  Press("Return");
  ClickAt(hooked_.Ask("dialogpoint confirm"));
  // A selection shows that the program has handled what came before it.
  ClickAt(hooked_.Ask("dialogpoint Dysk lokalny (D:)"));
  EXPECT_TRUE(
      WaitFor([&] { return hooked_.Ask("dialogentries") == "Dysk lokalny (C:)|*Dysk lokalny (D:)|"; }));
  EXPECT_EQ(hooked_.Ask("dialog"), "path=[Komputer] confirm=0 up=0");

  DoubleClick("Dysk lokalny (D:)");
  ASSERT_TRUE(Shows("D:\\"));
  DoubleClick("c");
  ASSERT_TRUE(Shows("D:\\c\\"));
  Press("BackSpace");
  Press("BackSpace");
  ASSERT_TRUE(Shows("Komputer"));
  ClickAt(hooked_.Ask("dialogpoint Dysk lokalny (C:)"));
  Press("Return");
  ASSERT_TRUE(Shows("C:\\"));
  ClickAt(hooked_.Ask("dialogpoint confirm"));
  ASSERT_TRUE(Closed());
  EXPECT_EQ(Chosen(), "[C:\\] | [C:\\]");
}

}  // namespace
}  // namespace quillark::e2e
