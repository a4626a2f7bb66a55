// The table merge: fills a destination table from the package's table and, when there is one, the previous
// database's table. Previous rows keep their order, each replaced by the first package row with its key, or
// dropped when that row is a "DELETE" row; then the package rows with keys the destination lacks are added
// in package order. mergeInfoProducent and mergeDodatki differ only in what the Options below list.
#include "addon_db/merge.h"

#include <optional>
#include <span>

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
bool Tracing() { return log_level >= 2; }

template <class MakeLine>
void Trace(MakeLine make_line) {
  if (Tracing()) Form1->info(2, make_line());
}

// A column of an open table, looked up by name at its first use (where a missing column raises) and kept:
// the searches read the key columns hundreds of millions of times in a large merge.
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

bool IsDeleteRow(Column& nazwa) { return nazwa().AsString() == "DELETE"; }

// KeyEquals, with the common case of two integers first.
inline bool SameKey(const Variant& a, const Variant& b) {
  if (a.kind() == jet::ValueKind::kLong && b.kind() == jet::ValueKind::kLong) return a.long_value() == b.long_value();
  return KeyEquals(a, b);
}

// Phase 1's search without its trace lines, from an index of the package table's keys: makes the first
// package row whose key equals `key` current and returns true, as the walk from the first row would; returns
// false when there is none. The index is built at the first search and again whenever First meets another
// number of rows, which only happens when the package table is the destination's own table in one file.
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

// Phase 2's search without its trace lines: whether the destination table holds a row whose key equals
// `key`. Its keys are read at the first search; every row posted afterwards must be passed to Added. Only the
// destination table inserts into its file while a routine runs, so nothing else can add a key.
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

void CopyRow(TADOTable& source, TADOTable& destination, std::span<const AddonColumn> columns) {
  destination.Insert();
  for (const AddonColumn& c : columns) destination.FieldByName(c.name).SetValue(source.FieldByName(c.name).Value());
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
  // In debug mode every search walks its table and shows each comparison; otherwise it is answered from an
  // index with the same outcome, since a walk costs (rows x rows) comparisons in a large merge.
  const bool tracing = Tracing();
  PackageSearch package_search(nw, nw_key);
  DestinationSearch destination_search(dn, dn_key);
  if (FileExists(v.od)) {
    TADOTable& odt = *form.ODTable;
    SetUp(odt, form.ODConnection.get(), true, v.ODDataSource, o.table);
    Column od_key(odt, o.key), od_nazwa(odt, "Nazwa");

    // Phase 1: the previous rows, each replaced by its package row, dropped, or kept.
    while (!odt.Eof()) {
      Trace([&] { return "[" + od_key().AsString() + "] : " + od_nazwa().AsString(); });
      const Variant& previous_key = od_key().Value();
      v.findRec = false;
      if (tracing) {
        nw.First();
        while (!nw.Eof() && !v.findRec) {
          Trace([&] { return nw_key().AsString() + " : " + od_key().AsString(); });
          if (SameKey(nw_key().Value(), previous_key)) {
            v.findRec = true;
          } else {
            nw.Next();
          }
        }
      } else {
        v.findRec = package_search.Find(previous_key);
      }
      if (v.findRec) {
        if (!IsDeleteRow(nw_nazwa)) CopyRow(nw, dn, o.columns);
      } else if (!(o.drop_previous_delete_rows && IsDeleteRow(od_nazwa))) {
        CopyRow(odt, dn, o.columns);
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
      if (!skip) Trace([&] { return "[NW] " + nw_key().AsString() + " : " + nw_nazwa().AsString() + " - dopisano"; });
    } else {
      // A Null producer shows as empty text.
      Trace([&] { return "[NW] " + nw_key().AsString(); });
      skip = IsDeleteRow(nw_nazwa);
    }
    if (!skip) {
      const Variant& package_key = nw_key().Value();
      v.findRec = false;
      if (tracing) {
        dn.First();
        while (!dn.Eof() && !v.findRec) {
          Trace([&] { return "[DN] " + dn_key().AsString(); });
          if (SameKey(package_key, dn_key().Value())) {
            v.findRec = true;
          } else {
            dn.Next();
          }
        }
      } else {
        v.findRec = destination_search.Holds(package_key);
      }
      if (!v.findRec) {
        CopyRow(nw, dn, o.columns);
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
