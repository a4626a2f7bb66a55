// The one database provider this layer knows, over our Jet engine, and the registry that shares an open
// database between every connection, table and catalogue of the process that names the same file.
//
// Connections are opened in a shared read-write mode: a connection component and the tables that open their
// own connection to the same file must see each other's inserted rows at once. Within the process that is
// done by handing them one jet::Database (one page cache); the file is closed when the last holder lets go.
#ifndef QUILLARK_PLATFORM_ADO_JET_PROVIDER_H_
#define QUILLARK_PLATFORM_ADO_JET_PROVIDER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "common/error.h"
#include "jet/database.h"

namespace quillark {

// The provider name accepted in connection strings (ASCII case ignored).
inline constexpr const char* kJetProvider = "Microsoft.Jet.OLEDB.4.0";
// The engine type of the Jet 4 file format, the only one written.
inline constexpr int kJetEngineType4 = 5;

// An open database file, shared by its holders.
class SharedDatabase {
 public:
  SharedDatabase(jet::Database db, std::string data_source, std::string host_path)
      : db_(std::move(db)), data_source_(std::move(data_source)), host_path_(std::move(host_path)) {}
  SharedDatabase(const SharedDatabase&) = delete;
  SharedDatabase& operator=(const SharedDatabase&) = delete;

  jet::Database& db() { return db_; }
  bool writable() const { return db_.page_file().writable(); }
  // The file as the connection string named it, for messages.
  const std::string& data_source() const { return data_source_; }

  // Counts rows inserted through this layer, so that a table can tell whether its copy of the rows is current.
  uint64_t generation() const { return generation_; }
  void BumpGeneration() { ++generation_; }

  // `e` with this file named in front, as the user knows it (the host path, when the engine named it, is
  // replaced by the data source).
  Error Annotate(const Error& e) const;

 private:
  jet::Database db_;
  std::string data_source_;
  std::string host_path_;
  uint64_t generation_ = 0;
};

// Opens the database that `connection_string` names ("Provider", "Data Source", "Mode"), or shares the one this
// process has open on that file. Throws Error: kInvalidArgument for a malformed string, a missing or unknown
// provider, a missing data source or an unknown mode; kNotFound when the path lies on no drive or the file is
// not there; the engine's errors (a file that is no database, ...) naming the data source.
std::shared_ptr<SharedDatabase> ConnectJet(const std::string& connection_string);

// Creates a new, empty database as `creation_string` asks ("Provider", "Jet OLEDB:Engine Type", "Data Source")
// and opens it for reading and writing. Throws kUnsupported for an engine type other than 5, the errors of
// ConnectJet for the rest of the string, and the engine's errors (a file in the way, a missing folder) naming
// the data source; no file is left behind on failure.
std::shared_ptr<SharedDatabase> CreateJet(const std::string& creation_string);

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_ADO_JET_PROVIDER_H_
