#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "common/error.h"
#include "install_fixture.h"

namespace quillark {
namespace {

TEST(XPosTest, FindsTheFirstOccurrenceWithAsciiLettersFolded) {
  struct Case {
    const char* sub;
    const char* str;
    int32_t pos;
  } cases[] = {
      {"", "abc", 0},          {"CAD", "", 0},           {"CAD", "CA", 0},  // shorter than the text sought
      {"CAD", "cad", 1},                                                    // equal but for case
      {"CAD", "MyCAD.EXE", 3}, {"CAD", "arcade.exe", 3}, {"CAD", "lumencad.exe", 6},
      {"CAD", "cadcad", 1},                         // the first of several
      {"CAD", "xxcaD", 3},                          // at the very end
      {"CAD", "Ćad.exe", 0},                        // only a to z fold: Ć is no C
      {"ćad", "ĆAD", 0},       {"ąb", "xĄBąb", 4},  // positions count UTF-16 code units: Ą is one
      {"b", "😀b", 3},                               // an emoji is two
      {"[", "{", 0},                                // { is not the lower case of [
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XPos(c.sub, c.str), c.pos) << '"' << c.sub << "\" in \"" << c.str << '"';
  }
}

// A host folder C:\Velbrook\CAD X\ in the field and a package folder Pkg in its "dodatki".
class ReadinessTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    MakeDir("c/Velbrook/CAD X/dodatki/Pkg");
    pack = true;
    packageName = "Pkg";
    form().Edit1.SetText("C:\\Velbrook\\CAD X\\");
    form().bnInstallSetDisable();  // as the package search leaves it
    ClearLines();
    form().InfoLabel.SetCaption("");
  }

  static constexpr char kDb[] = "c/Velbrook/CAD X/dodatki/Pkg/dodatki.mdb";
  static constexpr char kOld[] = "c/Velbrook/CAD X/dodatki/Pkg/dodatki.mdb.old";
  static constexpr char kDbPathLine[] =
      "Sprawdzamy dostęp do pliku: C:\\Velbrook\\CAD X\\dodatki\\Pkg\\dodatki.mdb";

  // Starts a copy of sleep under `name` in a scratch folder; it shows in the process list by that name.
  std::unique_ptr<ChildProcess> RunAs(const std::string& name) {
    MakeDir("bin");
    const std::string path = Host("bin/" + name);
    std::filesystem::copy_file("/bin/sleep", path, std::filesystem::copy_options::overwrite_existing);
    chmod(path.c_str(), 0755);
    auto child = std::make_unique<ChildProcess>(std::vector<std::string>{path, "30"});
    EXPECT_GT(child->pid(), 0) << name;
    return child;
  }

  // A process that holds `rel` open for reading.
  std::unique_ptr<ChildProcess> HoldOpen(const std::string& rel) {
    auto child = test_support::HoldOpen(Host(rel));
    EXPECT_NE(child, nullptr);
    return child;
  }

  bool InstallEnabled() { return form().bnInstallNormal.Visible() && form().bnInstallNormal.Enabled(); }

  // The process check's verdict must match what it logged: the user is told the last conflicting name, and
  // only a walk without conflicts passes and enables Install.
  void ExpectVerdictMatchesWalk() {
    std::vector<std::string> lines = Lines();
    auto first = std::find(lines.begin(), lines.end(), "Sprawdzamy uruchomienie applikacji CAD.");
    ASSERT_NE(first, lines.end());
    // A passing check goes on to enable Install, which logs its own lines after the verdict.
    lines.erase(std::find(first, lines.end(), "Odblokowywujemy klawisz INSTALL"), lines.end());
    std::string last_conflict;
    const std::string prefix = "Wykryto konfliktową aplikację: ";
    for (const std::string& line : lines) {
      if (line.rfind(prefix, 0) == 0) last_conflict = line.substr(prefix.size());
    }
    if (last_conflict.empty()) {
      EXPECT_EQ(lines.back(), "Nie znaleziono uruchomionej applikacji CAD.");
      EXPECT_TRUE(InstallEnabled());
    } else {
      EXPECT_EQ(lines.back(), "Wyłącz program " + last_conflict + " i spróbuj ponownie.");
      EXPECT_EQ(Label(), lines.back());
      EXPECT_FALSE(InstallEnabled());
    }
  }
};

TEST_F(ReadinessTest, NothingIsCheckedWithoutThePackage) {
  pack = false;
  MakeFile(kDb, "db");
  form().CheckInstallationEnabled();
  EXPECT_EQ(Lines(), std::vector<std::string>{"Kontrola możliwości instalacji."});
}

