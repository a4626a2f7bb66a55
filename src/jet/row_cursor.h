// Walking a table's rows in physical order (FORMAT.md 4.2, 9.2): the pages of the table's owned-pages usage
// map, each of which must be a data page owned by the table; on each page every slot, skipping deleted rows
// and following overflow rows to where they now live.
#ifndef QUILLARK_JET_ROW_CURSOR_H_
#define QUILLARK_JET_ROW_CURSOR_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "jet/data_page.h"
#include "jet/page_file.h"
#include "jet/tdef.h"
#include "jet/value.h"

namespace quillark::jet {

class RowCursor {
 public:
  // Reads the owned-pages map now; pages are read as the walk reaches them, so rows written before a page is
  // reached are met, and so are rows appended to the page being read and pages the table gains during the
  // walk (they come last). `file` must outlive the cursor. When `wanted` is not empty, only the columns whose entry
  // is true are decoded (see DecodeRow). Throws kCorrupt when the map cannot be read.
  RowCursor(const PageFile& file, std::shared_ptr<const TableDefinition> tdef, std::string table,
            std::vector<bool> wanted = {});

  // The next row, one value per column of the definition, or nullopt at the end. Throws kCorrupt (naming
  // the file, table, page and row) on a damaged row and on a page of the map that is not one of the table's
  // data pages.
  std::optional<std::vector<Value>> Next();

  // Row pointer ((page << 8) | row) of the slot of the row Next() returned last; indexes point there.
  uint32_t row_pointer() const { return row_pointer_; }

 private:
  // Appends to pages_ the pages the table gained since they were listed; false when there are none.
  bool TakeNewPages();

  const PageFile& file_;
  std::shared_ptr<const TableDefinition> tdef_;
  std::string table_;
  std::vector<bool> wanted_;
  std::vector<uint32_t> pages_;
  size_t next_page_ = 0;
  std::optional<DataPage> page_;
  size_t next_row_ = 0;
  uint32_t row_pointer_ = 0;
};

// The row in slot `row_pointer` ((page << 8) | row) of one of the table's data pages, as a walk met it or an
// insert returned it, a moved row followed to where it now lives. `context` prefixes messages. Throws kCorrupt
// when the slot is not a live row on a data page of the table, or when moved rows form a chain too long.
RowAt ReadTableRow(const PageFile& file, const TableDefinition& tdef, uint32_t row_pointer, const std::string& context);

}  // namespace quillark::jet

#endif  // QUILLARK_JET_ROW_CURSOR_H_
