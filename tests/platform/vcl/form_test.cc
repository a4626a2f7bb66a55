#include "platform/vcl/form.h"

#include <gtest/gtest.h>

#include "platform/vcl/application.h"
#include "platform/vcl/image.h"
#include "platform/vcl/std_controls.h"
#include "vcl_test_util.h"

namespace quillark {
namespace {

// Two pictures stacked at one place like a picture button (Normal above Hover), a disabled cover under
// everything and a disabled picture over part of the button, and one picture elsewhere.
//
//   Cover  0,0 200x100, disabled          Hover/Normal 10,10 50x20        Lid 50,10 20x20, disabled
//   Other  100,10 50x20
class PointerTest : public VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    form_.SetBorderStyle(bsNone);
    form_.SetClientWidth(200);
    form_.SetClientHeight(100);
    cover_.SetBounds(0, 0, 200, 100);
    cover_.SetEnabled(false);
    hover_.SetBounds(10, 10, 50, 20);
    normal_.SetBounds(10, 10, 50, 20);
    hover_.SetCursor(crHandPoint);
    normal_.SetCursor(crHandPoint);
    lid_.SetBounds(50, 10, 20, 20);
    lid_.SetEnabled(false);
    other_.SetBounds(100, 10, 50, 20);
    other_.SetCursor(crNo);
    hover_.SetVisible(false);
    for (TControl* c : {&cover_, &hover_, &normal_, &lid_, &other_}) form_.InsertControl(*c);
    for (TImage* image : {&cover_, &hover_, &normal_, &lid_, &other_}) {
      image->OnMouseEnter = [this, image](TObject* s) {
        EXPECT_EQ(s, image);
        events_.push_back("enter " + image->Name());
      };
      image->OnMouseLeave = [this, image](TObject*) { events_.push_back("leave " + image->Name()); };
      image->OnClick = [this, image](TObject*) { events_.push_back("click " + image->Name()); };
    }
  }

  TForm form_{"Form"};
  TImage cover_{&form_, "Cover"};
  TImage hover_{&form_, "Hover"};
  TImage normal_{&form_, "Normal"};
  TImage lid_{&form_, "Lid"};
  TImage other_{&form_, "Other"};
};

TEST_F(PointerTest, EnterAndLeaveFollowTheTopmostVisibleEnabledPicture) {
  form_.PointerMove(5, 5);  // only the disabled cover there
  form_.PointerMove(20, 15);
  form_.PointerMove(25, 15);  // within the same picture: nothing
  form_.PointerMove(55, 15);  // under the disabled lid: still the button
  form_.PointerMove(120, 15);  // a jump onto another picture in one move
  EXPECT_EQ(backend_.CurrentCursor(), crNo);
  form_.PointerMove(180, 90);  // and off every picture
  EXPECT_EQ(backend_.CurrentCursor(), crDefault);
  form_.PointerMove(30, 15);
  form_.PointerLeft();
  EXPECT_EQ(events_, (std::vector<std::string>{"enter Normal", "leave Normal", "enter Other", "leave Other",
                                               "enter Normal", "leave Normal"}));
  EXPECT_EQ(form_.HoveredImage(), nullptr);
}

TEST_F(PointerTest, VisibilityChangesUnderARestingPointerAreSeen) {
  form_.PointerMove(20, 15);
  events_.clear();
  // Swap like a button turning to its hover look: show the picture below, hide the one on top.
  hover_.Show();
  normal_.Hide();
  EXPECT_EQ(form_.HoveredImage(), &hover_);
  EXPECT_EQ(backend_.CurrentCursor(), crHandPoint);
  normal_.Show();  // shown over the resting pointer
  hover_.SetEnabled(false);
  normal_.SetEnabled(false);  // nothing enabled under the pointer any more
  EXPECT_EQ(events_, (std::vector<std::string>{"leave Normal", "enter Hover", "leave Hover", "enter Normal",
                                               "leave Normal"}));
  EXPECT_EQ(form_.HoveredImage(), nullptr);
}

// The window moved under a pointer that did not: the look-ups after the move, and after pictures were shown,
// take the pointer's place from the window system, not from the last pointer event.
TEST_F(PointerTest, LookUpsAskWhereARestingPointerIsNow) {
  form_.PointerMove(120, 15);  // over Other
  events_.clear();
  normal_.Hide();
  backend_.SetPointerState(
      TPointerState{true, 20, 15});  // the form moved: the pointer is now over the button
  form_.SetLeft(form_.Left() - 100);
  EXPECT_EQ(events_, (std::vector<std::string>{"leave Other"}));
  normal_.Show();
  EXPECT_EQ(form_.HoveredImage(), &normal_);
  // Over a see-through part, another window or a control with a window of its own: outside.
  backend_.SetPointerState(TPointerState{false, 20, 15});
  form_.SetTransparentColor(true);
  EXPECT_EQ(form_.HoveredImage(), nullptr);
  EXPECT_EQ(events_, (std::vector<std::string>{"leave Other", "enter Normal", "leave Normal"}));
  // Inside a handler the look-up waits until the handler has returned, and asks then.
  Application->Dispatch([&] {
    backend_.SetPointerState(TPointerState{true, 30, 20});
    form_.SetTransparentColor(false);
    EXPECT_EQ(form_.HoveredImage(), nullptr);
  });
  EXPECT_EQ(form_.HoveredImage(), &normal_);
}

