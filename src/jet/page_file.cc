/*
 * Treats a database file as an array of fixed-size pages behind a bounded least-recently-used
 * cache. Open and Create build the object; ReadPage tries the cache before a looped pread.
 * WritePage and AppendPage check the mode and the buffer size, then go through WriteAt, which
 * writes with pwrite and refreshes the cache through Store. The cache is a list ordered from least
 * to most recently used, plus a map from page number to list position; Store keeps the two in step
 * and evicts the list front once kCachePages entries are held. page_count_ grows only in
 * AppendPage, after its write returned.
 */
#include "jet/page_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "common/error.h"

namespace quillark::jet {
namespace {

// Turns a failed call's errno into an Error: a missing file or a path component that is not a
// directory becomes kNotFound, and anything else becomes kIo, with the strerror text appended to
// `what`.
Error SystemError(const std::string& path, const std::string& what, int err) {
  const ErrorKind kind = (err == ENOENT || err == ENOTDIR) ? ErrorKind::kNotFound : ErrorKind::kIo;
  return MakeError(kind, path, what + ": " + std::strerror(err));
}

}  // namespace

PageFile::PageFile(std::string path, int fd, OpenMode mode, uint32_t page_count)
    : path_(std::move(path)), fd_(fd), mode_(mode), page_count_(page_count) {}

PageFile::~PageFile() { ::close(fd_); }

std::unique_ptr<PageFile> PageFile::Open(const std::string& path, OpenMode mode) {
  const int flags = (mode == OpenMode::kReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) throw SystemError(path, "cannot open", errno);
  // Own the descriptor before anything can throw.
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } closer{fd};

  struct stat st;
  if (::fstat(fd, &st) != 0) throw SystemError(path, "cannot read the file size", errno);
  if (!S_ISREG(st.st_mode)) throw MakeError(ErrorKind::kIo, path, "not a regular file");
  const auto size = static_cast<uint64_t>(st.st_size);
  if (size == 0) throw MakeError(ErrorKind::kCorrupt, path, "empty file");
  // A 10 000-byte file, for example, is two pages plus 1808 bytes, and it is refused rather than
  // read as two pages.
  if (size % kPageSize != 0) {
    throw MakeError(
        ErrorKind::kCorrupt, path,
        "file size " + std::to_string(size) + " is not a whole number of 4096-byte pages (truncated?)");
  }
  // Checked before the division, so the page count handed to the constructor is bounded by
  // kMaxFileSize / kPageSize and fits the uint32_t cast.
  if (size > kMaxFileSize) throw MakeError(ErrorKind::kCorrupt, path, "file larger than 2 GiB");

  auto file =
      std::unique_ptr<PageFile>(new PageFile(path, fd, mode, static_cast<uint32_t>(size / kPageSize)));
  // Disarms the Closer only once the PageFile owns the descriptor, so it is closed exactly once:
  // by the Closer on any earlier throw, and by ~PageFile afterwards.
  closer.fd = -1;
  return file;
}

std::unique_ptr<PageFile> PageFile::Create(const std::string& path) {
  // O_EXCL makes this fail when the path already exists. The page count starts at 0, so the first
  // AppendPage yields page 0.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw SystemError(path, "cannot create", errno);
  return std::unique_ptr<PageFile>(new PageFile(path, fd, OpenMode::kReadWrite, 0));
}

PageRef PageFile::ReadPage(uint32_t number) const {
  // A hit moves the entry to the back of the list as most recently used; splice keeps the iterator
  // stored in cache_ valid. The hit needs no bounds check, because only pages inside the file are
  // ever stored.
  if (auto it = cache_.find(number); it != cache_.end()) {
    lru_.splice(lru_.end(), lru_, it->second);
    return it->second->page;
  }
  if (number >= page_count_) {
    throw MakeError(ErrorKind::kCorrupt, path_,
                    "page " + std::to_string(number) + " past the end of the file (" +
                        std::to_string(page_count_) + " pages)");
  }
  auto page = std::make_shared<Page>();
  size_t done = 0;
  // Widened to off_t before the multiply, so the byte offset is computed at file-offset width.
  const auto offset = static_cast<off_t>(number) * static_cast<off_t>(kPageSize);
  // pread may return fewer bytes than asked, so the loop resumes at `done`; an interrupted call is
  // retried.
  while (done < kPageSize) {
    const ssize_t n = ::pread(fd_, page->data() + done, kPageSize - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw SystemError(path_, "page " + std::to_string(number) + ": read failed", errno);
    }
    if (n == 0) {
      // The file shrank under us since it was opened.
      throw MakeError(ErrorKind::kCorrupt, path_,
                      "page " + std::to_string(number) + ": file ends inside the page");
    }
    done += static_cast<size_t>(n);
  }
  // The page is cached and returned as a PageRef to const, so callers cannot change the cached
  // bytes.
  Store(number, page);
  return page;
}

