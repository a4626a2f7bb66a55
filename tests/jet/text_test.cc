#include "jet/text.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillark::jet {
namespace {

TEST(Text, DecodesPlainAndCompressedForms) {
  struct Case {
    const char* what;
    std::vector<uint8_t> stored;
    std::string utf8;
  };
  const Case cases[] = {
      {"plain UCS-2", {0x1C, 0x04, 0x38, 0x04, 0x40, 0x04}, "Мир"},
      {"compressed", {0xFF, 0xFE, 0x4F, 0x6E, 0x65}, "One"},
      {"compressed Latin-1", {0xFF, 0xFE, 0xE4, 0xE4, 0x6B}, "ääk"},
      {"switch to UCS-2 and back", {0xFF, 0xFE, 0x41, 0x00, 0x42, 0x01, 0x00, 0x43}, "AłC"},
      {"ends in UCS-2 mode", {0xFF, 0xFE, 0x00, 0x1C, 0x04}, "М"},
      {"two characters FF FE stored plain", {0xFF, 0x00, 0xFE, 0x00}, "ÿþ"},
      {"surrogate pair", {0x3D, 0xD8, 0x00, 0xDE}, "😀"},
      {"odd trailing byte dropped", {0x41, 0x00, 0x42}, "A"},
      {"empty", {}, ""},
      {"marker only", {0xFF, 0xFE}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeText(c.stored), c.utf8) << c.what;
}

}  // namespace
}  // namespace quillark::jet
