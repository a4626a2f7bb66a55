// Extraction speed of TZipFile beside `unzip -q` on one generated archive of about 200 MB in 10,000 entries,
// Deflate, names in ten folders. Both extract into fresh folders from a warm page cache; the best of a few
// rounds of each is reported, with their ratio.
//
//   zip_bench [rounds]     (default 3)
#include <stdlib.h>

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

constexpr int kEntries = 10000;
constexpr size_t kMeanSize = 20 * 1000;  // 10,000 x 20 kB = 200 MB

// Half random bytes (pictures, already compressed) and half text (model files), so Deflate does real work.
std::vector<quillark::zip::testing::ZipEntrySpec> MakeEntries(uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<size_t> size_of(kMeanSize / 10, kMeanSize * 19 / 10);
  std::vector<quillark::zip::testing::ZipEntrySpec> entries;
  entries.reserve(kEntries);
  for (int i = 0; i < kEntries; ++i) {
    const size_t size = size_of(rng);
    std::string data;
    data.reserve(size);
    while (data.size() < size / 2) data += static_cast<char>(rng());
    for (size_t k = 0; data.size() < size; ++k) data += "v " + std::to_string(rng() % 1000) + " 0.5 1.0\n";
    data.resize(size);
    char name[64];
    std::snprintf(name, sizeof name, "pkg/f%d/model_%05d.bin", i % 10, i);
    entries.push_back({name, std::move(data)});
  }
  return entries;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

size_t CountFiles(const fs::path& folder) {
  size_t n = 0;
  for (const auto& item : fs::recursive_directory_iterator(folder)) n += item.is_regular_file();
  return n;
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

  int status = 0;
  try {
    std::printf("generating %d entries (seed %u) ...\n", kEntries, seed);
    const fs::path archive = root / "bench.zip";
    {
      const auto entries = MakeEntries(seed);
      std::ofstream(archive, std::ios::binary) << quillark::zip::testing::BuildZip(entries).bytes;
    }
    std::printf("archive: %.1f MB\n", static_cast<double>(fs::file_size(archive)) / 1e6);

    const bool have_unzip = std::system("command -v unzip >/dev/null 2>&1") == 0;
    double best_ours = 1e300, best_unzip = 1e300;
    for (int r = 0; r < rounds; ++r) {
      const fs::path ours = root / "ours";
      fs::remove_all(ours);
      auto start = Clock::now();
      {
        quillark::TZipFile zip;
        zip.Open("C:\\bench.zip", quillark::TZipMode::zmRead);
        for (const std::string& name : zip.FileNames()) zip.Extract(name, "C:\\ours\\", true);
        zip.Close();
      }
      best_ours = std::min(best_ours, Seconds(Clock::now() - start));
      if (CountFiles(ours) != kEntries) throw std::runtime_error("our extraction is missing files");

      if (!have_unzip) continue;
      const fs::path theirs = root / "unzip";
      fs::remove_all(theirs);
      const std::string command = "unzip -q -o '" + archive.string() + "' -d '" + theirs.string() + "'";
      start = Clock::now();
      const int rc = std::system(command.c_str());
      best_unzip = std::min(best_unzip, Seconds(Clock::now() - start));
      if (rc != 0 || CountFiles(theirs) != kEntries) throw std::runtime_error("unzip failed");
    }
    std::printf("TZipFile: %.3f s (best of %d)\n", best_ours, rounds);
    if (have_unzip) {
      std::printf("unzip -q: %.3f s (best of %d)\n", best_unzip, rounds);
      std::printf("ratio TZipFile / unzip: %.2f\n", best_ours / best_unzip);
    } else {
      std::printf("unzip not found: no comparison\n");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zip_bench: %s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return status;
}
