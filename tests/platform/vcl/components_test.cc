/*
 * Covers the standard controls against the test backend. TMemo keeps its lines and invalidates
 * once per Add. TEdit runs OnChange inside SetText, only for new text. TGauge clamps progress to
 * its range and repaints only when the whole percentage changes. TTimer runs only while it is
 * enabled and has a handler.
 */
#include <gtest/gtest.h>

#include "common/error.h"
#include "platform/vcl/gauge.h"
#include "platform/vcl/std_controls.h"
#include "platform/vcl/timer.h"
#include "vcl_test_util.h"

namespace quillark {
namespace {

using EditTest = VclTest;
using MemoTest = VclTest;

// Every Add invalidates once, even for an empty or repeated line. After Clear, adding starts a
// fresh list.
TEST_F(MemoTest, LinesComeBackAsAddedAndEachAddTellsTheBackend) {
  TMemo memo(nullptr, "infoBox");
  const std::vector<std::string> lines = {"", "Inicjalizacja.", std::string(300, 'x'), "zażółć", ""};
  for (const std::string& line : lines) memo.Lines().Add(line);
  EXPECT_EQ(backend_.InvalidateCount(memo), static_cast<int>(lines.size()));
  ASSERT_EQ(memo.Lines().Count(), static_cast<int>(lines.size()));
  EXPECT_EQ(memo.Lines().Lines(), lines);
  EXPECT_EQ(memo.Lines()[3], "zażółć");
  memo.Lines().Clear();
  EXPECT_EQ(memo.Lines().Count(), 0);
  memo.Lines().Add("again");
  EXPECT_EQ(memo.Lines().Lines(), std::vector<std::string>{"again"});
}

// "sample" is set before the handler exists, so it records nothing. Setting "C:\" again is no
// change, so it fires nothing.
TEST_F(EditTest, OnChangeRunsInsideTheSetterAndOnlyForANewText) {
  TEdit edit(nullptr, "Edit1");
  edit.SetText("sample");
  edit.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &edit);
    events_.push_back("change to " + edit.Text());
  };
  edit.SetText("C:\\");
  events_.push_back("after set");
  edit.SetText("C:\\");  // unchanged: no event
  edit.SetText("");
  EXPECT_EQ(events_, (std::vector<std::string>{"change to C:\\", "after set", "change to "}));
}

// From SetText the handler's error reaches the caller after the text is already stored. From
// UserEdit it is caught and shown in a message box titled "Test".
TEST_F(EditTest, HandlerErrorReachesTheProgramThatSetTheTextButIsShownWhenTheUserTyped) {
  TEdit edit(nullptr, "Edit1");
  edit.OnChange = [](TObject*) { throw MakeError(ErrorKind::kIo, "C:\\x", "cannot read"); };
  EXPECT_THROW(edit.SetText("a"), Error);
  EXPECT_EQ(edit.Text(), "a");  // the text is set before the handler runs
  EXPECT_TRUE(backend_.MessageBoxes().empty());

  edit.UserEdit("ab");
  ASSERT_EQ(backend_.MessageBoxes().size(), 1u);
  EXPECT_EQ(backend_.MessageBoxes()[0].text, "C:\\x: cannot read");
  EXPECT_EQ(backend_.MessageBoxes()[0].title, "Test");
  EXPECT_EQ(edit.Text(), "ab");
}

using GaugeTest = VclTest;

