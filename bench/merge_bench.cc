// Times CopyMdb over a previous database and a package database of N rows each (default 20000), in normal
// mode (trace lines dropped). The package takes over the upper half of the previous keys, deletes every tenth
// of them and adds N/2 new keys; info_producent holds a few producers. Prints the build and merge times, the
// peak memory of the process and the size of the destination.
//
// Usage: merge_bench [rows] [full]
//   full: every column of Dodatki holds text of a real package's length (about 3 times the bytes per row)
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "jet/database.h"
#include "platform/sys/sysutils.h"
#include "platform/sys/win_path.h"
#include "platform/vcl/fake_backend.h"
#include "window/main.h"

namespace fs = std::filesystem;
using quillark::jet::Value;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Peak resident memory of the process so far, in MiB.
double PeakMiB() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Fills Dodatki with ids [first, first + count), and info_producent with `producers` rows.
void Fill(const std::string& host, int first, int count, int producers, bool with_deletes, bool full) {
  quillark::jet::Database db = quillark::jet::Database::Open(host, quillark::jet::OpenMode::kReadWrite);
  quillark::jet::Table p = db.OpenTable("info_producent");
  for (int i = 0; i < producers; ++i) {
    std::vector<Value> row(9);
    row[0] = Value::Text("Producent " + std::to_string(i));
    row[1] = Value::Text("Nazwa " + std::to_string(i));
    p.Insert(row);
  }
  quillark::jet::Table d = db.OpenTable("Dodatki");
  for (int id = first; id < first + count; ++id) {
    std::vector<Value> row(27);
    row[0] = Value::Long(id);
    row[1] = Value::Text("Producent");
    row[4] = Value::Text(with_deletes && id % 10 == 0 ? "DELETE" : "Model " + std::to_string(id));
    row[7] = Value::Boolean(id % 2 == 0);
    row[12] = Value::Text(std::string(120, 'o'));
    row[23] = Value::Text("120");
    if (full) {
      const std::string n = std::to_string(id);
      for (int c : {2, 3, 9, 16, 18, 19, 20, 21, 22, 24, 25}) row[c] = Value::Text("Dąb naturalny " + n);
      for (int c : {5, 6, 10, 13, 14, 15}) row[c] = Value::Text("VB-" + n + ".dwg");
      row[8] = Value::Text("W");
      row[11] = Value::Text("720");
      row[17] = Value::Text("Dąb naturalny, olejowany, front lakierowany na wysoki połysk, uchwyt aluminiowy " + n);
      row[26] = Value::Text("standard");
    }
    d.Insert(row);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
  const bool full = argc > 2 && std::string(argv[2]) == "full";
  std::string pattern = (fs::temp_directory_path() / "quillark-merge-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  fs::create_directory(root / "work");
  fs::create_directory(root / "pkg");
  fs::current_path(root / "work");
  setenv("QUILLARK_DRIVES", ("C=" + root.string()).c_str(), 1);
  quillark::ReloadDriveTable();

  quillark::FakeBackend backend;
  backend.SetScreenSize(1366, 768);
  quillark::SetBackend(&backend);
  char name[] = "quillark.exe";
  char* args[] = {name};
  quillark::SetCommandLine(1, args);
  quillark::Application->Initialize();
  quillark::Application->CreateForm(quillark::Form1);
  quillark::TForm1& form = *quillark::Form1;

  const std::string nw = "C:\\pkg\\dodatki_new.mdb", od = "C:\\pkg\\dodatki_old.mdb", dn = "C:\\pkg\\dodatki.mdb";
  auto start = std::chrono::steady_clock::now();
  form.MDBCreate(od);
  form.MDBCreate(nw);
  Fill((root / "pkg/dodatki_old.mdb").string(), 1, n, 20, false, full);
  Fill((root / "pkg/dodatki_new.mdb").string(), n / 2 + 1, n, 20, true, full);
  std::printf("build: %d + %d rows in %.2f s, peak memory %.1f MiB\n", n, n, Seconds(start), PeakMiB());

  start = std::chrono::steady_clock::now();
  const bool ok = form.CopyMdb(nw, od, dn);
  const double merge = Seconds(start);
  std::printf("CopyMdb: %s in %.2f s\n", ok ? "ok" : form.InfoLabel.Caption().c_str(), merge);
  std::error_code ec;
  const auto size = fs::file_size(root / "pkg/dodatki.mdb", ec);
  std::printf("peak memory %.1f MiB; destination %.1f MiB\n", PeakMiB(), ec ? 0.0 : static_cast<double>(size) / 1048576.0);

  quillark::Application->DestroyForms();
  quillark::SetBackend(nullptr);
  fs::current_path(root.parent_path());
  fs::remove_all(root);
  return ok ? 0 : 1;
}
