#include "platform/sys/int64_helper.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/error.h"

namespace quillark {
namespace {

std::optional<int64_t> TryParse(const std::string& text) {
  try {
    return TInt64Helper::Parse(text);
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kInvalidArgument);
    return std::nullopt;
  }
}

TEST(Int64Helper, TrailerTexts) {
  using std::string_literals::operator""s;
  struct Case {
    std::string text;
    std::optional<int64_t> value;
  } cases[] = {
      {"            15822434", 15822434},        // the shipped trailer: right-aligned with blanks
      {"15822434", 15822434},
      {"+42", 42},
      {"-42", -42},
      {"  -0", 0},
      {"$FF", 255},
      {"0x1f", 31},
      {"0X1F", 31},
      {"x10", 16},
      {"X10", 16},
      {"-$10", -16},
      {"$FFFFFFFFFFFFFFFF", -1},                  // 16 digits, top bit set: a negative pattern
      {"$0000FFFFFFFFFFFFFFFF", -1},              // leading zeros do not count toward the 16
      {"$10000000000000000", std::nullopt},       // 17 significant digits
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},      // one past the range
      {"-9223372036854775809", std::nullopt},
      {"  123\0garbage"s, 123},                   // a NUL ends the text early
      {"\0 123"s, std::nullopt},                  // ... also before any digit
      {"123 ", std::nullopt},                     // a blank after the digits
      {"123\r\n", std::nullopt},                  // a line break after the digits
      {"", std::nullopt},
      {"                    ", std::nullopt},     // blanks only
      {"\t123", std::nullopt},                    // white space other than the blank
      {"- 5", std::nullopt},                      // a blank between sign and digits
      {"+-5", std::nullopt},                      // a second sign
      {"12a", std::nullopt},
      {"$", std::nullopt},                        // a prefix without digits
      {"0x", std::nullopt},
      {"$G1", std::nullopt},
      {"0", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TryParse(c.text), c.value) << "text: \"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace quillark
