// The text controls and the busy indicator: TEdit, TLabel, TStaticText, TMemo (with its TStrings) and
// TActivityIndicator.
#ifndef QUILLARK_PLATFORM_VCL_STD_CONTROLS_H_
#define QUILLARK_PLATFORM_VCL_STD_CONTROLS_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/control.h"

namespace quillark {

// A one-line edit field.
class TEdit : public TControl {
 public:
  TEdit(TComponent* owner, std::string name);
  bool IsWindowed() const override { return true; }

  const std::string& Text() const { return text_; }
  // A different text fires OnChange before returning; the same text fires nothing. An error of the handler
  // reaches the caller.
  void SetText(const std::string& text);

  // The grey text shown while the field is empty.
  const std::string& TextHint() const { return text_hint_; }
  void SetTextHint(const std::string& hint);

  // Entry points for the backend: the user changed the text / clicked into the field. Handlers run through
  // the application's dispatcher.
  void UserEdit(const std::string& text);
  void UserClick();

  TNotifyEvent OnChange;
  TNotifyEvent OnClick;

 private:
  std::string text_;
  std::string text_hint_;
};

// A caption drawn on the form; its width follows the text when AutoSize is on (the backend measures it).
class TLabel : public TControl {
 public:
  TLabel(TComponent* owner, std::string name);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool v) { auto_size_ = v; }
  // No background of its own.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v) { transparent_ = v; }

 private:
  std::string caption_;
  bool auto_size_ = true;
  bool transparent_ = false;
};

// A caption with a window of its own and a background colour.
class TStaticText : public TControl {
 public:
  TStaticText(TComponent* owner, std::string name);
  bool IsWindowed() const override { return true; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool v) { auto_size_ = v; }

 private:
  std::string caption_;
  bool auto_size_ = true;
};

// A list of lines; tells its owner about every change. The lines lie end to end in one buffer, so a memo that
// takes millions of lines holds little more than their text, and adding one costs the same however many there
// are.
class TStrings {
 public:
  void Add(std::string_view line);
  void Clear();
  int Count() const { return static_cast<int>(ends_.size()); }
  // REQUIRES: 0 <= index < Count(). Valid until the next Add or Clear.
  std::string_view operator[](int index) const;
  // A copy of every line, in order.
  std::vector<std::string> Lines() const;

  std::function<void()> OnChange;  // set by the owning control

 private:
  std::string text_;          // the lines, one after the other
  std::vector<size_t> ends_;  // where each line ends in text_
};

enum TScrollStyle { ssNone, ssVertical };

// A multi-line text box.
class TMemo : public TControl {
 public:
  TMemo(TComponent* owner, std::string name);
  bool IsWindowed() const override { return true; }

  TStrings& Lines() { return lines_; }
  const TStrings& Lines() const { return lines_; }

  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool v) { read_only_ = v; }
  TScrollStyle ScrollBars() const { return scroll_bars_; }
  void SetScrollBars(TScrollStyle s) { scroll_bars_ = s; }
  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool v) { tab_stop_ = v; }

 private:
  TStrings lines_;
  bool read_only_ = false;
  TScrollStyle scroll_bars_ = ssNone;
  bool tab_stop_ = true;
};

enum TActivityIndicatorSize { aisSmall, aisMedium, aisLarge, aisXLarge };

// The turning busy indicator.
class TActivityIndicator : public TControl {
 public:
  TActivityIndicator(TComponent* owner, std::string name);
  bool IsWindowed() const override { return true; }

  bool Animate() const { return animate_; }
  void SetAnimate(bool v);
  TActivityIndicatorSize IndicatorSize() const { return size_; }
  void SetIndicatorSize(TActivityIndicatorSize s);

 private:
  bool animate_ = false;
  TActivityIndicatorSize size_ = aisMedium;
};

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_VCL_STD_CONTROLS_H_
