/*
 * Drives the ADO and ADOX components end to end against a sandboxed drive C:. Databases are
 * created through catalogue objects, rows are written and walked through table and connection
 * components, and each result is checked against a fresh engine reader. The fixture maps Windows
 * paths to a temporary host folder in SetUp and clears any append hook in TearDown. Helpers build
 * a sample table, insert rows, walk them and tell whether the process still holds a file open.
 * Error cases check that messages name the Windows path, table and column, and never the host
 * folder.
 */
#include "platform/ado/ado.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/ado/connection_string.h"
#include "platform/sys/win_path.h"
#include "tests/common/drive_sandbox.h"

namespace quillark {
namespace {

namespace fs = std::filesystem;

// Drive C: is a temporary folder; paths in the tests are Windows paths on it.
class AdoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only drive C: is mapped, so a path on any other letter, such as Q:, lies on no known drive,
    // as the connection-error cases expect.
    sandbox_.emplace("ado", std::vector<test_support::DriveSandbox::DriveFolder>{{'C', ""}}, "");
    root_ = sandbox_->root();
  }
  void TearDown() override {
    // Clears any table append hook a test installed so it cannot carry over into the next test;
    // the sandbox is released only after that.
    SetTableAppendHookForTesting({});
    sandbox_.reset();
  }

  static std::string Conn(const std::string& path) {
    // The path is quoted because a Windows path may hold semicolons or quotes that would otherwise
    // end or split the Data Source value.
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + QuoteConnectionValue(path) +
           ";Mode=ReadWrite|Share Deny None;Persist Security Info=False;";
  }

  // A database with table "T": ID (Long, primary key "Primary"), Name (Text 20), Flag (Yes/No).
  static void CreateSample(const std::string& path) {
    OleVariant cat = CreateOleObject("ADOX.Catalog");
    cat.As<AdoxCatalog>().Create("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Engine Type=5;Data Source=" +
                                 QuoteConnectionValue(path));
    OleVariant tbl = CreateOleObject("ADOX.Table");
    AdoxTable& t = tbl.As<AdoxTable>();
    t.SetName("T");
    // A negative size leaves the defined size unset, as for the Long ID; Flag passes 0, which is
    // still set.
    auto add = [&](const char* name, int32_t type, int32_t size) {
      OleVariant col = CreateOleObject("ADOX.Column");
      AdoxColumn& c = col.As<AdoxColumn>();
      c.SetParentCatalog(cat);
      c.SetName(name);
      c.SetType(type);
      if (size >= 0) c.SetDefinedSize(size);
      t.Columns().Append(col);
    };
    add("ID", adInteger, -1);
    add("Name", adVarWChar, 20);
    add("Flag", adBoolean, 0);
    OleVariant key = CreateOleObject("ADOX.Key");
    key.As<AdoxKey>().SetName("Primary");
    key.As<AdoxKey>().Columns().Append("ID");
    t.Keys().Append(key);
    // The table is written when it is appended here, so all its columns and its key are set up
    // first.
    cat.As<AdoxCatalog>().Tables().Append(tbl);
  }

  static void OpenTable(TADOTable& t, const std::string& conn, bool read_only = false) {
    t.SetConnectionString(conn);
    t.SetReadOnly(read_only);
    t.SetTableName("T");
    // Activation opens the file and looks the table up by name, so the connection string,
    // read-only flag and table name must all be set before it.
    t.SetActive(true);
  }

  static void InsertRow(TADOTable& t, Variant id, Variant name, Variant flag) {
    // Field values are set between Insert and Post; if Post refuses the row, the insert stays
    // pending, which ErrorsNameFileTableAndColumn relies on.
    t.Insert();
    t.FieldByName("ID").SetValue(id);
    t.FieldByName("Name").SetValue(name);
    t.FieldByName("Flag").SetValue(flag);
    t.Post();
  }

  // The rows as a walk of the table component meets them.
  static std::vector<std::vector<Variant>> Walk(TADOTable& t) {
    std::vector<std::vector<Variant>> rows;
    for (t.First(); !t.Eof(); t.Next()) {
      // Two field names use a different letter case from the schema (name, FLAG), so every walk
      // also checks that field lookup ignores case.
      rows.push_back({t.FieldByName("ID").Value(), t.FieldByName("name").Value(), t.FieldByName("FLAG").Value()});
    }
    return rows;
  }