void PageFile::Store(uint32_t number, std::shared_ptr<Page> page) const {
  // Replacing an existing entry also marks it most recently used. A new entry takes the back of
  // the list, and cache_ points at that last element.
  if (auto it = cache_.find(number); it != cache_.end()) {
    it->second->page = std::move(page);
    lru_.splice(lru_.end(), lru_, it->second);
    return;
  }
  if (cache_.size() >= kCachePages) {
    // The map entry is erased by the front's number before the list node goes; the page itself
    // lives on for anyone still holding its PageRef.
    cache_.erase(lru_.front().number);
    lru_.pop_front();
  }
  lru_.push_back(Entry{number, std::move(page)});
  cache_[number] = std::prev(lru_.end());
}

void PageFile::CheckWritable(std::span<const uint8_t> bytes) const {
  if (mode_ != OpenMode::kReadWrite) throw MakeError(ErrorKind::kInvalidArgument, path_, "opened read-only");
  if (bytes.size() != kPageSize) {
    throw MakeError(ErrorKind::kInvalidArgument, path_,
                    "a page must be 4096 bytes, got " + std::to_string(bytes.size()));
  }
}

// Does no bounds check of its own; WritePage and AppendPage decide which numbers are allowed.
// Short writes are resumed as in ReadPage.
void PageFile::WriteAt(uint32_t number, std::span<const uint8_t> bytes) {
  size_t done = 0;
  const auto offset = static_cast<off_t>(number) * static_cast<off_t>(kPageSize);
  while (done < kPageSize) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, kPageSize - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw SystemError(path_, "page " + std::to_string(number) + ": write failed", errno);
    }
    done += static_cast<size_t>(n);
  }
  // The cached copy is overwritten in place when nobody else holds it; a holder keeps the page it has, and
  // the cache takes a new one, so a page once handed out never changes.
  std::shared_ptr<Page> copy;
  // A use_count of 1 means only the cache holds the page, so overwriting it cannot change a page
  // already handed to a reader.
  if (auto it = cache_.find(number); it != cache_.end() && it->second->page.use_count() == 1) {
    copy = it->second->page;
  } else {
    copy = std::make_shared<Page>();
  }
  std::memcpy(copy->data(), bytes.data(), kPageSize);
  Store(number, std::move(copy));
}

void PageFile::WritePage(uint32_t number, std::span<const uint8_t> bytes) {
  CheckWritable(bytes);
  if (number >= page_count_) {
    throw MakeError(ErrorKind::kInvalidArgument, path_,
                    "page " + std::to_string(number) + " past the end of the file (" +
                        std::to_string(page_count_) + " pages)");
  }
  WriteAt(number, bytes);
}

uint32_t PageFile::AppendPage(std::span<const uint8_t> bytes) {
  CheckWritable(bytes);
  // The limit is tested against the size after the append: with exactly kMaxFileSize / kPageSize
  // pages, one more is refused and the count stays unchanged.
  if (static_cast<uint64_t>(page_count_ + 1) * kPageSize > kMaxFileSize) {
    throw MakeError(ErrorKind::kIo, path_, "the file would grow past 2 GiB");
  }
  const uint32_t number = page_count_;
  WriteAt(number, bytes);
  // The count is raised only after WriteAt returned, so a throwing write leaves page_count_ as it
  // was.
  page_count_ = number + 1;
  return number;
}

void PageFile::Sync() {
  // pwrite has already put the bytes in the file; fsync is what makes them durable on the disk.
  if (::fsync(fd_) != 0) throw SystemError(path_, "cannot flush to disk", errno);
}

}  // namespace quillark::jet
