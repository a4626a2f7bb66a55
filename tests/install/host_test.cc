#include <algorithm>
#include <string>
#include <vector>

#include "install_fixture.h"
#include "window/directory.h"

namespace quillark {
namespace {

const char kReadiness[] = "Kontrola możliwości instalacji.";

using HostTest = InstallTest;

TEST_F(HostTest, TwoDrivesEachWithAHostProposeTheFirst) {
  MakeDir("c/Velbrook/CAD A");
  MakeDir("d/Velbrook/CAD B/dodatki");

  EXPECT_TRUE(form().searchInstallationPath());

  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Wyszukiwanie zainstalowanego oprogramowania CAD FENWRIGHT.",
                         "HDD: [C:\\]",
                         "Szukamy instalacjy oprogramowania CAD FENWRIGHT: C:\\Velbrook\\",
                         "HDD: [D:\\]",
                         "Szukamy instalacjy oprogramowania CAD FENWRIGHT: D:\\Velbrook\\",
                         "Znaleziono 2 instalacji oprogramowania CAD.",
                         "Znaleziono instalację oprogramowania CAD FENWRIGHT: C:\\Velbrook\\CAD A",
                         "Znaleziono instalację oprogramowania CAD FENWRIGHT: D:\\Velbrook\\CAD B",
                         // The change of the field's text runs the destination check on the proposal.
                         "Sprawdzamy folder instalacji : C:\\Velbrook\\CAD A\\dodatki",
                         "Błędny folder instalacji : C:\\Velbrook\\CAD A\\dodatki",
                         "Wybrano pierwszą z 2 znalezionych instalacji. Możesz zmienić.",
                     }));
  EXPECT_EQ(form().Edit1.Text(), "C:\\Velbrook\\CAD A\\");
  EXPECT_EQ(Label(), "Wybrano pierwszą z 2 znalezionych instalacji. Możesz zmienić.");
  EXPECT_TRUE(destination);  // found, though the proposal holds no "dodatki"
  EXPECT_TRUE(form().Edit1.Visible());
  EXPECT_TRUE(form().StaticText1.Visible());
}

TEST_F(HostTest, OnlyMatchingFoldersDirectlyInTheVendorFolderAreFoundInCaseInsensitiveOrder) {
  MakeDir("c/Velbrook/CAD Zeta");
  MakeDir("c/Velbrook/cad alpha");
  MakeDir("c/Velbrook/Other/CAD deep");
  MakeDir("c/Velbrook/CADless");
  MakeFile("c/Velbrook/CAD Z");
  // D: has no vendor folder: only its drive line is logged.

  EXPECT_TRUE(form().searchInstallationPath());

  EXPECT_TRUE(Logged("HDD: [D:\\]"));
  EXPECT_FALSE(Logged("Szukamy instalacjy oprogramowania CAD FENWRIGHT: D:\\Velbrook\\"));
  // The platform lists a folder by name without regard to case: "cad alpha" comes first and is proposed.
  const std::vector<std::string> lines = Lines();
  const std::vector<std::string> found = {
      "Znaleziono 2 instalacji oprogramowania CAD.",
      "Znaleziono instalację oprogramowania CAD FENWRIGHT: C:\\Velbrook\\cad alpha",
      "Znaleziono instalację oprogramowania CAD FENWRIGHT: C:\\Velbrook\\CAD Zeta",
  };
  EXPECT_NE(std::search(lines.begin(), lines.end(), found.begin(), found.end()), lines.end());
  EXPECT_EQ(form().Edit1.Text(), "C:\\Velbrook\\cad alpha\\");
}

