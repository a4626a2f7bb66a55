// The table merge: fills a destination table from the package's table and, when there is one, the previous
// database's table. Previous rows keep their order, each replaced by the first package row with its key, or
// dropped when that row is a "DELETE" row; then the package rows with keys the destination lacks are added
// in package order. mergeInfoProducent and mergeDodatki differ only in what the Options below list.
#include "addon_db/merge.h"

#include <optional>
#include <span>
#include <vector>

#include "addon_db/merge_key.h"
#include "addon_db/schema.h"
#include "common/checkpoint.h"
#include "platform/sys/sysutils.h"
#include "window/main.h"

namespace quillark {

CopyMdbValues& copyMdbValues() {
  static CopyMdbValues values;
  return values;
}

namespace {

struct Options {
  const char* table;
  const char* key;
  std::span<const AddonColumn> columns;
  bool drop_previous_delete_rows;  // phase 1: a previous "DELETE" row without a package match is not copied
  const char* phase2_heading;
  bool is_dodatki;                 // phase-2 trace lines
};

constexpr Options kInfoProducent = {"info_producent", "Producent", kInfoProducentColumns, false,
                                    "Przenosimy z dodatki_new.mdb", false};
constexpr Options kDodatki = {"Dodatki", "ID", kDodatkiColumns, true, "Przenosimy dodatki z dodatki_new.mdb", true};

// Every trace line is level 2; in normal mode they are dropped, so they are only built when they will show.
// The fields a line shows are read at every level all the same (ReadFields), so that a table lacking such a
// column, or holding a value that cannot be read, fails the merge with and without the trace alike.
bool Tracing() { return log_level >= 2; }

template <class MakeLine>
void Trace(MakeLine make_line) {
  if (Tracing()) Form1->info(2, make_line());
}

// A column of an open table, looked up by name at its first use (where a missing column raises) and kept:
// a large merge reads the same columns hundreds of thousands of times.
class Column {
 public:
  Column(TADOTable& table, const char* name) : table_(table), name_(name) {}
  TField& operator()() {
    if (!field_) field_ = &table_.FieldByName(name_);
    return *field_;
  }

 private:
  TADOTable& table_;
  const char* name_;
  TField* field_ = nullptr;
};

template <class... Columns>
void ReadFields(Columns&... columns) {
  (columns().Value(), ...);
}

// The routine's columns in one table, in the order of its list.
std::vector<Column> ColumnsOf(TADOTable& table, std::span<const AddonColumn> list) {
  std::vector<Column> columns;
  for (const AddonColumn& c : list) columns.emplace_back(table, c.name);
  return columns;
}

// `Nazwa` read as text is exactly "DELETE"; a text is compared where it lies, without a copy.
bool IsDeleteRow(Column& nazwa) {
  const Variant& v = nazwa().Value();
  return v.kind() == jet::ValueKind::kText ? v.text() == "DELETE" : VarToStr(v) == "DELETE";
}

// KeyEquals, with the common case of two integers first.
inline bool SameKey(const Variant& a, const Variant& b) {
  if (a.kind() == jet::ValueKind::kLong && b.kind() == jet::ValueKind::kLong) return a.long_value() == b.long_value();
  return KeyEquals(a, b);
}

// The searches answer from an index of the table's keys, with the outcome of a walk from the first row, since
// a walk costs (rows x rows) comparisons in a large merge. In debug mode a walk follows to show its lines; the
// index is used in both modes, so that both read the same rows.

// Phase 1's search: makes the first package row whose key equals `key` current and returns true, as the walk
// from the first row would; returns false when there is none. The index is built at the first search and again
// whenever First meets another number of rows, which only happens when the package table is the destination's
// own table in one file.
class PackageSearch {
 public:
  PackageSearch(TADOTable& table, Column& key) : table_(table), key_(key) {}

  bool Find(const Variant& key) {
    table_.First();
    if (!index_ || rows_ != table_.RecordCount()) {
      index_.emplace();
      for (size_t i = 0; !table_.Eof(); table_.Next(), ++i) index_->Add(key_().Value(), i);
      rows_ = table_.RecordCount();
    }
    std::optional<size_t> at = index_->Find(key);
    if (at) table_.SetRecNo(static_cast<int>(*at) + 1);
    return at.has_value();
  }

 private:
  TADOTable& table_;
  Column& key_;
  std::optional<KeyIndex> index_;
  int rows_ = 0;
};

// Phase 2's search: whether the destination table holds a row whose key equals `key`. Its keys are read at
// the first search; every row posted afterwards must be passed to Added. Only the destination table inserts
// into its file while a routine runs, so nothing else can add a key.
class DestinationSearch {
 public:
  DestinationSearch(TADOTable& table, Column& key) : table_(table), key_(key) {}

  bool Holds(const Variant& key) {
    if (!index_) {
      index_.emplace();
      for (table_.First(); !table_.Eof(); table_.Next()) index_->Add(key_().Value(), 0);
    }
    return index_->Find(key).has_value();
  }
  // The row just posted, current in the table; its key is read back as stored.
  void Added() {
    if (index_) index_->Add(key_().Value(), 0);
  }

