/*
 * Drives GimmeDir against a fake backend that records each open dialog it is asked to show and
 * answers from a queue. Each test checks the request the dialog gets, the controls hidden in it,
 * and what becomes of dir: a confirmed name leaves its part up to and including the last backslash
 * or colon, while cancel or an error keeps dir as it was. SetUp installs the backend and TearDown
 * removes it, so every GimmeDir call in these tests reaches it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/fake_backend.h"
#include "window/directory.h"

namespace quillark {
namespace {

class GimmeDirTest : public ::testing::Test {
 protected:
  void SetUp() override { SetBackend(&backend_); }
  void TearDown() override { SetBackend(nullptr); }
  FakeBackend backend_;
};

// The dialog controls GimmeDir hides. The first test also pins them to their numeric values, so a
// change to either the names or the values is caught.
const std::vector<int> kHidden = {cmb1, stc2, cmb13, edt1, stc3};

TEST_F(GimmeDirTest, SetsUpTheDialogAndHidesItsFileControlsEachTimeItShows) {
  std::string dir = "C:\\Velbrook\\";
  backend_.QueueDialogAnswer("C:\\Velbrook\\CAD 7\\plik.txt");
  EXPECT_TRUE(GimmeDir(dir));
  // The answer names a file, and dir keeps only its folder part with the trailing backslash.
  EXPECT_EQ(dir, "C:\\Velbrook\\CAD 7\\");

  ASSERT_EQ(backend_.Dialogs().size(), 1u);
  const OpenDialogRequest& shown = backend_.Dialogs()[0];
  EXPECT_EQ(shown.title, "Wybierz folder instalacji biblioteki");
  EXPECT_EQ(shown.initial_dir, "C:\\Velbrook\\");
  EXPECT_EQ(shown.file_name, "*.");
  EXPECT_EQ(shown.filter, "*.");
  EXPECT_TRUE(shown.no_validate);
  EXPECT_TRUE(shown.hide_read_only);
  EXPECT_TRUE(shown.enable_sizing);
  EXPECT_EQ(backend_.HiddenDialogControls(), kHidden);
  EXPECT_EQ(kHidden, (std::vector<int>{0x470, 0x441, 0x47C, 0x480, 0x442}));

  // The next dialog opens where the last one was confirmed and hides its controls again.
  backend_.ClearRecords();
  // No answer is queued this time, and the call returns false. The dialog still opens in the
  // folder the last call confirmed.
  EXPECT_FALSE(GimmeDir(dir));
  ASSERT_EQ(backend_.Dialogs().size(), 1u);
  EXPECT_EQ(backend_.Dialogs()[0].initial_dir, "C:\\Velbrook\\CAD 7\\");
  EXPECT_EQ(backend_.HiddenDialogControls(), kHidden);
}

TEST_F(GimmeDirTest, CancelLeavesDirExactly) {
  // An empty string, a drive that does not exist and a bare root are each passed to the dialog
  // unchanged and come back unchanged.
  for (std::string before : {std::string(), std::string("Q:\\nie ma takiego\\"), std::string("C:\\")}) {
    SCOPED_TRACE("\"" + before + "\"");
    std::string dir = before;
    backend_.QueueDialogAnswer(std::nullopt);
    EXPECT_FALSE(GimmeDir(dir));
    EXPECT_EQ(dir, before);
    EXPECT_EQ(backend_.Dialogs().back().initial_dir, before);
  }
}

TEST_F(GimmeDirTest, ConfirmedNameGivesItsFolderPart) {
  struct Case {
    const char* chosen;
    const char* dir;
  };
  const Case cases[] = {
      {"C:\\plik.txt", "C:\\"},                             // a drive's root keeps its backslash
      {"plik.txt", ""},                                     // neither "\" nor ":": empty, still confirmed
      {"D:plik", "D:"},                                     // a colon ends the folder part too
      {"C:\\a\\b\\", "C:\\a\\b\\"},                         // a name that is already a folder
      {"C:\\Program Files\\CAD 7\\*.", "C:\\Program Files\\CAD 7\\"},  // the preset left in the box
      {"\\\\serwer\\udział\\x", "\\\\serwer\\udział\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    std::string dir = "C:\\";
    backend_.QueueDialogAnswer(std::string(c.chosen));
    EXPECT_TRUE(GimmeDir(dir));
    EXPECT_EQ(dir, c.dir);
  }
}

// A backend whose dialog fails while it is shown.
class FailingDialogBackend : public FakeBackend {
 public:
  // Records the request through the base class first, so the test can still see the hidden
  // controls, then throws as if the dialog could not be shown.
  std::optional<std::string> RunOpenDialog(const OpenDialogRequest& request) override {
    FakeBackend::RunOpenDialog(request);
    throw std::runtime_error("dialog: cannot be shown");
  }
};

TEST(GimmeDirErrorTest, AnErrorOfTheDialogPassesOnAndLeavesDir) {
  FailingDialogBackend backend;
  SetBackend(&backend);
  std::string dir = "C:\\x\\";
  EXPECT_THROW(GimmeDir(dir), std::runtime_error);
  EXPECT_EQ(dir, "C:\\x\\");
  EXPECT_EQ(backend.HiddenDialogControls(), kHidden);
  SetBackend(nullptr);
}

}  // namespace
}  // namespace quillark
