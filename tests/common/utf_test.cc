#include "common/utf.h"

#include <gtest/gtest.h>

namespace quillark {
namespace {

TEST(Utf, RoundTripsPolishAndAstral) {
  const std::string text = "Zażółć gęślą jaźń \xF0\x9F\x98\x80";
  auto wide = Utf8ToUtf16(text);
  ASSERT_TRUE(wide.has_value());
  EXPECT_EQ(wide->size(), 20u);  // 17 letters and blanks, the smiley as a surrogate pair
  EXPECT_EQ(Utf16ToUtf8(*wide), text);
}

TEST(Utf, RefusesMalformedSequences) {
  const char* bad[] = {
      "\xC3",              // cut short
      "\xC0\xAF",          // overlong "/"
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xFF",              // never valid
      "a\x80",             // stray continuation byte
  };
  for (const char* s : bad) {
    EXPECT_FALSE(IsValidUtf8(s)) << s;
    EXPECT_FALSE(Utf8ToUtf16(s).has_value()) << s;
  }
  EXPECT_TRUE(IsValidUtf8(""));
}

TEST(Utf, LossyFormKeepsOneCodeUnitPerDamagedByte) {
  EXPECT_EQ(Utf8ToUtf16Lossy("Zażółć"), u"Zażółć");
  EXPECT_EQ(Utf8ToUtf16Lossy("My\xC3" "CAD.exe"), u"My\uFFFDCAD.exe");  // a cut sequence
  EXPECT_EQ(Utf8ToUtf16Lossy("\xC5\x82\xFF"), u"\uFFFD\uFFFD\uFFFD");  // whole text taken bytewise
}

}  // namespace
}  // namespace quillark
