// The shipped program with the demo package appended (scripts/make_demo_package.py, scripts/pack.sh), on a
// display of its own, over a drive C: in a temporary folder that holds a host installation "CAD Demo":
// the pointer moves onto Install and clicks, the test waits for the finish picture and then looks at the host
// folder, the installed database (read back with mdb-export) and the work folder; Close ends the program.
// Variations of the package and of the host folder make the install fail; the host's database must survive.
//
// The readiness check inside the program looks at the process list, so these tests hold the "processes" lock.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kScreenW = 1366, kScreenH = 768;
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

pid_t Spawn(const std::vector<std::string>& argv, const char* cwd = nullptr, int out_fd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (cwd != nullptr) posix_spawn_file_actions_addchdir_np(&actions, cwd);
  if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int RunAndWait(const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(argv);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The standard output of a command; empty when it fails.
std::string Output(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  const pid_t pid = Spawn(argv, nullptr, fds[1]);
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "";
}

bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

bool Near(unsigned long pixel, unsigned long want) {
  for (int shift : {16, 8, 0}) {
    if (std::abs(static_cast<int>(pixel >> shift & 0xFF) - static_cast<int>(want >> shift & 0xFF)) > 8) {
      return false;
    }
  }
  return true;
}
bool Orange(unsigned long p) { return (p >> 16 & 0xFF) > 200 && (p & 0xFF) < 100; }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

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
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string size = std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24";
    // -ac: a program run under another user id may connect too.
    xvfb_ = Spawn(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size, "-nolisten", "tcp", "-ac"});
    close(fds[1]);
    ASSERT_GT(xvfb_, 0) << "cannot start Xvfb";
    const std::string number = ReadLine(fds[0], 10);
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    setenv("DISPLAY", (":" + number).c_str(), 1);
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);

    std::string pattern = (fs::temp_directory_path() / "quillark_road_e2e_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    work_ = fs::canonical(pattern);
    fs::create_directories(work_ / kPackageDir);
    fs::create_directories(work_ / kRunDir);
    // C: is the demo drive; D: holds the installer, which must lie on a drive.
    setenv("QUILLARK_DRIVES", ("C=" + (work_ / "c").string() + ";D=" + work_.string()).c_str(), 1);
  }

  void TearDown() override {
    if (program_ > 0) {
      kill(program_, SIGKILL);
      waitpid(program_, nullptr, 0);
    }
    if (display_ != nullptr) XCloseDisplay(display_);
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
    unsetenv("QUILLARK_DRIVES");
    std::error_code ec;
    if (!work_.empty()) fs::remove_all(work_, ec);
  }

  static std::string ReadLine(int fd, double seconds) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char c;
      if (read(fd, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return line;
  }

  // The demo package with the generator's `flags`, packed onto the program as D:\installer.
  void MakeInstaller(const std::vector<std::string>& flags = {}) {
    std::vector<std::string> make = {"python3", QUILLARK_MAKE_PACKAGE,       "--jettool", JETTOOL,
                                     "package", (work_ / "package").string()};
    make.insert(make.end(), flags.begin(), flags.end());
    ASSERT_EQ(RunAndWait(make), 0);
    ASSERT_EQ(RunAndWait({QUILLARK_PACK_SCRIPT, QUILLARK_PROGRAM,
                          (work_ / "package" / "packages.zip").string(), (work_ / "installer").string()}),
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
    program_ = Spawn(argv, (work_ / kRunDir).c_str());
    ASSERT_GT(program_, 0);
  }

  // The viewable top-level window named `name`; 0 while there is none.
  Window TopLevel(const std::string& name) {
    Window root_return, parent;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &count) == 0) {
      return 0;
    }
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      char* title = nullptr;
      if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
          XFetchName(display_, children[i], &title) && title != nullptr) {
        if (title == name) found = children[i];
        XFree(title);
      }
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  // Finds the window and its client area's place on the screen.
  bool FindWindow() {
    const Window w = TopLevel(kCaption);
    if (w == 0) return false;
    Window child;
    return XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &left_, &top_, &child);
  }

  unsigned long Pixel(int x, int y) {
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), left_ + x, top_ + y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
  }
  std::vector<unsigned long> Region(int x, int y, int w, int h) {
    std::vector<unsigned long> out;
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), left_ + x, top_ + y, w, h, AllPlanes, ZPixmap);
    if (image == nullptr) return out;
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) out.push_back(XGetPixel(image, i, j) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return out;
  }

  bool Shows(unsigned long cover, double seconds) {
    return WaitFor([&] { return FindWindow() && Near(Pixel(kSpotX, kSpotY), cover); }, seconds);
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
    ASSERT_EQ(RunAndWait({"xdotool", "mousemove", std::to_string(left_ + button_left + kButtonW / 2),
                          std::to_string(top_ + kButtonTop + kButtonH / 2)}),
              0);
    EXPECT_TRUE(WaitFor([&] { return Region(button_left, kButtonTop, kButtonW, kButtonH) != before; }, 5))
        << "no hover picture";
    ASSERT_EQ(RunAndWait({"xdotool", "click", "1"}), 0);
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

  bool Exists(const std::string& rel) const { return fs::exists(work_ / rel); }

  pid_t xvfb_ = -1, program_ = -1;
  Display* display_ = nullptr;
  fs::path work_;
  int left_ = 0, top_ = 0;  // the client area on the screen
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

  ASSERT_TRUE(WaitFor([&] { return TopLevel(kAppTitle) != 0; }, 15)) << "no message box";
  EXPECT_TRUE(ReadFile(work_ / db) == previous);
  ExpectNoAsideDatabases();
  EXPECT_FALSE(Exists(std::string(kTmp) + "models.zip"));  // the closing steps delete it
  // The rest of the road did not run.
  EXPECT_FALSE(Exists(std::string(kHost) + "DB_MATERIALS"));
  EXPECT_TRUE(Exists(std::string(kTmp) + "packages.zip"));
  EXPECT_TRUE(Exists(std::string(kTmp) + "db_materials.zip"));
}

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

}  // namespace
