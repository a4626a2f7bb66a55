/*
 * Pins down how connection strings are split into key and value pairs, and how a value quoted with
 * QuoteConnectionValue reads back unchanged. Keys match regardless of case, and blanks around
 * unquoted keys and values are dropped. Quoted values keep everything inside them, a doubled quote
 * standing for one, and the last of repeated keys wins. Malformed text is refused as an invalid
 * argument with a common message prefix.
 */
#include "platform/ado/connection_string.h"

#include <gtest/gtest.h>

#include "common/error.h"

namespace quillark {
namespace {

TEST(ConnectionString, ParsesPairs) {
  struct Case {
    const char* text;
    const char* key;
    const char* value;  // nullptr: not present
  };
  // The quoted cases show that a semicolon inside quotes does not end the pair, and that either
  // quote sign may be used while the other passes through unchanged.
  const Case cases[] = {
      {"Provider=P;Data Source=C:\\a.mdb;", "Data Source", "C:\\a.mdb"},
      {"Provider=P;Data Source=C:\\a.mdb", "data source", "C:\\a.mdb"},    // keys without case, no final ";"
      {"  Data Source =  C:\\a b.mdb  ;", "Data Source", "C:\\a b.mdb"},  // blanks around key and value go
      {"Data Source=\"C:\\a;b.mdb\";Mode=Read", "Data Source", "C:\\a;b.mdb"},
      {"Data Source=\"C:\\a;b.mdb\";Mode=Read", "Mode", "Read"},
      {"Data Source='C:\\say \"hi\".mdb'", "Data Source", "C:\\say \"hi\".mdb"},
      {"Data Source=\"it\"\"s\"", "Data Source", "it\"s"},                 // doubled quote inside
      {"Data Source='it''s'", "Data Source", "it's"},
      {"Data Source=\" padded \" ;", "Data Source", " padded "},           // quotes keep blanks
      {"A=1;;A=2;", "A", "2"},                                             // empty pair; the last wins
      {"Mode=ReadWrite|Share Deny None;", "Mode", "ReadWrite|Share Deny None"},
      {"Jet OLEDB:Engine Type=5;", "Jet OLEDB:Engine Type", "5"},
      {"a==b=c", "a=b", "c"},                                              // "==" in a key is one "="
      {"Data Source=;", "Data Source", ""},
      {"Provider=P", "Data Source", nullptr},
      {"", "Provider", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ConnectionString cs = ConnectionString::Parse(c.text);
    const std::optional<std::string> v = cs.Get(c.key);
    // A null expected value means Get must report the key as absent, which is different from an
    // empty value as in the "Data Source=;" case.
    if (c.value == nullptr) {
      EXPECT_FALSE(v.has_value());
    } else {
      ASSERT_TRUE(v.has_value());
      EXPECT_EQ(*v, c.value);
    }
  }
}

TEST(ConnectionString, RefusesMalformed) {
  const char* cases[] = {
      "Provider",                      // no "="
      "=value",                        // no key
      "Data Source=\"C:\\a.mdb",       // unterminated quote
      "Data Source=\"C:\\a\" x;",      // text after the closing quote
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // Every malformed text must throw an Error of kind kInvalidArgument whose message starts with
    // "connection string: ".
    try {
      ConnectionString::Parse(text);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kInvalidArgument);
      EXPECT_EQ(std::string(e.what()).rfind("connection string: ", 0), 0u) << e.what();
    }
  }
}

TEST(ConnectionString, QuotedValueReadsBackUnchanged) {
  // The values hold semicolons, both quote signs, an equals sign, leading and trailing blanks and
  // the empty string, each of which would break an unquoted value.
  const char* values[] = {"C:\\plain\\dodatki.mdb", "C:\\a;b\\d.mdb", "C:\\it's\\d.mdb", "C:\\\"q\"\\d.mdb",
                          "C:\\both'\"\\;x.mdb",    " lead and trail ", "", "x=y;Mode=Read"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    const std::string text = "Provider=P;Data Source=" + QuoteConnectionValue(value) + ";Mode=ReadWrite;";
    const ConnectionString cs = ConnectionString::Parse(text);
    EXPECT_EQ(cs.Get("Data Source"), value);
    // Mode is checked too, so a quoted value that ran on into the following pair would fail.
    EXPECT_EQ(cs.Get("Mode"), "ReadWrite");
  }
}

}  // namespace
}  // namespace quillark
