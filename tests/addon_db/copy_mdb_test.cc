/*
 * Tests TForm1::CopyMdb, which merges a package database and an optional previous one into a
 * destination. Each test builds its inputs with MakeDb and captures the call's log lines with
 * LinesOf. It then checks the result, the order of connections, the merged rows, which ADO
 * components remain, and that every file can be renamed and deleted afterwards. The last test
 * reads the destination with outside readers rather than with jet.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "addon_db/schema.h"
#include "addon_db_fixture.h"
#include "platform/ado/adox.h"
#include "platform/ado/connection_string.h"

namespace quillark {
namespace {

namespace fs = std::filesystem;

// Package, previous and destination databases. All three lie in C:\pkg, which the Failures loop
// empties between cases through Host("pkg").
const std::string kNw = "C:\\pkg\\dodatki_new.mdb";
const std::string kOd = "C:\\pkg\\dodatki_old.mdb";
const std::string kDn = "C:\\pkg\\dodatki.mdb";

// Returns the command's whole standard output. It returns nullopt when popen fails or the command
// exits non-zero, so a missing tool fails the has_value assertion.
std::optional<std::string> RunCommand(const std::string& command) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) return std::nullopt;
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  if (pclose(p) != 0) return std::nullopt;
  return out;
}

class CopyMdbTest : public AddonDbTest {
 protected:
  // None of the three files is held open, and each can be renamed and deleted.
  void ExpectFilesFree() {
    for (const std::string& path : {kNw, kOd, kDn}) {
      SCOPED_TRACE(path);
      EXPECT_FALSE(HeldOpen(path));
      const fs::path host = HostOf(path);
      // An absent file, such as a destination whose creation failed, needs only the descriptor
      // check.
      if (!fs::exists(host)) continue;
      std::error_code ec;
      // Moving and then deleting the file shows that nothing still locks it.
      fs::rename(host, host.string() + ".moved", ec);
      EXPECT_FALSE(ec) << ec.message();
      EXPECT_TRUE(fs::remove(host.string() + ".moved"));
    }
  }

  // A package database whose info_producent has only Producent and Nazwa, with one row.
  void MakeNarrowPackage() {
    // The table is built through ADOX directly rather than MDBCreate, so info_producent lacks
    // columns the merge reads, such as Ulica.
    OleVariant cat = CreateOleObject("ADOX.Catalog");
    cat.As<AdoxCatalog>().Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + QuoteConnectionValue(kNw));
    OleVariant tbl = CreateOleObject("ADOX.Table");
    tbl.As<AdoxTable>().SetName("info_producent");
    for (const char* name : {"Producent", "Nazwa"}) {
      OleVariant col = CreateOleObject("ADOX.Column");
      col.As<AdoxColumn>().SetName(name);
      col.As<AdoxColumn>().SetDefinedSize(50);
      tbl.As<AdoxTable>().Columns().Append(col);
    }
    cat.As<AdoxCatalog>().Tables().Append(tbl);
    // Releases the catalogue before jet opens the same file for writing.
    cat = OleVariant::Null();
    jet::Database db = jet::Database::Open(HostOf(kNw), jet::OpenMode::kReadWrite);
    db.OpenTable("info_producent").Insert({jet::Value::Text("Acme"), jet::Value::Text("x")});
  }
};

TEST_F(CopyMdbTest, SuccessConnectsInOrderAndReleasesEverything) {
  MakeDb(kNw, {.producers = {"Acme|p"}, .dodatki = {"1|new"}});
  MakeDb(kOd, {.dodatki = {"2|old"}});
  bool result = false;
  const auto lines = LinesOf([&] { result = form_->CopyMdb(kNw, kOd, kDn); });
  EXPECT_TRUE(result);
  ASSERT_GE(lines.size(), 10u);
  // The destination is created first, with MDBCreate's own lines.
  EXPECT_EQ(lines[0], "Brak pliku docelowego. Tworzymy nowy.");
  EXPECT_EQ(lines[4], "Utworzono pustą bazę danych.");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.begin() + 9),
            (std::vector<std::string>{"Znaleniono oba istniejące pliki z dazą danych.",
                                      "Tworzymy połączenie do " + kDn, "Tworzymy połączenie do " + kOd,
                                      "Tworzymy połączenie do " + kNw}));
  EXPECT_EQ(lines.back(), "Poprawnie przeniesiono dane.");
  // Rows from the previous database come before the package rows in the merged Dodatki.
  EXPECT_EQ(ReadDb(kDn).dodatki, (std::vector<std::string>{"2|old", "1|new"}));
  EXPECT_FALSE(form_->DNconnection || form_->DNTable || form_->NWconnection || form_->NWTable ||
               form_->ODConnection || form_->ODTable);
  ExpectFilesFree();
}

TEST_F(CopyMdbTest, WithoutPreviousDatabase) {
  MakeDb(kNw, {.dodatki = {"1|new"}});
  // The destination already exists, so no creation lines appear. With no previous file, only two
  // connections are logged.
  MakeDb(kDn, {});
  bool result = false;
  const auto lines = LinesOf([&] { result = form_->CopyMdb(kNw, kOd, kDn); });
  EXPECT_TRUE(result);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
            (std::vector<std::string>{"Znaleniono oba istniejące pliki z dazą danych.",
                                      "Tworzymy połączenie do " + kDn, "Tworzymy połączenie do " + kNw}));
  EXPECT_FALSE(form_->DNconnection || form_->NWconnection);
  EXPECT_TRUE(form_->ODConnection && form_->ODTable);  // the previous pair is kept when it had no file
  EXPECT_FALSE(form_->ODConnection->Connected());

  // A second call in the same run finds its components again.
  fs::remove(HostOf(kDn));
  EXPECT_TRUE(form_->CopyMdb(kNw, kOd, kDn));
  EXPECT_EQ(ReadDb(kDn).dodatki, (std::vector<std::string>{"1|new"}));
  ExpectFilesFree();
}

TEST_F(CopyMdbTest, Failures) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string dn;
    std::string last_line;  // exact, or the start of an error text when it ends in "…"
    // Whether the destination file exists after the call.
    bool dn_remains;
  };
  std::vector<Case> cases = {
      {"nw and dn missing: an empty destination is made and stays", [] {}, kDn, "Brak pliku: " + kNw, true},
      {"nw missing, dn there", [&] { MakeDb(kDn, {.dodatki = {"1|x"}}); }, kDn, "Brak pliku: " + kNw, true},
      {"dn cannot be created", [] {}, "C:\\nowhere\\dodatki.mdb",
       "Błąd tworzenia pliku docelowego: C:\\nowhere\\dodatki.mdb", false},
      {"nw is no database",
       [&] {
         // 8192 bytes of 'x' give a file that exists but is no database, so the error text starts
         // with its path.
         std::ofstream(HostOf(kNw)) << std::string(8192, 'x');
         MakeDb(kOd, {.dodatki = {"1|x"}});
       },
       kDn, kNw + ": …", false},
      {"a duplicate ID makes Post fail",
       [&] {
         MakeDb(kNw, {});
         MakeDb(kOd, {.dodatki = {"1|old"}});
         // ID 1 in both the previous database and the destination makes posting the previous row
         // fail.
         MakeDb(kDn, {.dodatki = {"1|pre"}});
       },
       kDn, kDn + ": table Dodatki, column ID: duplicate key…", false},
      {"a column the package table lacks", [&] { MakeNarrowPackage(); }, kDn,
       kNw + ": table info_producent: no column named \"Ulica\"", false},
  };
  // The merge searches differently in debug and in normal mode; both fail alike.
  for (int level : {2, 1}) {
    // Set directly, without restarting the window. The last level, 1, stays in force for the rest
    // of the test.
    log_level = level;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", log level " + std::to_string(level));
      // Each case starts from an empty folder, so files from the previous case or level cannot
      // affect it.
      fs::remove_all(Host("pkg"));
      fs::create_directory(Host("pkg"));
      c.prepare();
      bool result = true;
      const auto lines = LinesOf([&] { result = form_->CopyMdb(kNw, kOd, c.dn); });
      EXPECT_FALSE(result);
      ASSERT_FALSE(lines.empty());
      const std::string& last = lines.back();
      const std::string ellipsis = "…";
      // A case ending in "…" matches only the start of the last line, because the rest comes from
      // the database's error text.
      if (c.last_line.ends_with(ellipsis)) {
        const std::string start = c.last_line.substr(0, c.last_line.size() - ellipsis.size());
        // rfind with position 0 finds the start only at index 0, which makes this a prefix test.
        EXPECT_EQ(last.rfind(start, 0), 0u) << last;
      } else {
        EXPECT_EQ(last, c.last_line);
      }
      // Failure lines are logged at level 1, so the status label shows the same text in both
      // modes.
      EXPECT_EQ(form_->InfoLabel.Caption(), last);  // level 1
      EXPECT_EQ(fs::exists(HostOf(c.dn)), c.dn_remains);
      for (TADOConnection* conn :
           {form_->DNconnection.get(), form_->NWconnection.get(), form_->ODConnection.get()}) {
        ASSERT_NE(conn, nullptr);  // kept after a failure
        EXPECT_FALSE(conn->Connected());
      }
      ExpectFilesFree();
    }
  }
}

TEST_F(CopyMdbTest, IndependentReadersReadTheDestination) {
  MakeDb(kNw, {.producers = {"Acme|Acme sp. z o.o."}});
  std::vector<jet::Value> row;
  // One value per schema column, in column order: integers are 42, booleans true, and each text is
  // chosen by the column's size so it fits.
  for (const AddonColumn& c : kDodatkiColumns) {
    if (c.type == adInteger) {
      row.push_back(jet::Value::Long(42));
    } else if (c.type == adBoolean) {
      row.push_back(jet::Value::Boolean(true));
    } else {
      // Short columns get short texts; the others their name, with letters beyond ASCII.
      row.push_back(jet::Value::Text(c.size < 30 ? std::string("abc") : std::string(c.name) + " żółć"));
    }
  }
  // A Null here checks that Nulls survive the copy, so the export must not contain that column's
  // text.
  row[12] = jet::Value::Null();  // Opis_Produktu
  InsertDodatki(kNw, row);
  ASSERT_TRUE(form_->CopyMdb(kNw, kOd, kDn));

  const std::string host = HostOf(kDn);
  // mdb-export prints the table as CSV with a header row, so the column names and the quoted texts
  // with non-ASCII letters can be searched for.
  const std::optional<std::string> csv = RunCommand("mdb-export '" + host + "' Dodatki");
  ASSERT_TRUE(csv.has_value());
  EXPECT_NE(csv->find("ID,Producent,Grupa"), std::string::npos) << *csv;
  EXPECT_NE(csv->find("\"wymiar X żółć\""), std::string::npos) << *csv;
  EXPECT_NE(csv->find("\"typ_standardowy żółć\""), std::string::npos) << *csv;
  EXPECT_EQ(csv->find("Opis_Produktu żółć"), std::string::npos) << *csv;
  EXPECT_NE(RunCommand("mdb-export '" + host + "' info_producent")->find("\"Acme\",\"Acme sp. z o.o.\""),
            std::string::npos);

  // The script's JSON lists the tables with their rows, info_producent first and Dodatki second,
  // as the indexes below expect.
  const std::optional<std::string> dump = RunCommand("node '" MDB_READER_DUMP "' '" + host + "' --json");
  ASSERT_TRUE(dump.has_value()) << "mdb-reader failed; scripts/setup.sh installs it";
  const nlohmann::json doc = nlohmann::json::parse(*dump);
  ASSERT_EQ(doc["tables"].size(), 2u);
  const nlohmann::json& dodatki = doc["tables"][1];
  EXPECT_EQ(dodatki["name"], "Dodatki");
  ASSERT_EQ(dodatki["rows"].size(), 1u);
  const nlohmann::json& r = dodatki["rows"][0];
  EXPECT_EQ(r["ID"], 42);
  EXPECT_EQ(r["Dodatek_wst"], true);
  EXPECT_EQ(r["wymiar X"], "wymiar X żółć");
  EXPECT_TRUE(r["Opis_Produktu"].is_null());
  EXPECT_EQ(doc["tables"][0]["rows"][0]["Producent"], "Acme");
}

}  // namespace
}  // namespace quillark
