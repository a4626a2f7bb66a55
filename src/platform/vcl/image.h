// TPicture and TImage: a picture control, the button pictures and the cover of the window.
#ifndef QUILLARK_PLATFORM_VCL_IMAGE_H_
#define QUILLARK_PLATFORM_VCL_IMAGE_H_

#include <functional>
#include <memory>

#include "platform/picture/graphic.h"
#include "platform/vcl/control.h"

namespace quillark {

// Holds at most one picture, owned.
class TPicture {
 public:
  TPicture() = default;
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  // nullptr when empty.
  TGraphic* Graphic() const { return graphic_.get(); }
  void SetGraphic(std::unique_ptr<TGraphic> graphic);
  // Holds a copy of `graphic`, which the caller may release afterwards.
  void Assign(const TGraphic& graphic) { SetGraphic(graphic.Clone()); }
  void Clear() { SetGraphic(nullptr); }
  // The picture's size; 0 when empty.
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }

  std::function<void()> OnChange;  // set by the owning control

 private:
  std::unique_ptr<TGraphic> graphic_;
};

class TImage : public TControl {
 public:
  TImage(TComponent* owner, std::string name);

  TPicture& Picture() { return picture_; }
  const TPicture& Picture() const { return picture_; }

  // Drawn stretched over the whole control.
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v);
  // The picture's see-through parts show what lies below.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  // Centred in the control.
  bool Center() const { return center_; }
  void SetCenter(bool v);
  // Shrunk to fit the control with its proportions kept (never enlarged).
  bool Proportional() const { return proportional_; }
  void SetProportional(bool v);

  // Fired by the form's pointer look-up; see TForm.
  TNotifyEvent OnClick;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

 private:
  TPicture picture_;
  bool stretch_ = false;
  bool transparent_ = false;
  bool center_ = false;
  bool proportional_ = false;
};

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_VCL_IMAGE_H_
