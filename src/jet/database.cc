/*
 * Database owns the page file and the decoded header. Each Table it hands out holds a raw pointer
 * to that file plus a shared table definition, so the Database must outlive every Table.
 * TableNames, HasTable and OpenTable each read the catalogue afresh instead of caching it, so
 * tables added later are seen.
 */
#include "jet/database.h"

#include "common/error.h"
#include "jet/catalog.h"

namespace quillark::jet {

Database::Database(std::unique_ptr<PageFile> file, Header header)
    : file_(std::move(file)), header_(std::move(header)) {}

Database::~Database() = default;

Database Database::Open(const std::string& path, OpenMode mode) {
  auto file = PageFile::Open(path, mode);
  Header header = DecodeHeader(*file->ReadPage(kHeaderPage), path);
  Database db(std::move(file), std::move(header));
  // Read the catalogue once now, so a damaged one is reported when the file is opened.
  ReadCatalog(*db.file_);
  return db;
}

std::vector<std::string> Database::TableNames() const {
  std::vector<std::string> names;
  for (const auto& e : ReadCatalog(*file_)) {
    if (e.is_user_table()) names.push_back(e.name);
  }
  return names;
}

bool Database::HasTable(const std::string& name) const {
  return FindTable(ReadCatalog(*file_), name).has_value();
}

// The Table takes the catalogue's spelling of the name, not the caller's, because the match
// ignores ASCII case.
Table Database::OpenTable(const std::string& name) const {
  const auto entry = FindTable(ReadCatalog(*file_), name);
  if (!entry) throw MakeError(ErrorKind::kNotFound, file_->path(), "no table named " + name);
  auto tdef =
      std::make_shared<const TableDefinition>(ReadTableDefinition(*file_, entry->tdef_page(), entry->name));
  return Table(file_.get(), entry->name, std::move(tdef));
}

StoredRow Table::Row(uint32_t row_pointer) const {
  // Built in one piece: a walk over a large table reads many rows.
  const std::string page = std::to_string(RowPointerPage(row_pointer));
  const std::string row = std::to_string(RowPointerRow(row_pointer));
  std::string context;
  // The extra 20 is exactly the literal text: 8 for ": table ", 7 for ": page " and 5 for " row ".
  // A result reads, for example, "x.mdb: table T: page 14 row 3".
  context.reserve(file_->path().size() + name_.size() + page.size() + row.size() + 20);
  context.append(file_->path()).append(": table ").append(name_).append(": page ").append(page).append(" row ").append(row);
  return StoredRow(tdef_, ReadTableRow(*file_, *tdef_, row_pointer, context), *file_, context);
}

}  // namespace quillark::jet
