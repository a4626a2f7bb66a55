/*
 * Builds and inspects add-on databases for the window tests. MakeDb creates a database file with
 * the form's own MDBCreate and then fills it through jet, using RowOf to turn each "key|Nazwa"
 * spec into a row. ReadDb walks both tables back into that notation through Show, so tests compare
 * plain strings. HeldOpen scans this process's descriptor links.
 */
#include "addon_db_fixture.h"

#include <filesystem>

#include "jet/database.h"
#include "platform/sys/win_path.h"

namespace quillark {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNull = "<null>";

// The "<null>" marker maps to Null. Otherwise a key is parsed with std::stoi, which throws on text
// that is not a number, or the text is kept as is, so an empty part stays empty text.
jet::Value Part(const std::string& s, bool integer) {
  if (s == kNull) return jet::Value::Null();
  return integer ? jet::Value::Long(std::stoi(s)) : jet::Value::Text(s);
}

std::string Show(const jet::Value& v) {
  if (v.is_null()) return kNull;
  if (v.kind() == jet::ValueKind::kLong) return std::to_string(v.long_value());
  return v.text();
}

// "key|Nazwa" as a row of a table with `width` columns whose key is column 0 and Nazwa column `nazwa_at`.
std::vector<jet::Value> RowOf(const std::string& spec, size_t width, size_t nazwa_at, bool integer_key) {
  // A spec with no bar makes find return npos. The key then takes the whole spec, and bar + 1
  // wraps to 0, so Nazwa repeats the whole spec.
  const size_t bar = spec.find('|');
  std::vector<jet::Value> row(width);
  row[0] = Part(spec.substr(0, bar), integer_key);
  row[nazwa_at] = Part(spec.substr(bar + 1), false);
  return row;
}

}  // namespace

void AddonDbTest::SetUp() {
  WindowTest::SetUp();
  // "/d" puts the window in debug mode (log_level 2), so every trace line reaches the memo that
  // LinesOf reads.
  form_ = &Start({"/d"});
  fs::create_directory(Host("pkg"));
}

std::string AddonDbTest::HostOf(const std::string& windows_path) const { return *HostPath(windows_path); }

void AddonDbTest::MakeDb(const std::string& path, const Rows& rows) {
  ASSERT_TRUE(form_->MDBCreate(path));
  jet::Database db = jet::Database::Open(HostOf(path), jet::OpenMode::kReadWrite);
  jet::Table producers = db.OpenTable("info_producent");
  for (const std::string& r : rows.producers) producers.Insert(RowOf(r, 9, 1, false));
  jet::Table dodatki = db.OpenTable("Dodatki");
  for (const std::string& r : rows.dodatki) dodatki.Insert(RowOf(r, 27, 4, true));
}

void AddonDbTest::InsertDodatki(const std::string& path, const std::vector<jet::Value>& values) {
  jet::Database db = jet::Database::Open(HostOf(path), jet::OpenMode::kReadWrite);
  db.OpenTable("Dodatki").Insert(values);
}

Rows AddonDbTest::ReadDb(const std::string& path) const {
  Rows out;
  jet::Database db = jet::Database::Open(HostOf(path), jet::OpenMode::kReadOnly);
  for (auto [name, list, nazwa_at] : {std::tuple{"info_producent", &out.producers, size_t{1}},
                                      std::tuple{"Dodatki", &out.dodatki, size_t{4}}}) {
    const jet::Table table = db.OpenTable(name);
    jet::RowCursor rows = table.Rows();
    while (auto r = rows.Next()) list->push_back(Show((*r)[0]) + "|" + Show((*r)[nazwa_at]));
  }
  return out;
}

bool AddonDbTest::HeldOpen(const std::string& windows_path) const {
  // The path is resolved with weakly_canonical so it can match the resolved targets of the
  // descriptor links. A descriptor whose link cannot be read is skipped.
  const std::string host = fs::weakly_canonical(HostOf(windows_path)).string();
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(entry.path(), ec);
    if (!ec && target.string() == host) return true;
  }
  return false;
}

}  // namespace quillark
