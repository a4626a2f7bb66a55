/*
 * Parses a 64-bit integer in one pass from left to right: blanks, a sign, a hexadecimal prefix,
 * then digits. Any stray character, a missing digit or a value out of range throws through Refuse
 * with the whole original text.
 */
#include "platform/sys/int64_helper.h"

#include <string_view>

#include "common/error.h"

namespace quillark {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

[[noreturn]] void Refuse(const std::string& text) {
  throw Error(ErrorKind::kInvalidArgument, "'" + text + "' is not a valid integer value");
}

}  // namespace

int64_t TInt64Helper::Parse(const std::string& text) {
  std::string_view s(text);
  // Everything from the first NUL on is ignored, so "12\0xyz" parses as 12.
  if (const size_t nul = s.find('\0'); nul != std::string_view::npos) s = s.substr(0, nul);

  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

  bool hex = false;
  // "$", "x" or "X" alone also mark hexadecimal, so "$FF", "xFF" and "0xFF" all give 255.
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A text of only a sign or only a prefix, such as "-" or "$", ends here.
  if (i == s.size()) Refuse(text);  // no digit

  if (hex) {
    uint64_t pattern = 0;
    int significant = 0;
    for (; i < s.size(); ++i) {
      const int d = HexDigit(s[i]);
      if (d < 0) Refuse(text);
      // Leading zeros are not counted, so "$" with twenty zeros and then a 1 is accepted, while
      // seventeen digits after the first non-zero one are refused.
      if (significant > 0 || d != 0) ++significant;
      if (significant > 16) Refuse(text);
      pattern = (pattern << 4) | static_cast<uint64_t>(d);
    }
    // Two's complement throughout, so "-$8000000000000000" wraps like the pattern itself.
    const uint64_t value = negative ? ~pattern + 1 : pattern;
    return static_cast<int64_t>(value);
  }

  // Decimal: accumulate the magnitude and check it against the range of the sign.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') Refuse(text);
    const auto d = static_cast<uint64_t>(s[i] - '0');
    // The check comes before the multiply. For a positive number the limit is 9223372036854775807:
    // at magnitude 922337203685477580, a digit 7 passes because (limit - 7) / 10 equals the
    // magnitude, and a digit 8 is refused because (limit - 8) / 10 is one less.
    if (magnitude > (limit - d) / 10) Refuse(text);
    magnitude = magnitude * 10 + d;
  }
  // Negating with ~magnitude + 1 in unsigned arithmetic lets 2^63 become the smallest int64_t
  // without a signed overflow.
  return negative ? static_cast<int64_t>(~magnitude + 1) : static_cast<int64_t>(magnitude);
}

}  // namespace quillark
