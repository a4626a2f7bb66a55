/*
 * Defines the C library's fsync, syncfs, rename, renameat, renameat2, unlink and unlinkat so that
 * the program's calls reach these versions; each logs one line and then makes the raw system call.
 * Lines go into one process-wide optional State that a FileOpsRecorder sets on construction and
 * clears on destruction, so calls outside its lifetime are not logged. Each path is made absolute
 * and kept only when it lies under the root, stored relative to it.
 */
#include "file_ops_recorder.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

namespace quillark::test_support {
namespace {

struct State {
  std::string root;  // ends in "/"
  std::vector<std::string> ops;
};
std::optional<State>& Recording() {
  static std::optional<State> state;
  return state;
}

void Record(const char* op, const std::string& path) {
  std::optional<State>& s = Recording();
  if (!s) return;
  std::string p = path;
  // The root folder named without its slash still matches: with root "/r/", the path "/r" records
  // as "fsync " with an empty rest.
  if (p + "/" == s->root) p += "/";
  if (p.rfind(s->root, 0) != 0) return;
  s->ops.push_back(std::string(op) + " " + p.substr(s->root.size()));
}

std::string PathOf(int fd) {
  char buf[PATH_MAX];
  // readlink writes no terminator, so n gives the length; a failure yields "", which never starts
  // with a root and is dropped.
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// A relative path as the calls below see it, made absolute against the current directory.
std::string Absolute(const char* path) {
  if (path[0] == '/') return path;
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/" + path : path;
}

// A path as the *at calls see it: relative to the folder open as `dir`, or to the current directory.
std::string At(int dir, const char* path) {
  if (path[0] == '/' || dir == AT_FDCWD) return Absolute(path);
  return PathOf(dir) + "/" + path;
}

}  // namespace

FileOpsRecorder::FileOpsRecorder(std::string root) {
  // An empty root becomes "/", which keeps every absolute path.
  if (root.empty() || root.back() != '/') root += '/';
  Recording() = State{std::move(root), {}};
}

FileOpsRecorder::~FileOpsRecorder() { Recording().reset(); }

const std::vector<std::string>& FileOpsRecorder::ops() const { return Recording()->ops; }

long FileOpsRecorder::Find(const std::string& op) const {
  const std::vector<std::string>& all = ops();
  const auto it = std::find(all.begin(), all.end(), op);
  return it == all.end() ? -1 : it - all.begin();
}

long FileOpsRecorder::FindLast(const std::string& op) const {
  const std::vector<std::string>& all = ops();
  const auto it = std::find(all.rbegin(), all.rend(), op);
  // With five ops and the match at index 3, rend - it is 4, so the result is 3.
  return it == all.rend() ? -1 : static_cast<long>(all.rend() - it) - 1;
}

}  // namespace quillark::test_support

using quillark::test_support::Absolute;
using quillark::test_support::At;
using quillark::test_support::PathOf;
using quillark::test_support::Record;

extern "C" {

int fsync(int fd) {
  Record("fsync", PathOf(fd));
  // The raw system call is made here because the library name now resolves to this definition.
  return static_cast<int>(syscall(SYS_fsync, fd));
}

int syncfs(int fd) {
  Record("syncfs", PathOf(fd));
  return static_cast<int>(syscall(SYS_syncfs, fd));
}

int rename(const char* from, const char* to) {
  // Only the new name is logged, so tests look up an op by its destination.
  Record("rename", Absolute(to));
  return static_cast<int>(syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  Record("rename", At(to_dir, to));
  return static_cast<int>(syscall(SYS_renameat, from_dir, from, to_dir, to));
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
  Record("move", At(to_dir, to));
  return static_cast<int>(syscall(SYS_renameat2, from_dir, from, to_dir, to, flags));
}

int unlink(const char* path) {
  Record("unlink", Absolute(path));
  return static_cast<int>(syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

int unlinkat(int dir, const char* path, int flags) {
  Record("unlink", At(dir, path));
  return static_cast<int>(syscall(SYS_unlinkat, dir, path, flags));
}

}  // extern "C"