TEST_F(ReadinessTest, RenameTestLeavesTheDatabaseUnderItsName) {
  struct Case {
    const char* what;
    const char* db;        // content of dodatki.mdb before, or nullptr
    const char* leftover;  // content of dodatki.mdb.old before, or nullptr
    const char* db_after;  // content of dodatki.mdb after, or nullptr
    bool deletes_leftover;
  } cases[] = {
      {"first install", nullptr, nullptr, nullptr, false},
      {"database only", "db", nullptr, "db", false},
      {"stale copy beside the database", "db", "stale", "db", true},
      {"the database left under the test name", nullptr, "db", "db", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Host(kDb));
    std::filesystem::remove(Host(kOld));
    if (c.db) MakeFile(kDb, c.db);
    if (c.leftover) MakeFile(kOld, c.leftover);
    ClearLines();

    form().CheckInstallationEnabled();

    std::vector<std::string> lines = Lines();
    std::vector<std::string> expected = {"Kontrola możliwości instalacji.", kDbPathLine};
    if (c.deletes_leftover) expected.push_back("Kasujemy poprzednią kopię pliku dodatki.mdb");
    expected.push_back("Dostęp do MDB poprawny");
    expected.push_back("Sprawdzamy uruchomienie applikacji CAD.");
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
    EXPECT_EQ(Exists(kDb), c.db_after != nullptr);
    if (c.db_after) {
      EXPECT_EQ(Content(kDb), c.db_after);
    }
    EXPECT_FALSE(Exists(kOld));
    ExpectVerdictMatchesWalk();
  }
}

TEST_F(ReadinessTest, TheFieldIsTrimmedAndAnEmptyPackageNameIsUsedAsIs) {
  MakeFile("c/Velbrook/CAD X/dodatki/dodatki.mdb", "db");
  packageName.clear();
  form().Edit1.SetText(" \t C:\\Velbrook\\CAD X\\\r\n");
  ClearLines();

  form().CheckInstallationEnabled();

  EXPECT_TRUE(Logged("Sprawdzamy dostęp do pliku: C:\\Velbrook\\CAD X\\dodatki\\\\dodatki.mdb"));
  EXPECT_TRUE(Logged("Dostęp do MDB poprawny"));
  EXPECT_EQ(Content("c/Velbrook/CAD X/dodatki/dodatki.mdb"), "db");
}

TEST_F(ReadinessTest, ADatabaseHeldOpenFailsTheRenameTestAndKeepsInstallAsItWas) {
  MakeFile(kDb, "db");
  auto holder = HoldOpen(kDb);
  form().bnInstallSetEnable();  // by an earlier check: a failed one never takes it back
  ClearLines();

  form().CheckInstallationEnabled();

  EXPECT_EQ(Lines(), (std::vector<std::string>{"Kontrola możliwości instalacji.", kDbPathLine,
                                               "Wyłącz program CAD FENWRIGHT i spróbuj ponownie."}));
  EXPECT_EQ(Label(), "Wyłącz program CAD FENWRIGHT i spróbuj ponownie.");
  EXPECT_EQ(Content(kDb), "db");
  EXPECT_FALSE(Exists(kOld));
  EXPECT_TRUE(InstallEnabled());
}

TEST_F(ReadinessTest, ARenameBackThatFailsIsReportedAndInstallNotOffered) {
  // The database lies under the test name and another program holds it: it cannot get its name back, and an
  // install now would take the package folder for a first install.
  MakeFile(kOld, "db");
  auto holder = HoldOpen(kOld);

  form().CheckInstallationEnabled();

  const std::string report =
      "Nie udało się przywrócić nazwy pliku C:\\Velbrook\\CAD X\\dodatki\\Pkg\\dodatki.mdb. "
      "Wyłącz program CAD FENWRIGHT i spróbuj ponownie.";
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Kontrola możliwości instalacji.", kDbPathLine, report}));
  EXPECT_EQ(Label(), report);
  EXPECT_EQ(Content(kOld), "db");
  EXPECT_FALSE(Exists(kDb));
  EXPECT_FALSE(InstallEnabled());
}

TEST_F(ReadinessTest, ProcessesWithCadInTheirNameConflict) {
  struct Case {
    const char* name;
    int32_t pos;
    bool conflicts;
  } cases[] = {
      {"MyCAD.EXE", 3, true},     {"arcade.exe", 3, true},
      {"LUMENCAD.EXE", 6, true},  // only the exact lower-case name is exempt
      {"lumencad.exe", 6, false}, {"ćad.exe", 0, false},
  };
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (const Case& c : cases) children.push_back(RunAs(c.name));

  form().CheckInstallationEnabled();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Count(std::string("Znaleziona w pamięci aplikację: ") + c.name + " : " + IntToStr(c.pos)), 1);
    EXPECT_EQ(Logged(std::string("Wykryto konfliktową aplikację: ") + c.name), c.conflicts);
  }
  // Other processes of the machine may conflict too; the message names the last in the walk.
  ExpectVerdictMatchesWalk();
  EXPECT_NE(Label().find("Wyłącz program "), std::string::npos);
}

TEST_F(ReadinessTest, AnErrorDuringTheWalkIsReportedAndInstallNotOffered) {
  // The memo refuses the walk's first entry line once: an error raised inside the walk.
  TStrings& memo = form().infoBox.Lines();
  std::function<void()> redraw = memo.OnChange;
  bool raised = false;
  memo.OnChange = [&] {
    if (!raised && memo.Lines().back().rfind("Znaleziona w pamięci aplikację: ", 0) == 0) {
      raised = true;
      throw Error(ErrorKind::kIo, "infoBox: out of room");
    }
    if (redraw) redraw();
  };

  form().CheckInstallationEnabled();
  memo.OnChange = redraw;

  EXPECT_EQ(Label(), "[BŁAD]infoBox: out of room");
  EXPECT_EQ(Lines().back(), "[BŁAD]infoBox: out of room");
  EXPECT_FALSE(Logged("Nie znaleziono uruchomionej applikacji CAD."));
  EXPECT_FALSE(InstallEnabled());
}

}  // namespace
}  // namespace quillark
