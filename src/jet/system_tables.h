// The four system tables every Jet 4 database holds (FORMAT.md 12), as a freshly created database has them:
// their definitions and the catalogue rows of a new file (13.2, 13.3).
#ifndef QUILLARK_JET_SYSTEM_TABLES_H_
#define QUILLARK_JET_SYSTEM_TABLES_H_

#include <array>
#include <cstdint>
#include <vector>

#include "jet/tdef.h"

namespace quillark::jet {

// The security ids of a database without workgroup security are 2-byte values in a fixed pattern around X,
// the owner of MSysDb (FORMAT.md 13.3). Ours are those of adox_jet4.mdb; the engine does not appear to check
// them against anything.
inline constexpr std::array<uint8_t, 2> kSidDbOwner = {0x64, 0x8B};    // X
inline constexpr std::array<uint8_t, 2> kSidOwner = {0x65, 0x89};      // X ^ 01 02: containers, system tables
inline constexpr std::array<uint8_t, 2> kSidCreator = {0x65, 0x8E};    // X ^ 01 05: inheritable container ACEs
inline constexpr std::array<uint8_t, 2> kSidUsers = {0x65, 0x8B};      // X ^ 01 00

// Permission masks (DAO): granted on every new table to X and to X ^ 01 00.
inline constexpr uint32_t kAcmNewTable = 0x0FFEFF;

// Pages of a new database (FORMAT.md 13.1).
inline constexpr uint32_t kMSysACEsTdefPage = 3;
inline constexpr uint32_t kMSysQueriesTdefPage = 4;
inline constexpr uint32_t kMSysRelationshipsTdefPage = 5;
inline constexpr uint32_t kSystemMapPage = 6;
inline constexpr uint32_t kMSysObjectsDataPage = 14;
inline constexpr uint32_t kMSysACEsDataPage = 15;
inline constexpr uint32_t kNewDatabasePages = 16;

// Definitions of MSysObjects, MSysACEs, MSysQueries and MSysRelationships with the usage-map rows and index
// roots of a new database, row counts and index counters included.
std::vector<TableDefinition> NewSystemTableDefinitions();

}  // namespace quillark::jet

#endif  // QUILLARK_JET_SYSTEM_TABLES_H_
