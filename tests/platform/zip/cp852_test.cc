#include "platform/zip/cp852.h"

#include <gtest/gtest.h>

#include <string>

namespace quillark::zip {
namespace {

TEST(Cp852, PolishLettersAndBoundaries) {
  // ą ć ę ł ń ó ś ź ż, then Ą Ć Ę Ł Ń Ó Ś Ź Ż.
  EXPECT_EQ(Cp852ToUtf8("\xA5\x86\xA9\x88\xE4\xA2\x98\xAB\xBE"),
            "\xC4\x85\xC4\x87\xC4\x99\xC5\x82\xC5\x84\xC3\xB3\xC5\x9B\xC5\xBA\xC5\xBC");
  EXPECT_EQ(Cp852ToUtf8("\xA4\x8F\xA8\x9D\xE3\xE0\x97\x8D\xBD"),
            "\xC4\x84\xC4\x86\xC4\x98\xC5\x81\xC5\x83\xC3\x93\xC5\x9A\xC5\xB9\xC5\xBB");
  // ASCII passes through; 7F, 80 (Ç), B0 (light shade, three bytes in UTF-8) and FF (no-break space).
  EXPECT_EQ(Cp852ToUtf8(std::string("a\\b/\x7F\x80\xB0\xFF", 8)), "a\\b/\x7F\xC3\x87\xE2\x96\x91\xC2\xA0");
  EXPECT_EQ(Cp852ToUtf8(""), "");
}

}  // namespace
}  // namespace quillark::zip
