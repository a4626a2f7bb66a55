/*
 * Tests of the form's MDBCreate, which writes an empty Access database holding two tables. Each
 * test judges the lines it logs, its boolean result and the form's mdbBase and InfoLabel
 * afterwards, and reads the file back through jet::Database and the external mdb-schema tool. The
 * cases are a fresh file, a file already at the path, one that cannot be deleted, a missing folder
 * and a failure after the file exists. Windows paths map onto host files through HostOf and Host,
 * and LinesOf collects the messages logged while its lambda runs.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "addon_db_fixture.h"
#include "jet/database.h"
#include "platform/ado/adox.h"

namespace quillark {
namespace {

namespace fs = std::filesystem;

// A column as "name Type(characters)".
std::vector<std::string> Describe(const jet::TableDefinition& def) {
  // Long, YesNo and Text are the only types the expected schema uses; any other type shows as
  // "other", so a mismatch still reads plainly in the failure output.
  std::vector<std::string> out;
  for (const jet::Column& c : def.columns) {
    switch (c.type) {
      case jet::ColumnType::kLong: out.push_back(c.name + " Long"); break;
      case jet::ColumnType::kBoolean: out.push_back(c.name + " YesNo"); break;
      // The stored length counts two bytes a character, so it is halved: a stored length of 100
      // prints as Text(50).
      case jet::ColumnType::kText: out.push_back(c.name + " Text(" + std::to_string(c.length / 2) + ")"); break;
      default: out.push_back(c.name + " other");
    }
  }
  return out;
}

// Sets or clears the immutable attribute, which keeps even root from deleting the file. False when the file
// system does not support it.
bool SetImmutable(const fs::path& file, bool on) {
  // Read-only is enough, because the flags change through ioctl on the descriptor and the file
  // itself is never written.
  int fd = open(file.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  // The current flags are read first so that only the immutable bit changes; if this read fails,
  // as on a file system without such flags, nothing is touched and false comes back.
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return ok;
}

using MDBCreateTest = AddonDbTest;

TEST_F(MDBCreateTest, CreatesTheTwoEmptyTables) {
  const std::string path = "C:\\pkg\\dodatki.mdb";
  bool result = false;
  // The result is captured by reference because LinesOf hands back only the log lines.
  EXPECT_EQ(LinesOf([&] { result = form_->MDBCreate(path); }),
            (std::vector<std::string>{"Tworzenie pliku bazy danych.", "Tworzenie tabeli `info_roducent`",
                                      "Tworzenie tabeli `Dodatki`", "Utworzono pustą bazę danych."}));
  EXPECT_TRUE(result);
  // After creation the form keeps no open database and nothing holds the file, so it can be read
  // at once.
  EXPECT_TRUE(form_->mdbBase.IsNull());
  EXPECT_FALSE(HeldOpen(path));

  // Opens the host file read-only, apart from the form, to check what was really written.
  jet::Database db = jet::Database::Open(HostOf(path), jet::OpenMode::kReadOnly);
  EXPECT_EQ(db.TableNames(), (std::vector<std::string>{"info_producent", "Dodatki"}));
  const jet::Table producers = db.OpenTable("info_producent");
  EXPECT_EQ(Describe(producers.definition()),
            (std::vector<std::string>{"Producent Text(50)", "Nazwa Text(50)", "Ulica Text(50)", "Miasto Text(50)",
                                      "kod Text(10)", "Tel Text(50)", "Fax Text(50)", "e_mail Text(50)",
                                      "osoba Text(50)"}));
  EXPECT_TRUE(producers.definition().indexes.empty());
  const jet::Table dodatki = db.OpenTable("Dodatki");
  EXPECT_EQ(Describe(dodatki.definition()),
            (std::vector<std::string>{
                "ID Long",                "Producent Text(30)",     "Grupa Text(30)",       "Typ Text(30)",
                "Nazwa Text(100)",        "JPG Text(30)",           "Kod_Producenta Text(30)", "Dodatek_wst YesNo",
                "Kod_Wstawiania Text(3)", "Kolor Text(30)",         "DWG Text(30)",         "Wysokosc Text(10)",
                "Opis_Produktu Text(255)", "Kod_Dodatku1 Text(30)", "Kod_Dodatku2 Text(30)", "Kod_Dodatku3 Text(30)",
                "Kod_Dodatku4 Text(30)",  "Opis_Koloru Text(255)",  "cena Text(50)",        "vat Text(50)",
                "marza Text(50)",         "upust Text(50)",         "kolorystyka Text(50)", "wymiar X Text(50)",
                "wymiar Y Text(50)",      "wymiar Z Text(50)",      "typ_standardowy Text(250)"}));
  const jet::TableDefinition& def = dodatki.definition();
  // Dodatki has exactly one index, the primary key, and its real index covers one column, the
  // first one (ID).
  ASSERT_EQ(def.indexes.size(), 1u);
  EXPECT_EQ(def.indexes[0].name, "Primary");
  EXPECT_EQ(def.indexes[0].type, jet::kIndexTypePrimaryKey);
  const jet::RealIndex& real = def.real_indexes.at(def.indexes[0].real_index);
  ASSERT_EQ(real.columns.size(), 1u);
  EXPECT_EQ(real.columns[0].column_number, def.columns[0].number);
  // Both new tables must hold no rows.
  EXPECT_FALSE(producers.Rows().Next().has_value());
  EXPECT_FALSE(dodatki.Rows().Next().has_value());
}

TEST_F(MDBCreateTest, IndependentReadersSeeTheSchema) {
  const std::string path = "C:\\pkg\\dodatki.mdb";
  ASSERT_TRUE(form_->MDBCreate(path));
  // Standard error is folded into the output so that a failing mdb-schema shows its message in the
  // assertion below.
  FILE* p = popen(("mdb-schema '" + HostOf(path) + "' 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string schema;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) schema.append(buf, n);
  ASSERT_EQ(pclose(p), 0) << schema;
  // The column whose name holds a space must appear in brackets.
  for (const char* part : {"CREATE TABLE [info_producent]", "CREATE TABLE [Dodatki]", "[wymiar X]",
                           "[typ_standardowy]", "[Dodatek_wst]"}) {
    EXPECT_NE(schema.find(part), std::string::npos) << part << "\n" << schema;
  }
}

TEST_F(MDBCreateTest, NormalModeShowsNothing) {
  // Rebuilds the fixture through WindowTest::SetUp and Start alone, leaving out AddonDbTest's own
  // setup, which is why the pkg folder has to be made here again.
  TearDown();
  WindowTest::SetUp();
  form_ = &Start();
  fs::create_directory(Host("pkg"));
  // In this mode creation still succeeds, but it logs nothing and leaves the info label empty.
  EXPECT_TRUE(LinesOf([&] { EXPECT_TRUE(form_->MDBCreate("C:\\pkg\\dodatki.mdb")); }).empty());
  EXPECT_EQ(form_->InfoLabel.Caption(), "");
}

TEST_F(MDBCreateTest, ReplacesAFileInTheWay) {
  // A plain text file, not a database, sits at the target path.
  std::ofstream(Host("pkg/dodatki.mdb")) << "old";
  bool result = false;
  const auto lines = LinesOf([&] { result = form_->MDBCreate("C:\\pkg\\dodatki.mdb"); });
  // Only the first three lines are compared; the rest are those of a fresh creation.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
            (std::vector<std::string>{"Znaleniono istniejący plik z dazą danych.",
                                      "Usunięto istniejący plik z dazą danych.", "Tworzenie pliku bazy danych."}));
  EXPECT_TRUE(result);
  // ReadDb opens the result, so the old text was replaced by a real database whose Dodatki table
  // is empty.
  EXPECT_EQ(ReadDb("C:\\pkg\\dodatki.mdb").dodatki.size(), 0u);
}

TEST_F(MDBCreateTest, FileThatCannotBeDeleted) {
  const fs::path file = Host("pkg/dodatki.mdb");
  std::ofstream(file) << "old";
  // Setting the attribute needs a file system that has it and the right privileges; without them
  // the case cannot be staged, so it is skipped rather than failed.
  if (!SetImmutable(file, true)) GTEST_SKIP() << "no immutable attribute on this file system";
  bool result = true;
  const auto lines = LinesOf([&] { result = form_->MDBCreate("C:\\pkg\\dodatki.mdb"); });
  // Cleared straight after the call and before any ASSERT, which would return early and leave
  // behind a file the fixture could not remove.
  SetImmutable(file, false);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Znaleniono istniejący plik z dazą danych.");
  EXPECT_EQ(lines[1], "Błąd kasowania istniejącego pliku z dazą danych.");
  EXPECT_EQ(lines[2], "Tworzenie pliku bazy danych.");
  // rfind at position 0 is a starts-with test, because the text after the colon comes from the
  // failure and is not fixed.
  EXPECT_EQ(lines[3].rfind("[Błąd tworzenia bazy danych MDB.] C:\\pkg\\dodatki.mdb: ", 0), 0u) << lines[3];
  // The failure path cannot delete it either, and says so rather than claiming it did.
  EXPECT_EQ(lines[4], "Błąd kasowania błędnie utworzonego pliku z bazą danych.");
  EXPECT_FALSE(result);
  EXPECT_TRUE(form_->mdbBase.IsNull());
  EXPECT_EQ(form_->InfoLabel.Caption(), lines[4]);
}

TEST_F(MDBCreateTest, MissingFolder) {
  bool result = true;
  const auto lines = LinesOf([&] { result = form_->MDBCreate("C:\\nowhere\\dodatki.mdb"); });
  // With no file in the way there are no delete messages, and no cleanup line follows the error.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Tworzenie pliku bazy danych.");
  EXPECT_EQ(lines[1].rfind("[Błąd tworzenia bazy danych MDB.] C:\\nowhere\\dodatki.mdb: ", 0), 0u) << lines[1];
  EXPECT_FALSE(result);
  EXPECT_TRUE(form_->mdbBase.IsNull());
}

TEST_F(MDBCreateTest, FailureAfterTheFileWasMadeRemovesIt) {
  // The hook runs as each table is appended; throwing for Dodatki lets the file and the first
  // table exist before creation fails.
  SetTableAppendHookForTesting([](const std::string& table) {
    if (table == "Dodatki") throw Error(ErrorKind::kInvalidArgument, "table Dodatki: refused");
  });
  bool result = true;
  const auto lines = LinesOf([&] { result = form_->MDBCreate("C:\\pkg\\dodatki.mdb"); });
  // Reset before any assertion so that later tests run without the hook.
  SetTableAppendHookForTesting({});
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Tworzenie pliku bazy danych.", "Tworzenie tabeli `info_roducent`", "Tworzenie tabeli `Dodatki`",
                       "[Błąd tworzenia bazy danych MDB.] C:\\pkg\\dodatki.mdb: table Dodatki: refused",
                       "Usunięto błędnie utworzony plik z dazą danych."}));
  EXPECT_FALSE(result);
  // The half-made file is deleted and the form keeps no database.
  EXPECT_FALSE(fs::exists(Host("pkg/dodatki.mdb")));
  EXPECT_TRUE(form_->mdbBase.IsNull());
}

}  // namespace
}  // namespace quillark
