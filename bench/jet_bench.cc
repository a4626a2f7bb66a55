// Writing and reading an add-on database of 100 000 rows with the Jet engine, beside mdb-export reading the
// same file. Prints rows per second for each; run by hand, never by the tests.
//
//   jet_bench [ROWS] [FOLDER]     defaults: 100000 rows, the system temporary folder
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "jet/database.h"

namespace {

using quillark::jet::ColumnType;
using quillark::jet::Database;
using quillark::jet::OpenMode;
using quillark::jet::PrimaryKeySpec;
using quillark::jet::TableSpec;
using quillark::jet::Value;
using Clock = std::chrono::steady_clock;

// Wall time from `since` to now in seconds, on the steady clock so that changes to the system
// clock do not move it.
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// A long ID primary key and 25 text columns with their maximum lengths, plus one Boolean column,
// 27 in all, in the order Row fills them.
TableSpec Dodatki() {
  TableSpec spec{"Dodatki", {{"ID", ColumnType::kLong, 0}}, PrimaryKeySpec{"Primary", "ID"}};
  const std::pair<const char*, uint16_t> text[] = {
      {"Producent", 30}, {"Grupa", 30},  {"Typ", 30},   {"Nazwa", 100}, {"JPG", 30},          {"Kod_Producenta", 30},
      {"Kod_Wstawiania", 3}, {"Kolor", 30}, {"DWG", 30}, {"Wysokosc", 10}, {"Opis_Produktu", 255}, {"Kod_Dodatku1", 30},
      {"Kod_Dodatku2", 30}, {"Kod_Dodatku3", 30}, {"Kod_Dodatku4", 30}, {"Opis_Koloru", 255}, {"cena", 50},
      {"vat", 50}, {"marza", 50}, {"upust", 50}, {"kolorystyka", 50}, {"wymiar X", 50}, {"wymiar Y", 50},
      {"wymiar Z", 50}, {"typ_standardowy", 250}};
  for (const auto& [name, size] : text) {
    // The size is 7 only once, after ID and the first six text columns, so Dodatek_wst lands at
    // index 7, before Kod_Wstawiania.
    if (spec.columns.size() == 7) spec.columns.push_back({"Dodatek_wst", ColumnType::kBoolean, 0});
    spec.columns.push_back({name, ColumnType::kText, size});
  }
  return spec;
}

// A row of the length a real package holds: short codes, a name, a description of a few dozen characters.
std::vector<Value> Row(int32_t id) {
  const std::string n = std::to_string(id);
  // Values in column order: index 7 is the Boolean, true for even ids; index 8 is the
  // three-character Kod_Wstawiania.
  std::vector<Value> row = {Value::Long(id), Value::Text("Velbrook"), Value::Text("Szafki"), Value::Text("Wisząca"),
                            Value::Text("Szafka ścienna " + n), Value::Text("s" + n + ".jpg"), Value::Text("VB-" + n),
                            Value::Boolean(id % 2 == 0), Value::Text("W"), Value::Text("Dąb naturalny"),
                            Value::Text("s" + n + ".dwg"), Value::Text("720"),
                            Value::Text("Szafka wisząca z drzwiczkami, front lakierowany, uchwyt aluminiowy")};
  // Kod_Dodatku1 to Kod_Dodatku4, at indexes 13 to 16.
  for (int i = 0; i < 4; ++i) row.push_back(Value::Text("K" + n + "-" + std::to_string(i)));
  row.push_back(Value::Text("Dąb naturalny, olejowany"));
  // Eight short texts for cena through wymiar Z, at indexes 18 to 25, leaving typ_standardowy last
  // at 26.
  for (const char* s : {"1299.00", "23", "30", "5", "jasna", "600", "320", "720"}) row.push_back(Value::Text(s));
  row.push_back(Value::Text("standard"));
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::filesystem::path folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
  const std::string path = (folder / "jet_bench.mdb").string();
  // Create starts from no file, so a file left by an earlier run does not count.
  std::filesystem::remove(path);
  try {
    auto start = Clock::now();
    {
      // The database lives in this block, so its destructor runs inside the timed span and the
      // file is let go before it is read.
      Database db = Database::Create(path);
      db.CreateTable(Dodatki());
      // Each key from 0 to rows-1 is inserted once; with 6 rows, i = 0..5 gives 0, 5, 1, 4, 2, 3.
      auto table = db.OpenTable("Dodatki");
      // Keys in the order a merge meets them: mostly ascending, with the middle of the range filled later.
      for (int32_t i = 0; i < rows; ++i) table.Insert(Row(i % 2 == 0 ? i / 2 : rows - 1 - i / 2));
    }
    const double write = Seconds(start);

    start = Clock::now();
    // Counted rather than assumed, so a cursor that stops early shows in the printed row count.
    size_t read = 0;
    {
      const Database db = Database::Open(path, OpenMode::kReadOnly);
      auto cursor = db.OpenTable("Dodatki").Rows();
      while (cursor.Next()) ++read;
    }
    const double ours = Seconds(start);

    start = Clock::now();
    // Output is thrown away; the timing includes starting the shell.
    const std::string command = "mdb-export '" + path + "' Dodatki > /dev/null";
    const int status = std::system(command.c_str());
    const double theirs = Seconds(start);

    std::printf("rows: %d, file: %.1f MiB\n", rows, std::filesystem::file_size(path) / 1048576.0);
    std::printf("write (create, insert with primary key): %8.2f s %10.0f rows/s\n", write, rows / write);
    std::printf("read (our cursor, %zu rows):             %8.2f s %10.0f rows/s\n", read, ours, read / ours);
    if (status == 0) {
      // mdb-export's rate uses the inserted row count, since its output is not counted.
      std::printf("mdb-export of the same file:              %8.2f s %10.0f rows/s\n", theirs, rows / theirs);
    } else {
      std::printf("mdb-export failed (status %d)\n", status);
    }
  } catch (const std::exception& e) {
    std::cerr << "jet_bench: " << e.what() << "\n";
    return 2;
  }
  // Reached only without an exception; the error path returns 2 and leaves the file.
  std::filesystem::remove(path);
  return 0;
}
