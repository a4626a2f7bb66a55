/*
 * Keeps a control's place, visibility, enabled state, cursor and colour, and reports each change
 * that shows to the backend through Changed. A change of place, visibility or enabled state also
 * makes the parent form redo its hover look-up. Anchoring works from base_, the place and parent
 * client size the program last set, so ParentResized derives each new place from that base and not
 * from the current one.
 */
#include "platform/vcl/control.h"

#include "platform/vcl/backend.h"
#include "platform/vcl/form.h"
#include "platform/vcl/image.h"

namespace quillark {

TControl::TControl(TComponent* owner, std::string name) : TComponent(owner, std::move(name)) {}

TControl::~TControl() {
  if (parent_ != nullptr) parent_->RemoveControl(*this);
}

void TControl::Changed() { GetBackend().Invalidate(*this); }

void TControl::SetBounds(int left, int top, int width, int height) {
  bool changed = left != left_ || top != top_ || width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // The base is refreshed even when nothing changed, so a later resize anchors to this place and
  // to the parent's current client size.
  RememberAnchorBase();
  if (!changed) return;
  Changed();
  if (parent_ != nullptr) parent_->UpdateHover();
}

void TControl::RememberAnchorBase() {
  base_ = {left_, top_, width_, height_, 0, 0};
  if (parent_ != nullptr) {
    base_.parent_w = parent_->ClientWidth();
    base_.parent_h = parent_->ClientHeight();
  }
}

void TControl::ParentResized(int new_w, int new_h) {
  // Per axis: anchored to both edges the control stretches; to the far edge only it moves; to neither its
  // centre keeps its relative place; to the near edge only it stays.
  auto axis = [](bool near, bool far, int pos, int size, int base_parent, int new_parent, int& out_pos,
                 int& out_size) {
    out_pos = pos;
    out_size = size;
    int delta = new_parent - base_parent;
    if (near && far) {
      out_size = size + delta;
      if (out_size < 0) out_size = 0;
    } else if (far) {
      out_pos = pos + delta;
    } else if (!near && base_parent > 0) {
      // For example, pos 100 and size 40 with the parent growing from 400 to 600 give a centre of
      // 120, which becomes 120*600/400 = 180, so pos is 160. The long long keeps the product from
      // overflowing int.
      long long centre = pos + size / 2;
      out_pos = static_cast<int>(centre * new_parent / base_parent) - size / 2;
    }
  };
  int l, t, w, h;
  axis(anchors_ & akLeft, anchors_ & akRight, base_.left, base_.width, base_.parent_w, new_w, l, w);
  axis(anchors_ & akTop, anchors_ & akBottom, base_.top, base_.height, base_.parent_h, new_h, t, h);
  if (l == left_ && t == top_ && w == width_ && h == height_) return;
  left_ = l;
  top_ = t;
  width_ = w;
  height_ = h;
  Changed();
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Changed();
  if (parent_ != nullptr) parent_->UpdateHover();
}

void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Changed();
  if (parent_ != nullptr) parent_->UpdateHover();
}

void TControl::SetAnchors(TAnchors a) {
  anchors_ = a;
  RememberAnchorBase();
}

void TControl::SetCursor(TCursor c) {
  if (c == cursor_) return;
  cursor_ = c;
  // Only the control the form reports as hovered passes its new cursor to the backend at once.
  if (parent_ != nullptr && static_cast<const TControl*>(parent_->HoveredImage()) == this) GetBackend().SetCursor(c);
}

void TControl::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  Changed();
}

}  // namespace quillark
