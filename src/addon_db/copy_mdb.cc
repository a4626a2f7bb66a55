#include "window/main.h"

namespace quillark {

bool TForm1::CopyMdb(const std::string& /*nw*/, const std::string& /*od*/, const std::string& /*dn*/) {
  return false;
}

}  // namespace quillark
