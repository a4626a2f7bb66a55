// Text conversions. The program keeps text as UTF-8 in std::string; Jet stores UCS-2 and the readiness
// check counts UTF-16 code units, so these convert between the two.
#ifndef QUILLARK_COMMON_UTF_H_
#define QUILLARK_COMMON_UTF_H_

#include <optional>
#include <string>
#include <string_view>

namespace quillark {

// True when `s` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view s);

// UTF-8 to UTF-16. Returns nullopt when `s` is not well-formed UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view s);

// UTF-8 to UTF-16 that never fails: when `s` is not well-formed UTF-8 (a host file name need not be), each of
// its bytes above 0x7F becomes one U+FFFD, so the text keeps a code unit per byte there.
std::u16string Utf8ToUtf16Lossy(std::string_view s);

// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view s);

}  // namespace quillark

#endif  // QUILLARK_COMMON_UTF_H_
