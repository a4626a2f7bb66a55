// The writing side of Database and Table: thin calls into table_writer.
#include "jet/database.h"
#include "jet/table_writer.h"

namespace quillark::jet {

Database Database::Create(const std::string& path) {
  CreateDatabaseFile(path);
  return Open(path, OpenMode::kReadWrite);
}

void Database::CreateTable(const TableSpec& spec) { jet::CreateTable(*file_, spec); }

uint32_t Table::Insert(const std::vector<Value>& values) {
  if (!inserter_) inserter_ = std::make_shared<RowInserter>(*file_, tdef_->page, name_);
  return inserter_->Insert(values);
}

}  // namespace quillark::jet
