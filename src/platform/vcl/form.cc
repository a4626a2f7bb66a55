#include "platform/vcl/form.h"

#include <algorithm>
#include <optional>

#include "platform/vcl/application.h"
#include "platform/vcl/image.h"

namespace quillark {

namespace {

// Every live form, for the pending pointer look-ups. Never destroyed: forms still alive when the process
// exits (the application object owns them, and it is destroyed among the static objects, in an order no file
// controls) leave this list in their destructors.
std::vector<TForm*>& LiveForms() {
  static auto* forms = new std::vector<TForm*>;
  return *forms;
}

}  // namespace

TForm::TForm(std::string name) : TComponent(nullptr, std::move(name)) { LiveForms().push_back(this); }

TForm::~TForm() {
  // Controls that are members of a derived form are gone by now and have left the list; detach any other.
  for (TControl* c : controls_) c->parent_ = nullptr;
  auto& forms = LiveForms();
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

void TForm::InsertControl(TControl& control) {
  control.parent_ = this;
  controls_.push_back(&control);
  control.RememberAnchorBase();
  UpdateHover();
}

void TForm::RemoveControl(TControl& control) {
  auto it = std::find(controls_.begin(), controls_.end(), &control);
  if (it == controls_.end()) return;
  controls_.erase(it);
  control.parent_ = nullptr;
  if (hovered_ == &control) hovered_ = nullptr;
}

TSize TForm::Frame() const { return GetBackend().FrameSize(border_style_); }

int TForm::ClientWidth() const { return width_ - Frame().Width; }
int TForm::ClientHeight() const { return height_ - Frame().Height; }

void TForm::SetLeft(int v) {
  if (v == left_) return;
  left_ = v;
  GetBackend().FormChanged(*this, FormChange::kBounds);
  UpdateHover();
}

void TForm::SetTop(int v) {
  if (v == top_) return;
  top_ = v;
  GetBackend().FormChanged(*this, FormChange::kBounds);
  UpdateHover();
}

void TForm::SetWidth(int v) {
  if (v == width_) return;
  int old_cw = ClientWidth(), old_ch = ClientHeight();
  width_ = v;
  GetBackend().FormChanged(*this, FormChange::kBounds);
  ClientResized(old_cw, old_ch);
}

void TForm::SetHeight(int v) {
  if (v == height_) return;
  int old_cw = ClientWidth(), old_ch = ClientHeight();
  height_ = v;
  GetBackend().FormChanged(*this, FormChange::kBounds);
  ClientResized(old_cw, old_ch);
}

void TForm::ClientResized(int old_cw, int old_ch) {
  int cw = ClientWidth(), ch = ClientHeight();
  if (cw == old_cw && ch == old_ch) return;
  for (TControl* c : controls_) c->ParentResized(cw, ch);
  UpdateHover();
}

void TForm::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  GetBackend().FormChanged(*this, FormChange::kCaption);
}

void TForm::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  GetBackend().FormChanged(*this, FormChange::kColor);
}

void TForm::SetBorderStyle(TBorderStyle style) {
  if (style == border_style_) return;
  int old_cw = ClientWidth(), old_ch = ClientHeight();
  border_style_ = style;
  GetBackend().FormChanged(*this, FormChange::kBorder);
  ClientResized(old_cw, old_ch);
}

void TForm::SetTransparentColor(bool v) {
  if (v == transparent_color_) return;
  transparent_color_ = v;
  GetBackend().FormChanged(*this, FormChange::kTransparency);
  UpdateHover();
}

void TForm::SetTransparentColorValue(TColor c) {
  if (c == transparent_color_value_) return;
  transparent_color_value_ = c;
  GetBackend().FormChanged(*this, FormChange::kTransparency);
}

void TForm::Show() {
  if (visible_ || closed_) return;
  visible_ = true;
  GetBackend().ShowForm(*this);
}

void TForm::Close() {
  if (closed_) return;
  closed_ = true;
  visible_ = false;
  pointer_inside_ = false;
  hovered_ = nullptr;
  GetBackend().CloseForm(*this);
  if (Application->MainForm() == this) Application->Terminate();
}

void TForm::CloseRequest() {
  Application->Dispatch([this] { Close(); });
}

void TForm::DoCreate() {
  if (!OnCreate) return;
  Application->Dispatch([this] { OnCreate(this); });
}

TImage* TForm::ImageAt(int x, int y) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    auto* image = dynamic_cast<TImage*>(*it);
    if (image != nullptr && image->Visible() && image->Enabled() && image->ContainsPoint(x, y)) return image;
  }
  return nullptr;
}

void TForm::UpdateHover() {
  if (Application->Dispatching()) {
    hover_pending_ = true;
    return;
  }
  RefreshPointer();
  LookUpHover();
}

void TForm::RefreshPointer() {
  if (closed_) return;
  if (std::optional<TPointerState> p = GetBackend().PointerState(*this)) {
    pointer_inside_ = p->inside;
    pointer_x_ = p->x;
    pointer_y_ = p->y;
  }
}

void TForm::FlushPendingHover() {
  // A look-up's handlers may switch pictures again and leave a new look-up pending; a bound keeps two handlers
  // that undo each other from looping for ever. Each look-up runs through the dispatcher, which calls back here
  // when it returns: that call leaves the new look-up to the next round of this loop, or the rounds would nest
  // without bound.
  static bool flushing = false;
  if (flushing) return;
  flushing = true;
  struct Reset {
    ~Reset() { flushing = false; }
  } reset;
  for (int round = 0; round < 16; ++round) {
    bool any = false;
    for (TForm* form : std::vector<TForm*>(LiveForms())) {
      if (!form->hover_pending_) continue;
      any = true;
      form->hover_pending_ = false;
      Application->Dispatch([form] {
        form->RefreshPointer();
        form->LookUpHover();
      });
    }
    if (!any) return;
  }
}

void TForm::LookUpHover() {
  TImage* target = pointer_inside_ && !closed_ ? ImageAt(pointer_x_, pointer_y_) : nullptr;
  if (target == hovered_) return;
  TImage* old = hovered_;
  hovered_ = target;
  GetBackend().SetCursor(target != nullptr ? target->Cursor() : crDefault);
  if (old != nullptr && old->OnMouseLeave) old->OnMouseLeave(old);
  // Outside a handler a leave handler that changed what lies under the pointer has run a nested look-up, which
  // entered the picture that is current now; entering `target` as well would be stale.
  if (hovered_ == target && target != nullptr && target->OnMouseEnter) target->OnMouseEnter(target);
}

void TForm::PointerMove(int x, int y) {
  Application->Dispatch([&] {
    pointer_inside_ = true;
    pointer_x_ = x;
    pointer_y_ = y;
    LookUpHover();
  });
}

void TForm::PointerLeft() {
  Application->Dispatch([&] {
    pointer_inside_ = false;
    LookUpHover();
  });
}

void TForm::PointerClick(int x, int y) {
  Application->Dispatch([&] {
    pointer_inside_ = true;
    pointer_x_ = x;
    pointer_y_ = y;
    LookUpHover();
    TImage* target = ImageAt(x, y);
    if (target != nullptr && target->OnClick) target->OnClick(target);
  });
}

}  // namespace quillark
