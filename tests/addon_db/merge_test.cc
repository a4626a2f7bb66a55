/*
 * Tests the merge that CopyMdb runs over a package database (kNw), an optional previous database
 * (kOd) and a destination (kDn). The table-driven test builds the files from rows written
 * "key|Nazwa" and runs each case at log level 2 and then level 1. At level 2 it compares the trace
 * lines that fall between the last connection line and the closing line; at both levels it
 * compares the destination's rows. Further tests cover a package that is its own destination, and
 * files lacking a column, which must fail or succeed alike at both levels. The last tests cover
 * KeyEquals, and a KeyIndex that must agree with a linear walk over the same keys.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <optional>

#include "addon_db/merge.h"
#include "addon_db/merge_key.h"
#include "addon_db/schema.h"
#include "addon_db_fixture.h"
#include "jet/database.h"
#include "platform/ado/adox.h"

namespace quillark {
namespace {

const std::string kNw = "C:\\pkg\\dodatki_new.mdb";
const std::string kOd = "C:\\pkg\\dodatki_old.mdb";
const std::string kDn = "C:\\pkg\\dodatki.mdb";
// Both headings appear among the expected traces, one for the info_producent merge and one for the
// Dodatki merge.
const std::string kInfoHeading = "Przenosimy z dodatki_new.mdb";
const std::string kDodatkiHeading = "Przenosimy dodatki z dodatki_new.mdb";

// One scenario: the three databases' rows before the copy, and the destination's rows and trace
// after it.
struct MergeCase {
  const char* name;
  Rows nw;
  std::optional<Rows> od;        // nullopt: no previous database
  // When given, the destination already holds these rows before the copy, so phase 1 appends to
  // them.
  std::optional<Rows> dn_before; // nullopt: CopyMdb creates the destination
  Rows expected;
  // Compared only at log level 2; level 1 checks rows alone.
  std::vector<std::string> trace;  // the lines of the two merges, in debug mode
};

class MergeTest : public AddonDbTest {
 protected:
  // Runs CopyMdb over the case's databases and returns the lines the two merges wrote.
  std::vector<std::string> Run(const MergeCase& c) {
    // All of the case's files are made before CopyMdb runs; the caller empties the directory
    // first, so an absent od or dn_before really is absent.
    MakeDb(kNw, c.nw);
    if (c.od) MakeDb(kOd, *c.od);
    if (c.dn_before) MakeDb(kDn, *c.dn_before);
    bool result = false;
    // LinesOf returns the lines written while the lambda runs, so the result comes out through the
    // captured flag. A failure shows the last line written.
    const std::vector<std::string> lines = LinesOf([&] { result = form_->CopyMdb(kNw, kOd, kDn); });
    EXPECT_TRUE(result) << (lines.empty() ? "" : lines.back());
    // The merges' lines lie between the last connection line and the closing line.
    size_t begin = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      // rfind with position 0 is a prefix test. The last matching line wins, so begin lies past
      // every connection line; with none, begin stays 0.
      if (lines[i].rfind("Tworzymy połączenie do ", 0) == 0) begin = i + 1;
    }
    size_t end = lines.size();
    // The closing line is dropped only when it is the very last line. The end > begin test keeps
    // end from passing below begin when no merge lines were written.
    if (end > begin && lines[end - 1] == "Poprawnie przeniesiono dane.") --end;
    return std::vector<std::string>(lines.begin() + static_cast<long>(begin), lines.begin() + static_cast<long>(end));
  }
};

TEST_F(MergeTest, Cases) {
  // In the first case, package row 1 is traced against destination key 2 ("[DN] 2") before it goes
  // in. Row 3, named DELETE, shows no "[NW]" line and never reaches the destination.
  const MergeCase cases[] = {
      {"no previous database: package rows in order, DELETE rows left out",
       {.dodatki = {"2|A", "1|B", "3|DELETE"}},
       std::nullopt,
       std::nullopt,
       {.dodatki = {"2|A", "1|B"}},
       {kInfoHeading, kDodatkiHeading, "[NW] 2 : A - dopisano", "[NW] 1 : B - dopisano", "[DN] 2"}},

      {"no previous database: a key twice in the package goes in once; the producer line comes before the "
       "DELETE test",
       {.producers = {"X|p1", "X|p2", "Z|DELETE", "Y|p3"}},
       std::nullopt,
       std::nullopt,
       {.producers = {"X|p1", "Y|p3"}},
       {kInfoHeading, "[NW] X", "[NW] X", "[DN] X", "[NW] Z", "[NW] Y", "[DN] X", kDodatkiHeading}},

      {"empty package tables: previous rows copied, previous DELETE rows only in info_producent",
       {},
       Rows{.producers = {"P|DELETE"}, .dodatki = {"1|A", "2|DELETE", "3|C"}},
       std::nullopt,
       {.producers = {"P|DELETE"}, .dodatki = {"1|A", "3|C"}},
       {"[P] : DELETE", kInfoHeading, "[1] : A", "[2] : DELETE", "[3] : C", kDodatkiHeading}},

      {"replacement in place, DELETE with and without a match, names near DELETE",
       {.dodatki = {"3|new3", "2|DELETE", "9|DELETE", "4|delete", "5|Delete", "6| DELETE", "7|DELETE "}},
       Rows{.dodatki = {"1|old1", "2|old2", "3|old3"}},
       std::nullopt,
       {.dodatki = {"1|old1", "3|new3", "4|delete", "5|Delete", "6| DELETE", "7|DELETE "}},
       {kInfoHeading,
        "[1] : old1", "3 : 1", "2 : 1", "9 : 1", "4 : 1", "5 : 1", "6 : 1", "7 : 1",
        "[2] : old2", "3 : 2", "2 : 2",
        "[3] : old3", "3 : 3",
        kDodatkiHeading,
        "[NW] 3 : new3 - dopisano", "[DN] 1", "[DN] 3",
        "[NW] 4 : delete - dopisano", "[DN] 1", "[DN] 3",
        "[NW] 5 : Delete - dopisano", "[DN] 1", "[DN] 3", "[DN] 4",
        "[NW] 6 :  DELETE - dopisano", "[DN] 1", "[DN] 3", "[DN] 4", "[DN] 5",
        "[NW] 7 : DELETE  - dopisano", "[DN] 1", "[DN] 3", "[DN] 4", "[DN] 5", "[DN] 6"}},

      {"producers differing in case are two keys; a previous key twice takes the package row twice",
       {.producers = {"ACME|b", "X|p1", "X|p2"}},
       Rows{.producers = {"Acme|a1", "X|o1", "X|o2"}},
       std::nullopt,
       {.producers = {"Acme|a1", "X|p1", "X|p1", "ACME|b"}},
       {"[Acme] : a1", "ACME : Acme", "X : Acme", "X : Acme",
        "[X] : o1", "ACME : X", "X : X",
        "[X] : o2", "ACME : X", "X : X",
        kInfoHeading,
        "[NW] ACME", "[DN] Acme", "[DN] X", "[DN] X",
        "[NW] X", "[DN] Acme", "[DN] X",
        "[NW] X", "[DN] Acme", "[DN] X",
        kDodatkiHeading}},

      {"a Null key matches the first Null key only, never empty text; a Null producer shows as empty text",
       {.producers = {"|p1", "<null>|p2", "<null>|p3"}},
       Rows{.producers = {"<null>|o1", "|o2"}},
       std::nullopt,
       {.producers = {"<null>|p2", "|p1"}},
       {"[] : o1", " : ", " : ",
        "[] : o2", " : ",
        kInfoHeading,
        "[NW] ", "[DN] ", "[DN] ",
        "[NW] ", "[DN] ",
        "[NW] ", "[DN] ",
        kDodatkiHeading}},

      {"a destination with rows: phase 1 appends, phase 2 skips keys already there",
       {.producers = {"Acme|p"}, .dodatki = {"1|new", "3|new3"}},
       Rows{.dodatki = {"2|old"}},
       Rows{.producers = {"Acme|pre"}, .dodatki = {"1|pre"}},
       {.producers = {"Acme|pre"}, .dodatki = {"1|pre", "2|old", "3|new3"}},
       {kInfoHeading, "[NW] Acme", "[DN] Acme",
        "[2] : old", "1 : 2", "3 : 2",
        kDodatkiHeading,
        "[NW] 1 : new - dopisano", "[DN] 1",
        "[NW] 3 : new3 - dopisano", "[DN] 1", "[DN] 2"}},
  };
  // In debug mode the searches walk their tables and show it; in normal mode they use an index, and must
  // come to the same rows.
  for (int level : {2, 1}) {
    // Level 2 runs first, so every case's trace is checked before the same cases run again at
    // level 1.
    log_level = level;
    for (const MergeCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", log level " + std::to_string(level));
      // A fresh pkg directory per case, so no file from an earlier case is reused.
      std::filesystem::remove_all(Host("pkg"));
      std::filesystem::create_directory(Host("pkg"));
      const std::vector<std::string> trace = Run(c);
      if (level == 2) {
        EXPECT_EQ(trace, c.trace);
      }
      // Rows are compared at both levels, whichever search path the level takes.
      const Rows got = ReadDb(kDn);
      EXPECT_EQ(got.producers, c.expected.producers);
      EXPECT_EQ(got.dodatki, c.expected.dodatki);
    }
  }
}

// A package that is the destination itself: phase 1's rows go into the package table too, and each search
// from its first row meets them, with or without the trace.
TEST_F(MergeTest, PackageIsTheDestination) {
  // One result per level, level 2 first.
  std::vector<Rows> results;
  for (int level : {2, 1}) {
    log_level = level;
    std::filesystem::remove_all(Host("pkg"));
    std::filesystem::create_directory(Host("pkg"));
    MakeDb(kNw, {.producers = {"A|p"}});
    MakeDb(kOd, {.producers = {"B|o1", "B|o2", "A|o3"}});
    // The destination path is the package itself, so phase 1 writes into the table it reads.
    ASSERT_TRUE(form_->CopyMdb(kNw, kOd, kNw));
    results.push_back(ReadDb(kNw));
  }
  // The second B finds the first one, copied in just before.
  EXPECT_EQ(results[0].producers, (std::vector<std::string>{"A|p", "B|o1", "B|o1", "A|p"}));
  // Level 1 must come to the same four rows. A|o3 matches the package's A, so A|p goes in a second
  // time rather than A|o3.
  EXPECT_EQ(results[1].producers, results[0].producers);
}

// An add-on database whose `table` lacks the column `missing`; the other table is whole. `rows` go into the
// narrow table as "key|Nazwa" (Nazwa left out when that is the missing column).
void MakeDbWithout(const std::string& host, const std::string& table, const std::string& missing,
                   const std::vector<std::string>& rows) {
  // Created directly with the jet engine rather than through the form, so any column can be left
  // out.
  jet::Database db = jet::Database::Create(host);
  for (bool producers : {true, false}) {
    const std::string name = producers ? "info_producent" : "Dodatki";
    jet::TableSpec spec{name, {}, std::nullopt};
    std::span<const AddonColumn> columns(producers ? kInfoProducentColumns.data() : kDodatkiColumns.data(),
                                         producers ? kInfoProducentColumns.size() : kDodatkiColumns.size());
    for (const AddonColumn& c : columns) {
      // The column is skipped only in the named table; the other table keeps its full column list.
      if (name == table && c.name == missing) continue;
      spec.columns.push_back({c.name,
                              c.type == adInteger   ? jet::ColumnType::kLong
                              : c.type == adBoolean ? jet::ColumnType::kBoolean
                                                    : jet::ColumnType::kText,
                              static_cast<uint16_t>(c.type == adVarWChar ? c.size : 0)});
    }
    // Dodatki gets its ID primary key unless ID is the column left out.
    if (!producers && missing != "ID") spec.primary_key = jet::PrimaryKeySpec{"Primary", "ID"};
    db.CreateTable(spec);
    // Only the narrow table receives rows; the whole one stays empty.
    if (name != table) continue;
    jet::Table t = db.OpenTable(name);
    for (const std::string& r : rows) {
      std::vector<jet::Value> values(spec.columns.size());
      const size_t bar = r.find('|');
      // The part before the bar goes into the first column: text for info_producent, a Long for
      // Dodatki.
      values[0] = producers ? jet::Value::Text(r.substr(0, bar)) : jet::Value::Long(std::stoi(r.substr(0, bar)));
      for (size_t i = 0; i < spec.columns.size(); ++i) {
        // Nazwa is found by name, since leaving out a column shifts the positions of those after
        // it.
        if (spec.columns[i].name == "Nazwa") values[i] = jet::Value::Text(r.substr(bar + 1));
      }
      t.Insert(values);
    }
  }
}

// The merge reads the same columns with and without its trace lines, so a pair of files merges, or fails,
// alike in both modes: a column that a trace line shows is read in normal mode too.
TEST_F(MergeTest, SameOutcomeWithAndWithoutTrace) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    // The caption that level 1 leaves on InfoLabel; level 2 must leave the same caption.
    std::string error;  // the level-1 message; empty when the merge succeeds
  };
  // The message as it appears after the file path in the expected label.
  const std::string no_nazwa = "table info_producent: no column named \"Nazwa\"";
  const Case cases[] = {
      {"the previous producers lack Nazwa, which only phase 1's line shows",
       [&] {
         MakeDb(kNw, {.producers = {"Acme|p"}});
         MakeDbWithout(HostOf(kOd), "info_producent", "Nazwa", {"Acme|", "Other|"});
       },
       kOd + ": " + no_nazwa},
      {"the previous Dodatki lack Nazwa, every previous row replaced",
       [&] {
         MakeDb(kNw, {.dodatki = {"1|a", "2|b"}});
         MakeDbWithout(HostOf(kOd), "Dodatki", "Nazwa", {"1|", "2|"});
       },
       kOd + ": table Dodatki: no column named \"Nazwa\""},
      {"an empty package table lacking its key: no line or search reads it",
       [&] {
         // No rows are given, so the package's info_producent is empty and lacks its key column
         // Producent.
         MakeDbWithout(HostOf(kNw), "info_producent", "Producent", {});
         MakeDb(kOd, {.producers = {"Acme|o"}});
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct Outcome {
      bool result;
      std::string label;
      std::optional<Rows> destination;
    };
    std::vector<Outcome> outcomes;
    // Level 1 runs first here, and its outcome is the one checked against the case.
    for (int level : {1, 2}) {
      log_level = level;
      std::filesystem::remove_all(Host("pkg"));
      std::filesystem::create_directory(Host("pkg"));
      c.prepare();
      // Cleared so that a label left by the previous run cannot pass for this run's message.
      form_->InfoLabel.SetCaption("");
      const bool result = form_->CopyMdb(kNw, kOd, kDn);
      // After a failure the destination may not exist; both levels must agree on whether it does,
      // and on its rows when it does.
      const bool dn_there = std::filesystem::exists(HostOf(kDn));
      outcomes.push_back({result, form_->InfoLabel.Caption(), dn_there ? std::optional(ReadDb(kDn)) : std::nullopt});
    }
    // A case with an empty error must succeed with an empty label; otherwise the copy must fail
    // with exactly that label.
    EXPECT_EQ(outcomes[0].result, c.error.empty());
    EXPECT_EQ(outcomes[0].label, c.error);
    // Level 2 must match level 1 in result, label and destination contents.
    EXPECT_EQ(outcomes[1].result, outcomes[0].result);
    EXPECT_EQ(outcomes[1].label, outcomes[0].label);
    ASSERT_EQ(outcomes[1].destination.has_value(), outcomes[0].destination.has_value());
    if (outcomes[0].destination) {
      EXPECT_EQ(outcomes[1].destination->producers, outcomes[0].destination->producers);
      EXPECT_EQ(outcomes[1].destination->dodatki, outcomes[0].destination->dodatki);
    }
  }
}

TEST(MergeKeys, Equality) {
  using V = jet::Value;
  struct Case {
    V a, b;
    bool equal;
  };
  // Null equals only Null, never empty text. Text compares by case and trailing space. Numbers of
  // different kinds compare by value, but a number never equals its text.
  const Case cases[] = {
      {V::Null(), V::Null(), true},
      {V::Null(), V::Text(""), false},
      {V::Text(""), V::Null(), false},
      {V::Text("Acme"), V::Text("Acme"), true},
      {V::Text("Acme"), V::Text("ACME"), false},
      {V::Text("Acme"), V::Text("Acme "), false},
      {V::Long(7), V::Long(7), true},
      {V::Long(7), V::Long(-7), false},
      {V::Long(7), V::Integer(7), true},  // numbers compare by value
      {V::Long(7), V::Text("7"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyEquals(c.a, c.b), c.equal) << VarToStr(c.a) << " / " << VarToStr(c.b);
}

// The index must find what a walk from the first key finds: the first key equal under KeyEquals, or none.
TEST(MergeKeys, IndexAgreesWithWalk) {
  using V = jet::Value;
  // NaN and -0.0 appear as Double and as date values, so the index's handling of them must agree
  // with KeyEquals.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Several keys repeat: "Acme", Null, the two byte strings and the two GUIDs. A probe with a
  // later copy must get the earlier position.
  const std::vector<V> keys = {
      V::Text("Acme"), V::Null(), V::Text(""), V::Text("ACME"), V::Long(7), V::Integer(7), V::Byte(7),
      V::Double(7.0), V::Single(7.0f), V::FromCurrency({70000}), V::Double(7.5), V::FromCurrency({75000}),
      V::Single(0.1f), V::Double(0.1), V::Double(-0.0), V::Long(0), V::Double(nan), V::Boolean(true), V::Long(1),
      V::Boolean(false), V::FromDateTime({-0.0}), V::FromDateTime({0.0}), V::FromDateTime({nan}), V::Text("7"),
      V::Text("Acme"), V::Null(), V::FromBytes({1, 2}), V::FromBytes({1, 2}), V::Long(-7), V::Integer(-7),
      V::FromGuid({}), V::FromGuid({})};
  KeyIndex index;
  // Each key is added with its position in the list, so Find returns a position.
  for (size_t i = 0; i < keys.size(); ++i) index.Add(keys[i], i);
  for (const V& probe : keys) {
    std::optional<size_t> walk;
    // The reference is a linear walk that stops at the first key KeyEquals accepts.
    for (size_t i = 0; i < keys.size() && !walk; ++i) {
      if (KeyEquals(keys[i], probe)) walk = i;
    }
    // Find must give the walk's answer. For example, the second Text("Acme"), at position 24, must
    // give 0; a key that equals none, such as NaN if KeyEquals rejects it, must give nullopt.
    EXPECT_EQ(index.Find(probe), walk) << ValueKindName(probe.kind()) << " " << VarToStr(probe);
  }
}

}  // namespace
}  // namespace quillark
