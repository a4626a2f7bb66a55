// The add-on database's fixed layout: the columns of its two tables, in order, as the catalogue creates them
// and as the merge copies them; and the connection string that opens such a file.
#ifndef QUILLARK_ADDON_DB_SCHEMA_H_
#define QUILLARK_ADDON_DB_SCHEMA_H_

#include <array>
#include <cstdint>
#include <string>

namespace quillark {

struct AddonColumn {
  const char* name;
  int32_t type;  // adInteger, adBoolean or adVarWChar
  int32_t size;  // DefinedSize; kNoSize when none is set
};
inline constexpr int32_t kNoSize = -1;

extern const std::array<AddonColumn, 9> kInfoProducentColumns;
extern const std::array<AddonColumn, 27> kDodatkiColumns;

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<path>;Mode=ReadWrite|Share Deny None;Persist Security
// Info=False;", the path quoted so that one holding ";" or quotes still names its file.
std::string AddonConnectionString(const std::string& path);

}  // namespace quillark

#endif  // QUILLARK_ADDON_DB_SCHEMA_H_
