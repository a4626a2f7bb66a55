// Feeds arbitrary bytes to the ZIP reader as an archive file: validity test, directory, names, and extraction
// of every entry into a scratch folder. Any failure must be a quillark::Error; a crash, a sanitizer report or
// a file written outside the destination folder stops the run.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/error.h"
#include "platform/sys/win_path.h"
#include "platform/zip/zip_file.h"
#include "platform/zip/zip_reader.h"

namespace {

namespace fs = std::filesystem;

// Entries that declare more than this are listed but not extracted, to keep each run short.
constexpr uint64_t kMaxExtractedSize = 1 << 20;

fs::path g_root;  // drive C:, holding the archive a.zip and the destination folder out

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string templ = (fs::temp_directory_path() / "quillark-zip-fuzz-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) abort();
  g_root = fs::canonical(templ);
  setenv("QUILLARK_DRIVES", ("C=" + g_root.string()).c_str(), 1);
  quillark::ReloadDriveTable();
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_root, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path archive = g_root / "a.zip";
  const fs::path out = g_root / "out";
  {
    std::ofstream file(archive, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fs::create_directories(out);

  try {
    if (quillark::TZipFile::IsValid("C:\\a.zip")) {
      // The core tells the declared sizes, which the facade does not show.
      quillark::zip::ZipReader reader;
      reader.Open(archive.string(), "a.zip");
      quillark::TZipFile zip;
      zip.Open("C:\\a.zip", quillark::TZipMode::zmRead);
      const auto& entries = reader.entries();
      if (zip.FileNames().size() != entries.size()) abort();
      for (size_t i = 0; i < entries.size(); ++i) {
        bool small = true;  // Extract takes the first entry of a name, so every entry of the name counts
        for (const auto& e : entries) {
          if (e.name == entries[i].name && e.uncompressed_size > kMaxExtractedSize) small = false;
        }
        if (!small) continue;
        try {
          zip.Extract(entries[i].name, "C:\\out\\", true);
        } catch (const quillark::Error&) {
          // A damaged or refused entry; the rest are still tried.
        }
      }
      zip.Close();
    }
  } catch (const quillark::Error&) {
  }

  // Nothing may appear beside the archive and the destination.
  for (const auto& item : fs::directory_iterator(g_root)) {
    const fs::path name = item.path().filename();
    if (name != "a.zip" && name != "out") {
      std::fprintf(stderr, "written outside the destination: %s\n", item.path().c_str());
      abort();
    }
  }
  std::error_code ec;
  fs::remove_all(out, ec);
  return 0;
}
