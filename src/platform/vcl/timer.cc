/*
 * A timer is registered with the backend exactly while it is enabled, has a positive interval and
 * has a handler. Update compares that condition with running_ and starts or stops the backend
 * timer only when the two differ. Each firing runs the handler through the application's
 * dispatcher.
 */
#include "platform/vcl/timer.h"

#include "platform/vcl/application.h"
#include "platform/vcl/backend.h"

namespace quillark {

TTimer::TTimer(TComponent* owner, std::string name) : TComponent(owner, std::move(name)) {}

TTimer::~TTimer() {
  // Unregisters the timer so the backend keeps no pointer to a destroyed one.
  if (running_) GetBackend().StopTimer(*this);
}

void TTimer::SetInterval(int ms) {
  if (ms == interval_) return;
  interval_ = ms;
  // A new interval counts from now.
  if (running_) {
    GetBackend().StopTimer(*this);
    // With running_ cleared, the Update below starts the timer afresh with the new interval. It
    // leaves the timer stopped when the interval is now 0 or less.
    running_ = false;
  }
  Update();
}

void TTimer::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Update();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  on_timer_ = std::move(handler);
  Update();
}

void TTimer::Update() {
  bool should_run = enabled_ && interval_ > 0 && on_timer_;
  if (should_run == running_) return;
  running_ = should_run;
  if (running_) {
    GetBackend().StartTimer(*this, interval_);
  } else {
    GetBackend().StopTimer(*this);
  }
}

void TTimer::Fire() {
  // A firing that arrives after the timer was stopped, for example by an earlier handler, is
  // ignored.
  if (!running_) return;
  TNotifyEvent handler = on_timer_;  // a handler may rebind the event while it runs
  Application->Dispatch([&] { handler(this); });
}

}  // namespace quillark
