// The writing commands of jettool.
//
//   jettool create FILE SCHEMA.json   a new database holding the tables the schema describes:
//       {"tables": [{"name": "Dodatki",
//                    "columns": [{"name": "ID", "type": "long"}, {"name": "Nazwa", "type": "text", "size": 100},
//                                {"name": "Dodatek_wst", "type": "boolean"}],
//                    "primaryKey": {"name": "Primary", "column": "ID"}}]}
//   jettool load FILE TABLE ROWS.json  appends rows: a JSON array whose items are arrays (values in column order)
//       or objects (values by column name, missing ones Null); values are null, true/false, integers or strings.
//
// Both return the exit status; errors of the database are thrown as quillark::Error, bad JSON is reported as
// kInvalidArgument naming the file. Neither leaves a partial file: a failed create removes the new file, and
// load fills a copy beside the file ("FILE.loading") that replaces it only when every row is in.
#ifndef QUILLARK_TOOLS_JETTOOL_WRITE_H_
#define QUILLARK_TOOLS_JETTOOL_WRITE_H_

#include <string>

namespace quillark::jettool {

int Create(const std::string& file, const std::string& schema_json);
int Load(const std::string& file, const std::string& table, const std::string& rows_json);

}  // namespace quillark::jettool

#endif  // QUILLARK_TOOLS_JETTOOL_WRITE_H_
