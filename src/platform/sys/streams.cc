/*
 * Streams over host files for Windows paths. TFileStream maps the path to the host, opens it
 * read-only or creates and truncates it, and refuses folders; Read and Write retry after EINTR and
 * loop over short transfers, and CopyFrom moves a counted number of bytes between two streams in
 * blocks. TStreamReader reads one file through a TFileStream, and ReadToEnd returns its whole text
 * with a leading UTF-8 byte-order mark dropped and the rest checked as UTF-8. Failures are Errors
 * that name the Windows path, with the system's text where errno gives one.
 */
#include "platform/sys/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "common/error.h"
#include "common/utf.h"
#include "platform/sys/win_path.h"

namespace quillark {
namespace {

Error SystemError(const std::string& path, const std::string& what) {
  return MakeError(ErrorKind::kIo, path, what + " (" + std::strerror(errno) + ")");
}

}  // namespace

TFileStream::TFileStream(const std::string& path, uint16_t mode) : path_(path), fd_(-1) {
  std::optional<std::string> host = HostPath(path);
  if (!host) throw MakeError(ErrorKind::kNotFound, path, "cannot open file: no such drive");
  // Only the high byte of mode decides: any mode whose high byte is not fmCreate opens read-only,
  // and the low byte plays no part here.
  const bool create = (mode & 0xFF00) == fmCreate;
  const int flags = create ? (O_RDWR | O_CREAT | O_TRUNC) : O_RDONLY;
  do {
    fd_ = ::open(host->c_str(), flags | O_CLOEXEC, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) throw SystemError(path, create ? "cannot create file" : "cannot open file");
  struct stat st;
  // A folder opens read-only on Linux, so it is caught after the open; the descriptor is closed by
  // hand because the destructor does not run when the constructor throws, and errno is set after
  // close so that close cannot change the reported reason.
  if (fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd_);
    errno = EISDIR;
    throw SystemError(path, "cannot open file");
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t TFileStream::Size() const {
  struct stat st;
  if (fstat(fd_, &st) != 0) throw SystemError(path_, "cannot read size");
  return st.st_size;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  off_t pos = lseek(fd_, offset, whence);
  if (pos < 0) throw SystemError(path_, "cannot seek to " + std::to_string(offset));
  return pos;
}

int64_t TFileStream::Position() const {
  off_t pos = lseek(fd_, 0, SEEK_CUR);
  if (pos < 0) throw SystemError(path_, "cannot tell position");
  return pos;
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  auto* out = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::read(fd_, out + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw SystemError(path_, "cannot read");
    // The loop stops early only at end of file, so a result below count means the file ended.
    if (n == 0) break;
    done += n;
  }
  return done;
}

void TFileStream::Write(const void* buffer, int64_t count) {
  const auto* in = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd_, in + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes would repeat forever, so it is reported as a full disk.
      if (n == 0) errno = ENOSPC;
      throw SystemError(path_, "cannot write");
    }
    done += n;
  }
}

int64_t TFileStream::CopyFrom(TFileStream& source, int64_t count, int64_t block_size) {
  if (count < 0 || block_size <= 0) {
    throw MakeError(ErrorKind::kInvalidArgument, path_,
                    "bad copy of " + std::to_string(count) + " bytes in blocks of " + std::to_string(block_size));
  }
  // The buffer holds at most one block and is empty when count is 0, in which case the loop does
  // not run.
  std::vector<char> block(static_cast<size_t>(std::min(count, block_size)));
  int64_t left = count;
  while (left > 0) {
    const int64_t want = std::min(left, block_size);
    const int64_t got = source.Read(block.data(), want);
    // A source that ends early throws with the source's name, and the bytes already written stay
    // written. Copying 10 bytes in blocks of 4 from a source of 6: the first block is written, the
    // second read gets 2 of 4, and the message says 4 bytes short of a copy of 10.
    if (got < want) {
      throw MakeError(ErrorKind::kIo, source.FileName(),
                      "ended " + std::to_string(left - got) + " bytes short of a copy of " + std::to_string(count));
    }
    Write(block.data(), got);
    left -= got;
  }
  return count;
}

const TEncoding& TEncoding::UTF8() {
  // A function-local static is built once, on first use.
  static const TEncoding utf8;
  return utf8;
}

// The encoding and the flag are not used, so the text is always read as UTF-8; a buffer size of 0
// or less becomes 4096.
TStreamReader::TStreamReader(const std::string& path, const TEncoding&, bool, int buffer_size)
    : stream_(path, fmOpenRead | fmShareDenyWrite), buffer_size_(buffer_size > 0 ? buffer_size : 4096) {}

std::string TStreamReader::ReadToEnd() {
  std::string text;
  std::vector<char> buffer(static_cast<size_t>(buffer_size_));
  while (int64_t n = stream_.Read(buffer.data(), buffer_size_)) text.append(buffer.data(), static_cast<size_t>(n));
  // The byte-order mark is taken off only on the first call; a later call starts where the stream
  // left off.
  if (at_start_ && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  at_start_ = false;
  if (!IsValidUtf8(text)) throw MakeError(ErrorKind::kCorrupt, stream_.FileName(), "text is not valid UTF-8");
  return text;
}

}  // namespace quillark
