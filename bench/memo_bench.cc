// Times trace lines written through the window's log into the real log memo: the program's window in debug
// mode on the X display named by DISPLAY (run it under xvfb-run on a machine without one), driven by the real
// message loop. A timer's handler writes N lines (default 5,000,000) of the merge trace's shape in chunks,
// one chunk a tick, and paints the window before each chunk. Each chunk and each paint is timed on its own,
// so a cost that grows with what the memo holds shows as a falling rate or a growing paint. Last it prints
// the resident memory against the size of the text.
//
// Usage: memo_bench [lines] [chunk]
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fltk/fltk_backend.h"
#include "platform/sys/sysutils.h"
#include "platform/sys/win_path.h"
#include "platform/vcl/timer.h"
#include "window/main.h"

namespace fs = std::filesystem;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Resident memory of this process in MiB.
double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

}  // namespace

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 5000000;
  const long chunk = argc > 2 ? std::atol(argv[2]) : 500000;
  std::string pattern = (fs::temp_directory_path() / "quillark-memo-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  fs::current_path(root);
  setenv("QUILLARK_DRIVES", ("C=" + root.string()).c_str(), 1);
  quillark::ReloadDriveTable();

  if (!quillark::fltk::FltkBackend::OpenDisplay()) {
    std::fprintf(stderr, "memo_bench: no X display; run it under xvfb-run\n");
    return 2;
  }
  quillark::fltk::FltkBackend backend;
  quillark::SetBackend(&backend);
  char name[] = "quillark.exe", debug[] = "/d";
  char* args[] = {name, debug};
  quillark::SetCommandLine(2, args);
  quillark::Application->Initialize();
  quillark::Application->CreateForm(quillark::Form1);
  quillark::TForm1& form = *quillark::Form1;
  form.Timer1.SetEnabled(false);  // no start-up sequence
  form.SetTransparentColor(false);

  const double base_mib = ResidentMiB();
  size_t text_bytes = 0;
  long done = 0;
  double writing = 0;
  auto all = std::chrono::steady_clock::now();
  std::printf("%10s %12s %12s\n", "lines", "lines/s", "paint ms");
  quillark::TTimer ticks(nullptr, "ticks");
  ticks.SetInterval(100);  // the window is mapped by the first tick
  ticks.SetOnTimer([&](quillark::TObject*) {
    // The paint of what the last chunk changed, as the loop does when it next idles (overdue ticks follow
    // each other without one).
    auto paint_start = std::chrono::steady_clock::now();
    backend.FlushNow();
    const double paint = Seconds(paint_start);
    if (done >= n) {
      std::printf("%10s %12s %12.1f\n", "", "", paint * 1000);
      ticks.SetEnabled(false);
      form.Close();
      return;
    }
    const long upto = std::min(n, done + chunk);
    auto start = std::chrono::steady_clock::now();
    for (long i = done; i < upto; ++i) {
      // The shape of the merge's comparison lines: "key : key".
      std::string line = std::to_string(100000 + i % 900000) + " : " + std::to_string(4950 - i % 4950);
      text_bytes += line.size();
      form.info(2, line);
    }
    const double write = Seconds(start);
    writing += write;
    std::printf("%10ld %12.0f %12.1f\n", upto, static_cast<double>(upto - done) / write, paint * 1000);
    std::fflush(stdout);
    done = upto;
  });
  quillark::Application->Run();
  const double total = Seconds(all);
  std::printf(
      "%ld lines: %.0f lines/s written, %.0f lines/s with the paints; text %.1f MiB, memory grew "
      "by %.1f MiB\n",
      n, static_cast<double>(n) / writing, static_cast<double>(n) / total,
      static_cast<double>(text_bytes) / (1 << 20), ResidentMiB() - base_mib);

  quillark::Application->DestroyForms();
  quillark::SetBackend(nullptr);
  fs::current_path(root.parent_path());
  fs::remove_all(root);
  return 0;
}
