// The 16 pages of a new, empty database, laid out as the engine's catalogue creates one (FORMAT.md 13.1,
// 14.1), so a new file can be compared page by page with adox_jet4.mdb:
//
//   0 header   1 global free-page map   2-5 TDEFs of MSysObjects, MSysACEs, MSysQueries, MSysRelationships
//   6 the 31 usage-map rows of the system tables   7-13 index roots (7-9 hold the catalogue's entries)
//   14 MSysObjects rows   15 MSysACEs rows
#ifndef QUILLARK_JET_EMPTY_DATABASE_H_
#define QUILLARK_JET_EMPTY_DATABASE_H_

#include <vector>

#include <string>
#include <utility>

#include "jet/page_file.h"
#include "jet/tdef.h"
#include "jet/value.h"

namespace quillark::jet {

// The pages of a database created at `created` (header date and catalogue dates).
std::vector<Page> BuildEmptyDatabase(DateTime created);

// The current local time as a Jet date.
DateTime JetNow();

// Values for a row of `tdef` in descriptor order, from (column name, value) pairs; other columns are Null.
std::vector<Value> ValuesByName(const TableDefinition& tdef, const std::vector<std::pair<std::string, Value>>& named);

}  // namespace quillark::jet

#endif  // QUILLARK_JET_EMPTY_DATABASE_H_
