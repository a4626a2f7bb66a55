// Code page 852, the OEM code page of Central European DOS and Windows consoles. ZIP writers that do not set
// the UTF-8 flag store names in the OEM code page of the machine that made the archive; for our users that is
// this one.
#ifndef QUILLARK_PLATFORM_ZIP_CP852_H_
#define QUILLARK_PLATFORM_ZIP_CP852_H_

#include <string>
#include <string_view>

namespace quillark::zip {

// The UTF-8 form of a CP852 text. Every byte has a character, so this cannot fail; bytes below 0x80 are
// ASCII.
std::string Cp852ToUtf8(std::string_view text);

}  // namespace quillark::zip

#endif  // QUILLARK_PLATFORM_ZIP_CP852_H_
