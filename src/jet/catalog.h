// The system catalogue: the rows of MSysObjects (TDEF page 2, FORMAT.md 12.1) that name the database's
// objects. A local table's Id is its TDEF page.
#ifndef QUILLARK_JET_CATALOG_H_
#define QUILLARK_JET_CATALOG_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jet/page_file.h"

namespace quillark::jet {

struct CatalogEntry {
  std::string name;
  uint32_t id = 0;
  uint32_t parent_id = 0;
  int16_t type = 0;          // kObjectType*
  uint32_t flags = 0;        // kObjectFlag*
  uint32_t row_pointer = 0;  // where the MSysObjects row lives

  bool is_table() const { return type == kObjectTypeTable; }
  // A local table that is not a system table, as readers list them: no system flag in Flags.
  bool is_user_table() const { return is_table() && (flags & kObjectFlagsSystemMask) == 0; }
  // The TDEF page of a table; the upper byte of Id is not part of the page number.
  uint32_t tdef_page() const { return id & 0x00FFFFFF; }
};

// Every MSysObjects row, in physical order. Throws kCorrupt when MSysObjects lacks one of its columns Id,
// ParentId, Name, Type or Flags or cannot be read.
std::vector<CatalogEntry> ReadCatalog(const PageFile& file);

// The table named `name` (compared without regard to ASCII case, as the engine does), or nullopt.
std::optional<CatalogEntry> FindTable(const std::vector<CatalogEntry>& catalog, const std::string& name);

}  // namespace quillark::jet

#endif  // QUILLARK_JET_CATALOG_H_
