/*
 * Implements jettool's create and load commands, reading their JSON input with nlohmann::json.
 * Create turns the whole schema into jet::TableSpec values before it makes any file, then creates
 * the tables. Load turns each row into a vector of jet::Value in the table's column order and
 * inserts it. Load reaches the database only through LoadInto, which works on a copy that is
 * renamed over the file at the end. Problems in the JSON are reported as kInvalidArgument errors
 * that name the JSON file.
 */
#include "jettool_write.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "common/error.h"
#include "jet/database.h"

namespace quillark::jettool {
namespace {

using jet::ColumnType;
using jet::Value;
using nlohmann::json;

Error BadInput(const std::string& path, const std::string& what) {
  return MakeError(ErrorKind::kInvalidArgument, path, what);
}

// A file that cannot be opened is reported as kNotFound, whatever the reason. A parse error
// carries the library's message under the JSON file's path.
json ReadJson(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw MakeError(ErrorKind::kNotFound, path, "cannot open");
  try {
    return json::parse(in);
  } catch (const json::exception& e) {
    throw BadInput(path, e.what());
  }
}

// Only these three names are accepted; anything else, including another case such as "Long", is
// rejected.
ColumnType TypeNamed(const std::string& name, const std::string& path) {
  if (name == "long") return ColumnType::kLong;
  if (name == "boolean") return ColumnType::kBoolean;
  if (name == "text") return ColumnType::kText;
  throw BadInput(path, "unknown column type \"" + name + "\" (long, boolean or text)");
}

// null fits every column. Otherwise the JSON kind must match the column type, so 1.5 or "7" for a
// long column, or 3000000000, which is outside int32_t, fall through to the error, as does any
// value for a column of another type.
Value ToValue(const json& v, const jet::Column& column, const std::string& path) {
  if (v.is_null()) return Value::Null();
  switch (column.type) {
    case ColumnType::kLong:
      if (v.is_number_integer()) {
        const int64_t x = v.get<int64_t>();
        if (x >= INT32_MIN && x <= INT32_MAX) return Value::Long(static_cast<int32_t>(x));
      }
      break;
    case ColumnType::kBoolean:
      if (v.is_boolean()) return Value::Boolean(v.get<bool>());
      break;
    case ColumnType::kText:
      if (v.is_string()) return Value::Text(v.get<std::string>());
      break;
    default:
      break;
  }
  throw BadInput(path, "column " + column.name + ": cannot take " + v.dump());
}

size_t LoadInto(const std::string& file, const std::string& table_name, const json& rows,
                const std::string& rows_json) {
  jet::Database db = jet::Database::Open(file, jet::OpenMode::kReadWrite);
  jet::Table table = db.OpenTable(table_name);
  const auto& columns = table.columns();
  size_t count = 0;
  // count is both the number of rows inserted so far and the zero-based index of the current row
  // in error messages.
  for (const json& row : rows) {
    std::vector<Value> values(columns.size());
    if (row.is_array()) {
      if (row.size() != columns.size()) {
        throw BadInput(rows_json, "row " + std::to_string(count) + ": " + std::to_string(row.size()) +
                                      " values for " + std::to_string(columns.size()) + " columns");
      }
      for (size_t i = 0; i < columns.size(); ++i) values[i] = ToValue(row[i], columns[i], rows_json);
    } else if (row.is_object()) {
      for (const auto& [name, v] : row.items()) {
        auto it = std::find_if(columns.begin(), columns.end(),
                               [&](const jet::Column& c) { return c.name == name; });
        if (it == columns.end())
          throw BadInput(rows_json, "row " + std::to_string(count) + ": no column " + name);
        values[it - columns.begin()] = ToValue(v, *it, rows_json);
      }
    } else {
      throw BadInput(rows_json, "row " + std::to_string(count) + " is neither an array nor an object");
    }
    table.Insert(values);
    ++count;
  }
  // The copy is synced only after the last insert. Anything thrown before this leaves the copy
  // behind for Load to remove.
  db.page_file().Sync();
  return count;
}

}  // namespace

int Create(const std::string& file, const std::string& schema_json) {
  const json schema = ReadJson(schema_json);
  std::vector<jet::TableSpec> specs;
  try {
    // at throws a json exception for a missing key or a wrong type, and the catch below turns it
    // into BadInput. "size" defaults to 0, and "primaryKey" is optional.
    for (const json& t : schema.at("tables")) {
      jet::TableSpec spec;
      spec.name = t.at("name").get<std::string>();
      for (const json& c : t.at("columns")) {
        spec.columns.push_back({c.at("name").get<std::string>(), TypeNamed(c.at("type").get<std::string>(), schema_json),
                                c.value<uint16_t>("size", 0)});
      }
      if (t.contains("primaryKey")) {
        spec.primary_key = jet::PrimaryKeySpec{t["primaryKey"].at("name").get<std::string>(),
                                               t["primaryKey"].at("column").get<std::string>()};
      }
      specs.push_back(std::move(spec));
    }
  } catch (const json::exception& e) {
    throw BadInput(schema_json, e.what());
  }
  // Held in an optional so that reset can close the database before the file is removed.
  std::optional<jet::Database> db = jet::Database::Create(file);
  try {
    for (const auto& spec : specs) db->CreateTable(spec);
    db->page_file().Sync();
  } catch (...) {
    db.reset();
    std::error_code ec;
    // Removal errors go into ec and are ignored, so the original exception is the one rethrown.
    std::filesystem::remove(file, ec);
    throw;
  }
  return 0;
}

int Load(const std::string& file, const std::string& table_name, const std::string& rows_json) {
  const json rows = ReadJson(rows_json);
  if (!rows.is_array()) throw BadInput(rows_json, "not an array of rows");
  // The rows go into a copy that replaces the file only when all of them are in, so a failure leaves the
  // file as it was.
  const std::string copy = file + ".loading";
  std::error_code ec;
  // overwrite_existing replaces a leftover FILE.loading. A missing source maps to kNotFound, and
  // any other failure maps to kIo.
  if (!std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing, ec)) {
    throw MakeError(ec == std::errc::no_such_file_or_directory ? ErrorKind::kNotFound : ErrorKind::kIo, file,
                    "cannot copy to " + copy + ": " + ec.message());
  }
  size_t count = 0;
  try {
    count = LoadInto(copy, table_name, rows, rows_json);
    // The rename replaces the original only after every row has been inserted and synced.
    std::filesystem::rename(copy, file, ec);
    if (ec) throw MakeError(ErrorKind::kIo, file, "cannot replace with " + copy + ": " + ec.message());
  } catch (const Error& e) {
    std::filesystem::remove(copy, ec);
    // Messages name the file the user gave, not the copy.
    const std::string what = e.what();
    // rfind(copy, 0) == 0 tests whether the message starts with the copy's path; if so,
    // "a.mdb.loading: ..." becomes "a.mdb: ...". The error kind is kept.
    throw Error(e.kind(), what.rfind(copy, 0) == 0 ? file + what.substr(copy.size()) : what);
  } catch (...) {
    std::filesystem::remove(copy, ec);
    throw;
  }
  // The row count is printed only after the rename has succeeded.
  std::cout << count << " rows\n";
  return 0;
}

}  // namespace quillark::jettool
