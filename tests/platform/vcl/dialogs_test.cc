/*
 * Tests TOpenDialog against the backend. Execute passes the title, filter, file name, folder and
 * options over, and returns true only for a queued answer, which replaces FileName. While OnShow
 * runs the dialog has a handle whose parent frame takes CDM_HIDECONTROL messages. Once closed, for
 * any reason, the handle is 0 and the frame ignores requests.
 */
#include "platform/vcl/dialogs.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "vcl_test_util.h"

namespace quillark {
namespace {

using DialogTest = VclTest;

// SetOptions replaces the default options, so hide_read_only and enable_sizing are off. The
// cancelled first Execute leaves FileName unchanged. Dialogs()[1] is the second request.
TEST_F(DialogTest, ExecuteHandsTheSettingsOverAndReturnsTheAnswer) {
  TOpenDialog dialog(nullptr);
  EXPECT_EQ(dialog.Options(), ofHideReadOnly | ofEnableSizing);
  dialog.SetTitle("T");
  dialog.SetFilter("*.txt");
  dialog.SetFileName("a.txt");
  dialog.SetInitialDir("C:\\x\\");
  dialog.SetOptions(ofNoValidate);

  EXPECT_FALSE(dialog.Execute());  // no answer queued: cancelled
  EXPECT_EQ(dialog.FileName(), "a.txt");
  backend_.QueueDialogAnswer("C:\\x\\b.txt");
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), "C:\\x\\b.txt");

  ASSERT_EQ(backend_.Dialogs().size(), 2u);
  const OpenDialogRequest& r = backend_.Dialogs()[1];
  EXPECT_EQ(r.title, "T");
  EXPECT_EQ(r.filter, "*.txt");
  EXPECT_EQ(r.file_name, "a.txt");
  EXPECT_EQ(r.initial_dir, "C:\\x\\");
  EXPECT_TRUE(r.no_validate);
  EXPECT_FALSE(r.hide_read_only);
  EXPECT_FALSE(r.enable_sizing);
}

// Only CDM_HIDECONTROL sent to the frame is recorded. Messages to the inner window or to handle 0,
// and other messages, are ignored. Every send returns 0.
TEST_F(DialogTest, HideRequestsReachOnlyTheShownDialogsOwnWindow) {
  TOpenDialog dialog(nullptr);
  HWND inner = 0, frame = 0;
  std::vector<LRESULT> results;
  dialog.OnShow = [&](TObject* sender) {
    EXPECT_EQ(sender, &dialog);
    inner = dialog.Handle();
    frame = GetParent(inner);
    results.push_back(SendMessageW(frame, CDM_HIDECONTROL, 0x470, 0));
    results.push_back(SendMessageW(inner, CDM_HIDECONTROL, 0x441, 0));  // the inner window: passed over
    results.push_back(SendMessageW(0, CDM_HIDECONTROL, 0x442, 0));
    results.push_back(SendMessageW(frame, CDM_HIDECONTROL + 1, 0x480, 0));  // another message
    results.push_back(SendMessageW(frame, CDM_HIDECONTROL, 0x47C, 0));
  };
  // No handle exists before Execute.
  EXPECT_EQ(dialog.Handle(), 0u);
  dialog.Execute();
  EXPECT_NE(inner, 0u);
  EXPECT_NE(frame, 0u);
  EXPECT_NE(frame, inner);
  EXPECT_EQ(backend_.HiddenDialogControls(), (std::vector<int>{0x470, 0x47C}));
  EXPECT_EQ(results, (std::vector<LRESULT>(5, 0)));

  // Closed: no handle, no parent, and its window takes no requests.
  EXPECT_EQ(dialog.Handle(), 0u);
  EXPECT_EQ(GetParent(inner), 0u);
  SendMessageW(frame, CDM_HIDECONTROL, 0x442, 0);
  EXPECT_EQ(backend_.HiddenDialogControls().size(), 2u);
}

// An exception thrown from OnShow leaves Execute only after the dialog is closed, so a later
// request to the former frame is ignored.
TEST_F(DialogTest, AnErrorWhileShownPassesOnAndClosesTheDialog) {
  TOpenDialog dialog(nullptr);
  HWND frame = 0;
  dialog.OnShow = [&](TObject*) {
    frame = GetParent(dialog.Handle());
    throw std::runtime_error("show failed");
  };
  EXPECT_THROW(dialog.Execute(), std::runtime_error);
  EXPECT_EQ(dialog.Handle(), 0u);
  SendMessageW(frame, CDM_HIDECONTROL, 0x470, 0);
  EXPECT_TRUE(backend_.HiddenDialogControls().empty());
}

}  // namespace
}  // namespace quillark
