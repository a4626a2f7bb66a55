// TTimer: fires OnTimer every Interval milliseconds while it is enabled and has a handler.
#ifndef QUILLARK_PLATFORM_VCL_TIMER_H_
#define QUILLARK_PLATFORM_VCL_TIMER_H_

#include "platform/vcl/control.h"

namespace quillark {

class TTimer : public TComponent {
 public:
  TTimer(TComponent* owner, std::string name);
  ~TTimer() override;

  int Interval() const { return interval_; }
  void SetInterval(int ms);
  bool Enabled() const { return enabled_; }
  // False stops the timer: it fires no more.
  void SetEnabled(bool v);
  // Binding a handler starts the timer when it is enabled, as the form resource does.
  void SetOnTimer(TNotifyEvent handler);
  const TNotifyEvent& OnTimer() const { return on_timer_; }

  // True while the backend counts for this timer.
  bool Running() const { return running_; }

  // Entry point for the backend: one interval has passed. Runs OnTimer through the application's dispatcher;
  // does nothing when the timer was stopped meanwhile.
  void Fire();

 private:
  void Update();

  int interval_ = 1000;
  bool enabled_ = true;
  bool running_ = false;
  TNotifyEvent on_timer_;
};

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_VCL_TIMER_H_
