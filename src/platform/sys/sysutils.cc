#include "platform/sys/sysutils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string_view>

#include "common/error.h"
#include "platform/sys/processes.h"
#include "platform/sys/win_path.h"

namespace quillark {
namespace {

std::vector<std::string>& CommandLine() {
  static std::vector<std::string> args;
  return args;
}

std::optional<struct stat> StatHost(const std::string& windows_path) {
  std::optional<std::string> host = HostPath(windows_path);
  if (!host) return std::nullopt;
  struct stat st;
  if (stat(host->c_str(), &st) != 0) return std::nullopt;
  return st;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// "*" stands for any run of characters, also none; ASCII letters match without regard to case.
bool MatchesMask(std::string_view name, std::string_view mask) {
  size_t n = 0, m = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (m < mask.size() && AsciiLower(mask[m]) == AsciiLower(name[n])) {
      ++m;
      ++n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// Calls `visit` with each entry name of a host folder but "." and ".."; false when it cannot be listed.
template <typename Visit>
bool ListHostFolder(const std::string& host, Visit visit) {
  DIR* dir = opendir(host.c_str());
  if (dir == nullptr) return false;
  while (const dirent* e = readdir(dir)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!visit(name)) break;
  }
  closedir(dir);
  return true;
}

}  // namespace

bool FileExists(const std::string& path) {
  std::optional<struct stat> st = StatHost(path);
  return st && S_ISREG(st->st_mode);
}

bool DirectoryExists(const std::string& path) {
  std::optional<struct stat> st = StatHost(path);
  return st && S_ISDIR(st->st_mode);
}

bool CreateDir(const std::string& path) {
  std::optional<std::string> host = HostPath(path);
  return host && mkdir(host->c_str(), 0777) == 0;
}

bool DeleteFile(const std::string& path) {
  std::optional<std::string> host = HostPath(path);
  if (!host) return false;
  struct stat st;
  // unlink() would also take a link to a folder away; Windows' DeleteFile refuses folders of any kind.
  if (stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
  // Windows refuses to delete a file another program holds open; the put-back of the install relies on
  // that to keep a database the host still has open.
  if (lstat(host->c_str(), &st) == 0 && S_ISREG(st.st_mode) && FileOpenElsewhere(*host)) return false;
  return unlink(host->c_str()) == 0;
}

bool RemoveDir(const std::string& path) {
  std::optional<std::string> host = HostPath(path);
  return host && rmdir(host->c_str()) == 0;
}

bool FlushToDisk(const std::string& path) {
  std::optional<std::string> host = HostPath(path);
  if (!host) return false;
  // A descriptor opened for reading will do: fsync writes out everything the file or folder holds in the
  // page cache, whichever descriptor wrote it.
  const int fd = open(host->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = fsync(fd) == 0;
  close(fd);
  return flushed;
}

std::string GetCurrentDir() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) {
    throw MakeError(ErrorKind::kIo, "current directory", "cannot be read");
  }
  std::optional<std::string> windows = WindowsPath(buf);
  if (!windows) {
    throw MakeError(ErrorKind::kNotFound, std::string("current directory ") + buf,
                    "lies on no drive (set QUILLARK_DRIVES)");
  }
  return *windows;
}

std::string LowerCase(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::string Trim(const std::string& s) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  size_t begin = 0, end = s.size();
  while (begin < end && blank(s[begin])) ++begin;
  while (end > begin && blank(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

std::string TrimRight(const std::string& s, char c) {
  size_t end = s.size();
  while (end > 0 && s[end - 1] == c) --end;
  return s.substr(0, end);
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string ExtractFilePath(const std::string& path) {
  size_t pos = path.find_last_of("\\:");
  return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string ExtractFileName(const std::string& path) {
  size_t pos = path.find_last_of("\\:");
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::vector<std::string> SplitString(const std::string& s, const std::string& delimiters) {
  std::vector<std::string> parts;
  if (s.empty()) return parts;
  size_t start = 0;
  while (true) {
    size_t pos = s.find_first_of(delimiters, start);
    if (pos == std::string::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, pos - start));
    start = pos + 1;
  }
}

int ParamCount() {
  const auto& args = CommandLine();
  return args.empty() ? 0 : static_cast<int>(args.size()) - 1;
}

std::string ParamStr(int index) {
  const auto& args = CommandLine();
  if (index < 0 || static_cast<size_t>(index) >= args.size()) return {};
  return args[index];
}

void SetCommandLine(int argc, char** argv) {
  auto& args = CommandLine();
  args.clear();
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");
}

bool TDirectory::IsEmpty(const std::string& path) {
  std::optional<std::string> host = HostPath(path);
  if (!host) return false;
  bool empty = true;
  // A folder that cannot be listed is reported as not empty, so no caller removes what it could not see.
  bool listed = ListHostFolder(*host, [&](std::string_view) {
    empty = false;
    return false;
  });
  return listed && empty;
}

void TDirectory::Delete(const std::string& path) { RemoveDir(path); }

std::vector<std::string> TDirectory::GetLogicalDrives() {
  std::vector<std::string> roots;
  for (const Drive& d : DriveTable()) roots.push_back(std::string(1, d.letter) + ":\\");
  return roots;
}

std::vector<std::string> TDirectory::GetDirectories(const std::string& path, const std::string& mask) {
  std::optional<std::string> host = HostPath(path);
  struct stat st;
  if (!host || stat(host->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw MakeError(ErrorKind::kNotFound, path, "no such folder");
  }
  std::vector<std::string> names;
  bool listed = ListHostFolder(*host, [&](std::string_view name) {
    if (!MatchesMask(name, mask)) return true;
    std::string host_entry = (*host == "/" ? "/" : *host + "/") + std::string(name);
    struct stat entry;
    if (stat(host_entry.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode)) names.emplace_back(name);
    return true;
  });
  if (!listed) throw MakeError(ErrorKind::kIo, path, "folder cannot be listed");
  // The host lists a folder in an order of its own; the platform's file system lists it by name.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return ListingOrderLess(a, b); });
  std::vector<std::string> found;
  found.reserve(names.size());
  for (const std::string& name : names) found.push_back(path + name);
  return found;
}

}  // namespace quillark
