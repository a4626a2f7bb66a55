#include "platform/zip/zip_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "common/coding.h"
#include "common/error.h"
#include "common/utf.h"
#include "platform/zip/cp852.h"
#include "platform/zip/temp_file.h"
#include "platform/zip/zip_format.h"

namespace quillark::zip {
namespace {

constexpr size_t kBufferSize = 256 * 1024;
// Folders held open for the *at calls at a time.
constexpr size_t kMaxOpenFolders = 64;

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

Error IoError(const std::string& context, const std::string& what, int err) {
  return MakeError(ErrorKind::kIo, context, what + ": " + std::strerror(err));
}

// An open file descriptor, closed on every path out.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Opens a regular file for reading and returns it with its size.
Fd OpenForReading(const std::string& host_path, const std::string& context, uint64_t& size) {
  Fd fd(::open(host_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw IoError(context, "cannot open", errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) throw IoError(context, "cannot open", errno);
  if (!S_ISREG(st.st_mode)) throw MakeError(ErrorKind::kIo, context, "cannot open: not a file");
  size = static_cast<uint64_t>(st.st_size);
  return fd;
}

void ReadFully(int fd, uint64_t offset, size_t n, uint8_t* dst, const std::string& context) {
  while (n > 0) {
    const ssize_t got = ::pread(fd, dst, n, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw IoError(context, "read failed", errno);
    }
    if (got == 0) throw MakeError(ErrorKind::kIo, context, "read failed: file shrank while open");
    dst += got;
    offset += static_cast<uint64_t>(got);
    n -= static_cast<size_t>(got);
  }
}

// Where the central directory lies, as the end records say, or what is wrong with them.
struct DirectoryLocation {
  uint64_t offset = 0;
  uint64_t size = 0;
  uint64_t entries = 0;
  uint64_t limit = 0;  // the first byte after the directory's room: the zip64 end record or the end record
  std::optional<ErrorKind> problem_kind;
  std::string problem;
};

DirectoryLocation Problem(ErrorKind kind, const std::string& what) {
  DirectoryLocation loc;
  loc.problem_kind = kind;
  loc.problem = what;
  return loc;
}

// Reads the end record at `end_pos` (its bytes in `end`) and the zip64 records it points to.
DirectoryLocation LocateDirectory(int fd, uint64_t end_pos, const uint8_t* end, const std::string& context) {
  uint64_t disk = DecodeFixed16LE(end + kEndDisk);
  uint64_t directory_disk = DecodeFixed16LE(end + kEndDirectoryDisk);
  uint64_t entries_on_disk = DecodeFixed16LE(end + kEndEntriesOnDisk);
  DirectoryLocation loc;
  loc.entries = DecodeFixed16LE(end + kEndEntries);
  loc.size = DecodeFixed32LE(end + kEndDirectorySize);
  loc.offset = DecodeFixed32LE(end + kEndDirectoryOffset);
  loc.limit = end_pos;

  if (end_pos >= kZip64LocatorSize) {
    uint8_t locator[kZip64LocatorSize];
    const uint64_t locator_pos = end_pos - kZip64LocatorSize;
    ReadFully(fd, locator_pos, sizeof locator, locator, context);
    if (DecodeFixed32LE(locator) == kZip64LocatorSignature) {
      const uint64_t record_pos = DecodeFixed64LE(locator + kLocatorRecordOffset);
      if (DecodeFixed32LE(locator + kLocatorRecordDisk) != 0 ||
          DecodeFixed32LE(locator + kLocatorDisks) > 1) {
        return Problem(ErrorKind::kUnsupported, "multi-part archives are not supported");
      }
      if (record_pos > locator_pos || locator_pos - record_pos < kZip64EndRecordSize) {
        return Problem(ErrorKind::kCorrupt, "zip64 end record outside the archive");
      }
      uint8_t record[kZip64EndRecordSize];
      ReadFully(fd, record_pos, sizeof record, record, context);
      if (DecodeFixed32LE(record) != kZip64EndRecordSignature) {
        return Problem(ErrorKind::kCorrupt, "bad zip64 end record");
      }
      disk = DecodeFixed32LE(record + kZip64EndDisk);
      directory_disk = DecodeFixed32LE(record + kZip64EndDirectoryDisk);
      entries_on_disk = DecodeFixed64LE(record + kZip64EndEntriesOnDisk);
      loc.entries = DecodeFixed64LE(record + kZip64EndEntries);
      loc.size = DecodeFixed64LE(record + kZip64EndDirectorySize);
      loc.offset = DecodeFixed64LE(record + kZip64EndDirectoryOffset);
      loc.limit = record_pos;
    }
  }
  if (disk != 0 || directory_disk != 0 || entries_on_disk != loc.entries) {
    return Problem(ErrorKind::kUnsupported, "multi-part archives are not supported");
  }
  if (loc.offset > loc.limit) return Problem(ErrorKind::kCorrupt, "central directory outside the archive");
  if (loc.size > loc.limit - loc.offset) return Problem(ErrorKind::kCorrupt, "central directory truncated");
  return loc;
}

// Searches the last kEndSearchSize bytes of the file for the end record. Candidates are tried from the end
// backwards, and one whose comment would run past the end of the file is none; the first whose directory fits
// the file wins, so that the signature bytes turning up inside a comment or in the bytes after the archive do
// not mislead. When none fits, the last one found near the end is returned with its problem, so that a
// damaged directory is reported as such. nullopt when there is no candidate at all.
std::optional<DirectoryLocation> FindDirectory(int fd, uint64_t file_size, const std::string& context) {
  const uint64_t tail_size = std::min<uint64_t>(file_size, kEndSearchSize);
  if (tail_size < kEndRecordSize) return std::nullopt;
  const uint64_t tail_pos = file_size - tail_size;
  std::vector<uint8_t> tail(tail_size);
  ReadFully(fd, tail_pos, tail.size(), tail.data(), context);

  std::optional<DirectoryLocation> fallback;
  for (size_t i = tail.size() - kEndRecordSize + 1; i-- > 0;) {
    const uint8_t* p = tail.data() + i;
    if (DecodeFixed32LE(p) != kEndRecordSignature) continue;
    const uint64_t comment_end = i + kEndRecordSize + DecodeFixed16LE(p + kEndCommentLength);
    if (comment_end > tail.size()) continue;
    DirectoryLocation loc = LocateDirectory(fd, tail_pos + i, p, context);
    if (!loc.problem_kind) return loc;
    if (!fallback) fallback = std::move(loc);
  }
  return fallback;
}

// Takes the next 8 bytes of the zip64 extra block into `value`; false when the block is too short.
bool TakeZip64Field(const uint8_t*& p, const uint8_t* limit, uint64_t& value) {
  if (limit - p < 8) return false;
  value = DecodeFixed64LE(p);
  p += 8;
  return true;
}

// Replaces the full 32-bit fields of `e` from the zip64 block of the extra field; false when a field it needs
// is missing.
bool ApplyZip64Extra(const uint8_t* extra, size_t extra_size, uint32_t compressed32, uint32_t uncompressed32,
                     uint32_t offset32, Entry& e) {
  const uint8_t* p = extra;
  const uint8_t* end = extra + extra_size;
  while (end - p >= static_cast<ptrdiff_t>(kExtraBlockHeaderSize)) {
    const uint16_t id = DecodeFixed16LE(p);
    const uint16_t size = DecodeFixed16LE(p + 2);
    p += kExtraBlockHeaderSize;
    if (end - p < size) return false;
    if (id == kZip64ExtraId) {
      const uint8_t* q = p;
      const uint8_t* block_end = p + size;
      if (uncompressed32 == kFull32 && !TakeZip64Field(q, block_end, e.uncompressed_size)) return false;
      if (compressed32 == kFull32 && !TakeZip64Field(q, block_end, e.compressed_size)) return false;
      if (offset32 == kFull32 && !TakeZip64Field(q, block_end, e.local_header_offset)) return false;
      return true;
    }
    p += size;
  }
  return false;
}

// Refuses entries whose data overlap, seen from the central directory alone: each entry takes at least its
// local header and its compressed data from its local header offset on, and no two may share a byte. Returns,
// per entry, where the next local header in the file starts (`data_limit` after the last), the bound that
// ExtractTo holds the entry's data to once the local header gives their exact place.
std::vector<uint64_t> CheckNoOverlap(const std::vector<Entry>& entries, uint64_t data_limit,
                                     const std::string& context) {
  std::vector<size_t> order(entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return entries[a].local_header_offset < entries[b].local_header_offset;
  });
  std::vector<uint64_t> data_ends(entries.size(), data_limit);
  for (size_t k = 0; k + 1 < order.size(); ++k) {
    const Entry& e = entries[order[k]];
    const Entry& next = entries[order[k + 1]];
    const uint64_t room = next.local_header_offset - e.local_header_offset;
    if (room < kLocalHeaderSize || room - kLocalHeaderSize < e.compressed_size) {
      throw MakeError(ErrorKind::kCorrupt, context,
                      "entry " + Quote(next.name) + ": data overlap entry " + Quote(e.name));
    }
    data_ends[order[k]] = next.local_header_offset;
  }
  return data_ends;
}

std::string ParentOf(const std::string& host_path) {
  const size_t slash = host_path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host_path.substr(0, slash);
}

bool IsFolder(const std::string& host_path) {
  struct stat st;
  return ::stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// zlib's raw-Deflate state, kept from one entry to the next: a new one for each would cost an allocation
// and its set-up per entry, which tells with thousands of small entries.
class Inflater {
 public:
  Inflater() {
    if (inflateInit2(&zs_, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~Inflater() { inflateEnd(&zs_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  // The state, ready for a new entry.
  z_stream& Start() {
    inflateReset(&zs_);
    return zs_;
  }

 private:
  z_stream zs_{};
};

ZipReader::ZipReader() = default;

ZipReader::~ZipReader() { Close(); }

bool ZipReader::HasEndRecord(const std::string& host_path, const std::string& context) {
  uint64_t size = 0;
  Fd fd = OpenForReading(host_path, context, size);
  return FindDirectory(fd.get(), size, context).has_value();
}

void ZipReader::Open(const std::string& host_path, const std::string& context) {
  Close();
  uint64_t size = 0;
  Fd fd = OpenForReading(host_path, context, size);
  const std::optional<DirectoryLocation> loc = FindDirectory(fd.get(), size, context);
  if (!loc) throw MakeError(ErrorKind::kCorrupt, context, "no end-of-central-directory record");
  if (loc->problem_kind) throw MakeError(*loc->problem_kind, context, loc->problem);
  if (loc->entries > loc->size / kCentralHeaderSize) {
    throw MakeError(ErrorKind::kCorrupt, context, "central directory truncated");
  }

  // The size was checked against the file above, so this allocation is bounded by the archive.
  std::vector<uint8_t> directory(loc->size);
  ReadFully(fd.get(), loc->offset, directory.size(), directory.data(), context);

  std::vector<Entry> entries;
  entries.reserve(loc->entries);
  size_t pos = 0;
  for (uint64_t i = 0; i < loc->entries; ++i) {
    const std::string where = "entry " + std::to_string(i + 1);
    if (directory.size() - pos < kCentralHeaderSize) {
      throw MakeError(ErrorKind::kCorrupt, context, "central directory truncated");
    }
    const uint8_t* h = directory.data() + pos;
    if (DecodeFixed32LE(h) != kCentralHeaderSignature) {
      throw MakeError(ErrorKind::kCorrupt, context, where + ": bad central directory header");
    }
    const size_t name_length = DecodeFixed16LE(h + kCentralNameLength);
    const size_t extra_length = DecodeFixed16LE(h + kCentralExtraLength);
    const size_t comment_length = DecodeFixed16LE(h + kCentralCommentLength);
    const size_t record_size = kCentralHeaderSize + name_length + extra_length + comment_length;
    if (directory.size() - pos < record_size) {
      throw MakeError(ErrorKind::kCorrupt, context, "central directory truncated");
    }

    Entry e;
    e.flags = DecodeFixed16LE(h + kCentralFlags);
    e.method = DecodeFixed16LE(h + kCentralMethod);
    e.crc = DecodeFixed32LE(h + kCentralCrc);
    const uint32_t compressed32 = DecodeFixed32LE(h + kCentralCompressedSize);
    const uint32_t uncompressed32 = DecodeFixed32LE(h + kCentralUncompressedSize);
    const uint32_t offset32 = DecodeFixed32LE(h + kCentralLocalHeaderOffset);
    e.compressed_size = compressed32;
    e.uncompressed_size = uncompressed32;
    e.local_header_offset = offset32;

    const std::string_view raw_name(reinterpret_cast<const char*>(h + kCentralHeaderSize), name_length);
    if (e.flags & kFlagUtf8Name) {
      if (!IsValidUtf8(raw_name))
        throw MakeError(ErrorKind::kCorrupt, context, where + ": name is not valid UTF-8");
      e.name = std::string(raw_name);
    } else {
      e.name = Cp852ToUtf8(raw_name);
    }

    if (compressed32 == kFull32 || uncompressed32 == kFull32 || offset32 == kFull32) {
      if (!ApplyZip64Extra(h + kCentralHeaderSize + name_length, extra_length, compressed32, uncompressed32,
                           offset32, e)) {
        throw MakeError(ErrorKind::kCorrupt, context, "entry " + Quote(e.name) + ": bad zip64 extra field");
      }
    }
    entries.push_back(std::move(e));
    pos += record_size;
  }

  std::vector<uint64_t> data_ends = CheckNoOverlap(entries, loc->offset, context);
  fd_ = fd.Release();
  file_size_ = size;
  data_limit_ = loc->offset;
  data_ends_ = std::move(data_ends);
  context_ = context;
  entries_ = std::move(entries);
}

void ZipReader::Close() {
  // What this archive wrote, flushed to the disk in one go per file system: the data of every extracted file
  // and the folders' lists of names.
  for (const auto& [dev, folder] : written_) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    ::syncfs(fd);
    ::close(fd);
  }
  written_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  file_size_ = 0;
  data_limit_ = 0;
  data_ends_.clear();
  window_size_ = 0;
  known_folders_.clear();
  CloseFolders();
  entries_.clear();
}

const uint8_t* ZipReader::Window(uint64_t offset, size_t n) {
  if (offset < window_pos_ || offset - window_pos_ > window_size_ ||
      n > window_size_ - (offset - window_pos_)) {
    // As much as the buffer holds, up to the central directory: the entries that follow come with it.
    window_pos_ = offset;
    window_size_ = static_cast<size_t>(std::min<uint64_t>(data_limit_ - offset, in_buf_.size()));
    ReadFully(fd_, window_pos_, window_size_, in_buf_.data(), context_);
  }
  return in_buf_.data() + (offset - window_pos_);
}

int ZipReader::FolderFd(const std::string& folder, const std::string& context,
                        const std::string& display_folder) {
  if (const auto open = folder_fds_.find(folder); open != folder_fds_.end()) return open->second;
  if (!known_folders_.contains(folder)) {
    if (!IsFolder(folder)) MakeFolders(folder, context, display_folder);
    known_folders_.insert(folder);
    RemoveLeftoverTempFiles(folder);
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) written_.emplace(st.st_dev, folder);
  }
  // A package's entries usually come folder by folder; those of a package with very many folders may take
  // an open again.
  if (folder_fds_.size() >= kMaxOpenFolders) CloseFolders();
  const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw IoError(context, "cannot open folder " + Quote(display_folder), errno);
  folder_fds_.emplace(folder, fd);
  return fd;
}

void ZipReader::CloseFolders() {
  for (const auto& [folder, fd] : folder_fds_) ::close(fd);
  folder_fds_.clear();
}

std::string ZipReader::EntryContext(const Entry& e) const { return context_ + ": entry " + Quote(e.name); }

void ZipReader::ExtractTo(size_t index, const std::string& host_target, const std::string& display_target) {
  const Entry& e = entries_.at(index);
  const std::string context = EntryContext(e);
  auto corrupt = [&](const std::string& what) { return MakeError(ErrorKind::kCorrupt, context, what); };

  if (e.flags & kFlagEncrypted) {
    throw MakeError(ErrorKind::kUnsupported, context, "encrypted entries are not supported");
  }
  if (e.method != kMethodStored && e.method != kMethodDeflate) {
    throw MakeError(ErrorKind::kUnsupported, context,
                    "compression method " + std::to_string(e.method) + " is not supported");
  }
  if (e.method == kMethodStored && e.compressed_size != e.uncompressed_size) {
    throw corrupt("stored entry with differing sizes");
  }

  // Entry data lie between the start of the file and the central directory.
  if (e.local_header_offset > data_limit_ || data_limit_ - e.local_header_offset < kLocalHeaderSize) {
    throw corrupt("local header outside the archive");
  }
  if (in_buf_.empty()) {
    in_buf_.resize(kBufferSize);
    out_buf_.resize(kBufferSize);
  }
  // The local header and what follows it up to the next entry, as far as the buffer holds it: a small entry
  // takes at most one read, and none when the read of an earlier entry brought it. Open made sure that the
  // next entry leaves room for the header.
  const size_t head =
      static_cast<size_t>(std::min<uint64_t>(data_ends_[index] - e.local_header_offset, in_buf_.size()));
  const uint8_t* local = Window(e.local_header_offset, head);
  if (DecodeFixed32LE(local) != kLocalHeaderSignature) throw corrupt("bad local header");
  const uint64_t data_pos = e.local_header_offset + kLocalHeaderSize +
                            DecodeFixed16LE(local + kLocalNameLength) +
                            DecodeFixed16LE(local + kLocalExtraLength);
  if (data_pos > data_limit_) throw corrupt("local header outside the archive");
  if (e.compressed_size > data_limit_ - data_pos) throw corrupt("data outside the archive");
  // Open saw that the local headers lie apart; the lengths in this one must not carry its data into the next.
  if (data_pos > data_ends_[index] || e.compressed_size > data_ends_[index] - data_pos) {
    throw corrupt("data overlap the next entry");
  }

  const size_t slash = host_target.find_last_of('/');
  const std::string folder = ParentOf(host_target);
  const std::string leaf = host_target.substr(slash == std::string::npos ? 0 : slash + 1);
  const int folder_fd =
      FolderFd(folder, context, display_target.substr(0, display_target.find_last_of('\\')));
  TempFile out(folder_fd, context, display_target);
  uint64_t written = 0;
  uLong crc = crc32(0, nullptr, 0);
  auto emit = [&](const uint8_t* data, size_t n) {
    if (n > e.uncompressed_size - written) throw corrupt("data longer than its declared size");
    written += n;
    crc = crc32(crc, data, static_cast<uInt>(n));
    out.Write(data, n);
  };

  // The data come first from what the header's read brought (the name and extra field, at most 2 x 64 KiB,
  // lie within the buffer), then in reads of a buffer each.
  const uint8_t* chunk = local + (data_pos - e.local_header_offset);
  size_t chunk_size =
      static_cast<size_t>(std::min<uint64_t>(head - (data_pos - e.local_header_offset), e.compressed_size));
  uint64_t in_pos = data_pos + chunk_size;
  uint64_t in_left = e.compressed_size - chunk_size;
  auto read_chunk = [&] {
    chunk_size = static_cast<size_t>(std::min<uint64_t>(in_left, in_buf_.size()));
    chunk = Window(in_pos, chunk_size);
    in_pos += chunk_size;
    in_left -= chunk_size;
  };
  if (e.method == kMethodStored) {
    for (;;) {
      emit(chunk, chunk_size);
      if (in_left == 0) break;
      read_chunk();
    }
  } else if (e.compressed_size > 0 || e.uncompressed_size > 0) {
    // An empty entry may be stored as Deflate with no data at all, not even an empty block: nothing to
    // inflate.
    if (!inflater_) inflater_ = std::make_unique<Inflater>();
    z_stream& zs = inflater_->Start();
    zs.next_in = const_cast<uint8_t*>(chunk);
    zs.avail_in = static_cast<uInt>(chunk_size);
    for (;;) {
      if (zs.avail_in == 0 && in_left > 0) {
        read_chunk();
        zs.next_in = const_cast<uint8_t*>(chunk);
        zs.avail_in = static_cast<uInt>(chunk_size);
      }
      zs.next_out = out_buf_.data();
      zs.avail_out = static_cast<uInt>(out_buf_.size());
      // With all the input at hand, Z_FINISH lets zlib skip its 32 KiB window for an entry that ends within
      // this output buffer; it then reports Z_BUF_ERROR, not Z_OK, while output is still to come.
      const int rc = inflate(&zs, in_left == 0 ? Z_FINISH : Z_NO_FLUSH);
      emit(out_buf_.data(), out_buf_.size() - zs.avail_out);
      if (rc == Z_STREAM_END) break;
      if (rc == Z_BUF_ERROR && zs.avail_in == 0 && in_left == 0 && zs.avail_out > 0) {
        throw corrupt("compressed data cut short");
      }
      if (rc != Z_OK && rc != Z_BUF_ERROR) throw corrupt("bad compressed data");
    }
  }
  if (written != e.uncompressed_size) throw corrupt("data shorter than its declared size");
  if (crc != e.crc) throw corrupt("CRC-32 mismatch");
  out.Commit(leaf, host_target);
}

EntryPath SplitEntryName(const std::string& name, const std::string& context) {
  auto unsafe = [&](const std::string& why) {
    return MakeError(ErrorKind::kInvalidArgument, context, "unsafe name (" + why + ")");
  };
  if (name.empty()) throw unsafe("empty");
  if (name[0] == '/' || name[0] == '\\') throw unsafe("absolute path");
  if (name.find(':') != std::string::npos) throw unsafe("drive or stream");
  EntryPath path;
  std::string part;
  auto finish_part = [&] {
    if (part.empty()) return;
    // Windows drops trailing dots and blanks, so ". ." and "..." would mean "." or ".." there.
    if (part.find_first_not_of(". ") == std::string::npos) throw unsafe("dot folder");
    path.parts.push_back(std::move(part));
    part.clear();
  };
  for (char c : name) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F) throw unsafe("control character");
    if (c == '/' || c == '\\') {
      finish_part();
    } else {
      part += c;
    }
  }
  path.is_folder = part.empty();
  finish_part();
  return path;
}

void MakeFolders(const std::string& host_folder, const std::string& context, const std::string& display) {
  if (IsFolder(host_folder)) return;
  // Walk down from the top, making each missing level; a level that exists as a file stops the walk.
  size_t pos = host_folder[0] == '/' ? 1 : 0;
  for (;;) {
    const size_t slash = host_folder.find('/', pos);
    const std::string level = host_folder.substr(0, slash);
    if (!level.empty() && ::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) {
      throw IoError(context, "cannot create folder " + Quote(display), errno);
    }
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  if (!IsFolder(host_folder)) throw IoError(context, "cannot create folder " + Quote(display), ENOTDIR);
}

}  // namespace quillark::zip
