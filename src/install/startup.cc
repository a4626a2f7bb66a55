#include "window/main.h"

namespace quillark {

void TForm1::Timer1Timer(TObject* /*Sender*/) {}
void TForm1::AfterShow() {}

}  // namespace quillark
