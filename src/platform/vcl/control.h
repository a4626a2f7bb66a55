// TComponent and TControl: a named object owned by another, and a control with a place on its form, visibility,
// enabled state, anchors, cursor and look. Every change that shows is reported to the backend; a change of
// visibility, enabled state or place also makes the form look up the picture under the pointer again.
#ifndef QUILLARK_PLATFORM_VCL_CONTROL_H_
#define QUILLARK_PLATFORM_VCL_CONTROL_H_

#include <string>

#include "platform/vcl/vcl_types.h"

namespace quillark {

class TForm;

class TComponent : public TObject {
 public:
  TComponent(TComponent* owner, std::string name) : owner_(owner), name_(std::move(name)) {}
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  TComponent* Owner() const { return owner_; }

 private:
  TComponent* owner_;
  std::string name_;
};

class TControl : public TComponent {
 public:
  // `owner` is the form that owns the control; it becomes its parent (and takes part in drawing and pointer
  // look-ups) only through TForm::InsertControl, which fixes the stacking order.
  TControl(TComponent* owner, std::string name);
  ~TControl() override;

  TForm* Parent() const { return parent_; }
  // True for controls with a window of their own (edit field, memo, static text, activity indicator): they
  // lie above every control without one, whatever the order of insertion.
  virtual bool IsWindowed() const { return false; }

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  // Sets the place as the program asks; the anchors then keep the distances from this place.
  void SetBounds(int left, int top, int width, int height);
  bool ContainsPoint(int x, int y) const { return x >= left_ && x < left_ + width_ && y >= top_ && y < top_ + height_; }

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  // A disabled control takes no pointer events.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);

  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors a);

  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor c);

  TColor Color() const { return color_; }
  void SetColor(TColor c);
  // Look data for the real window; changed only while the form is built.
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }

 protected:
  // Reports a change that shows to the backend.
  void Changed();

 private:
  friend class TForm;
  // The form's client area is now `new_w` x `new_h`: move and size by the anchors.
  void ParentResized(int new_w, int new_h);
  void RememberAnchorBase();

  TForm* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  TAnchors anchors_ = akLeft | akTop;
  TCursor cursor_ = crDefault;
  TColor color_ = clWindow;
  TFont font_;
  // The place and the parent's client size when the place was last set by the program; anchoring works from
  // these, so that repeated resizes do not accumulate rounding.
  struct AnchorBase {
    int left = 0, top = 0, width = 0, height = 0, parent_w = 0, parent_h = 0;
  } base_;
};

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_VCL_CONTROL_H_