// Percent is (progress - min) * 100 / (max - min), truncated. For 0..3 at 2 that is 200 / 3 = 66.
// For 0..1000 going from 0 to 9, 900 / 1000 = 0 as before, so no repaint. For 10..20 going from 15
// to 5, progress is held at 10 and percent drops from 50 to 0, so it repaints.
TEST_F(GaugeTest, ProgressIsHeldInRangeAndRepaintsOnlyWhenThePercentageChanges) {
  struct Case {
    int min, max, start, set;
    int progress, percent;
    bool repaint;
  };
  const Case cases[] = {
      {0, 100, 0, 0, 0, 0, false},  // unchanged
      {0, 100, 0, 50, 50, 50, true},
      {0, 100, 0, 150, 100, 100, true},  // held at the top
      {0, 100, 50, -7, 0, 0, true},      // held at the bottom
      {0, 100, 0, -7, 0, 0, false},      // held at the bottom it already was at
      {0, 1000, 0, 9, 9, 0, false},      // a new value that shows no new percentage
      {0, 1000, 9, 10, 10, 1, true},
      {0, 3, 0, 2, 2, 66, true},  // truncated, not rounded
      {10, 20, 10, 15, 15, 50, true},
      {10, 20, 15, 5, 10, 0, true},
  };
  for (const Case& c : cases) {
    // A fresh gauge per case keeps repaint counts apart.
    TGauge gauge(nullptr, "gauge");
    gauge.SetMaxValue(c.max);
    gauge.SetMinValue(c.min);
    gauge.SetProgress(c.start);
    // Counted after the starting value, so only the second SetProgress is measured.
    int before = backend_.RepaintCount(gauge);
    gauge.SetProgress(c.set);
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " from " << c.start << " set " << c.set);
    EXPECT_EQ(gauge.Progress(), c.progress);
    EXPECT_EQ(gauge.PercentDone(), c.percent);
    EXPECT_EQ(backend_.RepaintCount(gauge) - before, c.repaint ? 1 : 0);
  }
}

// Lowering max below progress pulls progress down, 80 to 40. Setting min equal to max shows 0. A
// setter that would cross the bounds throws and leaves both bounds as they were.
TEST_F(GaugeTest, NarrowingTheRangeHoldsProgressAndABadRangeIsRefused) {
  TGauge gauge(nullptr, "gauge");
  gauge.SetProgress(80);
  gauge.SetMaxValue(40);
  EXPECT_EQ(gauge.Progress(), 40);
  EXPECT_EQ(gauge.PercentDone(), 100);
  gauge.SetMinValue(40);
  EXPECT_EQ(gauge.PercentDone(), 0);  // an empty range shows 0 rather than dividing by zero
  EXPECT_THROW(gauge.SetMinValue(41), Error);
  EXPECT_THROW(gauge.SetMaxValue(39), Error);
  EXPECT_EQ(gauge.MinValue(), 40);
  EXPECT_EQ(gauge.MaxValue(), 40);
}

using TimerTest = VclTest;

// The interval defaults to 1000 and the timer starts enabled, yet it runs only once a handler is
// bound. Fire after disabling drops the tick.
TEST_F(TimerTest, RunsOnceBoundAndEnabledAndStopsWhenDisabled) {
  TTimer timer(nullptr, "Timer1");
  EXPECT_EQ(timer.Interval(), 1000);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_FALSE(backend_.TimerRunning(timer));  // no handler yet

  int ticks = 0;
  timer.SetOnTimer([&](TObject* sender) {
    EXPECT_EQ(sender, &timer);
    ++ticks;
  });
  EXPECT_TRUE(backend_.TimerRunning(timer));
  backend_.FireTimers();
  backend_.FireTimers();
  EXPECT_EQ(ticks, 2);

  timer.SetEnabled(false);
  EXPECT_FALSE(backend_.TimerRunning(timer));
  EXPECT_FALSE(backend_.FireTimer(timer));
  timer.Fire();  // a tick that was already queued when the timer stopped is dropped
  EXPECT_EQ(ticks, 2);
}

// The handler disables its timer before throwing, so the loop fires it only once. The error is
// shown in a message box rather than escaping RunLoop.
TEST_F(TimerTest, AHandlerThatStopsItsTimerFiresOnceAndAnErrorIsShown) {
  TTimer timer(nullptr, "Timer1");
  int ticks = 0;
  timer.SetOnTimer([&](TObject*) {
    timer.SetEnabled(false);
    ++ticks;
    throw std::runtime_error("Brak pliku");
  });
  backend_.RunLoop();
  EXPECT_EQ(ticks, 1);
  ASSERT_EQ(backend_.MessageBoxes().size(), 1u);
  EXPECT_EQ(backend_.MessageBoxes()[0].text, "Brak pliku");
}

}  // namespace
}  // namespace quillark
