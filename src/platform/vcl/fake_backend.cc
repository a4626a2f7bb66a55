/*
 * Implements a backend with no display. StartTimer and StopTimer only add a timer to or remove it
 * from an ordered list, and the driving calls fire whatever is in that list. Calls that would
 * reach a window are appended to per-kind records, which ClearRecords empties. Open dialogs take
 * their answers from a queue, first in first out.
 */
#include "platform/vcl/fake_backend.h"

#include <algorithm>

#include "platform/vcl/timer.h"

namespace quillark {

bool FakeBackend::FireTimers() {
  // Copy: a handler may start or stop timers.
  std::vector<TTimer*> running = timers_;
  // Only timers still in the list at their turn fire, so one stopped by an earlier handler in this
  // round is skipped, and one started during the round waits for the next round. The result tells
  // whether the round began with any timer, not whether one fired.
  for (TTimer* t : running) {
    if (TimerRunning(*t)) t->Fire();
  }
  return !running.empty();
}

bool FakeBackend::FireTimer(TTimer& timer) {
  if (!TimerRunning(timer)) return false;
  timer.Fire();
  return true;
}

bool FakeBackend::TimerRunning(const TTimer& timer) const {
  // A linear search by address; each timer is in the list at most once, because StartTimer checks
  // first.
  return std::find(timers_.begin(), timers_.end(), &timer) != timers_.end();
}

int FakeBackend::RepaintCount(const TGauge& gauge) const {
  auto it = repaints_.find(&gauge);
  // A gauge never repainted has no entry and counts 0.
  return it == repaints_.end() ? 0 : it->second;
}

int FakeBackend::InvalidateCount(const TControl& control) const {
  auto it = invalidates_.find(&control);
  return it == invalidates_.end() ? 0 : it->second;
}

void FakeBackend::ClearRecords() {
  message_boxes_.clear();
  repaints_.clear();
  invalidates_.clear();
  form_changes_.clear();
  dialogs_.clear();
  hidden_dialog_controls_.clear();
  shown_forms_.clear();
  closed_forms_.clear();
  quit_ = false;
}

void FakeBackend::ShowForm(TForm& form) { shown_forms_.push_back(&form); }

void FakeBackend::CloseForm(TForm& form) { closed_forms_.push_back(&form); }

void FakeBackend::RunLoop() {
  // Clearing the flag first means a Quit recorded before the loop does not end this loop at once.
  quit_ = false;
  for (int round = 0; round < 1000 && !quit_; ++round) {
    if (!FireTimers()) break;
  }
}

void FakeBackend::StartTimer(TTimer& timer, int /*interval_ms*/) {
  // The interval is ignored, since every round fires every running timer. Starting a timer that is
  // already running keeps its first place in the order.
  if (!TimerRunning(timer)) timers_.push_back(&timer);
}

void FakeBackend::StopTimer(TTimer& timer) { std::erase(timers_, &timer); }

std::optional<std::string> FakeBackend::RunOpenDialog(const OpenDialogRequest& request) {
  dialogs_.push_back(request);
  // on_show runs before an answer is taken, so it can queue the answer for this very dialog.
  if (request.on_show) request.on_show();
  if (dialog_answers_.empty()) return std::nullopt;
  std::optional<std::string> answer = std::move(dialog_answers_.front());
  dialog_answers_.pop_front();
  return answer;
}

TSize FakeBackend::FrameSize(TBorderStyle style) {
  auto it = frames_.find(style);
  // A style never given to SetFrameSize yields a value-initialised TSize.
  return it == frames_.end() ? TSize{} : it->second;
}

}  // namespace quillark
