#include "window/main.h"

namespace quillark {

void TForm1::CheckInstallationEnabled() {}
bool CheckRunApp() { return false; }
int32_t XPos(const std::string& /*cSubStr*/, const std::string& /*cString*/) { return 0; }

}  // namespace quillark
