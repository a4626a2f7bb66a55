// The database components of the window: a connection to a Jet database (TADOConnection), a table opened by
// name and walked row by row (TADOTable), and its columns (TField). The automation objects of the catalogue
// come in through adox.h.
//
// Every handle of the process on one file shares one open database (jet_provider.h), so a table sees the rows
// that another table or connection inserted. A table keeps where each of its rows is stored, and lists them
// again only when rows were inserted through another handle since; its own inserts go into that list in the
// place where the engine stored them, so a walk meets the rows in the engine's order either way. Only the
// current row's values are held, each decoded when it is first read, so an open table costs a few bytes per
// row.
#ifndef QUILLARK_PLATFORM_ADO_ADO_H_
#define QUILLARK_PLATFORM_ADO_ADO_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/database.h"
#include "platform/ado/adox.h"
#include "platform/ado/jet_provider.h"
#include "platform/ado/variant.h"
#include "platform/vcl/control.h"

namespace quillark {

class TADOTable;

class TADOConnection : public TComponent {
 public:
  TADOConnection(TComponent* owner, std::string name) : TComponent(owner, std::move(name)) {}
  ~TADOConnection() override;  // closes the tables that use it and lets go of the file

  const std::string& ConnectionString() const { return connection_string_; }
  // Throws Error(kInvalidArgument) while connected.
  void SetConnectionString(const std::string& s);

  bool LoginPrompt() const { return login_prompt_; }
  void SetLoginPrompt(bool v) { login_prompt_ = v; }

  bool Connected() const { return db_ != nullptr; }
  // True opens the database that ConnectionString names (errors: ConnectJet); false closes the tables that
  // work through this connection and lets go of the file. Closing never throws.
  void SetConnected(bool v);

  // The open database. REQUIRES: Connected().
  const std::shared_ptr<SharedDatabase>& database() const { return db_; }

 private:
  friend class TADOTable;
  void Attach(TADOTable* table);
  void Detach(TADOTable* table);

  std::string connection_string_;
  bool login_prompt_ = true;
  std::shared_ptr<SharedDatabase> db_;
  std::vector<TADOTable*> tables_;  // tables whose Connection is this
};

// One column of an open table; its value is that of the current row, or of the row being inserted.
class TField {
 public:
  TField(TADOTable* table, std::string name, size_t index) : table_(table), name_(std::move(name)), index_(index) {}
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  const std::string& FieldName() const { return name_; }
  // Null when there is no current row. The reference stays valid until the table moves to another row, starts
  // or posts an insert, or closes. Throws the engine's error, naming the file and table, when the stored value
  // is damaged.
  const Variant& Value() const;
  // Sets the column of the row being inserted; the value is stored unchanged at Post, Null included. Throws
  // Error(kInvalidArgument) when the table is not inserting.
  void SetValue(const Variant& v);
  std::string AsString() const { return VarToStr(Value()); }

 private:
  TADOTable* table_;
  std::string name_;
  size_t index_;
};

class TADOTable : public TComponent {
 public:
  TADOTable(TComponent* owner, std::string name) : TComponent(owner, std::move(name)) {}
  ~TADOTable() override;

  // Opening makes the rows of TableName available with the first row current; it works through the table's own
  // ConnectionString when it has one, otherwise through Connection (connecting it when needed). Throws Error
  // naming the file and table when the database or the table cannot be opened.
  bool Active() const { return table_.has_value(); }
  void SetActive(bool v);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }

  // The settings below throw Error(kInvalidArgument) while the table is open.
  TADOConnection* Connection() const { return connection_; }
  // Binds the table to a connection component and drops its own connection string.
  void SetConnection(TADOConnection* connection);
  const std::string& ConnectionString() const { return connection_string_; }
  // Gives the table a connection of its own and detaches it from its connection component.
  void SetConnectionString(const std::string& s);
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool v);
  const std::string& TableName() const { return table_name_; }
  void SetTableName(const std::string& name);

  // Walking: First makes the first row current, Next the following one; Eof is true when no row is current
  // (at once on an empty table, after Next on the last row). First meets every row the table holds by then.
  // They throw Error(kInvalidArgument) when the table is closed, and the engine's errors on a damaged row.
  void First();
  void Next();
  bool Eof() const;
  // The number of rows the table held when First was last called (or the table opened), its own inserts
  // since included. Throws Error(kInvalidArgument) when the table is closed.
  int RecordCount() const;
  // Makes row `rec_no` current, counted in the order a walk meets them (1 is the row First makes current),
  // without reading the table again. Throws Error(kInvalidArgument) when the table is closed or there is no
  // such row.
  void SetRecNo(int rec_no);

  // The column of that name (ASCII case ignored). Throws Error(kNotFound) naming the file, table and column
  // when there is none, kInvalidArgument when the table is closed.
  TField& FieldByName(std::string_view name);

  // Starts a new row, every column Null. Throws Error(kInvalidArgument) when closed or read-only.
  void Insert();
  // Stores the row being inserted in the file at once; it becomes the current row. Throws Error naming the
  // file, table and column when the engine refuses it (a duplicate key, a value the column does not take); the
  // table then stays inserting.
  void Post();

 private:
  friend class TField;
  friend class TADOConnection;
  // The current row's values, each read from the file when first asked for.
  struct CurrentRow {
    uint32_t pointer = 0;
    std::optional<jet::StoredRow> stored;  // read at the first value not known yet
    std::vector<std::optional<Variant>> values;
  };

  void CheckClosed(const char* what) const;
  void CheckOpen(const char* what) const;
  std::string Context() const;  // "<file>: table <name>"
  void ReadRows();
  const Variant& CurrentValue(size_t index);  // REQUIRES: current_ < rows_.size()
  void Reset();  // closes without throwing
  void ConnectionClosing() { Reset(); }
  void ConnectionGone() { connection_ = nullptr; }

  TADOConnection* connection_ = nullptr;
  std::string connection_string_;
  bool read_only_ = false;
  std::string table_name_;

  // While open:
  std::shared_ptr<SharedDatabase> db_;
  std::optional<jet::Table> table_;
  std::vector<std::unique_ptr<TField>> fields_;
  std::vector<uint32_t> rows_;     // row pointers, in the order a walk meets the rows
  uint64_t rows_generation_ = 0;  // the database's generation that rows_ reflects
  bool rows_in_order_ = true;     // rows_ ascend, so an insert can be placed by its pointer
  size_t current_ = 0;            // index into rows_; rows_.size() at the end
  std::optional<CurrentRow> row_;  // values of rows_[current_] read so far, when it is that row
  bool inserting_ = false;
  std::vector<Variant> new_row_;
};

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_ADO_ADO_H_
