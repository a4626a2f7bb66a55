// Text values (Text and Memo columns, FORMAT.md 6.3): UCS-2 little-endian, or "compressed" when the bytes
// start with FF FE: then one byte per character (U+0001..U+00FF) and UCS-2 pairs alternate, starting with
// single bytes, each 00 byte switching mode.
//
// Every reader (ours, mdbtools, mdb-reader) looks for a 00 byte at the start of each character in both modes,
// so the FF FE form cannot hold U+0000 nor any character whose low byte is 0 (U+0100, U+4E00, the low half
// of U+1F600, ...), and a value whose first two bytes are FF FE is always read in that form.
#ifndef QUILLARK_JET_TEXT_H_
#define QUILLARK_JET_TEXT_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillark::jet {

// Decodes stored text bytes to UTF-8. Never fails: a trailing odd byte is dropped and an unpaired surrogate
// becomes U+FFFD.
std::string DecodeText(std::span<const uint8_t> bytes);

// The stored bytes of a text value, which DecodeText (and the other readers) turn back into `text` exactly:
// compressed when `compress` and the text has 3 to 1024 characters, all in U+0001..U+00FF (as Access
// accepts); otherwise plain UCS-2, except for a text that starts with U+FEFF, whose plain bytes would start
// FF FE: it goes in the compressed form that switches at once to UCS-2 pairs. Throws Error(kInvalidArgument),
// `context` first, when such a text also holds a character whose low byte is 0, as no stored form reads back
// as that text.
std::vector<uint8_t> EncodeText(std::u16string_view text, bool compress, const std::string& context);

}  // namespace quillark::jet

#endif  // QUILLARK_JET_TEXT_H_
