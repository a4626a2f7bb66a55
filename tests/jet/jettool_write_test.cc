// jettool create and load: a schema and rows in JSON become a database that reads back; bad input is refused
// with a message and a failing exit status.
#include <gtest/gtest.h>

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

  for (const std::string bad : {R"([[3, "x"]])", R"([{"ID": "three"}])", R"([{"Kolor": "x"}])", R"([[2, "dup", false]])", "[1,"}) {
    write_rows(bad);
    EXPECT_FALSE(RunCommand(tool + " load " + ShellQuote(db) + " Dodatki " + ShellQuote(rows) + " 2>/dev/null")) << bad;
  }
  EXPECT_FALSE(RunCommand(tool + " create " + ShellQuote(db) + " " + ShellQuote(schema) + " 2>/dev/null"));

  const Database read = Database::Open(db, OpenMode::kReadOnly);
  auto cursor = read.OpenTable("Dodatki").Rows();
  std::vector<std::vector<Value>> got;
  while (auto row = cursor.Next()) got.push_back(*row);
  EXPECT_EQ(got, (std::vector<std::vector<Value>>{{Value::Long(1), Value::Text("Szafa"), Value::Boolean(true)},
                                                  {Value::Long(2), Value::Text("Łóżko"), Value::Boolean(false)}}));
}

}  // namespace
}  // namespace quillark::jet
