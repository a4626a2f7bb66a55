#include "window/main.h"

namespace quillark {

void TForm1::bnCloseEnter(TObject* /*Sender*/) {}
void TForm1::bnCloseLeave(TObject* /*Sender*/) {}
void TForm1::bnCloseSetEnable() {}
void TForm1::bnCloseSetDisable() {}
void TForm1::bnInstallEnter(TObject* /*Sender*/) {}
void TForm1::bnInstallLeave(TObject* /*Sender*/) {}
void TForm1::bnInstallSetDisable() {}
void TForm1::bnInstallSetEnable() {}
void TForm1::bnInstallSetHover() {}
void TForm1::bnInstallSetActive() {}
void TForm1::SetFinish() {}

}  // namespace quillark
