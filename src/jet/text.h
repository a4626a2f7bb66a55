// Text values (Text and Memo columns, FORMAT.md 6.3): UCS-2 little-endian, or "compressed" when the bytes
// start with FF FE: then one byte per character (U+0001..U+00FF) and UCS-2 pairs alternate, starting with
// single bytes, each 00 byte switching mode.
#ifndef QUILLARK_JET_TEXT_H_
#define QUILLARK_JET_TEXT_H_

#include <cstdint>
#include <span>
#include <string>

namespace quillark::jet {

// Decodes stored text bytes to UTF-8. Never fails: a trailing odd byte is dropped and an unpaired surrogate
// becomes U+FFFD.
std::string DecodeText(std::span<const uint8_t> bytes);

}  // namespace quillark::jet

#endif  // QUILLARK_JET_TEXT_H_
