// The picture buttons Install and Close and the finish state. A button is four stacked pictures; its state is
// nothing but which of them is visible (and, for Install, enabled), so every operation sets all four flags
// whatever state it starts from.
//
// The order of the steps matters to the pointer: the form looks up the picture under the pointer after every
// change of a flag, so Install disables all its pictures first and enables its own picture last. A pointer at
// rest over the button then meets only the final picture.
#include "window/main.h"

namespace quillark {

namespace {

// Every Install operation disables the four pictures in this order before it switches them.
void DisableInstallPictures(TForm1& f) {
  for (TImage* p : {&f.bnInstallHover, &f.bnInstallActive, &f.bnInstallNormal, &f.bnInstallDisable}) {
    p->SetEnabled(false);
  }
}

void HideInOrder(std::initializer_list<TImage*> pictures) {
  for (TImage* p : pictures) p->Hide();
}

}  // namespace

void TForm1::bnInstallSetDisable() {
  info(2, "Blokujemy klawisz INSTALL");
  DisableInstallPictures(*this);
  HideInOrder({&bnInstallHover, &bnInstallActive, &bnInstallNormal});
  bnInstallDisable.Show();
  // The disabled picture stays disabled: it takes no click and lets the pointer through.
}

void TForm1::bnInstallSetEnable() {
  info(2, "Odblokowywujemy klawisz INSTALL");
  DisableInstallPictures(*this);
  HideInOrder({&bnInstallHover, &bnInstallActive, &bnInstallDisable});
  bnInstallNormal.Show();
  bnInstallNormal.SetEnabled(true);
  // After the switch: an error of the cover leaves the button normal and goes on to the caller.
  setCover(tmpDir + picInstall);
}

void TForm1::bnInstallSetHover() {
  info(2, "SET HOVER na klawiszu INSTALL");
  DisableInstallPictures(*this);
  HideInOrder({&bnInstallActive, &bnInstallDisable, &bnInstallNormal});
  bnInstallHover.Show();
  bnInstallHover.SetEnabled(true);
}

void TForm1::bnInstallSetActive() {
  info(2, "SET ACTIVE na klawiszu INSTALL");
  DisableInstallPictures(*this);
  HideInOrder({&bnInstallDisable, &bnInstallHover, &bnInstallNormal});
  bnInstallActive.Show();
  bnInstallActive.SetEnabled(true);
}

void TForm1::bnCloseSetEnable() {
  HideInOrder({&bnCloseDisable, &bnCloseNormal, &bnCloseHover, &bnCloseActive});
  bnCloseNormal.Show();
}

void TForm1::bnCloseSetDisable() {
  HideInOrder({&bnCloseDisable, &bnCloseNormal, &bnCloseHover, &bnCloseActive});
  bnCloseDisable.Show();
}

void TForm1::bnInstallEnter(TObject* /*Sender*/) {
  info(2, "SET bnInstallEnter na klawiszu INSTALL");
  if (bnInstallNormal.Visible()) bnInstallSetHover();
}

void TForm1::bnInstallLeave(TObject* /*Sender*/) {
  info(2, "SET bnInstallLeave na klawiszu INSTALL");
  if (bnInstallHover.Visible()) bnInstallSetEnable();
}

// The hover picture lies below the normal one: shown first, it takes over the pointer only when the normal
// picture goes, so the place under the pointer is never empty.
void TForm1::bnCloseEnter(TObject* /*Sender*/) {
  bnCloseHover.Show();
  bnCloseNormal.Hide();
}

void TForm1::bnCloseLeave(TObject* /*Sender*/) {
  bnCloseHover.Hide();
  bnCloseNormal.Show();
}

void TForm1::SetFinish() {
  info(2, "SET FINISH na objektach");
  InfoLabel.Hide();
  gauge.Hide();
  bnInstallSetDisable();
  bnInstallDisable.Hide();
}

}  // namespace quillark
