/*
 * Tests how the installer window's Install and Close buttons behave, each built from four pictures
 * (Normal, Hover, Active, Disable) that the form's operations show, hide, enable or disable. The
 * tests cover the state each operation reaches, the memo lines it writes and how pointer moves and
 * clicks reach the buttons. RecordingBackend replaces the window's backend and notes each change
 * of Visible or Enabled on watched pictures as they are invalidated, so a test can check the order
 * of steps inside one operation. ButtonsTest starts the form and gives helpers that turn a
 * button's pictures into a "shown=… enabled=…" string and that read and clear the memo.
 * ButtonsPointerTest also enables both buttons and wraps three click handlers, then drives the
 * pointer through the form's entry points.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/picture/bitmap.h"
#include "platform/picture/jpeg_image.h"
#include "window_fixture.h"

namespace quillark {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Records every change of Visible or Enabled of the watched controls, in the order the backend hears of them.
class RecordingBackend : public FakeBackend {
 public:
  // Takes the current flags of the given controls as the baseline and drops earlier changes. A
  // control not passed here is ignored by Invalidate until a later Watch includes it, and each
  // call replaces the whole watched set.
  void Watch(std::initializer_list<TControl*> controls) {
    last_.clear();
    for (TControl* c : controls) last_[c] = {c->Visible(), c->Enabled()};
    changes_.clear();
  }
  const Lines& Changes() const { return changes_; }

  // Compares each watched control against its last recorded flags. If one invalidate changes both
  // flags, the visibility line comes before the enabled line. Storing the new flags afterwards
  // means a flag flipped and flipped back between two invalidates records nothing.
  void Invalidate(TControl& c) override {
    FakeBackend::Invalidate(c);
    auto it = last_.find(&c);
    if (it == last_.end()) return;
    if (c.Visible() != it->second.visible) changes_.push_back((c.Visible() ? "show " : "hide ") + c.Name());
    if (c.Enabled() != it->second.enabled) changes_.push_back((c.Enabled() ? "enable " : "disable ") + c.Name());
    it->second = {c.Visible(), c.Enabled()};
  }

 private:
  struct Flags {
    bool visible;
    bool enabled;
  };
  // Keyed by address; a control is watched only while it has an entry here.
  std::map<const TControl*, Flags> last_;
  Lines changes_;
};

// Points in the client area: on Install, on Close, and on neither.
constexpr int kInstallX = 770, kInstallY = 550;
constexpr int kCloseX = 950, kCloseY = 550;
constexpr int kOffX = 300, kOffY = 200;

// The window in debug mode, so that every level-2 line reaches the memo.
class ButtonsTest : public WindowTest {
 protected:
  // The screen size and backend are set before Start, so the recorder sees the window from its
  // creation. The memo is then cleared, so it holds only what the test itself causes.
  void SetUp() override {
    WindowTest::SetUp();
    recorder_.SetScreenSize(1366, 768);
    SetBackend(&recorder_);
    form_ = &Start({"/d"});
    form_->infoBox.Lines().Clear();
  }

  // Listed in Normal, Hover, Active, Disable order; State joins names in this order.
  std::vector<TImage*> Install() const {
    return {&form_->bnInstallNormal, &form_->bnInstallHover, &form_->bnInstallActive, &form_->bnInstallDisable};
  }
  std::vector<TImage*> Close() const {
    return {&form_->bnCloseNormal, &form_->bnCloseHover, &form_->bnCloseActive, &form_->bnCloseDisable};
  }

  // "shown=<pictures> enabled=<pictures>", short names, "-" for none.
  static std::string State(const std::vector<TImage*>& pictures, const std::string& prefix) {
    // Each name is cut by the prefix length, so every picture must start with the prefix. Example:
    // with prefix "bnInstall" and only bnInstallHover visible and enabled, the result is
    // "shown=Hover enabled=Hover"; with nothing visible it starts "shown=-".
    std::string shown, enabled;
    for (TImage* p : pictures) {
      std::string name = p->Name().substr(prefix.size());
      if (p->Visible()) shown += (shown.empty() ? "" : ",") + name;
      if (p->Enabled()) enabled += (enabled.empty() ? "" : ",") + name;
    }
    return "shown=" + (shown.empty() ? "-" : shown) + " enabled=" + (enabled.empty() ? "-" : enabled);
  }
  std::string InstallState() const { return State(Install(), "bnInstall"); }
  // Keeps the text before the first space, e.g. "shown=Normal" out of "shown=Normal
  // enabled=Hover,Disable".
  std::string CloseShown() const {
    std::string s = State(Close(), "bnClose");
    return s.substr(0, s.find(' '));
  }

  // Reads and clears, so two calls in a row see only the lines written between them; calling it
  // and dropping the result discards earlier lines.
  Lines TakeLog() {
    Lines lines = MemoLines();
    form_->infoBox.Lines().Clear();
    return lines;
  }

  // Writes the install picture into the work folder.
  void PutInstallPicture(int w, int h) {
    // A blank w×h bitmap is encoded as JPEG. The size comes back later in the form's "JPG: [w x
    // h]" memo line. The file stream closes at the end of this method, before any operation reads
    // the file.
    TBitmap bitmap;
    bitmap.SetSize(w, h);
    TJPEGImage jpg;
    jpg.Assign(bitmap);
    jpg.JPEGNeeded();
    std::ofstream out(work_ / "tmp" / "install.jpg", std::ios::binary);
    out.write(reinterpret_cast<const char*>(jpg.jpeg_data().data()),
              static_cast<std::streamsize>(jpg.jpeg_data().size()));
  }

  RecordingBackend recorder_;
  TForm1* form_ = nullptr;
};

using Op = void (TForm1::*)();

// The Install states the program reaches, and one it never does (all four pictures shown and enabled), to show
// that no operation looks at where it starts from.
struct StartState {
  const char* name;
  std::function<void(TForm1&)> enter;
};
// The form is not reset between entries, so "created" is the creation state only on the first
// pass; after that it is whatever the previous step left.
const StartState kInstallStarts[] = {
    {"created", [](TForm1&) {}},
    {"disabled", [](TForm1& f) { f.bnInstallSetDisable(); }},
    {"normal", [](TForm1& f) { f.bnInstallSetEnable(); }},
    {"hover", [](TForm1& f) { f.bnInstallSetHover(); }},
    {"active", [](TForm1& f) { f.bnInstallSetActive(); }},
    {"finished", [](TForm1& f) { f.SetFinish(); }},
    {"all shown",
     [](TForm1& f) {
       // Sets the flags directly rather than through the form's operations.
       for (TImage* p : {&f.bnInstallNormal, &f.bnInstallHover, &f.bnInstallActive, &f.bnInstallDisable}) {
         p->Show();
         p->SetEnabled(true);
       }
     }},
};

TEST_F(ButtonsTest, InstallOperationsReachTheirStateFromEveryState) {
  struct Case {
    const char* name;
    Op op;
    const char* line;
    const char* state;
  };
  const Case cases[] = {
      {"bnInstallSetDisable", &TForm1::bnInstallSetDisable, "Blokujemy klawisz INSTALL", "shown=Disable enabled=-"},
      {"bnInstallSetEnable", &TForm1::bnInstallSetEnable, "Odblokowywujemy klawisz INSTALL",
       "shown=Normal enabled=Normal"},
      {"bnInstallSetHover", &TForm1::bnInstallSetHover, "SET HOVER na klawiszu INSTALL",
       "shown=Hover enabled=Hover"},
      {"bnInstallSetActive", &TForm1::bnInstallSetActive, "SET ACTIVE na klawiszu INSTALL",
       "shown=Active enabled=Active"},
  };
  // A sentinel caption; any write by an operation would change it.
  form_->InfoLabel.SetCaption("status");
  for (const StartState& start : kInstallStarts) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " from " + start.name);
      start.enter(*form_);
      // Drops the lines the start's own operation wrote, leaving only the tested operation's line.
      TakeLog();
      (form_->*c.op)();
      EXPECT_EQ(InstallState(), c.state);
      EXPECT_EQ(TakeLog(), Lines{c.line});
      EXPECT_EQ(form_->InfoLabel.Caption(), "status");  // a trace line, not a message to the user
    }
  }
}

TEST_F(ButtonsTest, StateOperationsSwitchFlagsInTheirStepOrder) {
  // From every picture shown and enabled but the operation's own, so that each step shows in the recording.
  struct Case {
    const char* name;
    Op op;
    TImage TForm1::*own;
    Lines changes;
  };
  // Each Install operation first disables all four pictures, in this order, before it hides and
  // shows any.
  const Lines kDisableAll = {"disable bnInstallHover", "disable bnInstallActive", "disable bnInstallNormal",
                             "disable bnInstallDisable"};
  auto then = [&](Lines rest) {
    Lines all = kDisableAll;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
  };
  const Case install[] = {
      {"bnInstallSetDisable", &TForm1::bnInstallSetDisable, &TForm1::bnInstallDisable,
       then({"hide bnInstallHover", "hide bnInstallActive", "hide bnInstallNormal", "show bnInstallDisable"})},
      {"bnInstallSetEnable", &TForm1::bnInstallSetEnable, &TForm1::bnInstallNormal,
       then({"hide bnInstallHover", "hide bnInstallActive", "hide bnInstallDisable", "show bnInstallNormal",
             "enable bnInstallNormal"})},
      {"bnInstallSetHover", &TForm1::bnInstallSetHover, &TForm1::bnInstallHover,
       then({"hide bnInstallActive", "hide bnInstallDisable", "hide bnInstallNormal", "show bnInstallHover",
             "enable bnInstallHover"})},
      {"bnInstallSetActive", &TForm1::bnInstallSetActive, &TForm1::bnInstallActive,
       then({"hide bnInstallDisable", "hide bnInstallHover", "hide bnInstallNormal", "show bnInstallActive",
             "enable bnInstallActive"})},
  };
  // Before each operation every picture is enabled and all but the operation's own are visible. As
  // a result every disable step, every hide and the final show are all recorded. Example: for
  // bnInstallSetDisable the Disable picture starts hidden and enabled and ends shown and disabled,
  // so it has no "enable" line.
  for (const Case& c : install) {
    SCOPED_TRACE(c.name);
    for (TImage* p : Install()) {
      p->SetEnabled(true);
      p->SetVisible(p != &(form_->*c.own));
    }
    // Watching starts after the setup, so the setup's own changes are not recorded.
    recorder_.Watch({&form_->bnInstallNormal, &form_->bnInstallHover, &form_->bnInstallActive,
                     &form_->bnInstallDisable});
    (form_->*c.op)();
    EXPECT_EQ(recorder_.Changes(), c.changes);
  }

  // Close operations hide all four pictures and then show their own, with no enabled lines.
  const Lines kHideAll = {"hide bnCloseDisable", "hide bnCloseNormal", "hide bnCloseHover", "hide bnCloseActive"};
  const Case close[] = {
      {"bnCloseSetEnable", &TForm1::bnCloseSetEnable, &TForm1::bnCloseNormal, kHideAll},
      {"bnCloseSetDisable", &TForm1::bnCloseSetDisable, &TForm1::bnCloseDisable, kHideAll},
  };
  for (const Case& c : close) {
    SCOPED_TRACE(c.name);
    for (TImage* p : Close()) p->Show();
    recorder_.Watch({&form_->bnCloseNormal, &form_->bnCloseHover, &form_->bnCloseActive, &form_->bnCloseDisable});
    (form_->*c.op)();
    Lines expected = c.changes;
    expected.push_back("show " + (form_->*c.own).Name());
    EXPECT_EQ(recorder_.Changes(), expected);
  }
}

TEST_F(ButtonsTest, CloseOperationsShowOnePictureAndKeepEnabledAsItIs) {
  // "hover" calls bnCloseEnter after enabling, through the comma operator, with no sender.
  const StartState starts[] = {
      {"created", [](TForm1&) {}},
      {"normal", [](TForm1& f) { f.bnCloseSetEnable(); }},
      {"hover", [](TForm1& f) { f.bnCloseSetEnable(), f.bnCloseEnter(nullptr); }},
      {"disabled", [](TForm1& f) { f.bnCloseSetDisable(); }},
      {"all shown",
       [](TForm1& f) {
         for (TImage* p : {&f.bnCloseNormal, &f.bnCloseHover, &f.bnCloseActive, &f.bnCloseDisable}) p->Show();
       }},
  };
  // An odd pattern, so that a write of Enabled would show.
  form_->bnCloseNormal.SetEnabled(false);
  form_->bnCloseActive.SetEnabled(false);
  for (const StartState& start : starts) {
    for (auto [op, shown] : {std::pair<Op, const char*>{&TForm1::bnCloseSetEnable, "shown=Normal"},
                             std::pair<Op, const char*>{&TForm1::bnCloseSetDisable, "shown=Disable"}}) {
      SCOPED_TRACE(std::string(shown) + " from " + start.name);
      start.enter(*form_);
      (form_->*op)();
      EXPECT_EQ(CloseShown(), shown);
      // Cutting past "shown=…" and its space leaves only the enabled part.
      EXPECT_EQ(State(Close(), "bnClose").substr(CloseShown().size() + 1), "enabled=Hover,Disable");
    }
  }
  // Close operations write nothing to the memo, even in debug mode.
  EXPECT_EQ(MemoLines(), Lines{});
}

TEST_F(ButtonsTest, InstallPointerHandlersLogAlwaysAndActOnlyOnTheirPicture) {
  for (const StartState& start : kInstallStarts) {
    SCOPED_TRACE(start.name);
    start.enter(*form_);
    std::string before = InstallState();
    // Read before the call, since Enter changes it. Example: from "all shown", Normal is visible,
    // so Enter turns the button to Hover.
    bool normal_shown = form_->bnInstallNormal.Visible();
    TakeLog();
    form_->bnInstallEnter(nullptr);
    if (normal_shown) {
      EXPECT_EQ(TakeLog(), (Lines{"SET bnInstallEnter na klawiszu INSTALL", "SET HOVER na klawiszu INSTALL"}));
      EXPECT_EQ(InstallState(), "shown=Hover enabled=Hover");
    } else {
      EXPECT_EQ(TakeLog(), Lines{"SET bnInstallEnter na klawiszu INSTALL"});
      EXPECT_EQ(InstallState(), before);
    }

    // The start is entered again, so Leave is tested from the start state rather than from what
    // Enter left. Leave's expected log has no picture line, because this test writes no install
    // picture.
    start.enter(*form_);
    bool hover_shown = form_->bnInstallHover.Visible();
    TakeLog();
    form_->bnInstallLeave(nullptr);
    if (hover_shown) {
      EXPECT_EQ(TakeLog(), (Lines{"SET bnInstallLeave na klawiszu INSTALL", "Odblokowywujemy klawisz INSTALL"}));
      EXPECT_EQ(InstallState(), "shown=Normal enabled=Normal");
    } else {
      EXPECT_EQ(TakeLog(), Lines{"SET bnInstallLeave na klawiszu INSTALL"});
      EXPECT_EQ(InstallState(), before);
    }
  }
}

TEST_F(ButtonsTest, ClosePointerHandlersSwapWithoutTestOrLog) {
  struct Case {
    const char* start;
    std::function<void(TForm1&)> enter;
    const char* after_enter;
    const char* after_leave;
    Lines changes;
  };
  // From "disabled" the Normal picture is already hidden, so Enter's hide of it records nothing.
  // Disable stays shown throughout, giving "Hover,Disable" and then "Normal,Disable".
  const Case cases[] = {
      {"normal", [](TForm1& f) { f.bnCloseSetEnable(); }, "shown=Hover", "shown=Normal",
       {"show bnCloseHover", "hide bnCloseNormal", "hide bnCloseHover", "show bnCloseNormal"}},
      {"disabled", [](TForm1& f) { f.bnCloseSetDisable(); }, "shown=Hover,Disable", "shown=Normal,Disable",
       {"show bnCloseHover", "hide bnCloseHover", "show bnCloseNormal"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    c.enter(*form_);
    // Only Normal and Hover are watched, so changes to the other two pictures would not show.
    recorder_.Watch({&form_->bnCloseNormal, &form_->bnCloseHover});
    form_->bnCloseEnter(nullptr);
    EXPECT_EQ(CloseShown(), c.after_enter);
    form_->bnCloseLeave(nullptr);
    EXPECT_EQ(CloseShown(), c.after_leave);
    EXPECT_EQ(recorder_.Changes(), c.changes);
  }
  EXPECT_EQ(MemoLines(), Lines{});
}

TEST_F(ButtonsTest, SetFinishHidesTheStatusGaugeAndInstallButLeavesClose) {
  for (const StartState& start : kInstallStarts) {
    SCOPED_TRACE(start.name);
    start.enter(*form_);
    // Close, the gauge and the label are first made visible, so that SetFinish hiding any of them
    // would show.
    form_->bnCloseSetEnable();
    form_->gauge.Show();
    form_->InfoLabel.Show();
    TakeLog();
    form_->SetFinish();
    EXPECT_EQ(TakeLog(), (Lines{"SET FINISH na objektach", "Blokujemy klawisz INSTALL"}));
    EXPECT_FALSE(form_->InfoLabel.Visible());
    EXPECT_FALSE(form_->gauge.Visible());
    // Unlike bnInstallSetDisable, no Install picture is left shown.
    EXPECT_EQ(InstallState(), "shown=- enabled=-");
    EXPECT_EQ(CloseShown(), "shown=Normal");
  }
  // A message to the user after the finish still reaches the memo, not the window.
  form_->info(1, "Koniec");
  EXPECT_FALSE(form_->InfoLabel.Visible());
  EXPECT_EQ(MemoLines(), Lines{"Koniec"});
}

TEST_F(ButtonsTest, EnableReloadsTheInstallPictureAfterTheSwitch) {
  PutInstallPicture(640, 360);
  // Starting from Hover, so that enabling changes the state.
  form_->bnInstallSetHover();
  TakeLog();
  form_->bnInstallSetEnable();
  EXPECT_EQ(InstallState(), "shown=Normal enabled=Normal");
  EXPECT_TRUE(form_->BG.Visible());
  EXPECT_EQ(form_->BG.Picture().Width(), 640);
  Lines log = TakeLog();
  // Guards the indexing below; further lines may follow.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "Odblokowywujemy klawisz INSTALL");
  EXPECT_EQ(log[1], "JPG: [640x360]");

  // Again in the same state: the file is read again.
  PutInstallPicture(320, 180);
  form_->bnInstallSetEnable();
  // A width of 320 shows the file was read again rather than kept from the first load.
  EXPECT_EQ(form_->BG.Picture().Width(), 320);
}

TEST_F(ButtonsTest, EnableWithoutUsableInstallPicture) {
  // Missing: the button turns normal and the cover stays as it was.
  form_->bnInstallSetEnable();
  EXPECT_EQ(InstallState(), "shown=Normal enabled=Normal");
  EXPECT_FALSE(form_->BG.Visible());
  // With no file, there is no error, no picture line and the cover stays hidden.
  EXPECT_EQ(TakeLog(), Lines{"Odblokowywujemy klawisz INSTALL"});

  // Unreadable: the error reaches the caller with the button already normal.
  std::ofstream(work_ / "tmp" / "install.jpg") << "not a picture";
  // Starting from Hover, so the switch to Normal before the throw is visible.
  form_->bnInstallSetHover();
  EXPECT_ANY_THROW(form_->bnInstallSetEnable());
  EXPECT_EQ(InstallState(), "shown=Normal enabled=Normal");
  EXPECT_FALSE(form_->BG.Visible());
}

TEST_F(ButtonsTest, CursorsOfThePictures) {
  for (TImage* p : {&form_->bnInstallNormal, &form_->bnInstallHover, &form_->bnCloseNormal, &form_->bnCloseHover}) {
    EXPECT_EQ(p->Cursor(), crHandPoint) << p->Name();
  }
  EXPECT_EQ(form_->bnInstallDisable.Cursor(), crNo);
  EXPECT_EQ(form_->bnCloseDisable.Cursor(), crNo);

  // What the pointer shows: Close keeps its disabled picture enabled, so crNo shows over it; the disabled
  // Install picture takes no pointer, which passes through to the window.
  form_->bnCloseSetDisable();
  form_->bnInstallSetDisable();
  // Close's Disable picture is enabled, so the pointer over it takes crNo.
  form_->PointerMove(kCloseX, kCloseY);
  EXPECT_EQ(recorder_.CurrentCursor(), crNo);
  form_->PointerMove(kInstallX, kInstallY);
  EXPECT_EQ(recorder_.CurrentCursor(), crDefault);
  // Enabling shows Normal, whose cursor is crHandPoint.
  form_->bnCloseSetEnable();
  form_->PointerMove(kCloseX, kCloseY);
  EXPECT_EQ(recorder_.CurrentCursor(), crHandPoint);
}

// The pointer through the form's entry points, over the real bindings.
class ButtonsPointerTest : public ButtonsTest {
 protected:
  void SetUp() override {
    ButtonsTest::SetUp();
    // Both buttons are enabled, so the Normal pictures are under the pointer targets.
    form_->bnCloseSetEnable();
    form_->bnInstallSetEnable();
    // Which bound click handler runs; each still runs its own handler afterwards.
    for (TImage* p : {&form_->bnInstallHover, &form_->bnCloseNormal, &form_->bnCloseHover}) {
      // The original handler is captured by value before it is replaced. The wrapper records the
      // name first, then runs the original.
      p->OnClick = [this, p, bound = p->OnClick](TObject* sender) {
        clicked_.push_back(p->Name());
        bound(sender);
      };
    }
    // Drops the lines written by the two enables above.
    TakeLog();
  }
  // Runs `work` as the program runs every operation: inside a handler of the application's dispatcher.
  static void InHandler(const std::function<void()>& work) { Application->Dispatch(work); }
  // Names of clicked pictures, in click order.
  Lines clicked_;
};

TEST_F(ButtonsPointerTest, EnterTurnsInstallToHoverAndLeaveBackWithTheCover) {
  PutInstallPicture(640, 360);
  // Starting off the button, so the next move is an enter.
  form_->PointerMove(kOffX, kOffY);
  form_->PointerMove(kInstallX, kInstallY);
  EXPECT_EQ(InstallState(), "shown=Hover enabled=Hover");
  EXPECT_EQ(form_->HoveredImage(), &form_->bnInstallHover);
  EXPECT_EQ(recorder_.CurrentCursor(), crHandPoint);
  EXPECT_EQ(TakeLog(), (Lines{"SET bnInstallEnter na klawiszu INSTALL", "SET HOVER na klawiszu INSTALL"}));
  // Entering Hover does not load the picture, even though the file exists.
  EXPECT_FALSE(form_->BG.Visible());

  form_->PointerMove(kInstallX + 5, kInstallY);  // within the button: nothing
  EXPECT_EQ(TakeLog(), Lines{});

  // Leave goes through enabling, which loads the picture, so the cover appears and its line
  // follows.
  form_->PointerMove(kOffX, kOffY);
  EXPECT_EQ(InstallState(), "shown=Normal enabled=Normal");
  EXPECT_EQ(recorder_.CurrentCursor(), crDefault);
  Lines log = TakeLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "SET bnInstallLeave na klawiszu INSTALL");
  EXPECT_EQ(log[1], "Odblokowywujemy klawisz INSTALL");
  EXPECT_EQ(log[2], "JPG: [640x360]");
  EXPECT_TRUE(form_->BG.Visible());
  EXPECT_TRUE(recorder_.MessageBoxes().empty());
}

TEST_F(ButtonsPointerTest, ClicksLandOnlyOnHoverPictures) {
  // The pointer arrives with the click: Normal is entered first and the click lands on Hover.
  form_->PointerClick(kInstallX, kInstallY);
  form_->PointerClick(kCloseX, kCloseY);
  EXPECT_EQ(clicked_, (Lines{"bnInstallHover", "bnCloseHover"}));
  // A click on Close's Hover picture closes the form.
  EXPECT_TRUE(form_->Closed());
}

TEST_F(ButtonsPointerTest, DisabledInstallTakesNoClick) {
  form_->bnInstallSetDisable();
  form_->PointerClick(kInstallX, kInstallY);
  EXPECT_EQ(clicked_, Lines{});
  // The click changes nothing, since the disabled picture takes no pointer.
  EXPECT_EQ(InstallState(), "shown=Disable enabled=-");
}

TEST_F(ButtonsPointerTest, JumpingFromInstallToCloseInOneMove) {
  form_->PointerMove(kInstallX, kInstallY);
  TakeLog();
  // One move both leaves Install and enters Close. Close writes no memo lines, so only Install's
  // leave lines appear, with no picture line because no file exists.
  form_->PointerMove(kCloseX, kCloseY);
  EXPECT_EQ(InstallState(), "shown=Normal enabled=Normal");
  EXPECT_EQ(CloseShown(), "shown=Hover");
  EXPECT_EQ(form_->HoveredImage(), &form_->bnCloseHover);
  EXPECT_EQ(recorder_.CurrentCursor(), crHandPoint);
  EXPECT_EQ(TakeLog(), (Lines{"SET bnInstallLeave na klawiszu INSTALL", "Odblokowywujemy klawisz INSTALL"}));

  // Leaving the window fires Close's leave, which swaps back to Normal.
  form_->PointerLeft();  // off the window altogether
  EXPECT_EQ(CloseShown(), "shown=Normal");
  EXPECT_EQ(form_->HoveredImage(), nullptr);
}

TEST_F(ButtonsPointerTest, InstallEnabledUnderAPointerAtRestTurnsToHover) {
  form_->bnInstallSetDisable();
  form_->PointerMove(kInstallX, kInstallY);  // the disabled picture lets the pointer through
  TakeLog();
  form_->bnInstallSetEnable();
  EXPECT_EQ(InstallState(), "shown=Hover enabled=Hover");
  EXPECT_EQ(form_->HoveredImage(), &form_->bnInstallHover);
  // The enable line comes first, and the enter follows once Normal appears under the resting
  // pointer.
  EXPECT_EQ(TakeLog(), (Lines{"Odblokowywujemy klawisz INSTALL", "SET bnInstallEnter na klawiszu INSTALL",
                              "SET HOVER na klawiszu INSTALL"}));
}

// The click handler switches Install under the pointer that clicked: the pointer leaves the hover picture only
// once the switch is over, and nothing turns the button back to normal on the way.
TEST_F(ButtonsPointerTest, SwitchesUnderARestingPointerHandOnOnlyTheNetChange) {
  // Each switch runs inside a handler, as in the program: the pointer events it causes come after it.
  PutInstallPicture(1040, 585);  // the window's size: the buttons stay under the pointer
  form_->PointerMove(kInstallX, kInstallY);
  TakeLog();
  // Active replaces Hover under the pointer. The Leave that follows finds Hover hidden, so it only
  // logs and does not turn the button back to Normal.
  InHandler([&] { form_->bnInstallSetActive(); });
  EXPECT_EQ(InstallState(), "shown=Active enabled=Active");
  EXPECT_EQ(form_->HoveredImage(), &form_->bnInstallActive);
  EXPECT_EQ(TakeLog(), (Lines{"SET ACTIVE na klawiszu INSTALL", "SET bnInstallLeave na klawiszu INSTALL"}));
  EXPECT_FALSE(form_->BG.Visible());  // no cover reload

  // Finish from Active writes no leave line.
  InHandler([&] { form_->SetFinish(); });
  EXPECT_EQ(InstallState(), "shown=- enabled=-");
  EXPECT_EQ(TakeLog(), (Lines{"SET FINISH na objektach", "Blokujemy klawisz INSTALL"}));

  // Enabled under the resting pointer, Install turns to hover once the switch and the cover are done.
  InHandler([&] { form_->bnInstallSetEnable(); });
  ASSERT_EQ(InstallState(), "shown=Hover enabled=Hover");
  Lines log = TakeLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "Odblokowywujemy klawisz INSTALL");
  EXPECT_EQ(log[1], "JPG: [1040x585]");
  // The enter lines come last; the picture load may write more lines between.
  EXPECT_EQ(Lines(log.end() - 2, log.end()),
            (Lines{"SET bnInstallEnter na klawiszu INSTALL", "SET HOVER na klawiszu INSTALL"}));
  InHandler([&] { form_->SetFinish(); });
  EXPECT_EQ(InstallState(), "shown=- enabled=-");
  // Finish from Hover is followed by Leave, which finds Hover already hidden and so only logs.
  EXPECT_EQ(TakeLog(), (Lines{"SET FINISH na objektach", "Blokujemy klawisz INSTALL",
                              "SET bnInstallLeave na klawiszu INSTALL"}));
}

TEST_F(ButtonsPointerTest, FinishUnderThePointerLeavesNothingToEnter) {
  form_->PointerMove(kInstallX, kInstallY);
  InHandler([&] { form_->SetFinish(); });
  EXPECT_EQ(InstallState(), "shown=- enabled=-");
  // No Install picture is shown, so nothing stays hovered.
  EXPECT_EQ(form_->HoveredImage(), nullptr);
  TakeLog();
  form_->PointerMove(kOffX, kOffY);
  form_->PointerMove(kInstallX, kInstallY);
  form_->PointerClick(kInstallX, kInstallY);
  // With every Install picture hidden, moves and clicks reach no handler.
  EXPECT_EQ(TakeLog(), Lines{});
  EXPECT_EQ(clicked_, Lines{});
}

}  // namespace
}  // namespace quillark
