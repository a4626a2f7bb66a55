// The picture buttons Install and Close and the finish state. A button is four stacked pictures; its state is
// nothing but which of them is visible (and, for Install, enabled), so every operation sets all four flags
// whatever state it starts from. The pointer's enter and leave events for a switch made under a resting pointer
// come after the running handler, from the form (see TForm's pointer rule).
#include "window/main.h"

namespace quillark {

namespace {

// Steps 2 to 5 of an Install state operation: disable all four pictures, hide the others in the order given,
// show its own and enable it unless told not to.
void SwitchInstall(TForm1& f, std::initializer_list<TImage*> others, TImage& own, bool enable_own) {
  for (TImage* p : {&f.bnInstallHover, &f.bnInstallActive, &f.bnInstallNormal, &f.bnInstallDisable}) {
    p->SetEnabled(false);
  }
  for (TImage* p : others) p->Hide();
  own.Show();
  if (enable_own) own.SetEnabled(true);
}

}  // namespace

void TForm1::bnInstallSetDisable() {
  info(2, "Blokujemy klawisz INSTALL");
  // The disabled picture stays disabled: it takes no click and lets the pointer through.
  SwitchInstall(*this, {&bnInstallHover, &bnInstallActive, &bnInstallNormal}, bnInstallDisable,
                /*enable_own=*/false);
}

void TForm1::bnInstallSetEnable() {
  info(2, "Odblokowywujemy klawisz INSTALL");
  SwitchInstall(*this, {&bnInstallHover, &bnInstallActive, &bnInstallDisable}, bnInstallNormal,
                /*enable_own=*/true);
  // After the switch: an error of the cover leaves the button normal and goes on to the caller.
  setCover(tmpDir + picInstall);
}

void TForm1::bnInstallSetHover() {
  info(2, "SET HOVER na klawiszu INSTALL");
  SwitchInstall(*this, {&bnInstallActive, &bnInstallDisable, &bnInstallNormal}, bnInstallHover,
                /*enable_own=*/true);
}

void TForm1::bnInstallSetActive() {
  info(2, "SET ACTIVE na klawiszu INSTALL");
  SwitchInstall(*this, {&bnInstallDisable, &bnInstallHover, &bnInstallNormal}, bnInstallActive,
                /*enable_own=*/true);
}

void TForm1::bnCloseSetEnable() {
  for (TImage* p : {&bnCloseDisable, &bnCloseNormal, &bnCloseHover, &bnCloseActive}) p->Hide();
  bnCloseNormal.Show();
}

void TForm1::bnCloseSetDisable() {
  for (TImage* p : {&bnCloseDisable, &bnCloseNormal, &bnCloseHover, &bnCloseActive}) p->Hide();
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
