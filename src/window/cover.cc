#include "window/main.h"

namespace quillark {

void TForm1::setCover(const std::string& /*cover*/) {}

}  // namespace quillark
