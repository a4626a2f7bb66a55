#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "window_fixture.h"

namespace quillark {
namespace {

namespace fs = std::filesystem;

TEST_F(WindowTest, DebugSwitchIsTheWholeFirstParameterInAnyCase) {
  struct Case {
    std::vector<std::string> params;
    bool debug;
  };
  const Case cases[] = {
      {{}, false},
      {{"/D"}, true},
      {{"/Debug"}, true},
      {{"DEBUG"}, true},
      {{"D"}, true},
      {{"/d"}, true},
      {{"-d"}, false},
      {{"/d "}, false},
      {{"debug2"}, false},
      {{""}, false},
      {{"x", "/d"}, false},  // only the first parameter counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.empty() ? std::string("no parameter") : "first parameter \"" + c.params[0] + "\"");
    TForm1& form = Start(c.params);
    EXPECT_EQ(log_level, c.debug ? 2 : 1);
    EXPECT_EQ(form.infoBox.Visible(), c.debug);
    std::vector<std::string> memo = MemoLines();
    if (c.debug) {
      ASSERT_FALSE(memo.empty());
      EXPECT_EQ(memo[0], "Ustawiono parametr DEBUG");
    } else {
      EXPECT_TRUE(memo.empty());  // every line of the creation is a trace line
    }
    Application->DestroyForms();
  }
}

TEST_F(WindowTest, NormalModeDropsTraceLinesAndUserLinesReachLabelAndHiddenMemo) {
  TForm1& form = Start();
  form.info(2, "Sprawdzamy folder");
  EXPECT_TRUE(MemoLines().empty());
  EXPECT_EQ(form.InfoLabel.Caption(), "");
  form.info(1, "Brak danych pakietu ! [packages.zip]");
  form.info(2, "trace");
  form.info(1, "Nie znaleziono oprogramowania CAD.");
  EXPECT_EQ(MemoLines(),
            (std::vector<std::string>{"Brak danych pakietu ! [packages.zip]", "Nie znaleziono oprogramowania CAD."}));
  EXPECT_EQ(form.InfoLabel.Caption(), "Nie znaleziono oprogramowania CAD.");
  EXPECT_FALSE(form.infoBox.Visible());
}

TEST_F(WindowTest, DebugModeShowsBothLevelsInCallOrder) {
  TForm1& form = Start({"/d"});
  size_t before = MemoLines().size();
  form.info(1, "first");
  form.info(2, "trace");
  form.info(1, "last");
  form.info(2, "after");
  std::vector<std::string> memo = MemoLines();
  EXPECT_EQ(std::vector<std::string>(memo.begin() + before, memo.end()),
            (std::vector<std::string>{"first", "trace", "last", "after"}));
  EXPECT_EQ(form.InfoLabel.Caption(), "last");
  EXPECT_TRUE(form.infoBox.Visible());
}

TEST_F(WindowTest, FormCreatePresetsTheFieldBeforeTheWorkFolderExists) {
  SetParams({"DEBUG"});
  TForm1 form;
  Form1 = &form;
  pack = destination = true;  // left from "before": the creation clears them first
  std::vector<std::string> seen;
  form.Edit1.OnChange = [&](TObject*) {
    seen.push_back("text " + form.Edit1.Text());
    seen.push_back("level " + std::to_string(log_level));
    seen.push_back(std::string("flags ") + (pack ? "1" : "0") + (destination ? "1" : "0"));
    seen.push_back("tmpDir '" + form.tmpDir + "'");
    seen.push_back(fs::exists(work_ / "tmp") ? "folder there" : "no folder");
    seen.push_back("memo " + std::to_string(form.infoBox.Lines().Count()));
  };
  form.FormCreate(&form);

  EXPECT_EQ(seen, (std::vector<std::string>{"text C:\\", "level 2", "flags 00", "tmpDir ''", "no folder",
                                            "memo 1"}));
  EXPECT_EQ(MemoLines(), (std::vector<std::string>{"Ustawiono parametr DEBUG", "Inicjalizacja.",
                                                   "Screen [1366 x 768 ]", "Centrujemy  [ 163 - 91 ]"}));
  EXPECT_EQ(form.tmpDir, "C:\\work\\tmp\\");
  EXPECT_TRUE(fs::is_directory(work_ / "tmp"));
  EXPECT_EQ(form.strFolder, "C:\\");
  EXPECT_EQ(form.InfoLabel.Caption(), "");
  EXPECT_FALSE(form.gauge.Visible());
  EXPECT_EQ(form.gauge.ForeColor(), 0x1D94F7);
  EXPECT_EQ(form.picCover, "cover.jpg");
  EXPECT_EQ(form.picInstall, "install.jpg");
  EXPECT_EQ(form.picFinish, "finish.jpg");
  EXPECT_EQ(form.Left(), 163);
  EXPECT_EQ(form.Top(), 91);
  EXPECT_TRUE(backend_.TimerRunning(form.Timer1));
}

// With the field's real binding: the destination check of the preset runs inside the creation, so in debug mode
// its trace stands between the switch line and the creation's own lines.
TEST_F(WindowTest, DebugCreationTraceInOrder) {
  Start({"/debug"});
  EXPECT_EQ(MemoLines(), (std::vector<std::string>{
                             "Ustawiono parametr DEBUG",
                             "Sprawdzamy folder instalacji : C:\\dodatki",
                             "Błędny folder instalacji : C:\\dodatki",
                             "Inicjalizacja.",
                             "Screen [1366 x 768 ]",
                             "Centrujemy  [ 163 - 91 ]",
                         }));
  EXPECT_FALSE(destination);
}

TEST_F(WindowTest, WindowAsFirstShownShowsOnlyTheIndicatorAndInDebugTheMemo) {
  for (bool debug : {false, true}) {
    TForm1& form = Start(debug ? std::vector<std::string>{"d"} : std::vector<std::string>{});
    std::set<std::string> visible;
    for (TControl* c : form.Controls()) {
      if (c->Visible()) visible.insert(c->Name());
    }
    std::set<std::string> expected = {"ActivityIndicator", "InfoLabel"};  // the label is empty
    if (debug) expected.insert("infoBox");
    EXPECT_EQ(visible, expected);
    EXPECT_TRUE(form.ActivityIndicator.Animate());
    EXPECT_EQ(form.BorderStyle(), bsNone);
    EXPECT_EQ(form.ClientWidth(), 1040);
    EXPECT_EQ(form.ClientHeight(), 585);
    EXPECT_TRUE(form.TransparentColor());
    EXPECT_EQ(form.TransparentColorValue(), clWhite);
    EXPECT_EQ(form.Edit1.Text(), "C:\\");
    Application->DestroyForms();
  }
}

TEST_F(WindowTest, PicturesStackAndBindAsTheFormLaysThemOut) {
  TForm1& form = Start();
  std::vector<std::string> seen;
  // Only the stacking and the click bindings count here, not what the pointer handlers do.
  for (TImage* p : {&form.bnInstallNormal, &form.bnInstallHover, &form.bnCloseNormal, &form.bnCloseHover}) {
    p->OnMouseEnter = nullptr;
    p->OnMouseLeave = nullptr;
  }
  form.bnInstallHover.OnClick = [&](TObject*) { seen.push_back("install"); };
  // Close: the normal picture lies above the hover picture and closes the window.
  form.bnCloseHover.Show();
  form.bnCloseNormal.Show();
  form.bnInstallNormal.Show();
  form.bnInstallHover.Show();
  form.PointerClick(700, 530);  // the normal Install picture lies on top and takes no click
  EXPECT_TRUE(seen.empty());
  form.bnInstallNormal.Hide();
  form.PointerClick(848, 576);  // its bottom-right pixel, now on the hover picture
  EXPECT_EQ(seen, std::vector<std::string>{"install"});
  form.PointerClick(900, 540);
  EXPECT_TRUE(form.Closed());
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(WindowTest, CenterFormHalvesTowardZero) {
  struct Case {
    int screen_w, screen_h, width, height;
    int left, top;
  };
  const Case cases[] = {
      {1040, 585, 1040, 585, 0, 0},    // as large as the screen
      {1040, 700, 1043, 585, -1, 57},  // 3 wider: -3 / 2 is -1, not -2
      {800, 600, 1041, 585, -120, 7},
      {1366, 768, 888, 500, 239, 134},
  };
  TForm1& form = Start({"/debug"});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " on " << c.screen_w << "x" << c.screen_h);
    backend_.SetScreenSize(c.screen_w, c.screen_h);
    form.SetWidth(c.width);
    form.SetHeight(c.height);
    form.CenterForm();
    EXPECT_EQ(form.Left(), c.left);
    EXPECT_EQ(form.Top(), c.top);
    EXPECT_EQ(MemoLines().back(),
              "Centrujemy  [ " + std::to_string(c.left) + " - " + std::to_string(c.top) + " ]");
  }
  EXPECT_EQ(MemoLines().back(), "Centrujemy  [ 239 - 134 ]");
}

TEST_F(WindowTest, WorkFolderAtADriveRootAndOneThatCannotBeMade) {
  // At a drive root the work folder path has two backslashes after the drive, which still names one folder.
  fs::current_path(root_);
  TForm1& at_root = Start();
  EXPECT_EQ(at_root.tmpDir, "C:\\\\tmp\\");
  EXPECT_TRUE(fs::is_directory(root_ / "tmp"));
  Application->DestroyForms();

  // A file in the way: the creation says nothing; the first write there fails later, in start-up.
  fs::current_path(work_);
  Touch(work_ / "tmp");
  TForm1& blocked = Start();
  EXPECT_EQ(blocked.tmpDir, "C:\\work\\tmp\\");
  EXPECT_TRUE(fs::is_regular_file(work_ / "tmp"));
  EXPECT_EQ(blocked.InfoLabel.Caption(), "");
  EXPECT_TRUE(MemoLines().empty());
  EXPECT_TRUE(backend_.MessageBoxes().empty());
}

TEST_F(WindowTest, CloseCleansTheWorkFolderOnlyInNormalModeWithoutNoDelete) {
  const std::vector<std::string> pictures_and_package = {"cover.jpg", "install.jpg", "finish.jpg", "packages.zip"};
  struct Case {
    const char* what;
    std::vector<std::string> params;
    std::vector<std::string> files;  // in the work folder before Close
    bool remove_folder_first;
    std::vector<std::string> left;  // what stays; empty with folder_stays false: the folder is gone
    bool folder_stays;
  };
  const Case cases[] = {
      {"after start-up without install", {}, {"cover.jpg", "install.jpg", "finish.jpg", "packages.zip", "models.zip",
                                              "db_materials.zip"}, false, {"db_materials.zip", "models.zip"}, true},
      {"only pictures and package", {}, pictures_and_package, false, {}, false},
      {"some pictures missing", {}, {"finish.jpg"}, false, {}, false},
      {"debug mode", {"/d"}, pictures_and_package, false,
       {"cover.jpg", "finish.jpg", "install.jpg", "packages.zip"}, true},
      {"NODELETE", {}, {"install.jpg", "packages.zip", "NODELETE"}, false, {"NODELETE", "install.jpg", "packages.zip"},
       true},
      {"no work folder", {}, {}, true, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TForm1& form = Start(c.params);
    filePackageZip = "packages.zip";
    fs::path tmp = work_ / "tmp";
    for (const std::string& f : c.files) Touch(tmp / f);
    if (c.remove_folder_first) fs::remove_all(tmp);
    size_t memo_before = MemoLines().size();

    form.PointerMove(900, 540);  // Close is a picture: reach it as the user does
    form.bnCloseNormal.Show();
    form.PointerClick(900, 540);

    EXPECT_TRUE(form.Closed());
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(fs::is_directory(tmp), c.folder_stays);
    if (c.folder_stays) {
      std::set<std::string> left;
      for (const auto& e : fs::directory_iterator(tmp)) left.insert(e.path().filename().string());
      EXPECT_EQ(left, std::set<std::string>(c.left.begin(), c.left.end()));
    }
    // In normal mode the clean-up's trace lines are dropped; in debug mode there is no clean-up.
    EXPECT_EQ(MemoLines().size(), memo_before);
    EXPECT_TRUE(backend_.MessageBoxes().empty());
    Application->DestroyForms();
    fs::remove_all(tmp);
  }
}

TEST_F(WindowTest, CloseLeavesAFolderThatHoldsASubfolder) {
  TForm1& form = Start();
  filePackageZip = "packages.zip";
  fs::create_directories(work_ / "tmp" / "Velbrook");
  Touch(work_ / "tmp" / "packages.zip");
  form.CloseClick(&form);
  EXPECT_FALSE(fs::exists(work_ / "tmp" / "packages.zip"));
  EXPECT_TRUE(fs::is_directory(work_ / "tmp" / "Velbrook"));
  EXPECT_TRUE(form.Closed());
}

// The program itself: a malformed drive table stops it before any window, naming the variable.
TEST(EntryPointTest, MalformedDriveTableExitsWithTwoAndNamesTheVariable) {
  std::string command = std::string("QUILLARK_DRIVES='C' '") + QUILLARK_BINARY + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(output.find("QUILLARK_DRIVES"), std::string::npos) << output;
}

}  // namespace
}  // namespace quillark
