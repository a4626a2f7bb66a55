// The picture buttons Install and Close and the finish state. A button is four stacked pictures; its state is
// nothing but which of them is visible (and, for Install, enabled), so every operation sets all four flags
// whatever state it starts from.
//
// The form looks up the picture under the pointer after every change of a flag, so a switch of Install under a
// pointer at rest would make the pointer leave and enter pictures half-way through it, and the pointer handlers
// would start a second switch inside the first (leaving the hover picture while Install turns active would turn
// it normal, reload the cover, turn it to hover again and leave the hover picture enabled). A window system
// reports the pointer between events, from the picture it was over to the one it is over now; so do we: during a
// switch the Install pointer handlers do nothing, and once it is over the net change reaches them.
#include "window/main.h"

namespace quillark {

namespace {

int install_switching = 0;  // Install switches under way

class InstallSwitchScope {
 public:
  InstallSwitchScope() { ++install_switching; }
  ~InstallSwitchScope() { --install_switching; }
  InstallSwitchScope(const InstallSwitchScope&) = delete;
  InstallSwitchScope& operator=(const InstallSwitchScope&) = delete;
};

// Steps 2 to 5 of an Install state operation: disable all four pictures, hide the others in the order given,
// show its own and enable it unless told not to. Returns the picture the pointer was over before.
TImage* SwitchInstall(TForm1& f, std::initializer_list<TImage*> others, TImage& own, bool enable_own) {
  TImage* before = f.HoveredImage();
  InstallSwitchScope scope;
  for (TImage* p : {&f.bnInstallHover, &f.bnInstallActive, &f.bnInstallNormal, &f.bnInstallDisable}) {
    p->SetEnabled(false);
  }
  for (TImage* p : others) p->Hide();
  own.Show();
  if (enable_own) own.SetEnabled(true);
  return before;
}

// The pointer went from `before` to the picture it is over now: the Install handlers hear of it, leave first.
void PointerFollows(TForm1& f, TImage* before) {
  TImage* now = f.HoveredImage();
  if (now == before) return;
  if (before == &f.bnInstallHover) f.bnInstallLeave(before);
  if (now == &f.bnInstallNormal && f.HoveredImage() == now) f.bnInstallEnter(now);
}

}  // namespace

void TForm1::bnInstallSetDisable() {
  info(2, "Blokujemy klawisz INSTALL");
  // The disabled picture stays disabled: it takes no click and lets the pointer through.
  TImage* before = SwitchInstall(*this, {&bnInstallHover, &bnInstallActive, &bnInstallNormal}, bnInstallDisable,
                                 /*enable_own=*/false);
  PointerFollows(*this, before);
}

void TForm1::bnInstallSetEnable() {
  info(2, "Odblokowywujemy klawisz INSTALL");
  TImage* before = SwitchInstall(*this, {&bnInstallHover, &bnInstallActive, &bnInstallDisable}, bnInstallNormal,
                                 /*enable_own=*/true);
  // After the switch: an error of the cover leaves the button normal and goes on to the caller.
  setCover(tmpDir + picInstall);
  PointerFollows(*this, before);
}

void TForm1::bnInstallSetHover() {
  info(2, "SET HOVER na klawiszu INSTALL");
  TImage* before = SwitchInstall(*this, {&bnInstallActive, &bnInstallDisable, &bnInstallNormal}, bnInstallHover,
                                 /*enable_own=*/true);
  PointerFollows(*this, before);
}

void TForm1::bnInstallSetActive() {
  info(2, "SET ACTIVE na klawiszu INSTALL");
  TImage* before = SwitchInstall(*this, {&bnInstallDisable, &bnInstallHover, &bnInstallNormal}, bnInstallActive,
                                 /*enable_own=*/true);
  PointerFollows(*this, before);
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
  if (install_switching > 0) return;  // the switch hands the pointer on when it is over
  info(2, "SET bnInstallEnter na klawiszu INSTALL");
  if (bnInstallNormal.Visible()) bnInstallSetHover();
}

void TForm1::bnInstallLeave(TObject* /*Sender*/) {
  if (install_switching > 0) return;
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