 private:
  TADOTable& table_;
  Column& key_;
  std::optional<KeyIndex> index_;
};

// The lines of a walk over `table` from its first row that stops at the first row whose key equals `key`,
// or at the end; leaves that row current, as the walk would.
template <class MakeLine>
void TraceWalk(TADOTable& table, Column& table_key, const Variant& key, MakeLine make_line) {
  for (table.First(); !table.Eof(); table.Next()) {
    Form1->info(2, make_line());
    if (SameKey(table_key().Value(), key)) return;
  }
}

void SetUp(TADOTable& table, TADOConnection* connection, bool read_only, const std::string& data_source,
           const char* name) {
  table.SetActive(false);
  table.SetConnection(connection);
  table.SetReadOnly(read_only);
  table.SetConnectionString(data_source);
  table.SetTableName(name);
  table.SetActive(true);
  table.First();
}

// Copies the current row of the table that `from` reads into a new row of `destination`, column by column in
// the routine's order, each destination column looked up before the source column.
void CopyRow(std::vector<Column>& from, TADOTable& destination, std::vector<Column>& to) {
  destination.Insert();
  for (size_t i = 0; i < to.size(); ++i) {
    TField& field = to[i]();
    field.SetValue(from[i]().Value());
  }
  destination.Post();
  Checkpoint(kCheckpointRowMerged);
}

void Merge(const Options& o) {
  TForm1& form = *Form1;
  CopyMdbValues& v = copyMdbValues();
  TADOTable& dn = *form.DNTable;
  TADOTable& nw = *form.NWTable;

  SetUp(dn, form.DNconnection.get(), false, v.DNDataSource, o.table);
  SetUp(nw, form.NWconnection.get(), true, v.NWDataSource, o.table);
  Column dn_key(dn, o.key), nw_key(nw, o.key), nw_nazwa(nw, "Nazwa");
  std::vector<Column> dn_columns = ColumnsOf(dn, o.columns), nw_columns = ColumnsOf(nw, o.columns);
  const bool tracing = Tracing();
  PackageSearch package_search(nw, nw_key);
  DestinationSearch destination_search(dn, dn_key);
  if (FileExists(v.od)) {
    TADOTable& odt = *form.ODTable;
    SetUp(odt, form.ODConnection.get(), true, v.ODDataSource, o.table);
    Column od_key(odt, o.key), od_nazwa(odt, "Nazwa");
    std::vector<Column> od_columns = ColumnsOf(odt, o.columns);

    // Phase 1: the previous rows, each replaced by its package row, dropped, or kept.
    while (!odt.Eof()) {
      ReadFields(od_key, od_nazwa);
      Trace([&] { return "[" + od_key().AsString() + "] : " + od_nazwa().AsString(); });
      const Variant& previous_key = od_key().Value();
      v.findRec = package_search.Find(previous_key);
      if (tracing) {
        TraceWalk(nw, nw_key, previous_key, [&] { return nw_key().AsString() + " : " + od_key().AsString(); });
      }
      if (v.findRec) {
        if (!IsDeleteRow(nw_nazwa)) CopyRow(nw_columns, dn, dn_columns);
      } else if (!(o.drop_previous_delete_rows && IsDeleteRow(od_nazwa))) {
        CopyRow(od_columns, dn, dn_columns);
      }
      odt.Next();
    }
  }

  // Phase 2: the package rows whose keys the destination does not hold yet.
  Trace([&] { return std::string(o.phase2_heading); });
  nw.First();
  while (!nw.Eof()) {
    bool skip = false;
    if (o.is_dodatki) {
      skip = IsDeleteRow(nw_nazwa);
      if (!skip) {
        ReadFields(nw_key, nw_nazwa);
        Trace([&] { return "[NW] " + nw_key().AsString() + " : " + nw_nazwa().AsString() + " - dopisano"; });
      }
    } else {
      // A Null producer shows as empty text.
      ReadFields(nw_key);
      Trace([&] { return "[NW] " + nw_key().AsString(); });
      skip = IsDeleteRow(nw_nazwa);
    }
    if (!skip) {
      const Variant& package_key = nw_key().Value();
      v.findRec = destination_search.Holds(package_key);
      if (tracing) TraceWalk(dn, dn_key, package_key, [&] { return "[DN] " + dn_key().AsString(); });
      if (!v.findRec) {
        CopyRow(nw_columns, dn, dn_columns);
        destination_search.Added();
      }
    }
    nw.Next();
  }

  // End.
  dn.Close();
  dn.SetActive(false);
  nw.Close();
  nw.SetActive(false);
  if (FileExists(v.od)) {
    form.ODTable->Close();
    form.ODTable->SetActive(false);
  }
}

}  // namespace

void mergeInfoProducent() { Merge(kInfoProducent); }

void mergeDodatki() { Merge(kDodatki); }

}  // namespace quillark
