/*
 * Renders engine field values as display text, choosing the format from the value's kind.
 */
#include "platform/ado/variant.h"

#include <charconv>

namespace quillark {

namespace {

template <class T>
std::string Shortest(T v) {
  char buf[64];
  // std::to_chars without a format gives the shortest text that reads back to the same value: 0.1
  // gives "0.1". Sixty-four bytes hold any such double.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string VarToStr(const Variant& v) {
  switch (v.kind()) {
    case jet::ValueKind::kNull: return "";
    case jet::ValueKind::kBoolean: return v.boolean() ? "True" : "False";
    case jet::ValueKind::kLong: return std::to_string(v.long_value());
    case jet::ValueKind::kInteger: return std::to_string(v.integer());
    case jet::ValueKind::kByte: return std::to_string(v.byte());
    case jet::ValueKind::kDouble: return Shortest(v.double_value());
    case jet::ValueKind::kSingle: return Shortest(v.single());
    // Currency is a scaled integer divided by 10000, so a scaled value of 12345 prints as
    // "1.2345".
    case jet::ValueKind::kCurrency: return Shortest(static_cast<double>(v.currency().scaled) / 10000.0);
    case jet::ValueKind::kDateTime: return Shortest(v.date_time().days);
    case jet::ValueKind::kGuid: {
      static const char kHex[] = "0123456789ABCDEF";
      std::string s = "{";
      // Each byte becomes two upper-case hex digits, high nibble first, in stored order, with no
      // dashes between groups.
      for (uint8_t b : v.guid().bytes) {
        s += kHex[b >> 4];
        s += kHex[b & 15];
      }
      return s + "}";
    }
    case jet::ValueKind::kText: return v.text();
    case jet::ValueKind::kBytes: return std::string(v.bytes().begin(), v.bytes().end());
  }
  return "";
}

}  // namespace quillark
