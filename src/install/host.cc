#include "window/main.h"

namespace quillark {

bool TForm1::searchInstallationPath() { return false; }
bool TForm1::CheckDestination() { return false; }
void TForm1::CheckEdit(TObject* /*Sender*/) {}
void TForm1::Edit1Click(TObject* /*Sender*/) {}

}  // namespace quillark
