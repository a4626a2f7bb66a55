// The reading core of TZipFile, on host paths: finds the end record, reads the central directory and extracts
// one entry to a host file. The layouts it reads are in zip_format.h.
//
// Every offset, size and count taken from the archive is checked against the file before it is used. Messages
// are "context: what" with the context the caller names the archive by, then the entry ("entry
// \"a\\b.txt\"").
#ifndef QUILLARK_PLATFORM_ZIP_ZIP_READER_H_
#define QUILLARK_PLATFORM_ZIP_ZIP_READER_H_

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillark::zip {

struct Entry {
  std::string name;  // as stored, decoded to UTF-8
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;
  uint64_t local_header_offset = 0;
};

class Inflater;

class ZipReader {
 public:
  ZipReader();
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // True when the file holds an end record within its last kEndSearchSize bytes (zip_format.h), as ZIP
  // readers look for it: whatever follows the record and its comment there is tolerated (an archive appended
  // to the installer is copied out together with the filler bytes after it). Raises Error(kIo) when the file
  // cannot be opened or read, or is no regular file.
  static bool HasEndRecord(const std::string& host_path, const std::string& context);

  // Opens the archive and reads its central directory; the file stays open until Close. Raises kIo as above,
  // kCorrupt for a missing end record, a damaged directory or entries whose data overlap (two entries sharing
  // one local header, which would let a small archive write without end), kUnsupported for a multi-part
  // archive. On an error the reader is left closed.
  void Open(const std::string& host_path, const std::string& context);
  // Flushes what ExtractTo wrote since Open to the disk (failures ignored) and releases the archive; safe
  // when nothing is open.
  void Close();
  bool is_open() const { return fd_ >= 0; }

  // The entries in central-directory order. Empty when closed.
  const std::vector<Entry>& entries() const { return entries_; }

  // Writes entry `index` to `host_target`, creating missing parent folders. The data go to a temporary file
  // in the target's folder, which replaces the target only once its size and CRC-32 match the directory, and
  // only when no other process holds the target open (Error kIo); on any failure it is removed and an
  // existing target is untouched. The first entry written into a folder removes the temporary files there
  // that writers which no longer run left behind. An entry whose data, as its local header places them, run
  // into the next entry's local header raises kCorrupt. `display_target` names the target in messages.
  // REQUIRES: is_open(), index < entries().size().
  void ExtractTo(size_t index, const std::string& host_target, const std::string& display_target);

 private:
  // The `n` bytes of the archive at `offset`, from the buffer, read into it first when it does not hold
  // them. Valid until the next call. REQUIRES: n at most the buffer's size, offset + n <= data_limit_.
  const uint8_t* Window(uint64_t offset, size_t n);
  std::string EntryContext(const Entry& e) const;
  // A descriptor of host folder `folder`, made with its parents when missing and, the first time since Open,
  // cleared of leftover temporary files. Raises kIo under `context`, naming the folder as `display_folder`.
  int FolderFd(const std::string& folder, const std::string& context, const std::string& display_folder);
  void CloseFolders();

  int fd_ = -1;
  uint64_t file_size_ = 0;
  uint64_t data_limit_ = 0;  // where the central directory starts; entry data lie before it
  std::vector<uint64_t> data_ends_;  // per entry: the next local header in the file, or data_limit_
  std::unordered_set<std::string> known_folders_;  // host folders found or made since Open, cleared of leftovers
  std::unordered_map<std::string, int> folder_fds_;  // some of them, open (O_PATH)
  std::string context_;
  std::vector<Entry> entries_;
  std::vector<uint8_t> in_buf_;  // window_size_ bytes of the archive from window_pos_
  uint64_t window_pos_ = 0;
  size_t window_size_ = 0;
  std::vector<uint8_t> out_buf_;
  std::unique_ptr<Inflater> inflater_;     // made at the first Deflate entry
  std::map<dev_t, std::string> written_;   // one of those folders per file system, flushed by Close
};

// The folder and file parts of an entry name, split at "/" and "\"; empty parts (doubled separators) dropped.
// A name ending in a separator is a folder entry: `is_folder` is set. Raises Error(kInvalidArgument) under
// `context` for a name that could reach outside the destination: empty, absolute ("/x", "\x", "\\server\x"),
// with a ":" (a drive, "C:x"), a control character, or a part made of dots and blanks only ("..", ". .").
struct EntryPath {
  std::vector<std::string> parts;
  bool is_folder = false;
};
EntryPath SplitEntryName(const std::string& name, const std::string& context);

// Creates `host_folder` and every missing folder above it. Raises Error(kIo) under `context`, naming the
// folder as `display`, on failure.
void MakeFolders(const std::string& host_folder, const std::string& context, const std::string& display);

}  // namespace quillark::zip

#endif  // QUILLARK_PLATFORM_ZIP_ZIP_READER_H_