TEST_F(PointerTest, AHandlerThatSwapsPicturesIsNotFollowedByAStaleEnter) {
  // The button's hover handler: entering Normal shows Hover and hides Normal; leaving Hover swaps back.
  normal_.OnMouseEnter = [this](TObject*) {
    events_.push_back("enter Normal");
    hover_.Show();
    normal_.Hide();
  };
  hover_.OnMouseLeave = [this](TObject*) {
    events_.push_back("leave Hover");
    hover_.Hide();
    normal_.Show();
  };
  form_.PointerMove(20, 15);
  EXPECT_TRUE(hover_.Visible());
  EXPECT_FALSE(normal_.Visible());
  EXPECT_EQ(form_.HoveredImage(), &hover_);
  form_.PointerMove(120, 15);  // jump straight from the button to another picture
  EXPECT_EQ(events_, (std::vector<std::string>{"enter Normal", "leave Normal", "enter Hover", "leave Hover",
                                               "enter Other"}));
  EXPECT_TRUE(normal_.Visible());
  EXPECT_EQ(form_.HoveredImage(), &other_);
}

// Two handlers that undo each other under a resting pointer: the pending look-ups stop after a bounded number
// of rounds instead of nesting until the stack runs out.
TEST_F(PointerTest, HandlersThatUndoEachOtherStopAfterBoundedRounds) {
  normal_.OnMouseEnter = [this](TObject*) {
    events_.push_back("enter Normal");
    normal_.Hide();  // Hover, below it, is then under the pointer
  };
  hover_.OnMouseEnter = [this](TObject*) {
    events_.push_back("enter Hover");
    normal_.Show();
  };
  hover_.Show();
  form_.PointerMove(20, 15);
  EXPECT_GT(events_.size(), 2u);
  EXPECT_LT(events_.size(), 100u);
  form_.PointerMove(120, 15);  // the next event is handled as usual
  EXPECT_EQ(form_.HoveredImage(), &other_);
}

TEST_F(PointerTest, ClicksGoToThePictureUnderThePointerAndPassThroughDisabledOnes) {
  form_.PointerClick(55, 15);  // through the disabled lid onto the button
  form_.PointerClick(5, 90);   // the disabled cover takes no click
  hover_.Show();
  normal_.Hide();
  form_.PointerClick(20, 15);  // a hidden one neither: the one below it gets it
  EXPECT_EQ(events_, (std::vector<std::string>{"enter Normal", "click Normal", "leave Normal", "enter Hover",
                                               "click Hover"}));
}

TEST_F(PointerTest, ErrorOfAPointerHandlerIsShownAndTheNextEventStillArrives) {
  other_.OnClick = [](TObject*) { throw std::runtime_error("boom"); };
  form_.PointerClick(120, 15);
  form_.PointerMove(20, 15);
  ASSERT_EQ(backend_.MessageBoxes().size(), 1u);
  EXPECT_EQ(backend_.MessageBoxes()[0].text, "boom");
  EXPECT_EQ(events_, (std::vector<std::string>{"enter Other", "leave Other", "enter Normal"}));
}

using FormGeometryTest = VclTest;

TEST_F(FormGeometryTest, AnchorsKeepDistancesWhenTheClientSizeChanges) {
  TForm form("Form");
  form.SetBorderStyle(bsNone);
  form.SetClientWidth(1040);
  form.SetClientHeight(585);
  TImage all(&form, "All"), right_bottom(&form, "RightBottom"), none(&form, "None"), left_top(&form, "LeftTop");
  all.SetBounds(0, 0, 1035, 580);
  all.SetAnchors(kAnchorsAll);
  right_bottom.SetBounds(874, 527, 151, 50);
  right_bottom.SetAnchors(akRight | akBottom);
  none.SetBounds(503, 228, 64, 64);
  none.SetAnchors(0);
  left_top.SetBounds(-5, 354, 1040, 34);
  for (TControl* c : {&all, &right_bottom, &none, &left_top}) form.InsertControl(*c);

  form.SetWidth(888);
  form.SetHeight(500);
  EXPECT_EQ(form.ClientWidth(), 888);
  EXPECT_EQ(all.Width(), 883);
  EXPECT_EQ(all.Height(), 495);
  EXPECT_EQ(right_bottom.Left(), 722);
  EXPECT_EQ(right_bottom.Top(), 442);
  EXPECT_EQ(right_bottom.Width(), 151);
  EXPECT_EQ(none.Left(), 535 * 888 / 1040 - 32);  // the centre keeps its relative place
  EXPECT_EQ(none.Top(), 260 * 500 / 585 - 32);
  EXPECT_EQ(left_top.Left(), -5);
  EXPECT_EQ(left_top.Width(), 1040);

  // Back to the first size: everything where it was, with no drift.
  form.SetWidth(1040);
  form.SetHeight(585);
  EXPECT_EQ(none.Left(), 503);
  EXPECT_EQ(none.Top(), 228);
  EXPECT_EQ(all.Width(), 1035);
}

TEST_F(FormGeometryTest, AFrameKeepsTheOuterSizeAndShrinksTheClientArea) {
  backend_.SetFrameSize(bsSingle, 16, 39);
  TForm form("Form");
  form.SetBorderStyle(bsNone);
  form.SetClientWidth(1040);
  form.SetClientHeight(585);
  EXPECT_EQ(form.Width(), 1040);
  form.SetBorderStyle(bsSingle);
  EXPECT_EQ(form.Width(), 1040);
  EXPECT_EQ(form.ClientWidth(), 1024);
  EXPECT_EQ(form.ClientHeight(), 546);
  form.SetClientWidth(888);
  EXPECT_EQ(form.Width(), 904);
}

}  // namespace
}  // namespace quillark
