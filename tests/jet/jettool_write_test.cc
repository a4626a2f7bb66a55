// jettool create and load: a schema and rows in JSON become a database that reads back; bad input is refused
// with a message and a failing exit status, leaving no partial file.
#include <gtest/gtest.h>

#include <filesystem>

#include "jet/database.h"
#include "jet_test_util.h"

namespace quillark::jet {
namespace {

using testing::RunCommand;
using testing::ShellQuote;

TEST(JettoolWrite, CreatesAndLoads) {
  testing::TempDir dir;
  const std::string db = (dir.path() / "a.mdb").string();
  const std::string schema = (dir.path() / "schema.json").string();
  const std::string rows = (dir.path() / "rows.json").string();
  testing::WriteFileBytes(schema, [] {
    const std::string s = R"({"tables": [{"name": "Dodatki", "columns": [{"name": "ID", "type": "long"},
        {"name": "Nazwa", "type": "text", "size": 100}, {"name": "Dodatek_wst", "type": "boolean"}],
        "primaryKey": {"name": "Primary", "column": "ID"}}]})";
    return std::vector<uint8_t>(s.begin(), s.end());
  }());
  auto write_rows = [&](const std::string& s) { testing::WriteFileBytes(rows, std::vector<uint8_t>(s.begin(), s.end())); };
  const std::string tool = ShellQuote(JETTOOL);
  ASSERT_TRUE(RunCommand(tool + " create " + ShellQuote(db) + " " + ShellQuote(schema)));
  write_rows(R"([[1, "Szafa", true], {"ID": 2, "Nazwa": "Łóżko"}])");
  EXPECT_EQ(RunCommand(tool + " load " + ShellQuote(db) + " Dodatki " + ShellQuote(rows)), "2 rows\n");

  // A failed load leaves the file as it was, also when rows before the bad one went in, and no copy beside
  // it.
  const std::vector<uint8_t> loaded = testing::ReadFileBytes(db);
  for (const std::string bad :
       {R"([[3, "x"]])", R"([{"ID": "three"}])", R"([{"Kolor": "x"}])", R"([[2, "dup", false]])", "[1,",
        R"([[3, "ok", true], [4, "ok", false], [3, "dup", false]])",
        R"([[5, "ok", true], {"ID": 6, "Nazwa": "﻿Ā"}])"}) {
    write_rows(bad);
    EXPECT_FALSE(RunCommand(tool + " load " + ShellQuote(db) + " Dodatki " + ShellQuote(rows) + " 2>/dev/null")) << bad;
    EXPECT_EQ(testing::ReadFileBytes(db), loaded) << bad;
  }
  EXPECT_FALSE(
      RunCommand(tool + " load " + ShellQuote(db) + " Nowhere " + ShellQuote(rows) + " 2>/dev/null"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3)
      << "a.mdb, schema.json, rows.json";

  // A failed create leaves no file: one that exists is kept, a new one whose tables are refused is removed.
  EXPECT_FALSE(RunCommand(tool + " create " + ShellQuote(db) + " " + ShellQuote(schema) + " 2>/dev/null"));
  EXPECT_EQ(testing::ReadFileBytes(db), loaded);
  const std::string refused = (dir.path() / "refused.mdb").string();
  testing::WriteFileBytes(schema, [] {
    const std::string s = R"({"tables": [{"name": "A", "columns": [{"name": "x", "type": "long"}]},
        {"name": "a", "columns": [{"name": "y", "type": "long"}]}]})";
    return std::vector<uint8_t>(s.begin(), s.end());
  }());
  EXPECT_FALSE(
      RunCommand(tool + " create " + ShellQuote(refused) + " " + ShellQuote(schema) + " 2>/dev/null"));
  EXPECT_FALSE(std::filesystem::exists(refused));

  const Database read = Database::Open(db, OpenMode::kReadOnly);
  auto cursor = read.OpenTable("Dodatki").Rows();
  std::vector<std::vector<Value>> got;
  while (auto row = cursor.Next()) got.push_back(*row);
  EXPECT_EQ(got, (std::vector<std::vector<Value>>{{Value::Long(1), Value::Text("Szafa"), Value::Boolean(true)},
                                                  {Value::Long(2), Value::Text("Łóżko"), Value::Boolean(false)}}));
}

}  // namespace
}  // namespace quillark::jet
