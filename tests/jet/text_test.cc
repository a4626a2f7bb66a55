// Text values: the stored forms decoded, and awkward texts written by our writer and read back by our reader,
// by mdb-reader and by mdbtools' mdb-export.
#include "jet/text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "common/error.h"
#include "common/utf.h"
#include "jet/database.h"
#include "jet_test_util.h"

namespace quillark::jet {
namespace {

using testing::RunCommand;
using testing::ShellQuote;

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

std::u16string Times(std::u16string_view s, size_t n) {
  std::u16string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// mdbtools converts through UCS-2 and prints each half of a surrogate pair as "?".
std::string AsMdbExportPrints(const std::u16string& text) {
  std::u16string shown = text;
  for (char16_t& c : shown) {
    if (c >= 0xD800 && c <= 0xDFFF) c = u'?';
  }
  return Utf16ToUtf8(shown);
}

// Texts at the edges of the stored forms go into a column with Unicode compression and one without; each is
// read back unchanged by all three readers. Texts that no stored form can give back are refused.
TEST(Text, AwkwardTextsRoundTripThroughThreeReaders) {
  const std::u16string kept[] = {
      u"\uFEFF",                     // the marker's bytes, alone
      u"\uFEFFabc",                  // the marker, then compressible text
      u"\uFEFFŁódź ÿ",               // the marker, then two-byte text
      u"\uFEFF😃",                   // the marker, then a pair whose halves have non-zero low bytes
      u"\uFEFF" + Times(u"ł", 254),  // the longest such text: 513 bytes
      u"\uFEFF" + Times(u"a", 254),
      // Characters with a zero low byte, stored plain.
      u"Ā", u"abcĀ", u"ĀĀĀ", u"x\u2000y", u"一二三",
      // The U+00FF / U+0100 boundary.
      u"ÿ", u"abcÿ", u"ÿþ", u"ÿþa", u"þÿ\u0100",
      // Surrogate pairs, the low half ending in 00; the last is 255 units long.
      u"😀", u"a😀b", Times(u"😀", 127) + u"x",
      // The longest texts, compressed and plain.
      Times(u"ÿ", 255), Times(u"Ā", 255),
      u"a \"quoted\", text",
  };
  const std::u16string refused[] = {u"\uFEFFĀbc", u"\uFEFF\u2000", u"\uFEFF😀", u"\uFEFF一"};

  testing::TempDir dir;
  const std::string path = (dir.path() / "texts.mdb").string();
  {
    Database db = Database::Create(path);
    TableSpec spec{"Texts", {{"ID", ColumnType::kLong, 0}}, PrimaryKeySpec{"Primary", "ID"}};
    spec.columns.push_back({"Packed", ColumnType::kText, 255, true});
    spec.columns.push_back({"Plain", ColumnType::kText, 255, false});
    db.CreateTable(spec);
    Table table = db.OpenTable("Texts");
    int32_t id = 0;
    for (const std::u16string& text : kept) {
      const Value v = Value::Text(Utf16ToUtf8(text));
      table.Insert({Value::Long(++id), v, v});
    }
    for (const std::u16string& text : refused) {
      SCOPED_TRACE(Utf16ToUtf8(text));
      for (bool packed : {true, false}) {
        const Value v = Value::Text(Utf16ToUtf8(text));
        try {
          table.Insert({Value::Long(1000), packed ? v : Value::Null(), packed ? Value::Null() : v});
          ADD_FAILURE() << "stored";
        } catch (const Error& e) {
          EXPECT_EQ(e.kind(), ErrorKind::kInvalidArgument);
          EXPECT_EQ(std::string(e.what()).rfind(
                        packed ? "table Texts, column Packed: text starting with U+FEFF holds a "
                                 "character with a zero low byte (U+"
                               : "table Texts, column Plain: text starting with U+FEFF",
                        0),
                    0u)
              << e.what();
        }
      }
    }
  }

  const Database db = Database::Open(path, OpenMode::kReadOnly);
  EXPECT_EQ(db.OpenTable("Texts").definition().row_count, std::size(kept));
  auto rows = db.OpenTable("Texts").Rows();
  for (const std::u16string& text : kept) {
    const auto row = rows.Next();
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ((*row)[1], Value::Text(Utf16ToUtf8(text)));
    EXPECT_EQ((*row)[2], Value::Text(Utf16ToUtf8(text)));
  }
  EXPECT_FALSE(rows.Next().has_value());

  const auto csv = RunCommand("mdb-export " + ShellQuote(path) + " Texts");
  ASSERT_TRUE(csv.has_value());
  const auto exported = testing::ParseCsv(*csv);
  ASSERT_EQ(exported.size(), std::size(kept) + 1);
  for (size_t r = 0; r < std::size(kept); ++r) {
    EXPECT_EQ(exported[r + 1][1], AsMdbExportPrints(kept[r])) << "row " << r;
    EXPECT_EQ(exported[r + 1][2], AsMdbExportPrints(kept[r])) << "row " << r;
  }

  const auto dump = RunCommand("node " + ShellQuote(MDB_READER_DUMP) + " " + ShellQuote(path) + " --json");
  ASSERT_TRUE(dump.has_value()) << "mdb-reader failed; scripts/setup.sh installs it";
  const nlohmann::json doc = nlohmann::json::parse(*dump);
  const nlohmann::json& got = doc["tables"][0]["rows"];
  ASSERT_EQ(got.size(), std::size(kept));
  for (size_t r = 0; r < std::size(kept); ++r) {
    EXPECT_EQ(got[r]["Packed"], Utf16ToUtf8(kept[r])) << "row " << r;
    EXPECT_EQ(got[r]["Plain"], Utf16ToUtf8(kept[r])) << "row " << r;
  }
}

}  // namespace
}  // namespace quillark::jet