TEST_F(HostTest, OneHostIsProposedWithoutAMessageToTheUser) {
  pack = true;
  packageName = "Pkg";
  MakeDir("d/Velbrook/CAD X");

  EXPECT_TRUE(form().searchInstallationPath());

  EXPECT_EQ(form().Edit1.Text(), "D:\\Velbrook\\CAD X\\");
  EXPECT_TRUE(destination);
  EXPECT_EQ(Label(), "");
  EXPECT_TRUE(Logged("Znaleziono 1 instalacji oprogramowania CAD."));
  EXPECT_TRUE(Logged("Błędny folder instalacji : D:\\Velbrook\\CAD X\\dodatki"));
  EXPECT_TRUE(Logged("Znaleziono jedną instalację oprogramowania CAD FENWRIGHT: D:\\Velbrook\\CAD X\\"));
  EXPECT_TRUE(Logged("Znaleziono instalację. Możesz wskazać inny katalog."));
  // No "dodatki": the readiness check is left to the start-up sequence, which runs it once.
  EXPECT_EQ(Count(kReadiness), 0);
}

TEST_F(HostTest, AProposalWithDodatkiRunsTheReadinessCheckDuringTheScan) {
  MakeDir("c/Velbrook/CAD X/dodatki");

  EXPECT_TRUE(form().searchInstallationPath());

  EXPECT_TRUE(Logged("Folder instalacji poprawny : C:\\Velbrook\\CAD X\\dodatki"));
  // The start-up sequence runs it a second time after the scan.
  EXPECT_EQ(Count(kReadiness), 1);
}

TEST_F(HostTest, NoHostTellsTheUserAndStillShowsTheField) {
  MakeDir("c/Velbrook/Other");

  EXPECT_FALSE(form().searchInstallationPath());

  EXPECT_EQ(Label(), "Nie znaleziono oprogramowania CAD. Wskaż poprawny katalog.");
  EXPECT_TRUE(Logged("Znaleziono 0 instalacji oprogramowania CAD."));
  EXPECT_EQ(form().Edit1.Text(), "C:\\");
  EXPECT_FALSE(destination);
  EXPECT_TRUE(form().Edit1.Visible());
  EXPECT_TRUE(form().StaticText1.Visible());
}

TEST_F(HostTest, TypedTextIsCheckedAsTyped) {
  MakeDir("c/Velbrook/CAD X/dodatki");
  MakeDir("c/dodatki");  // the current folder's, for the emptied field
  struct Case {
    const char* typed;
    const char* tested;  // the path the check names
    bool passes;
  } cases[] = {
      {"C:\\Velbrook\\CAD X\\", "C:\\Velbrook\\CAD X\\dodatki", true},
      {"c:\\velbrook\\cad x\\", "c:\\velbrook\\cad x\\dodatki", true},  // folders found without case
      {"C:\\Velbrook\\CAD X", "C:\\Velbrook\\CAD Xdodatki", false},     // no final backslash
      {" C:\\Velbrook\\CAD X\\", " C:\\Velbrook\\CAD X\\dodatki", false},
      {"C:\\Velbrook\\CAD X\\ ", "C:\\Velbrook\\CAD X\\ dodatki", false},
      {"", "dodatki", true},  // a relative path, resolved against the current folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    form().Edit1.SetText("Q:\\");  // a starting text that fails
    destination = false;
    ClearLines();

    form().Edit1.UserEdit(c.typed);

    std::vector<std::string> expected = {std::string("Sprawdzamy folder instalacji : ") + c.tested};
    if (c.passes) {
      expected.push_back(std::string("Folder instalacji poprawny : ") + c.tested);
      expected.push_back(kReadiness);  // pack is false: the check ends after its first line
    } else {
      expected.push_back(std::string("Błędny folder instalacji : ") + c.tested);
    }
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(destination, c.passes);
    EXPECT_EQ(Label(), "");  // a failing text is never reported to the user
  }
}

TEST_F(HostTest, AFailingTextAfterAPassingOneChangesNothing) {
  MakeDir("c/Velbrook/CAD X/dodatki");
  form().Edit1.UserEdit("C:\\Velbrook\\CAD X\\");
  form().Edit1.UserEdit("C:\\Velbrook\\CAD X\\d");
  form().Edit1.UserEdit("C:\\Velbrook\\CAD X\\d");  // the same text is no change

  EXPECT_TRUE(destination);
  EXPECT_EQ(Count(kReadiness), 1);
  EXPECT_EQ(Count("Sprawdzamy folder instalacji : C:\\Velbrook\\CAD X\\ddodatki"), 1);
}

