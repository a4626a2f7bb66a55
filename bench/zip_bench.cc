// Extraction speed of TZipFile beside `unzip -q` and, when installed, `bsdtar -xf`, side by side in one run,
// on two generated archives:
//   large  10,000 entries of 2 to 38 kB, 200 MB of data in a 121 MB archive, in ten folders: half random
//          bytes (pictures, already compressed), half text (model files);
//   tiny   20,000 entries of 10 to 200 bytes of text in ten folders: the many small files of a package, where
//          the time goes to finding entries and making files rather than to Deflate.
// All Deflate. Each tool extracts into a fresh folder from a warm page cache; the best wall and processor
// times of a few rounds of each are reported, with the ratios. Run it with TMPDIR on a tmpfs (/dev/shm) to
// time the extraction, not a disk.
//
//   zip_bench [rounds]     (default 3)
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/error.h"
#include "platform/sys/win_path.h"
#include "platform/zip/zip_file.h"
#include "tests/platform/zip/zip_builder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct ArchiveCase {
  const char* name;
  int entries;
  size_t min_size, max_size;
  double random_share;  // of each entry's bytes, the rest is text
};

constexpr ArchiveCase kCases[] = {
    {"large", 10000, 2000, 38000, 0.5},  // 10,000 x 20 kB on average = 200 MB
    {"tiny", 20000, 10, 200, 0.0},
};

std::vector<quillark::zip::testing::ZipEntrySpec> MakeEntries(const ArchiveCase& c, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<size_t> size_of(c.min_size, c.max_size);
  std::vector<quillark::zip::testing::ZipEntrySpec> entries;
  entries.reserve(c.entries);
  for (int i = 0; i < c.entries; ++i) {
    const size_t size = size_of(rng);
    std::string data;
    data.reserve(size);
    while (data.size() < size * c.random_share) data += static_cast<char>(rng());
    for (size_t k = 0; data.size() < size; ++k) data += "v " + std::to_string(rng() % 1000) + " 0.5 1.0\n";
    data.resize(size);
    char name[64];
    std::snprintf(name, sizeof name, "pkg/f%d/model_%05d.bin", i % 10, i);
    entries.push_back({name, std::move(data)});
  }
  return entries;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Processor time (user and system) of this process or of its finished children, in seconds.
double CpuSeconds(int who) {
  struct rusage u;
  getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The best wall time and the best processor time of a tool over the rounds. The processor time says less
// about what a user waits for, but is less moved by other work on a busy machine.
struct Best {
  double wall = 1e300;
  double cpu = 1e300;
  void Add(double w, double c) {
    wall = std::min(wall, w);
    cpu = std::min(cpu, c);
  }
};

size_t CountFiles(const fs::path& folder) {
  size_t n = 0;
  for (const auto& item : fs::recursive_directory_iterator(folder)) n += item.is_regular_file();
  return n;
}

// Runs `command` and adds its times to `best`; throws when it fails or leaves other than `files` files in
// `out`.
void TimeCommand(const std::string& command, const fs::path& out, int files, Best& best) {
  fs::remove_all(out);
  fs::create_directories(out);
  const double cpu = CpuSeconds(RUSAGE_CHILDREN);
  const auto start = Clock::now();
  const int rc = std::system(command.c_str());
  best.Add(Seconds(Clock::now() - start), CpuSeconds(RUSAGE_CHILDREN) - cpu);
  if (rc != 0 || CountFiles(out) != static_cast<size_t>(files)) throw std::runtime_error(command + " failed");
}

void Report(const char* tool, const Best& best, const Best& ours) {
  std::printf("  %-9s wall %.3f s, cpu %.3f s;  TZipFile / %s: wall %.2f, cpu %.2f\n", tool, best.wall,
              best.cpu, tool, ours.wall / best.wall, ours.cpu / best.cpu);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const uint32_t seed = 20240611;
  std::string templ = (fs::temp_directory_path() / "quillark-zip-bench-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path root = fs::canonical(templ);
  setenv("QUILLARK_DRIVES", ("C=" + root.string()).c_str(), 1);
  quillark::ReloadDriveTable();
  const bool have_unzip = std::system("command -v unzip >/dev/null 2>&1") == 0;
  const bool have_bsdtar = std::system("command -v bsdtar >/dev/null 2>&1") == 0;
  std::printf("folder: %s\n", root.c_str());

  int status = 0;
  try {
    for (const ArchiveCase& c : kCases) {
      const fs::path archive = root / (std::string(c.name) + ".zip");
      {
        const auto entries = MakeEntries(c, seed);
        std::ofstream(archive, std::ios::binary) << quillark::zip::testing::BuildZip(entries).bytes;
      }
      std::printf("\n%s: %d entries (seed %u), archive %.1f MB\n", c.name, c.entries, seed,
                  static_cast<double>(fs::file_size(archive)) / 1e6);

      Best ours, unzip, bsdtar;
      const std::string zip_name = "C:\\" + std::string(c.name) + ".zip";
      for (int r = 0; r < rounds; ++r) {
        const fs::path out = root / "ours";
        fs::remove_all(out);
        const double cpu = CpuSeconds(RUSAGE_SELF);
        const auto start = Clock::now();
        {
          quillark::TZipFile zip;
          zip.Open(zip_name, quillark::TZipMode::zmRead);
          for (const std::string& name : zip.FileNames()) zip.Extract(name, "C:\\ours\\", true);
          zip.Close();
        }
        ours.Add(Seconds(Clock::now() - start), CpuSeconds(RUSAGE_SELF) - cpu);
        if (CountFiles(out) != static_cast<size_t>(c.entries)) {
          throw std::runtime_error("our extraction is missing files");
        }
        if (have_unzip) {
          const fs::path dest = root / "unzip";
          TimeCommand("unzip -q -o '" + archive.string() + "' -d '" + dest.string() + "'", dest, c.entries,
                      unzip);
        }
        if (have_bsdtar) {
          const fs::path dest = root / "bsdtar";
          TimeCommand("bsdtar -xf '" + archive.string() + "' -C '" + dest.string() + "'", dest, c.entries,
                      bsdtar);
        }
      }
      std::printf("  TZipFile  wall %.3f s, cpu %.3f s (best of %d)\n", ours.wall, ours.cpu, rounds);
      if (have_unzip) Report("unzip -q", unzip, ours);
      if (have_bsdtar) Report("bsdtar", bsdtar, ours);
      fs::remove(archive);
    }
    if (!have_unzip) std::printf("unzip not found: no comparison\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zip_bench: %s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return status;
}