  // The rows as a fresh reader meets them.
  std::vector<std::vector<Variant>> ReadBack(const std::string& path) const {
    // HostPath turns the Windows path into the sandbox host path; the engine opens that file
    // read-only, apart from any component handle.
    jet::Database db = jet::Database::Open(*HostPath(path), jet::OpenMode::kReadOnly);
    const jet::Table table = db.OpenTable("T");
    jet::RowCursor rows = table.Rows();
    std::vector<std::vector<Variant>> out;
    while (auto r = rows.Next()) out.push_back(*r);
    return out;
  }

  // Whether this process holds a descriptor on the file.
  static bool HeldOpen(const std::string& windows_path) {
    // The path is made canonical so it can equal the symlink targets under /proc/self/fd, each of
    // which names the file behind one descriptor; the check needs that procfs directory to exist.
    const std::string host = fs::weakly_canonical(*HostPath(windows_path)).string();
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      const fs::path target = fs::read_symlink(entry.path(), ec);
      if (!ec && target.string() == host) return true;
    }
    return false;
  }

  static std::string ErrorOf(const std::function<void()>& f) {
    // Only Error is caught, so any other exception escapes and fails the test; a call that throws
    // nothing yields the literal text "no error".
    try {
      f();
    } catch (const Error& e) {
      return e.what();
    }
    return "no error";
  }

  std::optional<test_support::DriveSandbox> sandbox_;
  fs::path root_;  // drive C:
};

TEST_F(AdoTest, CatalogueWritesTablesTheEngineReads) {
  CreateSample("C:\\s.mdb");
  // CreateSample's catalogue, table and column objects are all destroyed when it returns, so no
  // descriptor on the file may remain.
  EXPECT_FALSE(HeldOpen("C:\\s.mdb"));  // the objects are gone, and so is the file handle
  jet::Database db = jet::Database::Open((root_ / "s.mdb").string(), jet::OpenMode::kReadOnly);
  EXPECT_EQ(db.TableNames(), std::vector<std::string>{"T"});
  const jet::Table table = db.OpenTable("T");
  const jet::TableDefinition& def = table.definition();
  ASSERT_EQ(def.columns.size(), 3u);
  EXPECT_EQ(def.columns[0].name, "ID");
  EXPECT_EQ(def.columns[0].type, jet::ColumnType::kLong);
  EXPECT_EQ(def.columns[1].type, jet::ColumnType::kText);
  // The length is in bytes, two per character, so 20 characters give 40.
  EXPECT_EQ(def.columns[1].length, 40);  // 20 characters
  EXPECT_EQ(def.columns[2].type, jet::ColumnType::kBoolean);
  ASSERT_EQ(def.indexes.size(), 1u);
  EXPECT_EQ(def.indexes[0].name, "Primary");
  EXPECT_EQ(def.indexes[0].type, jet::kIndexTypePrimaryKey);
}

