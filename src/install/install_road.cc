#include "window/main.h"

namespace quillark {

void TForm1::ButtonInstallClick(TObject* /*Sender*/) {}

}  // namespace quillark
