#include "window/directory.h"

namespace quillark {

void TOpenDir::HideControls(TObject* /*Sender*/) {}

bool GimmeDir(std::string& /*Dir*/) { return false; }

}  // namespace quillark
