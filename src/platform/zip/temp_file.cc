#include "platform/zip/temp_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/checkpoint.h"
#include "common/error.h"
#include "platform/sys/processes.h"

namespace quillark::zip {
namespace {

constexpr std::string_view kTempPrefix = ".quillark-";
constexpr std::string_view kTempSuffix = ".part";

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

Error IoError(const std::string& context, const std::string& what, int err) {
  return MakeError(ErrorKind::kIo, context, what + ": " + std::strerror(err));
}

// The writer's process id of a temporary file's name; nullopt for any other name.
std::optional<uint32_t> TempFileOwner(std::string_view name) {
  if (name.size() <= kTempPrefix.size() + kTempSuffix.size() || !name.starts_with(kTempPrefix) ||
      !name.ends_with(kTempSuffix)) {
    return std::nullopt;
  }
  name = name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - kTempSuffix.size());
  const size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size() || dash > 10)
    return std::nullopt;
  auto digits = [](std::string_view d) {
    return d.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!digits(name.substr(0, dash)) || !digits(name.substr(dash + 1))) return std::nullopt;
  const uint64_t pid = std::stoull(std::string(name.substr(0, dash)));
  return pid <= UINT32_MAX ? std::optional<uint32_t>(static_cast<uint32_t>(pid)) : std::nullopt;
}

}  // namespace

void RemoveLeftoverTempFiles(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const uint32_t self = static_cast<uint32_t>(::getpid());
  std::vector<std::string> leftovers;
  while (const dirent* d = ::readdir(dir)) {
    const std::optional<uint32_t> owner = TempFileOwner(d->d_name);
    if (owner && (*owner == self || !ProcessRunning(*owner))) leftovers.push_back(folder + "/" + d->d_name);
  }
  ::closedir(dir);
  for (const std::string& path : leftovers) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  }
}

TempFile::TempFile(int folder_fd, const std::string& context, const std::string& display)
    : folder_fd_(folder_fd), context_(context), display_(display) {
  static unsigned counter = 0;
  static const std::string pid = std::to_string(::getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    name_ = std::string(kTempPrefix) + pid + "-" + std::to_string(++counter) + std::string(kTempSuffix);
    // 0666 less the umask, as for any file the user makes.
    fd_ = ::openat(folder_fd_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) return;
    if (errno != EEXIST) break;
  }
  throw IoError(context_, "cannot create a file beside " + Quote(display_), errno);
}

TempFile::~TempFile() {
  if (committed_) return;
  if (fd_ >= 0) ::close(fd_);
  ::unlinkat(folder_fd_, name_.c_str(), 0);
}

void TempFile::Write(const uint8_t* data, size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(fd_, data, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      throw IoError(context_, "cannot write " + Quote(display_), errno);
    }
    data += put;
    n -= static_cast<size_t>(put);
  }
}

void TempFile::Commit(const std::string& leaf, const std::string& host_target) {
  // close() can report a failed delayed write; the file must be whole before it takes the target's place.
  if (::close(std::exchange(fd_, -1)) != 0) {
    throw IoError(context_, "cannot write " + Quote(display_), errno);
  }
  Checkpoint(kCheckpointPartWritten);
  // Where no target is there yet, nobody can hold it: a rename that never replaces needs no check. It fails
  // when the target exists (or the file system cannot rename so), and the file is then replaced below.
  if (::renameat2(folder_fd_, name_.c_str(), folder_fd_, leaf.c_str(), RENAME_NOREPLACE) == 0) {
    committed_ = true;
    return;
  }
  // A file that another program holds open is not replaced (the sharing rule that MoveFileW keeps too):
  // the host application would go on working on a file that no longer has a name.
  if (FileOpenElsewhere(host_target)) {
    throw MakeError(ErrorKind::kIo, context_,
                    "cannot replace " + Quote(display_) + ": another program has it open");
  }
  if (::renameat(folder_fd_, name_.c_str(), folder_fd_, leaf.c_str()) != 0)
    throw IoError(context_, "cannot replace " + Quote(display_), errno);
  committed_ = true;
}

}  // namespace quillark::zip
