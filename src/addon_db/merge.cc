#include "window/main.h"

namespace quillark {

void mergeInfoProducent() {}
void mergeDodatki() {}

}  // namespace quillark
