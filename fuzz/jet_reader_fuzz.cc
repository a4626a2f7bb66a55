// Fuzz target for the Jet 4 reader: any bytes, opened as a database, must give a clean quillark::Error or a
// clean read of every table, never a crash, a hang or a runaway allocation.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/error.h"
#include "jet/database.h"

namespace {

// The input lives in an anonymous memory file, opened by its /proc path like any database file.
class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("jet_reader_fuzz", 0)) {}
  ~MemoryFile() { ::close(fd_); }
  bool Fill(const uint8_t* data, size_t size) {
    if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) return false;
    // Inputs are padded to whole pages: a partial page is refused at once and would stop the fuzzer there.
    std::vector<uint8_t> bytes(data, data + size);
    bytes.resize((size + quillark::jet::kPageSize - 1) / quillark::jet::kPageSize * quillark::jet::kPageSize,
                 0);
    return ::pwrite(fd_, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
  }
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_;
};

void Walk(const quillark::jet::Table& table) {
  auto rows = table.Rows();
  while (rows.Next()) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryFile file;
  if (!file.Fill(data, size)) return 0;
  try {
    const auto db = quillark::jet::Database::Open(file.path(), quillark::jet::OpenMode::kReadOnly);
    Walk(db.OpenTable("MSysObjects"));
    for (const auto& name : db.TableNames()) Walk(db.OpenTable(name));
  } catch (const quillark::Error&) {
    // A clean refusal is the expected outcome for most inputs.
  }
  return 0;
}
