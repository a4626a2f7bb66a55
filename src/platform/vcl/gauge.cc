/*
 * Holds a progress value clamped into the range from min to max, and sends every change through
 * Store. Store asks the backend for an immediate repaint only when the truncated percentage
 * changes.
 */
#include "platform/vcl/gauge.h"

#include <algorithm>

#include "common/error.h"
#include "platform/vcl/backend.h"

namespace quillark {

TGauge::TGauge(TComponent* owner, std::string name) : TControl(owner, std::move(name)) {}

int TGauge::PercentDone() const {
  // The range is worked out in long long, so a span such as INT_MIN..INT_MAX does not overflow.
  // For example, progress 50 in 0..200 gives 50 * 100 / 200 = 25.
  long long range = static_cast<long long>(max_) - min_;
  if (range <= 0) return 0;
  return static_cast<int>((static_cast<long long>(progress_) - min_) * 100 / range);
}

void TGauge::Store(int min, int max, int progress) {
  int before = PercentDone();
  min_ = min;
  max_ = max;
  // std::clamp needs min_ <= max_, which the setters' checks keep. A bound moved past Progress
  // drags it along: lowering max from 100 to 40 with progress 70 stores 40.
  progress_ = std::clamp(progress, min_, max_);
  if (PercentDone() != before) GetBackend().RepaintNow(*this);
}

void TGauge::SetMinValue(int v) {
  if (v > max_) throw MakeError(ErrorKind::kInvalidArgument, Name(), "MinValue above MaxValue");
  Store(v, max_, progress_);
}

void TGauge::SetMaxValue(int v) {
  if (v < min_) throw MakeError(ErrorKind::kInvalidArgument, Name(), "MaxValue below MinValue");
  Store(min_, v, progress_);
}

void TGauge::SetProgress(int v) { Store(min_, max_, v); }

void TGauge::SetForeColor(TColor c) {
  if (c == fore_color_) return;
  fore_color_ = c;
  Changed();
}

void TGauge::SetBackColor(TColor c) {
  if (c == back_color_) return;
  back_color_ = c;
  Changed();
}

}  // namespace quillark
