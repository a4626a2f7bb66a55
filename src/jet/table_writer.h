// Adding tables and rows to a database file (FORMAT.md 14.3-14.5).
#ifndef QUILLARK_JET_TABLE_WRITER_H_
#define QUILLARK_JET_TABLE_WRITER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jet/index_writer.h"
#include "jet/page_file.h"
#include "jet/tdef.h"
#include "jet/value.h"

namespace quillark::jet {

// A column of a new table: Long Integer, Yes/No or Text. `size` is the Text length in characters (1-255).
struct ColumnSpec {
  std::string name;
  ColumnType type = ColumnType::kLong;
  uint16_t size = 0;
  // Text only: let values be stored one byte per character where they can be (Access's default for new
  // Text columns; readers decode both forms).
  bool unicode_compression = true;
};

// A primary key over one Long Integer column, named `name` ("Primary", "PrimaryKey", ...).
struct PrimaryKeySpec {
  std::string name;
  std::string column;
};

struct TableSpec {
  std::string name;
  std::vector<ColumnSpec> columns;  // in order
  std::optional<PrimaryKeySpec> primary_key;
};

// Adds an empty table: its definition, usage maps and index root, its catalogue row and its permission rows.
// Throws Error(kInvalidArgument) for a spec the engine would refuse (a bad or duplicate name, an unknown column
// type, a Text size outside 1-255, a key over a missing or non-Long column) and when a table of that name
// exists; nothing is written then.
void CreateTable(PageFile& file, const TableSpec& spec);

// Inserts one row, `values` by column in descriptor order, into the table whose definition is at `tdef_page`,
// with entries in all its indexes. A duplicate key in a unique index, a Null key in a required one, or a value
// that does not suit its column raises Error(kInvalidArgument) naming `table` and the column before any byte of
// the row is written; a table we cannot keep consistent (an index we cannot key, a definition over several
// pages) raises Error(kUnsupported) just as early. In a table made by Access with an AutoNumber column, a Null
// there takes the next number, and the highest number used is recorded for Access to continue from. Returns the
// new row's row pointer ((page << 8) | row).
uint32_t InsertRow(PageFile& file, uint32_t tdef_page, const std::string& table, const std::vector<Value>& values);

// Inserts rows into one table as InsertRow does, keeping between inserts what it decoded: the definition and,
// through one IndexWriter per index, the index pages. It keeps them only while the definition page is the very
// page it decoded (the page file hands out a new one after any write, an insert through another path
// included); otherwise it reads them afresh. REQUIRES: `file` outlives it.
class RowInserter {
 public:
  RowInserter(PageFile& file, uint32_t tdef_page, std::string table);
  RowInserter(const RowInserter&) = delete;
  RowInserter& operator=(const RowInserter&) = delete;

  // As InsertRow.
  uint32_t Insert(const std::vector<Value>& values);

 private:
  void Load(PageRef tdef_bytes);

  PageFile& file_;
  uint32_t tdef_page_;
  std::string table_;
  PageRef source_;  // the definition page tdef_ and writers_ reflect; null when they must be read again
  TableDefinition tdef_;
  std::vector<IndexWriter> writers_;  // one per real index
};

// Writes a new, empty database at `path`. Throws Error(kInvalidArgument) when a file exists there and kIo when
// it cannot be written; a half-written file is removed.
void CreateDatabaseFile(const std::string& path);

}  // namespace quillark::jet

#endif  // QUILLARK_JET_TABLE_WRITER_H_
