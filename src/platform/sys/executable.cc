/*
 * Finds the running program through the /proc/self/exe link and turns that host path into its
 * Windows path through the drive table.
 */
#include "platform/sys/executable.h"

#include <unistd.h>

#include <climits>

#include "common/error.h"
#include "platform/sys/win_path.h"

namespace quillark {

std::string ExecutablePath() {
  char buf[PATH_MAX];
  // readlink writes no terminating NUL; the string is built from the returned length n instead.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) throw MakeError(ErrorKind::kIo, "/proc/self/exe", "cannot be read");
  std::string host(buf, static_cast<size_t>(n));
  std::optional<std::string> windows = WindowsPath(host);
  if (!windows) throw MakeError(ErrorKind::kNotFound, "executable " + host, "lies on no drive (set QUILLARK_DRIVES)");
  return *windows;
}

}  // namespace quillark
