/*
 * A text setter stores the new value and calls Changed only when the value differs; SetTextHint
 * calls Changed every time. TEdit also fires OnChange. The user entry points wrap their work in
 * Application->Dispatch, so handlers run as dispatched events. TStrings keeps every line in one
 * string with a vector of end offsets, and each Add or Clear reaches the owning memo's Changed.
 */
#include "platform/vcl/std_controls.h"

#include "platform/vcl/application.h"

namespace quillark {

TEdit::TEdit(TComponent* owner, std::string name) : TControl(owner, std::move(name)) {}

void TEdit::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  // The control's own change notice comes before the user's OnChange handler.
  Changed();
  if (OnChange) OnChange(this);
}

void TEdit::SetTextHint(const std::string& hint) {
  text_hint_ = hint;
  Changed();
}

void TEdit::UserEdit(const std::string& text) {
  // Because this goes through SetText, a user edit that leaves the text as it was fires no
  // OnChange.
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

void TStrings::Add(std::string_view line) {
  text_.append(line);
  // ends_[i] is the offset just past line i. Adding "ab" and then "c" gives text_ "abc" and ends_
  // {2, 3}.
  ends_.push_back(text_.size());
  if (OnChange) OnChange();
}

void TStrings::Clear() {
  // Gives the memory back: a cleared memo may have held a long run's log.
  std::string().swap(text_);
  std::vector<size_t>().swap(ends_);
  if (OnChange) OnChange();
}

std::string_view TStrings::operator[](int index) const {
  const size_t i = static_cast<size_t>(index);
  const size_t begin = i == 0 ? 0 : ends_.at(i - 1);
  return std::string_view(text_).substr(begin, ends_.at(i) - begin);
}

std::vector<std::string> TStrings::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(ends_.size());
  for (int i = 0; i < Count(); ++i) lines.emplace_back((*this)[i]);
  return lines;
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
