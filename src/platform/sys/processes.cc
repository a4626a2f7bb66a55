#include "platform/sys/processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

namespace quillark {
namespace {

// Whether process `pid` has a descriptor other than `except_fd` open on the file (dev, ino); false when its
// descriptors cannot be read.
bool HeldBy(uint32_t pid, dev_t dev, ino_t ino, int except_fd = -1) {
  const std::string fd_dir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* fds = opendir(fd_dir.c_str());
  if (fds == nullptr) return false;
  bool found = false;
  while (const dirent* e = readdir(fds)) {
    if (e->d_name[0] == '.' || std::atoi(e->d_name) == except_fd) continue;
    struct stat st;
    // stat() follows the descriptor's link to the open file itself, so hard links and renames are seen too.
    if (stat((fd_dir + "/" + e->d_name).c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino) {
      found = true;
      break;
    }
  }
  closedir(fds);
  return found;
}

// Whether a process other than ours holds (dev, ino), by a walk over the descriptors of every process.
bool HeldByAnotherProcess(dev_t dev, ino_t ino) {
  const uint32_t self = static_cast<uint32_t>(getpid());
  bool found = false;
  ForEachProcess([&](uint32_t pid) {
    if (!found && pid != self) found = HeldBy(pid, dev, ino);
  });
  return found;
}

// Whether any descriptor but `fd` itself, ours included, is open on the regular file that `fd` (read-only)
// is open on: a write lease is granted only on a file that no other descriptor holds. One call instead of
// a walk over every descriptor of every process, which the replacement of thousands of extracted files
// could not afford. nullopt when the system cannot tell (leases off, not the file's owner, a file system
// without leases).
std::optional<bool> OpenAnywhereElse(int fd) {
  // While the lease is held, an open by another process would send us SIGIO, whose default action ends the
  // program; SIGURG is ignored by default. The lease is given back at once, so such an open waits no longer.
  if (fcntl(fd, F_SETSIG, SIGURG) != 0) return std::nullopt;
  if (fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
    fcntl(fd, F_SETLEASE, F_UNLCK);
    return false;
  }
  if (errno == EAGAIN) return true;
  return std::nullopt;
}

}  // namespace

bool ForEachProcess(const std::function<void(uint32_t pid)>& visit) {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return false;
  while (const dirent* e = readdir(proc)) {
    char* end = nullptr;
    errno = 0;
    unsigned long pid = std::strtoul(e->d_name, &end, 10);
    if (errno != 0 || end == e->d_name || *end != '\0' || pid == 0 || pid > UINT32_MAX) continue;
    visit(static_cast<uint32_t>(pid));
  }
  closedir(proc);
  return true;
}

bool ProcessRunning(uint32_t pid) {
  if (pid == 0 || pid > static_cast<uint32_t>(INT_MAX)) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Windows refuses to rename a file that any handle holds, ours included; we look only at other processes,
// because the installer renames and replaces files it has itself just closed, and our own descriptors are
// ours to manage.
bool FileOpenElsewhere(const std::string& host_path) {
  // O_NONBLOCK: an open that would wait for another holder's lease fails at once instead.
  const int fd = open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR) return false;
    // Unreadable to us, or leased by another holder: only the walk can tell.
    struct stat st;
    return lstat(host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           HeldByAnotherProcess(st.st_dev, st.st_ino);
  }
  struct stat st;
  bool held = false;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const std::optional<bool> open_anywhere = OpenAnywhereElse(fd);
    if (!open_anywhere) {
      held = HeldByAnotherProcess(st.st_dev, st.st_ino);
    } else if (*open_anywhere) {
      // Held, perhaps only by ourselves; a holder that the walk cannot see (another user's process) still
      // counts when none of our own descriptors explains the lease refused.
      held = HeldByAnotherProcess(st.st_dev, st.st_ino) ||
             !HeldBy(static_cast<uint32_t>(getpid()), st.st_dev, st.st_ino, fd);
    }
  }
  close(fd);
  return held;
}

}  // namespace quillark
