// A Jet 4 database file: open it, list its tables, read their columns and rows.
#ifndef QUILLARK_JET_DATABASE_H_
#define QUILLARK_JET_DATABASE_H_

#include <memory>
#include <string>
#include <vector>

#include "jet/header.h"
#include "jet/page_file.h"
#include "jet/row.h"
#include "jet/row_cursor.h"
#include "jet/table_writer.h"
#include "jet/tdef.h"
#include "jet/value.h"

namespace quillark::jet {

class Database;

// One row as stored, its page kept in memory, its columns decoded on request.
class StoredRow {
 public:
  StoredRow(std::shared_ptr<const TableDefinition> tdef, RowAt at, const PageFile& file, std::string context)
      : tdef_(std::move(tdef)), at_(std::move(at)), view_(*tdef_, at_.bytes, file, std::move(context)) {}

  // The value of column `i` of the table's columns(). Throws as RowView::Get.
  Value Get(size_t i) const { return view_.Get(i); }

 private:
  std::shared_ptr<const TableDefinition> tdef_;
  RowAt at_;
  RowView view_;  // over at_'s page
};

// One table of an open database. REQUIRES: the Database it came from outlives it and its cursors.
class Table {
 public:
  const std::string& name() const { return name_; }
  uint32_t tdef_page() const { return tdef_->page; }
  // Columns in the table's display order; a row holds one value per column, in this order.
  const std::vector<Column>& columns() const { return tdef_->columns; }
  const TableDefinition& definition() const { return *tdef_; }

  // A walk over the rows in physical order. Each walk reads the table's pages afresh, so rows inserted
  // through the same Database before the walk starts are met. Throws kCorrupt when the table's page map is
  // damaged.
  // When `wanted` is not empty, only the columns whose entry is true are decoded (the others read as Null).
  RowCursor Rows(std::vector<bool> wanted = {}) const { return RowCursor(*file_, tdef_, name_, std::move(wanted)); }
  // The row in slot `row_pointer`, as a walk met it (RowCursor::row_pointer()) or Insert returned it. Its
  // row counts and offsets are checked now, its values when they are read. Throws kCorrupt (naming the file,
  // table, page and row) when there is no such row of this table or it is damaged.
  StoredRow Row(uint32_t row_pointer) const;

  // Inserts one row, one value per column in the order of columns(); Null is allowed. The row and its index
  // entries are written through to the file before the call returns. Throws Error(kInvalidArgument) naming the
  // table and column for a duplicate primary key, a text longer than its column or a value of the wrong kind,
  // and Error(kUnsupported) for a table we cannot keep consistent, both before any byte of the row is written;
  // kInvalidArgument too when the database was opened read-only. Returns the row pointer of the new row, the
  // place where a walk (Rows()) meets it.
  uint32_t Insert(const std::vector<Value>& values);

 private:
  friend class Database;
  Table(PageFile* file, std::string name, std::shared_ptr<const TableDefinition> tdef)
      : file_(file), name_(std::move(name)), tdef_(std::move(tdef)) {}

  PageFile* file_;
  std::string name_;
  std::shared_ptr<const TableDefinition> tdef_;
  std::shared_ptr<RowInserter> inserter_;  // made at the first insert, shared by copies of the table
};

class Database {
 public:
  // Opens the database at `path`, shared. Throws quillark::Error naming the file: kNotFound when it is not
  // there, kIo when it cannot be opened, kUnsupported for Jet 3, ACE and encrypted files, kCorrupt when the
  // header or the catalogue is damaged. A database password is read, not required (it only masks the header).
  static Database Open(const std::string& path, OpenMode mode);

  Database(Database&&) noexcept = default;
  Database& operator=(Database&&) noexcept = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  const std::string& path() const { return file_->path(); }
  const Header& header() const { return header_; }

  // Names of the user tables (not the system tables), in catalogue order. Reads the catalogue each time, so
  // tables created through this Database are listed.
  std::vector<std::string> TableNames() const;
  // Whether a table of that name (ASCII case ignored) exists; system tables included.
  bool HasTable(const std::string& name) const;
  // Opens a table, a system table too; the name is matched without regard to ASCII case. Throws kNotFound
  // when there is no such table, kCorrupt when its definition is damaged.
  Table OpenTable(const std::string& name) const;

  // The underlying pages, for the writing side.
  PageFile& page_file() { return *file_; }
  const PageFile& page_file() const { return *file_; }

  // ---- Writing (declared and implemented by the writing side) ----

  // Writes a new, empty database at `path`, as the engine's catalogue creates one, and opens it for reading
  // and writing. Throws Error(kInvalidArgument) when a file exists at `path`, kIo when it cannot be written (no
  // file is left behind then).
  static Database Create(const std::string& path);

  // Adds an empty table with the columns and the optional primary key of `spec`. Throws
  // Error(kInvalidArgument) for a spec the engine would refuse or a name already taken, before anything is
  // written, and when the database was opened read-only.
  void CreateTable(const TableSpec& spec);

 private:
  Database(std::unique_ptr<PageFile> file, Header header);

  std::unique_ptr<PageFile> file_;
  Header header_;
};

}  // namespace quillark::jet

#endif  // QUILLARK_JET_DATABASE_H_
