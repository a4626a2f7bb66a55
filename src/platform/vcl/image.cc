/*
 * Every change to an image's look, including a new graphic in its picture, is reported through
 * Changed. A setter given the current value does nothing.
 */
#include "platform/vcl/image.h"

namespace quillark {

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
  graphic_ = std::move(graphic);
  if (OnChange) OnChange();
}

TImage::TImage(TComponent* owner, std::string name) : TControl(owner, std::move(name)) {
  // Because of this callback, SetGraphic, Assign and Clear on the picture all end in the image's
  // Changed.
  picture_.OnChange = [this] { Changed(); };
}

void TImage::SetStretch(bool v) {
  if (v == stretch_) return;
  stretch_ = v;
  Changed();
}

void TImage::SetTransparent(bool v) {
  if (v == transparent_) return;
  transparent_ = v;
  Changed();
}

void TImage::SetCenter(bool v) {
  if (v == center_) return;
  center_ = v;
  Changed();
}

void TImage::SetProportional(bool v) {
  if (v == proportional_) return;
  proportional_ = v;
  Changed();
}

}  // namespace quillark
