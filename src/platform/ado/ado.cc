/*
 * Implements the database components over the shared Jet database. A connection owns a
 * SharedDatabase handle and tracks the tables bound to it. Opening a table fetches its jet::Table,
 * makes a TField per column and lists row pointers only. CurrentValue decodes a column of the
 * current row on first use and caches it. Post stores a new row and slots its pointer into the
 * list. The database generation, bumped on every insert, tells a table when its pointer list must
 * be read again.
 */
#include "platform/ado/ado.h"

#include <algorithm>

#include "common/error.h"

namespace quillark {

namespace {

// Only ASCII letters are folded; any other byte must match exactly.
bool SameNameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The row as a walk will read it back, or nullopt when the engine may have changed a value on the way in (an
// AutoNumber column numbers a Null). A Yes/No column keeps its value in the null mask: Null reads back as No.
std::optional<std::vector<Variant>> AsStored(const std::vector<jet::Column>& columns, std::vector<Variant> values) {
  // Pairs are taken only up to the shorter of the two lists. Any AutoNumber column gives nullopt,
  // whatever value was posted for it.
  for (size_t i = 0; i < columns.size() && i < values.size(); ++i) {
    if (columns[i].auto_number()) return std::nullopt;
    if (columns[i].type == jet::ColumnType::kBoolean && values[i].is_null()) values[i] = Variant::Boolean(false);
  }
  return values;
}

}  // namespace

// ---- TADOConnection

TADOConnection::~TADOConnection() {
  // Tables with no string of their own are reset first. Each attached table then forgets this
  // connection, so its destructor does not Detach from a destroyed object.
  SetConnected(false);
  for (TADOTable* t : tables_) t->ConnectionGone();
}

void TADOConnection::SetConnectionString(const std::string& s) {
  if (Connected()) {
    throw MakeError(ErrorKind::kInvalidArgument, Name(), "cannot change the connection string while connected");
  }
  connection_string_ = s;
}

void TADOConnection::SetConnected(bool v) {
  if (v) {
    // Connecting while already connected keeps the open database.
    if (!db_) db_ = ConnectJet(connection_string_);
    return;
  }
  if (!db_) return;
  for (TADOTable* t : tables_) {
    // A table with its own connection string opened its own database and stays open.
    if (t->connection_string_.empty()) t->ConnectionClosing();
  }
  db_.reset();
}

void TADOConnection::Attach(TADOTable* table) { tables_.push_back(table); }

// std::erase removes every occurrence of the pointer.
void TADOConnection::Detach(TADOTable* table) { std::erase(tables_, table); }

// ---- TField

const Variant& TField::Value() const {
  // Returned by reference, so the Null must outlive the call.
  static const Variant kNull;
  TADOTable& t = *table_;
  // While inserting, the pending row shadows the current row.
  if (t.inserting_) return t.new_row_[index_];
  // At the end, current_ equals rows_.size(), and the Null is returned.
  if (t.table_ && t.current_ < t.rows_.size()) return t.CurrentValue(index_);
  return kNull;
}

void TField::SetValue(const Variant& v) {
  if (!table_->inserting_) {
    throw MakeError(ErrorKind::kInvalidArgument, table_->Context(), "column " + name_ + ": the table is not inserting");
  }
  table_->new_row_[index_] = v;
}

// ---- TADOTable

TADOTable::~TADOTable() {
  Reset();
  if (connection_) connection_->Detach(this);
}

std::string TADOTable::Context() const {
  std::string where = db_ ? db_->data_source() + ": " : std::string();
  return where + "table " + table_name_;
}

void TADOTable::CheckClosed(const char* what) const {
  if (Active()) {
    throw MakeError(ErrorKind::kInvalidArgument, Name(), std::string("cannot change ") + what + " while open");
  }
}

void TADOTable::CheckOpen(const char* what) const {
  if (!Active()) throw MakeError(ErrorKind::kInvalidArgument, Name(), std::string(what) + " on a closed table");
}

void TADOTable::SetConnection(TADOConnection* connection) {
  CheckClosed("Connection");
  if (connection_) connection_->Detach(this);
  connection_ = connection;
  if (connection_) connection_->Attach(this);
  // With the string cleared, SetActive goes through the connection.
  connection_string_.clear();
}

void TADOTable::SetConnectionString(const std::string& s) {
  CheckClosed("ConnectionString");
  if (connection_) connection_->Detach(this);
  connection_ = nullptr;
  connection_string_ = s;
}

void TADOTable::SetReadOnly(bool v) {
  CheckClosed("ReadOnly");
  read_only_ = v;
}

void TADOTable::SetTableName(const std::string& name) {
  CheckClosed("TableName");
  table_name_ = name;
}

void TADOTable::SetActive(bool v) {
  if (!v) {
    Reset();
    return;
  }
  // Opening an open table does nothing and does not re-list its rows.
  if (Active()) return;
  if (table_name_.empty()) throw MakeError(ErrorKind::kInvalidArgument, Name(), "no TableName given");
  std::shared_ptr<SharedDatabase> db;
  // A table's own connection string wins over its Connection.
  if (!connection_string_.empty()) {
    db = ConnectJet(connection_string_);
  } else if (connection_) {
    connection_->SetConnected(true);
    db = connection_->database();
  } else {
    throw MakeError(ErrorKind::kInvalidArgument, Name(), "no connection given");
  }
  try {
    table_.emplace(db->db().OpenTable(table_name_));
  } catch (const Error& e) {
    throw db->Annotate(e);
  }
  // db_ is set only after OpenTable succeeds, so a failed open leaves the table closed.
  db_ = std::move(db);
  const std::vector<jet::Column>& columns = table_->columns();
  for (size_t i = 0; i < columns.size(); ++i) fields_.push_back(std::make_unique<TField>(this, columns[i].name, i));
  try {
    ReadRows();
  } catch (...) {
    // Closes fully, so a half-opened table never stays Active.
    Reset();
    throw;
  }
}

void TADOTable::Reset() {
  row_.reset();
  table_.reset();
  fields_.clear();
  rows_.clear();
  db_.reset();
  current_ = 0;
  inserting_ = false;
  new_row_.clear();
}

void TADOTable::ReadRows() {
  rows_.clear();
  row_.reset();
  current_ = 0;
  rows_in_order_ = true;
  try {
    // Only where the rows are: their values are read when asked for.
    jet::RowCursor cursor = table_->Rows(std::vector<bool>(table_->columns().size(), false));
    while (cursor.Next()) {
      // One pointer at or below its predecessor marks the list unordered, so Post then re-lists
      // instead of inserting by position.
      if (!rows_.empty() && cursor.row_pointer() <= rows_.back()) rows_in_order_ = false;
      rows_.push_back(cursor.row_pointer());
    }
  } catch (const Error& e) {
    throw db_->Annotate(e);
  }
  rows_generation_ = db_->generation();
}

const Variant& TADOTable::CurrentValue(size_t index) {
  const uint32_t pointer = rows_[current_];
  // A different current row drops the cache; the value slots are sized to the fields.
  if (!row_ || row_->pointer != pointer) {
    row_.emplace();
    row_->pointer = pointer;
    row_->values.resize(fields_.size());
  }
  std::optional<Variant>& value = row_->values[index];
  if (!value) {
    try {
      // The stored row is fetched once per current row, and each column is decoded from it only
      // when first asked for.
      if (!row_->stored) row_->stored.emplace(table_->Row(pointer));
      value = row_->stored->Get(index);
    } catch (const Error& e) {
      throw db_->Annotate(e);
    }
  }
  return *value;
}

void TADOTable::First() {
  CheckOpen("First");
  inserting_ = false;
  // The list is read again only if some handle inserted since it was made.
  if (rows_generation_ != db_->generation()) ReadRows();
  current_ = 0;
}

void TADOTable::Next() {
  CheckOpen("Next");
  inserting_ = false;
  // Stops at rows_.size(), where Eof becomes true.
  if (current_ < rows_.size()) ++current_;
}

bool TADOTable::Eof() const { return !Active() || current_ >= rows_.size(); }

int TADOTable::RecordCount() const {
  CheckOpen("RecordCount");
  return static_cast<int>(rows_.size());
}

void TADOTable::SetRecNo(int rec_no) {
  CheckOpen("RecNo");
  if (rec_no < 1 || static_cast<size_t>(rec_no) > rows_.size()) {
    throw MakeError(ErrorKind::kInvalidArgument, Context(), "no row " + std::to_string(rec_no));
  }
  inserting_ = false;
  current_ = static_cast<size_t>(rec_no - 1);
}

TField& TADOTable::FieldByName(std::string_view name) {
  CheckOpen("FieldByName");
  for (const std::unique_ptr<TField>& f : fields_) {
    if (SameNameIgnoringAsciiCase(f->FieldName(), name)) return *f;
  }
  throw MakeError(ErrorKind::kNotFound, Context(), "no column named \"" + std::string(name) + "\"");
}

void TADOTable::Insert() {
  CheckOpen("Insert");
  if (read_only_) throw MakeError(ErrorKind::kInvalidArgument, Context(), "the table is open read-only");
  inserting_ = true;
  new_row_.assign(fields_.size(), Variant());
}

void TADOTable::Post() {
  CheckOpen("Post");
  if (!inserting_) throw MakeError(ErrorKind::kInvalidArgument, Context(), "Post without Insert");
  // Computed before the insert, because a successful insert bumps the generation.
  const bool current = rows_generation_ == db_->generation() && rows_in_order_;
  uint32_t pointer = 0;
  try {
    pointer = table_->Insert(new_row_);
  } catch (const Error& e) {
    throw db_->Annotate(e);
  }
  // Reached only on success. A refused insert leaves inserting_ set and new_row_ intact for
  // another Post.
  db_->BumpGeneration();
  inserting_ = false;
  std::optional<std::vector<Variant>> stored = AsStored(table_->columns(), std::move(new_row_));
  new_row_.clear();
  if (current) {
    // upper_bound keeps the list ascending. With rows 10, 20, 30 and pointer 25, the new row lands
    // at index 2 and becomes current.
    auto at = std::upper_bound(rows_.begin(), rows_.end(), pointer);
    current_ = static_cast<size_t>(at - rows_.begin());
    rows_.insert(at, pointer);
    rows_generation_ = db_->generation();
  } else {
    ReadRows();
    // If the re-listed rows lack the pointer, current_ becomes rows_.size() and Eof is true.
    current_ = static_cast<size_t>(std::find(rows_.begin(), rows_.end(), pointer) - rows_.begin());
  }
  // The new row is current; its values are known without reading them back, unless the engine filled one in.
  row_.reset();
  // Every column is cached from the posted values, so stored is never needed for this row.
  if (stored) {
    row_.emplace();
    row_->pointer = pointer;
    row_->values.assign(std::make_move_iterator(stored->begin()), std::make_move_iterator(stored->end()));
  }
}

}  // namespace quillark