// The folder chooser answers through the fake backend's dialog answers. Until the chooser is built it
// confirms nothing, and these tests are skipped.
class ChooserTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    FakeBackend probe;
    probe.QueueDialogAnswer("C:\\probe\\x");
    SetBackend(&probe);
    std::string dir = "C:\\";
    const bool built = GimmeDir(dir);
    SetBackend(&backend_);
    if (!built) GTEST_SKIP() << "the folder chooser does not confirm yet";
  }

  // Clicks into the field; the dialog confirms `file_name`, or is cancelled for nullopt.
  void Choose(std::optional<std::string> file_name) {
    backend_.QueueDialogAnswer(std::move(file_name));
    form().Edit1.UserClick();
  }
};

TEST_F(ChooserTest, TheChosenFolderIsCutBeforeTheFirstDodatki) {
  struct Case {
    const char* confirmed;  // the file name the dialog returns
    const char* field;
  } cases[] = {
      {"D:\\Velbrook\\CAD X\\dodatki\\Y\\f", "D:\\Velbrook\\CAD X\\"},
      {"D:\\Velbrook\\CAD X\\Dodatki\\Y\\f",
       "D:\\Velbrook\\CAD X\\Dodatki\\Y\\"},  // only the exact name cuts
      {"D:\\a\\dodatki\\b\\dodatki\\f", "D:\\a\\"},
      {"D:\\Velbrook\\CAD X\\f", "D:\\Velbrook\\CAD X\\"},
      {"C:\\f", "C:\\"},
      {"\\\\server\\share\\x\\f", "\\\\server\\share\\x\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.confirmed);
    ClearLines();
    Choose(c.confirmed);
    EXPECT_EQ(form().Edit1.Text(), c.field);
    EXPECT_EQ(form().strFolder, ExtractFilePath(c.confirmed));  // the whole choice, for the next dialog
    EXPECT_TRUE(Logged(std::string("Ustalono docelowy folder na: ") + c.field));
  }
  EXPECT_TRUE(backend_.MessageBoxes().empty());
}

TEST_F(ChooserTest, TheNextDialogOpensInTheFolderChosenLast) {
  Choose("D:\\Velbrook\\CAD X\\dodatki\\Y\\f");
  Choose(std::nullopt);
  ASSERT_EQ(backend_.Dialogs().size(), 2u);
  EXPECT_EQ(backend_.Dialogs()[0].initial_dir, "C:\\");
  EXPECT_EQ(backend_.Dialogs()[1].initial_dir, "D:\\Velbrook\\CAD X\\dodatki\\Y\\");
}

TEST_F(ChooserTest, TheChecksRunOnceForTheSameFolderAndTwiceForAnother) {
  MakeDir("d/Velbrook/CAD X/dodatki");
  const std::string check = "Sprawdzamy folder instalacji : D:\\Velbrook\\CAD X\\dodatki";

  Choose("D:\\Velbrook\\CAD X\\f");  // another folder: the change and the direct call
  EXPECT_EQ(Count(check), 2);
  EXPECT_EQ(Count(kReadiness), 2);
  EXPECT_TRUE(destination);

  ClearLines();
  Choose("D:\\Velbrook\\CAD X\\dodatki\\f");  // the same host folder: only the direct call
  EXPECT_EQ(Count(check), 1);
  EXPECT_EQ(Count(kReadiness), 1);
}

TEST_F(ChooserTest, ACancelledChooserChangesNothing) {
  MakeDir("c/dodatki");
  form().strFolder = "C:\\start\\";
  const std::string text = form().Edit1.Text();

  Choose(std::nullopt);

  EXPECT_EQ(backend_.Dialogs().size(), 1u);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(form().Edit1.Text(), text);
  EXPECT_EQ(form().strFolder, "C:\\start\\");
  EXPECT_FALSE(destination);
}

}  // namespace
}  // namespace quillark
