#include "platform/vcl/std_controls.h"

#include "platform/vcl/application.h"

namespace quillark {

TEdit::TEdit(TComponent* owner, std::string name) : TControl(owner, std::move(name)) {}

void TEdit::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  Changed();
  if (OnChange) OnChange(this);
}

void TEdit::SetTextHint(const std::string& hint) {
  text_hint_ = hint;
  Changed();
}

void TEdit::UserEdit(const std::string& text) {
  Application->Dispatch([&] { SetText(text); });
}

void TEdit::UserClick() {
  Application->Dispatch([&] {
    if (OnClick) OnClick(this);
  });
}

TLabel::TLabel(TComponent* owner, std::string name) : TControl(owner, std::move(name)) {}

void TLabel::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Changed();
}

TStaticText::TStaticText(TComponent* owner, std::string name) : TControl(owner, std::move(name)) {}

void TStaticText::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Changed();
}

void TStrings::Add(const std::string& line) {
  lines_.push_back(line);
  if (OnChange) OnChange();
}

void TStrings::Clear() {
  lines_.clear();
  if (OnChange) OnChange();
}

TMemo::TMemo(TComponent* owner, std::string name) : TControl(owner, std::move(name)) {
  lines_.OnChange = [this] { Changed(); };
}

TActivityIndicator::TActivityIndicator(TComponent* owner, std::string name) : TControl(owner, std::move(name)) {}

void TActivityIndicator::SetAnimate(bool v) {
  if (v == animate_) return;
  animate_ = v;
  Changed();
}

void TActivityIndicator::SetIndicatorSize(TActivityIndicatorSize s) {
  if (s == size_) return;
  size_ = s;
  Changed();
}

}  // namespace quillark
