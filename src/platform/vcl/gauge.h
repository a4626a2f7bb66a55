// TGauge: a progress bar over MinValue..MaxValue that writes its percentage in its middle.
#ifndef QUILLARK_PLATFORM_VCL_GAUGE_H_
#define QUILLARK_PLATFORM_VCL_GAUGE_H_

#include "platform/vcl/control.h"

namespace quillark {

class TGauge : public TControl {
 public:
  TGauge(TComponent* owner, std::string name);

  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  // Raise Error(kInvalidArgument) when the new bound passes the other one; Progress is held inside the range.
  void SetMinValue(int v);
  void SetMaxValue(int v);

  int Progress() const { return progress_; }
  // A value outside the range is held at the nearer bound. When the shown percentage changes, the gauge is
  // repainted at once (Backend::RepaintNow), also inside a running handler.
  void SetProgress(int v);
  // The percentage shown: (Progress - MinValue) * 100 / (MaxValue - MinValue), truncated; 0 for an empty range.
  int PercentDone() const;

  TColor ForeColor() const { return fore_color_; }  // the filled part
  void SetForeColor(TColor c);
  TColor BackColor() const { return back_color_; }  // the unfilled part
  void SetBackColor(TColor c);
  bool ShowText() const { return show_text_; }
  void SetShowText(bool v) { show_text_ = v; }
  bool Border() const { return border_; }
  void SetBorder(bool v) { border_ = v; }

 private:
  // Sets the value held and repaints when the percentage changed.
  void Store(int min, int max, int progress);

  int min_ = 0;
  int max_ = 100;
  int progress_ = 0;
  TColor fore_color_ = clBlack;
  TColor back_color_ = clWhite;
  bool show_text_ = true;
  bool border_ = true;
};

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_VCL_GAUGE_H_