TEST_F(AdoTest, CreationAndConnectionErrors) {
  // 4096 bytes of 'x' make a file that exists but is no database, for the "not a database" case.
  std::ofstream(root_ / "junk.mdb") << std::string(4096, 'x');
  struct Case {
    std::string what;
    std::function<void()> run;
    std::string message_part;
  };
  const std::string jet = "Provider=Microsoft.Jet.OLEDB.4.0;";
  auto create = [](std::string s) { return [s] { CreateOleObject("ADOX.Catalog").As<AdoxCatalog>().Create(s); }; };
  auto connect = [](std::string s) { return [s] { ConnectJet(s); }; };
  // For the missing folder, missing file and non-database cases, only the Windows path and colon
  // are pinned down, leaving the reason that follows free.
  const Case cases[] = {
      {"engine type 4", create(jet + "Jet OLEDB:Engine Type=4;Data Source=C:\\a.mdb"), "engine type 4 is not supported"},
      {"other provider", create("Provider=Other.1;Data Source=C:\\a.mdb"), "unknown provider \"Other.1\""},
      {"no provider", create("Data Source=C:\\a.mdb"), "no Provider given"},
      {"no data source", create(jet + "Jet OLEDB:Engine Type=5;"), "no Data Source given"},
      {"missing folder", create(jet + "Data Source=C:\\nowhere\\a.mdb"), "C:\\nowhere\\a.mdb: "},
      {"missing file", connect(jet + "Data Source=C:\\none.mdb"), "C:\\none.mdb: "},
      {"not a database", connect(jet + "Data Source=C:\\junk.mdb"), "C:\\junk.mdb: "},
      {"unknown drive", connect(jet + "Data Source=Q:\\a.mdb"), "Q:\\a.mdb: the path lies on no known drive"},
      {"unknown mode", connect(jet + "Data Source=C:\\junk.mdb;Mode=Sideways"), "unknown Mode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message = ErrorOf(c.run);
    EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
    // No message may contain the sandbox's host folder; errors must name Windows paths only.
    EXPECT_EQ(message.find(root_.string()), std::string::npos) << "host path in " << message;
  }
  // None of the failed creations may leave a.mdb behind; this check must come before the
  // successful create below.
  EXPECT_FALSE(fs::exists(root_ / "a.mdb"));
  // Engine type 5 is what we write.
  EXPECT_EQ(ErrorOf(create(jet + "Jet OLEDB:Engine Type=5;Data Source=C:\\a.mdb")), "no error");
}

TEST_F(AdoTest, AppendRefusesWhatItCannotWrite) {
  OleVariant cat = CreateOleObject("ADOX.Catalog");
  OleVariant tbl = CreateOleObject("ADOX.Table");
  tbl.As<AdoxTable>().SetName("T");
  // A catalogue that was never created or connected refuses appends, and the message names only
  // the table.
  EXPECT_EQ(ErrorOf([&] { cat.As<AdoxCatalog>().Tables().Append(tbl); }),
            "table T: the catalogue is not connected to a database");

  cat.As<AdoxCatalog>().Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\u.mdb");
  OleVariant col = CreateOleObject("ADOX.Column");
  col.As<AdoxColumn>().SetName("Price");
  col.As<AdoxColumn>().SetType(5);  // a double
  tbl.As<AdoxTable>().Columns().Append(col);
  // A column type the writer does not support is refused on append, and the message names file,
  // table and column.
  EXPECT_EQ(ErrorOf([&] { cat.As<AdoxCatalog>().Tables().Append(tbl); }),
            "C:\\u.mdb: table T, column Price: data type 5 is not supported");
  // Text with no defined size counts as size 0, which is outside the allowed 1 to 255.
  col.As<AdoxColumn>().SetType(adVarWChar);  // no size
  EXPECT_EQ(ErrorOf([&] { cat.As<AdoxCatalog>().Tables().Append(tbl); }),
            "C:\\u.mdb: table T, column Price: text size 0 outside 1-255");

  EXPECT_EQ(ErrorOf([&] { CreateOleObject("ADOX.View"); }), "CreateOleObject: unknown class \"ADOX.View\"");
  // Passing a table where a column is expected fails on the variant's object type.
  EXPECT_EQ(ErrorOf([&] { tbl.As<AdoxTable>().Columns().Append(tbl); }),
            "automation variant: holds no ADOX.Column object");
  OleVariant v;
  EXPECT_TRUE(v.IsEmpty());
  v = OleVariant::Null();
  EXPECT_TRUE(v.IsNull());
  EXPECT_EQ(ErrorOf([&] { v.As<AdoxCatalog>(); }), "automation variant: holds no ADOX.Catalog object");
}

TEST_F(AdoTest, HandlesOnOneFileSeeEachOthersRows) {
  CreateSample("C:\\s.mdb");
  const std::string conn = Conn("C:\\s.mdb");
  // The writer works through a shared connection component, while the reader opens its own by
  // connection string, so there are two separate handles on one file.
  TADOConnection connection(nullptr, "conn");
  connection.SetConnectionString(conn);
  connection.SetConnected(true);
  TADOTable writer(nullptr, "writer");
  writer.SetConnection(&connection);
  writer.SetTableName("T");
  writer.SetActive(true);
  TADOTable reader(nullptr, "reader");
  OpenTable(reader, conn, /*read_only=*/true);
  // The freshly created table is empty, so the reader starts at Eof.
  EXPECT_TRUE(reader.Eof());

  InsertRow(writer, Variant::Long(2), Variant::Text("two"), Variant::Boolean(true));
  EXPECT_EQ(writer.FieldByName("ID").Value(), Variant::Long(2));  // the posted row is current
  // Null and empty text stay apart; a Null Yes/No is stored as No.
  InsertRow(writer, Variant::Long(1), Variant::Null(), Variant::Null());
  InsertRow(writer, Variant::Long(3), Variant::Text(""), Variant::Boolean(false));
  // Enough rows to fill more than one page.
  for (int i = 10; i < 400; ++i) InsertRow(writer, Variant::Long(i), Variant::Text(std::string(20, 'x')), Variant());

  const auto expected = ReadBack("C:\\s.mdb");
  // The 3 hand-made rows plus the 390 filler rows give 393.
  ASSERT_EQ(expected.size(), 393u);
  // Index 1 is the second row inserted, the one with ID 1: its Null text reads back as Null, while
  // its Null flag reads back as No.
  EXPECT_EQ(expected[1], (std::vector<Variant>{Variant::Long(1), Variant::Null(), Variant::Boolean(false)}));
  EXPECT_EQ(expected[2][1], Variant::Text(""));
  EXPECT_EQ(Walk(writer), expected);  // kept up to date by its own inserts
  EXPECT_EQ(Walk(reader), expected);  // read again after inserts through another handle

  // A walk that started before an insert of another handle meets the new row at its next First.
  reader.First();
  // The reader's walk has already begun when the writer adds this row.
  InsertRow(writer, Variant::Long(5), Variant::Text("five"), Variant::Boolean(true));
  reader.First();
  int count = 0;
  for (; !reader.Eof(); reader.Next()) ++count;
  // The 393 earlier rows plus the one inserted after the walk began give 394.
  EXPECT_EQ(count, 394);
}

// A table keeps only where its rows are and reads each value when asked: over every Access-made fixture,
// deleted and moved rows and long values included, a walk of every user table gives what the engine's own
// cursor gives.
TEST_F(AdoTest, WalkOfEveryFixtureTableMatchesTheEngine) {
  // The fixtures are read from the shared jet4 folder one level above the source directory.
  const fs::path fixtures = fs::path(QUILLARK_SOURCE_DIR) / "../shared/fixtures/jet4";
  int tables = 0;
  for (const auto& entry : fs::directory_iterator(fixtures)) {
    if (entry.path().extension() != ".mdb") continue;
    SCOPED_TRACE(entry.path().filename().string());
    fs::copy_file(entry.path(), root_ / "f.mdb", fs::copy_options::overwrite_existing);
    // Conn asks for Mode=ReadWrite, so the copy is made writable in case the fixture file is not.
    fs::permissions(root_ / "f.mdb", fs::perms::owner_write, fs::perm_options::add);
    jet::Database db = jet::Database::Open((root_ / "f.mdb").string(), jet::OpenMode::kReadOnly);
    for (const std::string& name : db.TableNames()) {
      SCOPED_TRACE(name);
      std::vector<std::vector<Variant>> expected;
      // The engine's own cursor gives the expected rows; a table it cannot read is skipped before
      // any component is opened on it.
      try {
        jet::RowCursor rows = db.OpenTable(name).Rows();
        while (auto r = rows.Next()) expected.push_back(std::move(*r));
      } catch (const Error&) {
        continue;  // a column type the engine does not read
      }
      TADOTable t(nullptr, "t");
      t.SetConnectionString(Conn("C:\\f.mdb"));
      t.SetReadOnly(true);
      t.SetTableName(name);
      t.SetActive(true);
      const jet::Table table = db.OpenTable(name);
      const std::vector<jet::Column>& columns = table.columns();
      std::vector<std::vector<Variant>> walked;
      for (t.First(); !t.Eof(); t.Next()) {
        std::vector<Variant> row;
        // Columns read back to front, so a value is never read just because the one before it was.
        for (size_t i = columns.size(); i-- > 0;) row.insert(row.begin(), t.FieldByName(columns[i].name).Value());
        walked.push_back(std::move(row));
      }
      EXPECT_EQ(walked, expected);
      // RecordCount must agree with the number of rows the walk met.
      EXPECT_EQ(t.RecordCount(), static_cast<int>(expected.size()));
      ++tables;
    }
  }
  // More than ten tables must have been compared, so an empty or missing fixture folder cannot
  // pass.
  EXPECT_GT(tables, 10);
}

TEST_F(AdoTest, AutoNumberedRowShowsItsStoredNumber) {
  // Access-made: Table1's ID is an AutoNumber; a Null there is numbered by the engine.
  fs::copy_file(fs::path(QUILLARK_SOURCE_DIR) / "../shared/fixtures/jet4/V2003_no-password.mdb", root_ / "a.mdb");
  fs::permissions(root_ / "a.mdb", fs::perms::owner_write, fs::perm_options::add);
  TADOTable t(nullptr, "t");
  t.SetConnectionString(Conn("C:\\a.mdb"));
  t.SetTableName("Table1");
  t.SetActive(true);
  t.First();
  t.Insert();
  // A Null ID is numbered by the engine, so after Post the current row must show the stored number
  // rather than Null.
  t.FieldByName("ID").SetValue(Variant::Null());
  t.Post();
  EXPECT_FALSE(t.FieldByName("ID").Value().is_null());
  std::vector<Variant> walked;
  for (t.First(); !t.Eof(); t.Next()) walked.push_back(t.FieldByName("ID").Value());
  jet::Database db = jet::Database::Open((root_ / "a.mdb").string(), jet::OpenMode::kReadOnly);
  const jet::Table table = db.OpenTable("Table1");
  jet::RowCursor rows = table.Rows();
  std::vector<Variant> fresh;
  while (auto r = rows.Next()) fresh.push_back((*r)[0]);
  // The component's walk and a fresh engine read must agree on every ID, including the new row's.
  EXPECT_EQ(walked, fresh);
}

TEST_F(AdoTest, ErrorsNameFileTableAndColumn) {
  CreateSample("C:\\s.mdb");
  const std::string conn = Conn("C:\\s.mdb");
  TADOTable t(nullptr, "DNTable");
  OpenTable(t, conn);
  InsertRow(t, Variant::Long(1), Variant::Text("one"), Variant::Boolean(true));

  EXPECT_EQ(ErrorOf([&] { t.FieldByName("wymiar X"); }), "C:\\s.mdb: table T: no column named \"wymiar X\"");
  // ID 1 was inserted above, so a second row with it is refused on the primary key; only the start
  // of the message is fixed.
  std::string dup = ErrorOf([&] { InsertRow(t, Variant::Long(1), Variant::Text("again"), Variant()); });
  EXPECT_EQ(dup.rfind("C:\\s.mdb: table T, column ID: duplicate key", 0), 0u) << dup;
  // 21 characters exceed the Name column's 20, so the row is refused; the message must start with
  // file and table and mention the column.
  std::string too_long = ErrorOf([&] { InsertRow(t, Variant::Long(7), Variant::Text(std::string(21, 'y')), Variant()); });
  EXPECT_EQ(too_long.rfind("C:\\s.mdb: table T", 0), 0u) << too_long;
  EXPECT_NE(too_long.find("Name"), std::string::npos) << too_long;
  t.First();  // a refused row stays in the making until the cursor moves
  // Moving the cursor with First dropped the refused row, so setting a field is now refused
  // because no insert is under way.
  EXPECT_EQ(ErrorOf([&] { t.FieldByName("ID").SetValue(Variant::Long(9)); }),
            "C:\\s.mdb: table T: column ID: the table is not inserting");
  // This error comes from the component rather than the file, so it carries the component name
  // DNTable.
  EXPECT_EQ(ErrorOf([&] { t.SetTableName("U"); }), "DNTable: cannot change TableName while open");
  t.Close();
  EXPECT_EQ(ErrorOf([&] { t.First(); }), "DNTable: First on a closed table");

  TADOTable ro(nullptr, "NWTable");
  OpenTable(ro, conn, /*read_only=*/true);
  // A read-only table refuses Insert outright.
  EXPECT_EQ(ErrorOf([&] { ro.Insert(); }), "C:\\s.mdb: table T: the table is open read-only");
  ro.Close();
  ro.SetTableName("Dodatki");
  // Opening a table the file lacks fails, names the file and the table, and leaves the component
  // inactive.
  std::string missing = ErrorOf([&] { ro.SetActive(true); });
  EXPECT_EQ(missing.rfind("C:\\s.mdb: ", 0), 0u) << missing;
  EXPECT_NE(missing.find("Dodatki"), std::string::npos) << missing;
  EXPECT_FALSE(ro.Active());
  // The duplicate and overlong rows left nothing behind; only the first row is in the file.
  EXPECT_EQ(ReadBack("C:\\s.mdb").size(), 1u);  // refused rows left nothing behind
}

TEST_F(AdoTest, RecNoMakesARowCurrent) {
  CreateSample("C:\\s.mdb");
  TADOTable t(nullptr, "t");
  // RecNo on a closed table is a component error, so it names t rather than a file.
  EXPECT_EQ(ErrorOf([&] { t.SetRecNo(1); }), "t: RecNo on a closed table");
  OpenTable(t, Conn("C:\\s.mdb"));
  EXPECT_EQ(t.RecordCount(), 0);
  for (int i = 1; i <= 3; ++i) InsertRow(t, Variant::Long(i), Variant::Text("r"), Variant());
  t.First();
  ASSERT_EQ(t.RecordCount(), 3);
  // RecNo counts from 1, so 3 makes the third row inserted, ID 3, current.
  t.SetRecNo(3);
  EXPECT_EQ(t.FieldByName("ID").Value(), Variant::Long(3));
  t.SetRecNo(2);
  EXPECT_EQ(t.FieldByName("ID").Value(), Variant::Long(2));
  // Next moves on from the row RecNo chose.
  t.Next();
  EXPECT_EQ(t.FieldByName("ID").Value(), Variant::Long(3));
  // 0 and -1 are below the first row, and 4 is past the last of 3.
  for (int bad : {0, 4, -1}) {
    EXPECT_EQ(ErrorOf([&] { t.SetRecNo(bad); }), "C:\\s.mdb: table T: no row " + std::to_string(bad));
  }
}

TEST_F(AdoTest, PathWithSemicolonAndQuotesNamesItsFile) {
  fs::create_directory(root_ / "a;b'c\"d");
  // If the path were cut at the semicolon, the database would land in folder a, which must
  // therefore stay empty.
  fs::create_directory(root_ / "a");  // what an unquoted path would cut the name down to
  const std::string path = "C:\\a;b'c\"d\\s.mdb";
  CreateSample(path);
  TADOTable t(nullptr, "t");
  OpenTable(t, Conn(path));
  InsertRow(t, Variant::Long(1), Variant::Text("one"), Variant::Boolean(true));
  t.Close();
  EXPECT_TRUE(fs::exists(root_ / "a;b'c\"d" / "s.mdb"));
  EXPECT_TRUE(fs::is_empty(root_ / "a"));
  EXPECT_EQ(ReadBack(path).size(), 1u);
}

TEST_F(AdoTest, FileIsLetGoWithTheLastHandle) {
  CreateSample("C:\\s.mdb");
  const std::string conn = Conn("C:\\s.mdb");
  auto connection = std::make_unique<TADOConnection>(nullptr, "c");
  connection->SetConnectionString(conn);
  connection->SetConnected(true);
  auto via_connection = std::make_unique<TADOTable>(nullptr, "t1");
  via_connection->SetConnection(connection.get());
  via_connection->SetTableName("T");
  via_connection->SetActive(true);
  TADOTable own(nullptr, "t2");
  OpenTable(own, conn);
  // The connection and the table opened by its own string each hold the file.
  EXPECT_TRUE(HeldOpen("C:\\s.mdb"));

  // Disconnecting deactivates the tables that work through the connection, but the separate table
  // keeps the file open.
  connection->SetConnected(false);  // closes the table that works through it
  EXPECT_FALSE(via_connection->Active());
  EXPECT_TRUE(HeldOpen("C:\\s.mdb"));
  own.Close();
  // Once the last handle is closed, no descriptor on the file remains.
  EXPECT_FALSE(HeldOpen("C:\\s.mdb"));

  // A table that outlives its connection component is left without one, not with a dangling one.
  connection.reset();
  // Destroying the connection component clears the table's pointer to it, so a later activation
  // reports that no connection was given.
  EXPECT_EQ(via_connection->Connection(), nullptr);
  EXPECT_EQ(ErrorOf([&] { via_connection->SetActive(true); }), "t1: no connection given");
}

}  // namespace
}  // namespace quillark
