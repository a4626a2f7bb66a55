// The class library's 64-bit integer parser, as the start-up reads the package trailer with it.
#ifndef QUILLARK_PLATFORM_SYS_INT64_HELPER_H_
#define QUILLARK_PLATFORM_SYS_INT64_HELPER_H_

#include <cstdint>
#include <string>

namespace quillark {

struct TInt64Helper {
  // Accepts, in this order: any number of blanks (U+0020 only), at most one "+" or "-", then decimal digits or
  // a hexadecimal number behind "$", "x", "X", "0x" or "0X"; at least one digit; nothing after it, except that
  // a NUL ends the text early. A decimal value must fit the signed 64-bit range; a hexadecimal one may have at
  // most 16 digits after its leading zeros and is read as a two's-complement pattern. Raises
  // Error(kInvalidArgument) for every other text.
  static int64_t Parse(const std::string& text);
};

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_SYS_INT64_HELPER_H_
