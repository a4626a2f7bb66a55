// The dump of jettool is valid JSON and holds what the reader returns, for every fixture.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "jet/database.h"
#include "jet_test_util.h"

namespace quillark::jet {
namespace {

using testing::RunCommand;
using testing::ShellQuote;

TEST(JetTool, DumpsEveryFixtureAsJson) {
  for (const auto& path : testing::AllFixtures()) {
    SCOPED_TRACE(path.filename().string());
    const auto out = RunCommand(ShellQuote(JETTOOL) + " dump " + ShellQuote(path.string()));
    ASSERT_TRUE(out.has_value());
    const auto doc = nlohmann::json::parse(*out);
    const auto db = Database::Open(path.string(), OpenMode::kReadOnly);
    ASSERT_EQ(doc["tables"].size(), db.TableNames().size());
    for (const auto& t : doc["tables"]) {
      const Table table = db.OpenTable(t["name"]);
      ASSERT_EQ(t["columns"].size(), table.columns().size());
      EXPECT_EQ(t["columns"][0]["name"], table.columns()[0].name);
      EXPECT_EQ(t["rows"].size(), table.definition().row_count);
    }
  }
}

TEST(JetTool, ReportsUnreadableFilesAndFailedOutput) {
  EXPECT_FALSE(RunCommand(ShellQuote(JETTOOL) + " dump /nonexistent.mdb 2>/dev/null").has_value());
  EXPECT_FALSE(RunCommand(ShellQuote(JETTOOL) + " 2>/dev/null").has_value());
  // A document that cannot be written out is a failure, not a success with nothing to show.
  const std::string fixture = ShellQuote(testing::AllFixtures().front().string());
  const auto status = RunCommand(ShellQuote(JETTOOL) + " dump " + fixture + " >/dev/full 2>/dev/null; echo $?");
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, "2\n");
}

}  // namespace
}  // namespace quillark::jet
