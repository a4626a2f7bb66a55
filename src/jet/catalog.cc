/*
 * Reads the catalogue table through its definition and a row cursor, turning each row into a
 * CatalogEntry, and looks tables up by name in the result. ReadCatalog first finds the five
 * catalogue columns by exact name and checks their types, so a catalogue of the wrong shape fails
 * as kCorrupt before any row is decoded. FindTable only searches the returned vector and never
 * touches the file.
 */
#include "jet/catalog.h"

#include <memory>

#include "common/error.h"
#include "jet/row_cursor.h"
#include "jet/tdef.h"

namespace quillark::jet {
namespace {

// Exact, case-sensitive name match; a missing column throws instead of returning an index past the
// end.
size_t ColumnIndex(const TableDefinition& tdef, const char* name, const std::string& context) {
  for (size_t i = 0; i < tdef.columns.size(); ++i) {
    if (tdef.columns[i].name == name) return i;
  }
  throw MakeError(ErrorKind::kCorrupt, context, std::string("catalogue has no column ") + name);
}

// Folds only A to Z, byte by byte, so any non-ASCII bytes must match exactly.
bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<CatalogEntry> ReadCatalog(const PageFile& file) {
  auto tdef =
      std::make_shared<const TableDefinition>(ReadTableDefinition(file, kMSysObjectsTdefPage, kMSysObjects));
  const std::string context = file.path() + ": table " + kMSysObjects;
  const size_t id = ColumnIndex(*tdef, kObjectsId, context);
  const size_t parent = ColumnIndex(*tdef, kObjectsParentId, context);
  const size_t name = ColumnIndex(*tdef, kObjectsName, context);
  const size_t type = ColumnIndex(*tdef, kObjectsType, context);
  const size_t flags = ColumnIndex(*tdef, kObjectsFlags, context);
  // Each column must have the type its accessor below reads (long_value, text, integer), so a
  // field is never decoded as the wrong kind.
  auto require = [&](size_t i, ColumnType t) {
    if (tdef->columns[i].type != t) {
      throw MakeError(ErrorKind::kCorrupt, context,
                      "column " + tdef->columns[i].name + " has an unexpected type");
    }
  };
  require(id, ColumnType::kLong);
  require(parent, ColumnType::kLong);
  require(name, ColumnType::kText);
  require(type, ColumnType::kInteger);
  require(flags, ColumnType::kLong);

  // Only these columns are decoded: the property blobs and other long values are not needed to find tables,
  // and damage in them must not stop the database from opening.
  std::vector<bool> wanted(tdef->columns.size(), false);
  for (size_t i : {id, parent, name, type, flags}) wanted[i] = true;
  std::vector<CatalogEntry> entries;
  RowCursor cursor(file, tdef, kMSysObjects, std::move(wanted));
  while (auto row = cursor.Next()) {
    const auto& v = *row;
    CatalogEntry e;
    // Null fields stay 0 or empty: such rows name nothing a reader can open.
    if (!v[name].is_null()) e.name = v[name].text();
    if (!v[id].is_null()) e.id = static_cast<uint32_t>(v[id].long_value());
    if (!v[parent].is_null()) e.parent_id = static_cast<uint32_t>(v[parent].long_value());
    if (!v[type].is_null()) e.type = v[type].integer();
    if (!v[flags].is_null()) e.flags = static_cast<uint32_t>(v[flags].long_value());
    // Taken right after Next, so it points at the row just read.
    e.row_pointer = cursor.row_pointer();
    entries.push_back(std::move(e));
  }
  return entries;
}

// Two passes: an exact match beats a case-insensitive one. With "Foo" stored before "FOO", looking
// up "FOO" returns "FOO"; within a pass the first entry in physical order wins.
std::optional<CatalogEntry> FindTable(const std::vector<CatalogEntry>& catalog, const std::string& name) {
  for (const auto& e : catalog) {
    if (e.is_table() && e.name == name) return e;
  }
  for (const auto& e : catalog) {
    if (e.is_table() && EqualsIgnoringAsciiCase(e.name, name)) return e;
  }
  return std::nullopt;
}

}  // namespace quillark::jet
